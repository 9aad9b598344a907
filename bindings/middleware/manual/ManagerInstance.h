#pragma once

namespace kite {
namespace bindings {

// The static function "destroyInstance" of `MiddlewareManager`: the script objects bound
// to the single manager are unpaired first (their methods then refuse with "Invalid
// Native Object" instead of reaching the freed manager), then the manager is destroyed.
// Managers that script constructed stay.
void destroyManagerFromScript();

}  // namespace bindings
}  // namespace kite
