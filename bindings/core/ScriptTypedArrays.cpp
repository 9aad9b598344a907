/*
 * Implements the renderer's typed-array hooks on top of the script engine and registers them as
 * one set. The renderer can thereby hold, create and read script arrays through plain function
 * pointers or callables, without calling the engine itself.
 */
#include "bindings/core/ScriptTypedArrays.h"

#include "renderer/core/ScriptTypedArrayHooks.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/ScriptEngine.h"

namespace {

using ArrayType = se::Object::TypedArrayType;

// Takes a root and a reference, which detach gives back, so each attach needs one matching detach.
bool attach(se::Object* array, uint8_t** data, size_t* length) {
    if (array == nullptr || !array->isTypedArray()) return false;
    array->root();
    array->incRef();
    return array->getTypedArrayData(data, length);
}

void detach(se::Object* array) {
    array->unroot();
    array->decRef();
}

// The type arrives as a plain int and is range-checked before the cast; NONE and anything above
// FLOAT64 give null.
se::Object* create(int arrayType, size_t byteLength) {
    if (arrayType <= int(ArrayType::NONE) || arrayType > int(ArrayType::FLOAT64)) return nullptr;
    se::Object* array = se::Object::createTypedArray(ArrayType(arrayType), nullptr, byteLength);
    if (array != nullptr) array->root();
    return array;
}

bool data(se::Object* array, uint8_t** bytes, size_t* length) {
    return array != nullptr && array->isTypedArray() && array->getTypedArrayData(bytes, length);
}

void addAfterCleanupHook(const kite::renderer::ScriptTypedArrayHooks::Hook& hook) {
    se::ScriptEngine::getInstance()->addAfterCleanupHook(hook);
}

void addAfterInitHook(const kite::renderer::ScriptTypedArrayHooks::Hook& hook) {
    se::ScriptEngine::getInstance()->addAfterInitHook(hook);
}

}  // namespace

void installScriptTypedArrayHooks() {
    kite::renderer::ScriptTypedArrayHooks hooks;
    hooks.attach = attach;
    hooks.detach = detach;
    hooks.create = create;
    hooks.data = data;
    hooks.addAfterCleanupHook = addAfterCleanupHook;
    hooks.addAfterInitHook = addAfterInitHook;
    kite::renderer::setScriptTypedArrayHooks(hooks);
}
