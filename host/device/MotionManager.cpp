/*
 * Holds the latest motion sample for readers to pull, and counts each start of either kind of
 * update.
 */
#include "host/device/MotionManager.h"

namespace kite {
namespace host {

MotionManager& MotionManager::getShared() {
    static MotionManager manager;
    return manager;
}

void MotionManager::startDeviceMotionUpdates() {
    _deviceMotionActive = true;
    ++_starts;
}

void MotionManager::startAccelerometerUpdates() {
    _accelerometerActive = true;
    ++_starts;
}

// One sample feeds both readings: user z 0.2 with gravity z -1.0 gives an accelerometer z of -0.8.
void MotionManager::deliverReading(const DeviceMotion& motion) {
    if (_deviceMotionActive) _motion = motion;
    if (_accelerometerActive) {
        _acceleration = Vector3{motion.userAcceleration.x + motion.gravity.x, motion.userAcceleration.y + motion.gravity.y,
                                motion.userAcceleration.z + motion.gravity.z};
    }
}

}  // namespace host
}  // namespace kite
