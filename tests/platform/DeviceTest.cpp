/*
 * Tests the device queries in two ways. Resolution, rotation and network status are plain
 * conversions, checked with values passed straight in. Network type and motion depend on shared
 * host objects, so those tests override the flags or deliver a reading and then ask Device for the
 * result. That shared state outlasts a test, so it is reset around the motion tests and at the end
 * of the network one.
 */
#include <gtest/gtest.h>

#include "foundation/AutoreleasePool.h"
#include "host/device/HostDevice.h"
#include "host/device/MotionManager.h"
#include "host/device/NetworkReachability.h"
#include "platform/device/Device.h"
#include "platform/device/KiteMotionDispatcher.h"
#include "platform/device/Reachability.h"

namespace kite {
namespace {

using host::HostDevice;
using host::MotionManager;
using host::NetworkReachability;

TEST(DeviceTest, DotsPerInchFollowTheIdiomAndTheScale) {
    struct Case {
        int idiom;
        bool answers;
        double scale;
        int32_t dpi;
    };
    const Case cases[] = {
        {HostDevice::kIdiomPhone, true, 3.0, 489}, {HostDevice::kIdiomPad, true, 2.0, 264},
        {HostDevice::kIdiomPad, false, 2.0, 326},  {HostDevice::kIdiomUnspecified, true, 1.0, 160},
        {HostDevice::kIdiomPhone, true, 2.5, 407},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(Device::computeDPI(c.idiom, c.answers, c.scale), c.dpi);
    }
}

// The unknown orientation and the value 5 fall back to 0, so a caller cannot tell them from
// portrait.
TEST(DeviceTest, OrientationsMapToRotations) {
    EXPECT_EQ(Device::rotationFromOrientation(HostDevice::kOrientationPortrait), 0);
    EXPECT_EQ(Device::rotationFromOrientation(HostDevice::kOrientationPortraitUpsideDown), 2);
    EXPECT_EQ(Device::rotationFromOrientation(HostDevice::kOrientationLandscapeLeft), 1);
    EXPECT_EQ(Device::rotationFromOrientation(HostDevice::kOrientationLandscapeRight), 3);
    EXPECT_EQ(Device::rotationFromOrientation(HostDevice::kOrientationUnknown), 0);
    EXPECT_EQ(Device::rotationFromOrientation(5), 0);
}

TEST(ReachabilityTest, FlagsGiveTheNetworkStatus) {
    using Status = Reachability::NetworkStatus;
    struct Case {
        uint32_t flags;
        Status status;
    };
    // Without this flag the status is NotReachable whatever else is set. A required connection
    // also means NotReachable, unless it can come up on traffic or on demand and needs no
    // intervention.
    const uint32_t reachable = NetworkReachability::kReachable;
    const Case cases[] = {
        {0, Status::NotReachable},
        {NetworkReachability::kIsWWAN, Status::NotReachable},
        {reachable, Status::ReachableViaWiFi},
        {reachable | NetworkReachability::kIsWWAN, Status::ReachableViaWWAN},
        {reachable | NetworkReachability::kConnectionRequired, Status::NotReachable},
        {reachable | NetworkReachability::kConnectionRequired | NetworkReachability::kConnectionOnTraffic,
         Status::ReachableViaWiFi},
        {reachable | NetworkReachability::kConnectionRequired | NetworkReachability::kConnectionOnDemand,
         Status::ReachableViaWiFi},
        {reachable | NetworkReachability::kConnectionRequired | NetworkReachability::kInterventionRequired,
         Status::NotReachable},
        {reachable | NetworkReachability::kConnectionRequired | NetworkReachability::kConnectionOnDemand |
             NetworkReachability::kInterventionRequired,
         Status::NotReachable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        EXPECT_EQ(Reachability::statusFromFlags(c.flags), c.status);
    }
}

TEST(ReachabilityTest, TheNetworkTypeFollowsTheCurrentFlags) {
    AutoreleasePool pool("device test");
    NetworkReachability::setFlagsOverride(NetworkReachability::kReachable | NetworkReachability::kIsWWAN);
    EXPECT_EQ(Device::getNetworkType(), Device::NetworkType::WWAN);
    NetworkReachability::setFlagsOverride(NetworkReachability::kReachable);
    // Cleared between two queries, so that an object kept alive by the pool alone would be gone by
    // the second one.
    pool.clear();
    // The cached reachability outlives the pool's clear.
    EXPECT_EQ(Device::getNetworkType(), Device::NetworkType::LAN);
    NetworkReachability::setFlagsOverride(0);
    EXPECT_EQ(Device::getNetworkType(), Device::NetworkType::NONE);
    // Lifts the override, so that later tests do not inherit flags of 0.
    NetworkReachability::setFlagsOverride(std::nullopt);
}

class MotionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The old dispatcher goes before the shared manager is overwritten. The assignment resets
        // the manager in place, which also takes its start count back to the beginning for
        // EnablingTwiceStartsUpdatesOnce.
        KiteMotionDispatcher::destroySharedMotionDispatcher();
        manager() = MotionManager();
    }
    void TearDown() override { KiteMotionDispatcher::destroySharedMotionDispatcher(); }
    static MotionManager& manager() { return MotionManager::getShared(); }

    // The axes differ so that a mix-up shows: user acceleration and gravity add up to 0.5, -1 and
    // -1.
    MotionManager::DeviceMotion reading() {
        MotionManager::DeviceMotion motion;
        motion.userAcceleration = {0.5, 0.0, -1.0};
        motion.gravity = {0.0, -1.0, 0.0};
        motion.rotationRate = {1.0, 0.0, -0.5};
        return motion;
    }
};

TEST_F(MotionTest, BeforeAnyReadingTheValueHoldsZeros) {
    const MotionValue& value = Device::getDeviceMotionValue();
    EXPECT_EQ(value.accelerationX, 0.0f);
    EXPECT_EQ(value.accelerationIncludingGravityY, 0.0f);
    EXPECT_EQ(value.rotationRateGamma, 0.0f);
}

// Enabling is a switch and not a count: after two enables a single disable stops the updates.
TEST_F(MotionTest, EnablingTwiceStartsUpdatesOnce) {
    Device::setAccelerometerEnabled(true);
    Device::setAccelerometerEnabled(true);
    EXPECT_EQ(manager().getStartCount(), 1);
    EXPECT_TRUE(manager().isDeviceMotionActive());
    Device::setAccelerometerEnabled(false);
    EXPECT_FALSE(manager().isDeviceMotionActive());
}

// The manager keeps its 0.01 until enabling hands it the stored 0.25. Once enabled, a new interval
// reaches it at once.
TEST_F(MotionTest, AnIntervalSetWhileDisabledIsOnlyStored) {
    Device::setAccelerometerInterval(0.25f);
    EXPECT_DOUBLE_EQ(manager().getDeviceMotionUpdateInterval(), 0.01);
    Device::setAccelerometerEnabled(true);
    EXPECT_DOUBLE_EQ(manager().getDeviceMotionUpdateInterval(), 0.25);
    Device::setAccelerometerInterval(0.5f);
    EXPECT_DOUBLE_EQ(manager().getDeviceMotionUpdateInterval(), 0.5);
}

// Accelerations are scaled by 9.80665 and rotation rates by 57.29578, which is 180 / pi. The y
// value including gravity is 0 from the user plus -1 from gravity, so -9.80665.
TEST_F(MotionTest, DeviceMotionIsConvertedToMetresAndDegrees) {
    Device::setAccelerometerEnabled(true);
    manager().deliverReading(reading());
    const MotionValue& value = Device::getDeviceMotionValue();
    EXPECT_FLOAT_EQ(value.accelerationX, 0.5f * 9.80665f);
    EXPECT_FLOAT_EQ(value.accelerationZ, -9.80665f);
    EXPECT_FLOAT_EQ(value.accelerationIncludingGravityY, -9.80665f);
    EXPECT_FLOAT_EQ(value.rotationRateAlpha, 57.29578f);
    EXPECT_FLOAT_EQ(value.rotationRateGamma, -0.5f * 57.29578f);
}

// With device motion unavailable, enabling falls back to the accelerometer. The reading then fills
// the values that include gravity, while the separate acceleration and the rotation stay at zero.
TEST_F(MotionTest, WithoutDeviceMotionOnlyTheRawAccelerationIsWritten) {
    manager().setDeviceMotionAvailable(false);
    Device::setAccelerometerEnabled(true);
    EXPECT_TRUE(manager().isAccelerometerActive());
    manager().deliverReading(reading());
    const MotionValue& value = Device::getDeviceMotionValue();
    EXPECT_FLOAT_EQ(value.accelerationIncludingGravityX, 0.5f * 9.80665f);
    EXPECT_FLOAT_EQ(value.accelerationIncludingGravityY, -9.80665f);
    EXPECT_EQ(value.accelerationX, 0.0f);
    EXPECT_EQ(value.rotationRateAlpha, 0.0f);
}

}  // namespace
}  // namespace kite
