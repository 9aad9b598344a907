/*
 * Gives script a key and value store by putting functions over the native localStorage calls on an
 * object under "sys". Each function checks its argument count, turns its arguments into native
 * values, calls the store and puts the answer in the return value. register_sys_localStorage
 * builds the object, then opens the database and hooks its closing to the engine's cleanup, so the
 * functions rely on the store being open between those two points.
 */
#include "bindings/jsb/manual/LocalStorageBindings.h"

#include <string>

#include "bindings/core/ScriptConversions.h"
#include "foundation/files/FileUtils.h"
#include "scripting/jswrapper/SeApi.h"
#include "bindings/jsb/manual/EngineModule.h"
#include "storage/LocalStorage.h"

// The source path the failure lines name.
constexpr const char* kMessageSource = kite::bindings::kEngineManualSource.path;

namespace {

// The members take exactly their count; any other prints the storage's own line.
bool hasArgumentCount(const se::State& s, size_t expected) {
    if (s.args().size() == expected) return true;
    SE_REPORT_ERROR("Invalid number of arguments");
    return false;
}

// The result of the conversion is not looked at: a value it writes nothing for counts as the empty
// text. Keys and values both pass through here, so the store holds only text.
std::string textOf(const se::Value& value) {
    std::string text;
    seval_to_std_string(value, &text);
    return text;
}

bool JSB_localStorageGetItem(se::State& s) {
    if (!hasArgumentCount(s, 1)) return false;
    std::string value;
    // The returned flag, not the text, decides between the two answers: a key stored with an empty
    // value gives "", a key that is not there gives null.
    if (localStorageGetItem(textOf(s.args()[0]), &value)) {
        s.rval().setString(value);
    } else {
        s.rval().setNull();
    }
    return true;
}
SE_BIND_FUNC(JSB_localStorageGetItem)

bool JSB_localStorageRemoveItem(se::State& s) {
    if (!hasArgumentCount(s, 1)) return false;
    localStorageRemoveItem(textOf(s.args()[0]));
    return true;
}
SE_BIND_FUNC(JSB_localStorageRemoveItem)

bool JSB_localStorageSetItem(se::State& s) {
    if (!hasArgumentCount(s, 2)) return false;
    localStorageSetItem(textOf(s.args()[0]), textOf(s.args()[1]));
    return true;
}
SE_BIND_FUNC(JSB_localStorageSetItem)

bool JSB_localStorageClear(se::State& s) {
    if (!hasArgumentCount(s, 0)) return false;
    localStorageClear();
    return true;
}
SE_BIND_FUNC(JSB_localStorageClear)

bool JSB_localStorageKey(se::State& s) {
    if (!hasArgumentCount(s, 1)) return false;
    int32_t index = 0;
    // Unlike the text arguments, an index that cannot be converted fails the call.
    SE_PRECONDITION2(seval_to_int32(s.args()[0], &index), false, "Error processing arguments");
    // Starts empty, so an index for which the store writes no key gives an empty string and not
    // null.
    std::string key;
    localStorageGetKey(index, &key);
    s.rval().setString(key);
    return true;
}
SE_BIND_FUNC(JSB_localStorageKey)

bool JSB_localStorage_getLength(se::State& s) {
    int count = 0;
    localStorageGetLength(&count);
    s.rval().setInt32(count);
    return true;
}
SE_BIND_PROP_GET(JSB_localStorage_getLength)

se::Object* sysObject(se::Object* global, se::Value* holder) {
    if (global->getProperty("sys", holder) && holder->isObject()) return holder->toObject();
    se::RootedObject created(se::Object::createPlainObject());
    global->setProperty("sys", se::Value(created.get()));
    holder->setObject(created.get());
    return created.get();
}

}  // namespace

void register_sys_localStorage(se::Object* global) {
    // Must outlive the use of sys below.
    se::Value holder;
    se::Object* sys = sysObject(global, &holder);
    se::RootedObject localStorage(se::Object::createPlainObject());
    sys->setProperty("localStorage", se::Value(localStorage.get()));
    localStorage->defineFunction("getItem", _SE(JSB_localStorageGetItem));
    localStorage->defineFunction("removeItem", _SE(JSB_localStorageRemoveItem));
    localStorage->defineFunction("setItem", _SE(JSB_localStorageSetItem));
    localStorage->defineFunction("clear", _SE(JSB_localStorageClear));
    localStorage->defineFunction("key", _SE(JSB_localStorageKey));
    // A null setter: script can read the length but not set it.
    localStorage->defineProperty("length", _SE(JSB_localStorage_getLength), nullptr);
    localStorageInit(kite::FileUtils::getInstance()->getWritablePath() + "/jsb.sqlite");
    se::ScriptEngine::getInstance()->addBeforeCleanupHook(localStorageFree);
    // An exception left pending by the steps above would otherwise surface in a later, unrelated
    // script call.
    se::ScriptEngine::getInstance()->clearException();
}
