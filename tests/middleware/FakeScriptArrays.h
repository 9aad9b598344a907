#pragma once

#include "middleware/ScriptArrayBackend.h"

#include <functional>
#include <memory>
#include <vector>

namespace kite {
namespace middleware {
namespace test {

// Script typed arrays in plain memory, with the root counts and engine hooks a real
// script engine would keep, installed as the middleware's backend.
class FakeScriptArrays {
public:
    struct Array {
        int type = 0;
        std::vector<uint8_t> bytes;
        int references = 1;
    };

    static FakeScriptArrays& instance();
    // Installs the backend; call before the typed-array pool is first used.
    static void install();

    static Array* of(se::Object* object) { return reinterpret_cast<Array*>(object); }

    int created = 0;
    int released = 0;
    bool refuseCreation = false;
    std::vector<ScriptArrayBackend::Hook> afterCleanup;
    std::vector<ScriptArrayBackend::Hook> afterInit;
    // Runs and forgets the hooks, as an engine restart does.
    void restartEngine();

private:
    std::vector<std::unique_ptr<Array>> _arrays;
    friend struct BackendFunctions;
};

}  // namespace test
}  // namespace middleware
}  // namespace kite
