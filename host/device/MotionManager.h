#pragma once

namespace kite {
namespace host {

// The motion sensors. Readings are pulled, never pushed: whoever asks gets the latest
// sample the sensors (here: the player's event file) delivered while updates are on.
class MotionManager {
public:
    struct Vector3 {
        double x = 0.0;
        double y = 0.0;
        double z = 0.0;
    };
    // Acceleration in g, rotation rates in radians per second.
    struct DeviceMotion {
        Vector3 userAcceleration;
        Vector3 gravity;
        Vector3 rotationRate;
    };

    static MotionManager& getShared();

    bool isDeviceMotionAvailable() const { return _deviceMotionAvailable; }
    void setDeviceMotionAvailable(bool available) { _deviceMotionAvailable = available; }

    void startDeviceMotionUpdates();
    void stopDeviceMotionUpdates() { _deviceMotionActive = false; }
    bool isDeviceMotionActive() const { return _deviceMotionActive; }
    void setDeviceMotionUpdateInterval(double seconds) { _deviceMotionInterval = seconds; }
    double getDeviceMotionUpdateInterval() const { return _deviceMotionInterval; }

    void startAccelerometerUpdates();
    void stopAccelerometerUpdates() { _accelerometerActive = false; }
    bool isAccelerometerActive() const { return _accelerometerActive; }
    void setAccelerometerUpdateInterval(double seconds) { _accelerometerInterval = seconds; }
    double getAccelerometerUpdateInterval() const { return _accelerometerInterval; }

    int getStartCount() const { return _starts; }

    // The latest samples; zero until one arrived.
    const DeviceMotion& getDeviceMotion() const { return _motion; }
    // Raw acceleration including gravity, in g.
    const Vector3& getAccelerometerData() const { return _acceleration; }

    // A sample from the sensors; kept only while the matching updates are on.
    void deliverReading(const DeviceMotion& motion);

private:
    bool _deviceMotionAvailable = true;
    bool _deviceMotionActive = false;
    bool _accelerometerActive = false;
    double _deviceMotionInterval = 0.01;
    double _accelerometerInterval = 0.01;
    int _starts = 0;
    DeviceMotion _motion;
    Vector3 _acceleration;
};

}  // namespace host
}  // namespace kite
