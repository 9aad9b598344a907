/*
 * Keeps one set of hooks for the whole process in a function-local static, built on first use with
 * every hook null.
 */
#include "renderer/core/ScriptTypedArrayHooks.h"

namespace kite {
namespace renderer {

namespace {
ScriptTypedArrayHooks& installedHooks() {
    static ScriptTypedArrayHooks hooks;
    return hooks;
}
}  // namespace

void setScriptTypedArrayHooks(const ScriptTypedArrayHooks& hooks) { installedHooks() = hooks; }

const ScriptTypedArrayHooks& getScriptTypedArrayHooks() { return installedHooks(); }

}  // namespace renderer
}  // namespace kite
