/*
 * Runs the host's motion sensors through one shared dispatcher and converts their readings to the
 * units script gets. Switching, setting the interval and reading each ask whether device motion is
 * available and use the raw accelerometer if not. An interval set while the sensors are off is
 * only stored, and reaches the sensor at the next start.
 */
#include "platform/device/KiteMotionDispatcher.h"

#include "host/device/MotionManager.h"

namespace kite {

namespace {

// Scales a reading in units of gravity to m/s²: 1 becomes 9.80665.
constexpr float kGravity = 9.80665f;
constexpr float kRadiansToDegrees = 57.29578f;

KiteMotionDispatcher* sharedDispatcher = nullptr;

host::MotionManager& motionManager() { return host::MotionManager::getShared(); }

}  // namespace

KiteMotionDispatcher* KiteMotionDispatcher::sharedMotionDispatcher() {
    if (sharedDispatcher == nullptr) sharedDispatcher = new KiteMotionDispatcher();
    return sharedDispatcher;
}

// The destructor clears the shared pointer, so the next sharedMotionDispatcher call builds a new
// one. Without a dispatcher this does nothing.
void KiteMotionDispatcher::destroySharedMotionDispatcher() {
    delete sharedDispatcher;
}

KiteMotionDispatcher::KiteMotionDispatcher() = default;

// Stops a sensor that is still running, since the motion manager is shared and outlives this
// object.
KiteMotionDispatcher::~KiteMotionDispatcher() {
    if (_enabled) setMotionEnabled(false);
    if (sharedDispatcher == this) sharedDispatcher = nullptr;
}

void KiteMotionDispatcher::setMotionEnabled(bool enabled) {
    // Asking for the current state again does nothing, so each start is matched by at most one
    // stop.
    if (enabled == _enabled) return;
    host::MotionManager& manager = motionManager();
    if (enabled) {
        if (manager.isDeviceMotionAvailable()) {
            manager.startDeviceMotionUpdates();
            manager.setDeviceMotionUpdateInterval(_interval);
        } else {
            manager.startAccelerometerUpdates();
            manager.setAccelerometerUpdateInterval(_interval);
        }
    } else if (manager.isDeviceMotionAvailable()) {
        manager.stopDeviceMotionUpdates();
    } else {
        manager.stopAccelerometerUpdates();
    }
    _enabled = enabled;
}

void KiteMotionDispatcher::setMotionInterval(float seconds) {
    _interval = seconds;
    if (!_enabled) return;
    host::MotionManager& manager = motionManager();
    if (manager.isDeviceMotionAvailable()) {
        manager.setDeviceMotionUpdateInterval(_interval);
    } else {
        manager.setAccelerometerUpdateInterval(_interval);
    }
}

// Refills the one stored reading and returns a reference to it. With user x 0.5 and gravity x -1,
// the acceleration is 4.903325 and the one including gravity is -4.903325.
const MotionValue& KiteMotionDispatcher::getMotionValue() {
    host::MotionManager& manager = motionManager();
    if (manager.isDeviceMotionAvailable()) {
        const host::MotionManager::DeviceMotion& motion = manager.getDeviceMotion();
        const auto& user = motion.userAcceleration;
        const auto& gravity = motion.gravity;
        _motionValue.accelerationX = static_cast<float>(user.x) * kGravity;
        _motionValue.accelerationY = static_cast<float>(user.y) * kGravity;
        _motionValue.accelerationZ = static_cast<float>(user.z) * kGravity;
        _motionValue.accelerationIncludingGravityX = static_cast<float>(user.x + gravity.x) * kGravity;
        _motionValue.accelerationIncludingGravityY = static_cast<float>(user.y + gravity.y) * kGravity;
        _motionValue.accelerationIncludingGravityZ = static_cast<float>(user.z + gravity.z) * kGravity;
        // The rates arrive in radians per second; 2 becomes about 114.6 degrees per second.
        _motionValue.rotationRateAlpha = static_cast<float>(motion.rotationRate.x) * kRadiansToDegrees;
        _motionValue.rotationRateBeta = static_cast<float>(motion.rotationRate.y) * kRadiansToDegrees;
        _motionValue.rotationRateGamma = static_cast<float>(motion.rotationRate.z) * kRadiansToDegrees;
    } else {
        // The raw accelerometer cannot separate gravity from movement, so only the fields that
        // include gravity are written. The others keep their values, zero if device motion was
        // never read.
        const host::MotionManager::Vector3& raw = manager.getAccelerometerData();
        _motionValue.accelerationIncludingGravityX = static_cast<float>(raw.x) * kGravity;
        _motionValue.accelerationIncludingGravityY = static_cast<float>(raw.y) * kGravity;
        _motionValue.accelerationIncludingGravityZ = static_cast<float>(raw.z) * kGravity;
    }
    return _motionValue;
}

}  // namespace kite
