/*
 * Ties each GL name made for script to a counted wrapper and a script object. newWebGLObject
 * creates the pair, the constructor enters the wrapper in its kind's registry, and
 * seval_to_WebGLObject goes back from a script value to the wrapper. Deletion comes either through
 * eraseFromRegistry, which marks the wrapper deleted, or through the finalizer, whose release
 * leads to the destructor and the GL delete. The registries, class slots and live count are
 * file-wide and unlocked, and the class slots must be filled before any object is made.
 */
#include "bindings/gl/manual/WebGLObject.h"

#include <cstdio>

#include "bindings/gl/manual/GLFrame.h"
#include "scripting/jswrapper/Class.h"
#include "scripting/jswrapper/NativePtrToSeObjectMap.h"
#include "scripting/jswrapper/Object.h"
#include "scripting/jswrapper/ScriptEngine.h"

namespace kite {
namespace bindings {
namespace webgl {

// A framebuffer wrapper counts as deleted while its glName equals this value: with 2 here, a
// wrapper of framebuffer 2 is never deleted by its destructor.
uint32_t defaultFramebuffer = 0;

namespace {

size_t liveWrappers = 0;

WebGLRegistry registries[kWebGLKindCount];
se::Class* classes[kWebGLKindCount] = {};
se::Class* activeInfoClass = nullptr;

// The arrays have six slots and nothing is checked here, so Any (255) must not reach this
// function.
size_t indexOf(WebGLKind kind) { return static_cast<size_t>(kind); }

const char* destructionFormat(WebGLKind kind) {
    // The order follows the WebGLKind codes, because the code is the index.
    static const char* const formats[kWebGLKindCount] = {
        "Destroy WebGLTexture (%u) by GC\n",      "Destroy WebGLBuffer (%u) by GC\n",
        "Destroy WebGLRenderbuffer (%u) by GC\n", "Destroy WebGLFramebuffer (%u) by GC\n",
        "Destroy WebGLProgram (%u) by GC\n",      "Destroy WebGLShader (%u) by GC\n"};
    return formats[indexOf(kind)];
}

void deleteGLObject(WebGLKind kind, GLuint name) {
    switch (kind) {
        case WebGLKind::Texture:
            glStateCache::deleteTextures(1, &name);
            break;
        case WebGLKind::Buffer:
            glStateCache::deleteBuffers(1, &name);
            break;
        case WebGLKind::Renderbuffer:
            gl.DeleteRenderbuffers(1, &name);
            break;
        case WebGLKind::Framebuffer:
            gl.DeleteFramebuffers(1, &name);
            break;
        case WebGLKind::Program:
            gl.DeleteProgram(name);
            break;
        case WebGLKind::Shader:
            gl.DeleteShader(name);
            break;
        case WebGLKind::Any:
            break;
    }
}

WebGLKind kindOfClass(const se::Class* cls) {
    for (size_t i = 0; i < kWebGLKindCount; ++i) {
        // Class slots are null until filled; without the null test, an object with no class would
        // match the first empty slot and pass for a texture.
        if (cls != nullptr && classes[i] == cls) return static_cast<WebGLKind>(i);
    }
    return WebGLKind::Any;
}

}  // namespace

WebGLObject::WebGLObject(WebGLKind kind, GLuint name) : glName(name), typeCode(kind), _registeredName(name) {
    ++liveWrappers;
    registryOf(kind).emplace(name, this);
}

WebGLObject::~WebGLObject() {
    if (isLive()) {
        fprintf(stdout, destructionFormat(typeCode), glName);
        fflush(stdout);
        const GLuint name = glName;
        deleteGLObject(typeCode, name);
        // If two wrappers share name 7, only the first is registered. Destroying the second
        // deletes 7 and marks the first as deleted here, so 7 is not deleted twice.
        eraseFromRegistry(registryOf(typeCode), name);
    }
    // Catches wrappers that skipped the block above, such as one made for texture name 0, which is
    // registered but never live. The comparison with this spares an entry that belongs to another
    // wrapper.
    WebGLRegistry& registry = registryOf(typeCode);
    auto entry = registry.find(_registeredName);
    if (entry != registry.end() && entry->second == this) registry.erase(entry);
    --liveWrappers;
}

GLuint WebGLObject::deletedName(WebGLKind kind) { return kind == WebGLKind::Framebuffer ? defaultFramebuffer : 0; }

size_t WebGLObject::liveCount() { return liveWrappers; }

WebGLRegistry& registryOf(WebGLKind kind) { return registries[indexOf(kind)]; }

void eraseFromRegistry(WebGLRegistry& registry, GLuint name) {
    auto entry = registry.find(name);
    if (entry == registry.end()) return;
    entry->second->glName = WebGLObject::deletedName(entry->second->typeCode);
    registry.erase(entry);
}

bool scriptObjectForGLName(WebGLRegistry& registry, GLuint name, se::Value* out) {
    auto entry = registry.find(name);
    if (entry == registry.end()) return false;
    auto object = se::NativePtrToSeObjectMap::find(entry->second);
    if (object == se::NativePtrToSeObjectMap::end()) {
        out->setNull();
    } else {
        out->setObject(object->second);
    }
    return true;
}

se::Class*& webGLClass(WebGLKind kind) { return classes[indexOf(kind)]; }
se::Class*& webGLActiveInfoClass() { return activeInfoClass; }

void finalizeWebGLObject(void* native) {
    if (native == nullptr) return;
    se::ScriptEngine* engine = se::ScriptEngine::getInstance();
    engine->setGarbageCollecting(true);
    auto* wrapper = static_cast<WebGLObject*>(native);
    // Outside cleanup the GL delete waits for the end of the frame, out of the collector.
    if (engine->isInCleanup()) {
        wrapper->release();
    } else {
        wrapper->autorelease();
    }
    engine->setGarbageCollecting(false);
}

se::Value newWebGLObject(WebGLKind kind, GLuint name) {
    se::Value result;
    se::Object* object = se::Object::createObjectWithClass(webGLClass(kind));
    if (object == nullptr) return result;
    // Rooted before the property and the wrapper are added, so a collection in between can't take
    // the object.
    result.setObject(object, true);
    object->setProperty("_id", se::Value(static_cast<uint32_t>(name)));
    // The object's creation reference belongs to its pairing with the wrapper.
    object->setPrivateData(new WebGLObject(kind, name));
    return result;
}

bool seval_to_WebGLObject(const se::Value& v, WebGLObject** out) {
    *out = nullptr;
    if (v.isNullOrUndefined()) return true;
    if (!v.isObject()) return false;
    se::Object* object = v.toObject();
    // Only the six classes carry wrappers; another native object must never be read as one.
    if (kindOfClass(object->getClass()) == WebGLKind::Any) return false;
    *out = static_cast<WebGLObject*>(object->getPrivateData());
    return *out != nullptr;
}

}  // namespace webgl
}  // namespace bindings
}  // namespace kite
