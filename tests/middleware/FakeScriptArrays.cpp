/*
 * Stands in for a script engine's typed arrays with records in plain memory. install hands the
 * hook table static functions that all work on the one shared instance. The object pointer they
 * give out is really the address of an Array record, cast on creation and cast back by of, so it
 * must not be used as a script object. Records stay in the list after release, which leaves their
 * counts and bytes readable.
 */
#include "FakeScriptArrays.h"

namespace kite {
namespace middleware {
namespace test {

struct HookFunctions {
    static se::Object* create(int type, size_t byteLength) {
        FakeScriptArrays& fake = FakeScriptArrays::instance();
        if (fake.refuseCreation) return nullptr;
        // The count starts at 1 for the creator's own root, and the bytes start at zero. Holding
        // records by pointer keeps their addresses fixed while the list grows.
        fake._arrays.emplace_back(new FakeScriptArrays::Array{type, std::vector<uint8_t>(byteLength, 0), 1});
        fake.created++;
        return reinterpret_cast<se::Object*>(fake._arrays.back().get());
    }
    static void release(se::Object* object) {
        FakeScriptArrays::of(object)->references--;
        FakeScriptArrays::instance().released++;
    }
    static bool data(se::Object* object, uint8_t** bytes, size_t* length) {
        FakeScriptArrays::Array* array = FakeScriptArrays::of(object);
        *bytes = array->bytes.data();
        *length = array->bytes.size();
        return true;
    }
    static void addAfterCleanupHook(const renderer::ScriptTypedArrayHooks::Hook& hook) {
        FakeScriptArrays::instance().afterCleanup.push_back(hook);
    }
    static void addAfterInitHook(const renderer::ScriptTypedArrayHooks::Hook& hook) {
        FakeScriptArrays::instance().afterInit.push_back(hook);
    }
};

FakeScriptArrays& FakeScriptArrays::instance() {
    static FakeScriptArrays fake;
    return fake;
}

void FakeScriptArrays::install() {
    renderer::ScriptTypedArrayHooks hooks;
    hooks.create = &HookFunctions::create;
    hooks.detach = &HookFunctions::release;
    hooks.data = &HookFunctions::data;
    hooks.addAfterCleanupHook = &HookFunctions::addAfterCleanupHook;
    hooks.addAfterInitHook = &HookFunctions::addAfterInitHook;
    renderer::setScriptTypedArrayHooks(hooks);
}

void FakeScriptArrays::restartEngine() {
    std::vector<renderer::ScriptTypedArrayHooks::Hook> cleanup;
    // The list is emptied before its hooks run, so a hook that registers itself again is kept for
    // the next restart and does not disturb this loop.
    cleanup.swap(afterCleanup);
    for (const auto& hook : cleanup) hook();
    std::vector<renderer::ScriptTypedArrayHooks::Hook> init;
    init.swap(afterInit);
    for (const auto& hook : init) hook();
}

}  // namespace test
}  // namespace middleware
}  // namespace kite
