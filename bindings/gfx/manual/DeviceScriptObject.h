#pragma once

namespace kite {
namespace renderer {
class DeviceGraphics;
}

namespace bindings {

// The static function "destroy" of "Device": the device's script object is unpaired
// first (its methods then refuse with "Invalid Native Object" instead of reaching a
// destroyed device) and gives back its reference, then the device is destroyed.
void destroyDeviceFromScript();

// "getCapacity" of "Device": accepted, answers nothing.
void answerNoCapacity(renderer::DeviceGraphics* device);

// Drops the device's reference held by its script object when the machine goes, since
// the rooted object is never finalized.
void releaseDeviceObjectAtCleanup();

}  // namespace bindings
}  // namespace kite
