#pragma once

#include <string>

#include "host/ui/Geometry.h"

namespace kite {
namespace host {

// Facts of the device the game runs on. On this host they describe the phone the game
// targets (an iOS phone, unless told otherwise), not the machine underneath, except
// for the machine name, which is what the system's uname reports.
class HostDevice {
public:
    // Interface idioms.
    static constexpr int kIdiomUnspecified = -1;
    static constexpr int kIdiomPhone = 0;
    static constexpr int kIdiomPad = 1;
    // Orientations (device and status bar share the codes here).
    static constexpr int kOrientationUnknown = 0;
    static constexpr int kOrientationPortrait = 1;
    static constexpr int kOrientationPortraitUpsideDown = 2;
    static constexpr int kOrientationLandscapeLeft = 3;
    static constexpr int kOrientationLandscapeRight = 4;

    static HostDevice& getInstance();

    int getUserInterfaceIdiom() const { return _idiom; }
    void setUserInterfaceIdiom(int idiom) { _idiom = idiom; }
    // Whether the idiom question is answered at all (very old systems do not).
    bool answersIdiomQuery() const { return _answersIdiomQuery; }
    void setAnswersIdiomQuery(bool answers) { _answersIdiomQuery = answers; }

    const std::string& getSystemName() const { return _systemName; }
    const std::string& getSystemVersion() const { return _systemVersion; }
    void setSystemVersion(const std::string& version) { _systemVersion = version; }
    const std::string& getModel() const { return _model; }
    // The device's name as the user set it.
    const std::string& getName() const { return _name; }
    void setName(const std::string& name) { _name = name; }
    // The machine field of uname.
    std::string getMachine() const;

    int getOrientation() const { return _orientation; }
    void setOrientation(int orientation) { _orientation = orientation; }
    int getStatusBarOrientation() const { return _statusBarOrientation; }
    void setStatusBarOrientation(int orientation) { _statusBarOrientation = orientation; }
    bool isGeneratingOrientationNotifications() const { return _orientationNotifications > 0; }
    void beginGeneratingOrientationNotifications() { ++_orientationNotifications; }
    void endGeneratingOrientationNotifications();

    const EdgeInsets& getSafeAreaInsets() const { return _safeAreaInsets; }
    void setSafeAreaInsets(const EdgeInsets& insets) { _safeAreaInsets = insets; }

    // -1 while battery monitoring is off, as the platform reports it.
    float getBatteryLevel() const { return _batteryMonitoring ? _batteryLevel : -1.0f; }
    void setBatteryLevel(float level) { _batteryLevel = level; }
    bool isBatteryMonitoringEnabled() const { return _batteryMonitoring; }
    void setBatteryMonitoringEnabled(bool enabled) { _batteryMonitoring = enabled; }

    // The vibration alert sound; counted, since this host has nothing to shake.
    void playVibration() { ++_vibrations; }
    int getVibrationCount() const { return _vibrations; }

private:
    int _idiom = kIdiomPhone;
    bool _answersIdiomQuery = true;
    std::string _systemName = "iOS";
    std::string _systemVersion = "14.0";
    std::string _model = "iPhone";
    std::string _name = "iPhone";
    int _orientation = kOrientationPortrait;
    int _statusBarOrientation = kOrientationPortrait;
    int _orientationNotifications = 0;
    EdgeInsets _safeAreaInsets;
    float _batteryLevel = 1.0f;
    bool _batteryMonitoring = false;
    int _vibrations = 0;
};

}  // namespace host
}  // namespace kite
