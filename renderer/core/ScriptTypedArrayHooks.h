#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace se {
class Object;
}

namespace kite {
namespace renderer {

// How native code above the script engine makes, holds and lets go of script typed arrays
// whose memory it reads and writes in place: technique parameters and shared node arrays
// here, the middleware's buffers above. The engine start-up installs the script engine's
// implementation; without it no array can be held or made, so the renderer and the
// middleware build and run without a script engine.
struct ScriptTypedArrayHooks {
    using Hook = std::function<void()>;

    // Roots the array, takes a reference and reads where its bytes start and how many
    // there are; false when it is not a typed array (nothing is then held).
    bool (*attach)(se::Object* array, uint8_t** data, size_t* byteLength) = nullptr;
    // Drops what attach or create took.
    void (*detach)(se::Object* array) = nullptr;
    // A new zero-filled typed array of that element type (an se::Object::TypedArrayType)
    // and byte size, rooted and holding one reference; null when it cannot be made.
    se::Object* (*create)(int arrayType, size_t byteLength) = nullptr;
    // Where the bytes of an array already held are; false when it is not a typed array.
    bool (*data)(se::Object* array, uint8_t** bytes, size_t* byteLength) = nullptr;
    // Runs the hook once, after the script engine has cleaned up / after it has started
    // again: arrays of a machine that is gone must not be used or given back.
    void (*addAfterCleanupHook)(const Hook& hook) = nullptr;
    void (*addAfterInitHook)(const Hook& hook) = nullptr;
};

void setScriptTypedArrayHooks(const ScriptTypedArrayHooks& hooks);
const ScriptTypedArrayHooks& getScriptTypedArrayHooks();

}  // namespace renderer
}  // namespace kite
