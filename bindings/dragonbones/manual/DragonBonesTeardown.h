#pragma once

namespace kite {
namespace bindings {

// What the runtime's teardown after a machine's cleanup needs of the engine's factory
// singleton, which lives in a higher piece than the runtime: whether it exists, how its
// per-frame schedule stops and how it is destroyed.
struct FactoryLifetime {
    bool (*exists)() = nullptr;
    void (*stopSchedule)() = nullptr;
    void (*destroy)() = nullptr;
    // Returns the events and disposed objects the runtime keeps for its next advance.
    void (*returnPending)() = nullptr;
};

// After the machine's cleanup the whole runtime goes: every live object back to its
// pool, the pools emptied, the factory destroyed, with the counts written to standard
// output. Nothing happens while no factory exists.
class DragonBonesTeardown {
public:
    static void setFactoryLifetime(const FactoryLifetime& lifetime);
    static bool hasFactoryLifetime();
    static void addAfterCleanupHook();
    static void run();
};

}  // namespace bindings
}  // namespace kite
