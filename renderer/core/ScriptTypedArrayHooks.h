#pragma once

#include <cstddef>
#include <cstdint>

namespace se {
class Object;
}

namespace kite {
namespace renderer {

// How a technique parameter holds on to a script typed array whose memory it reads in
// place. The script layer installs these; the renderer itself never touches script
// objects, so it builds and runs without a script engine.
struct ScriptTypedArrayHooks {
    // Roots the array, takes a reference and reads where its bytes start and how many
    // there are; false when it is not a typed array (nothing is then held).
    bool (*attach)(se::Object* array, uint8_t** data, size_t* byteLength) = nullptr;
    // Drops what attach took.
    void (*detach)(se::Object* array) = nullptr;
};

void setScriptTypedArrayHooks(const ScriptTypedArrayHooks& hooks);
const ScriptTypedArrayHooks& getScriptTypedArrayHooks();

}  // namespace renderer
}  // namespace kite
