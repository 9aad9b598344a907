#pragma once

#include "renderer/core/ScriptTypedArrayHooks.h"

#include <functional>
#include <memory>
#include <vector>

namespace kite {
namespace middleware {
namespace test {

// Script typed arrays in plain memory, with the root counts and engine hooks a real
// script engine would keep, installed as the script typed-array hooks.
class FakeScriptArrays {
public:
    struct Array {
        int type = 0;
        std::vector<uint8_t> bytes;
        int references = 1;
    };

    static FakeScriptArrays& instance();
    // Installs the hooks; call before the typed-array pool is first used.
    static void install();

    static Array* of(se::Object* object) { return reinterpret_cast<Array*>(object); }

    int created = 0;
    int released = 0;
    bool refuseCreation = false;
    std::vector<renderer::ScriptTypedArrayHooks::Hook> afterCleanup;
    std::vector<renderer::ScriptTypedArrayHooks::Hook> afterInit;
    // Runs and forgets the hooks, as an engine restart does.
    void restartEngine();

private:
    std::vector<std::unique_ptr<Array>> _arrays;
    friend struct HookFunctions;
};

}  // namespace test
}  // namespace middleware
}  // namespace kite
