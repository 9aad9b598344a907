#pragma once

namespace kite {
namespace bindings {

// The hand-written members of the runtime's classes that hand out or take the engine's
// displays, textures and atlases, and the engine factory as the one the runtime's
// teardown destroys (unless another was named before).
class EngineMembers {
public:
    static void install();
};

}  // namespace bindings
}  // namespace kite
