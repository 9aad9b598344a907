#pragma once

#include "platform/device/MotionValue.h"

namespace kite {

// Turns the motion sensors on and off for script and converts their latest reading.
// Device motion (user acceleration, gravity and rotation) is used when the sensors
// offer it, the raw accelerometer otherwise.
class KiteMotionDispatcher {
public:
    static KiteMotionDispatcher* sharedMotionDispatcher();
    // Tests start over with a fresh dispatcher.
    static void destroySharedMotionDispatcher();

    void setMotionEnabled(bool enabled);
    void setMotionInterval(float seconds);
    const MotionValue& getMotionValue();

    bool isEnabled() const { return _enabled; }
    float getInterval() const { return _interval; }

private:
    KiteMotionDispatcher();
    ~KiteMotionDispatcher();

    MotionValue _motionValue;
    float _interval = 1.0f / 60.0f;
    bool _enabled = false;
};

}  // namespace kite
