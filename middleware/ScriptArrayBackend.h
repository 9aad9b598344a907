#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace se {
class Object;
}

namespace kite {
namespace middleware {

// How the middleware makes and lets go of script typed arrays and hears of script
// engine restarts. The script layer installs it; without it no typed array can be made
// and the middleware works on native memory only, which keeps it testable without V8.
struct ScriptArrayBackend {
    using Hook = std::function<void()>;

    // A new typed array of that element type and byte size, rooted, holding one
    // reference; null when it cannot be made.
    se::Object* (*create)(int arrayType, size_t byteLength) = nullptr;
    // Unroots and drops the reference that create (or the pool) handed out.
    void (*release)(se::Object* array) = nullptr;
    // Where the array's bytes are; false when it is not a typed array.
    bool (*data)(se::Object* array, uint8_t** bytes, size_t* byteLength) = nullptr;
    // Run once after the engine has cleaned up / after it has started again.
    void (*addAfterCleanupHook)(const Hook& hook) = nullptr;
    void (*addAfterInitHook)(const Hook& hook) = nullptr;
};

void setScriptArrayBackend(const ScriptArrayBackend& backend);
const ScriptArrayBackend& getScriptArrayBackend();

}  // namespace middleware
}  // namespace kite
