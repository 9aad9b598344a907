#pragma once

namespace kite {
namespace bindings {

// The runtime is about to free the object at this address: its script object (if any)
// stops standing for it. Inside a garbage collection the script side waits until the
// autorelease pool is cleared; during the engine's cleanup the cleanup itself ends it.
void disposeSpineObjectScriptPeer(void* address);

}  // namespace bindings
}  // namespace kite
