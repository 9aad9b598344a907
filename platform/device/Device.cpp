/*
 * Answers script's device questions by passing each on to the host device, screen or application,
 * to the motion dispatcher or to a reachability object. Two things are kept between calls, both
 * filled on first use: the DPI and the reachability object. Orientation, battery level, network
 * status and safe area are asked for again on each call.
 */
#include "platform/device/Device.h"

#include <cstdlib>

#include "host/app/HostApplication.h"
#include "host/device/HostDevice.h"
#include "host/device/Screen.h"
#include "platform/Application.h"
#include "platform/KiteEAGLView.h"
#include "platform/device/KiteMotionDispatcher.h"
#include "platform/device/Reachability.h"

namespace kite {

namespace {

// Negative means not computed yet; afterwards the first result is kept, even if the scale changes.
int32_t cachedDPI = -1;
Reachability* internetReachability = nullptr;

}  // namespace

// A missing idiom answer is treated as a phone, whatever idiom holds. A phone at scale 3 gives 163
// * 3 = 489, a tablet at scale 2 gives 264; a fraction is cut off.
int32_t Device::computeDPI(int idiom, bool answersIdiomQuery, double screenScale) {
    double base = 160.0;
    if (!answersIdiomQuery || idiom == host::HostDevice::kIdiomPhone) {
        base = 163.0;
    } else if (idiom == host::HostDevice::kIdiomPad) {
        base = 132.0;
    }
    return static_cast<int32_t>(base * screenScale);
}

int32_t Device::getDPI() {
    if (cachedDPI < 0) {
        const host::HostDevice& device = host::HostDevice::getInstance();
        cachedDPI = computeDPI(device.getUserInterfaceIdiom(), device.answersIdiomQuery(),
                               host::Screen::getMain().getScale());
    }
    return cachedDPI;
}

// Before the application exists, the main screen's scale stands in for its own. The cast drops any
// fraction.
int32_t Device::getDevicePixelRatio() {
    Application* application = Application::getInstance();
    const double scale = application != nullptr ? application->getScaleFactor() : host::Screen::getMain().getScale();
    return static_cast<int32_t>(scale);
}

// Portrait has no case of its own: it shares 0 with any unknown code.
int32_t Device::rotationFromOrientation(int orientation) {
    switch (orientation) {
        case host::HostDevice::kOrientationPortraitUpsideDown: return 2;
        case host::HostDevice::kOrientationLandscapeLeft: return 1;
        case host::HostDevice::kOrientationLandscapeRight: return 3;
        default: return 0;
    }
}

int32_t Device::getDeviceRotation() {
    return rotationFromOrientation(host::HostApplication::getShared().getStatusBarOrientation());
}

std::string Device::getDeviceModel() { return host::HostDevice::getInstance().getMachine(); }

void Device::setKeepScreenOn(bool keepScreenOn) { host::HostApplication::getShared().setIdleTimerDisabled(keepScreenOn); }

void Device::vibrate(float duration) { host::HostDevice::getInstance().playVibration(); }

float Device::getBatteryLevel() { return host::HostDevice::getInstance().getBatteryLevel(); }

// A failed creation leaves the pointer null, so this call answers NONE and the next one tries
// again.
Device::NetworkType Device::getNetworkType() {
    if (internetReachability == nullptr) {
        internetReachability = Reachability::createForInternetConnection();
        // Kept for the process: the autorelease pool's clear must not take it.
        if (internetReachability != nullptr) internetReachability->retain();
    }
    if (internetReachability == nullptr) return NetworkType::NONE;
    switch (internetReachability->getCurrentReachabilityStatus()) {
        case Reachability::NetworkStatus::ReachableViaWiFi: return NetworkType::LAN;
        case Reachability::NetworkStatus::ReachableViaWWAN: return NetworkType::WWAN;
        default: return NetworkType::NONE;
    }
}

Vec4 Device::getSafeAreaEdge() {
    // strtof reads only the leading number: "10.3.1" gives 10.3, and text without a number gives
    // 0, which takes the zero-inset path below.
    const float systemVersion = std::strtof(host::HostDevice::getInstance().getSystemVersion().c_str(), nullptr);
    Application* application = Application::getInstance();
    if (systemVersion < 11.0f || application == nullptr || !application->getView()) return Vec4(0, 0, 0, 0);
    const host::EdgeInsets insets = application->getView()->getSafeAreaInsets();
    return Vec4(static_cast<float>(insets.top), static_cast<float>(insets.left), static_cast<float>(insets.bottom),
                static_cast<float>(insets.right));
}

void Device::setAccelerometerEnabled(bool enabled) {
    KiteMotionDispatcher::sharedMotionDispatcher()->setMotionEnabled(enabled);
}

void Device::setAccelerometerInterval(float seconds) {
    KiteMotionDispatcher::sharedMotionDispatcher()->setMotionInterval(seconds);
}

// The reference is to the dispatcher's own reading, which the next call overwrites; copy it to
// keep a sample.
const Device::MotionValue& Device::getDeviceMotionValue() {
    return KiteMotionDispatcher::sharedMotionDispatcher()->getMotionValue();
}

}  // namespace kite
