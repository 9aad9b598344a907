#pragma once

#include <cstdint>
#include <string>

#include "foundation/math/Vec4.h"
#include "platform/device/MotionValue.h"

namespace kite {

// The device questions script asks, and the device features it switches.
class Device {
public:
    using MotionValue = kite::MotionValue;

    enum class NetworkType : int32_t { NONE = 0, LAN = 1, WWAN = 2 };

    static int32_t getDPI();
    // Base DPI of the idiom (132 tablet, 163 phone or no answer, 160 others) times the scale.
    static int32_t computeDPI(int idiom, bool answersIdiomQuery, double screenScale);
    static int32_t getDevicePixelRatio();
    static int32_t getDeviceRotation();
    // Rotation 0..3 of a platform orientation code.
    static int32_t rotationFromOrientation(int orientation);
    static std::string getDeviceModel();
    static void setKeepScreenOn(bool keepScreenOn);
    static void vibrate(float duration);
    static float getBatteryLevel();
    static NetworkType getNetworkType();
    // (top, left, bottom, right)
    static Vec4 getSafeAreaEdge();
    static void setAccelerometerEnabled(bool enabled);
    static void setAccelerometerInterval(float seconds);
    static const MotionValue& getDeviceMotionValue();
};

}  // namespace kite
