/*
 * Keeps one process-wide backend, built on first use with null function pointers and replaced as a
 * whole by each installation.
 */
#include "middleware/ScriptArrayBackend.h"

namespace kite {
namespace middleware {

namespace {
ScriptArrayBackend& installedBackend() {
    static ScriptArrayBackend backend;
    return backend;
}
}  // namespace

void setScriptArrayBackend(const ScriptArrayBackend& backend) { installedBackend() = backend; }

const ScriptArrayBackend& getScriptArrayBackend() { return installedBackend(); }

}  // namespace middleware
}  // namespace kite
