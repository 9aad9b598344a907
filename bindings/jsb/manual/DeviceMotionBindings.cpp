/*
 * Gives script the current device motion as a flat array. The first call creates the array and
 * roots it, later calls overwrite its elements, and a hook that runs before the engine's cleanup
 * releases it. Registration needs the `Device` object to exist on the namespace already; without
 * it the function is silently left out.
 */
#include "bindings/jsb/manual/DeviceMotionBindings.h"

#include "platform/device/Device.h"
#include "bindings/jsb/manual/EngineModule.h"
#include "scripting/jswrapper/SeApi.h"

// The source path the failure lines name.
constexpr const char* kMessageSource = kite::bindings::kEngineManualSource.path;

namespace {

se::Object* motionValueArray = nullptr;

bool JSB_getDeviceMotionValue(se::State& s) {
    if (motionValueArray == nullptr) {
        motionValueArray = se::Object::createArrayObject(9);
        motionValueArray->root();
    }
    const kite::Device::MotionValue& sample = kite::Device::getDeviceMotionValue();
    // Script reads by position: acceleration at 0 to 2, acceleration with gravity at 3 to 5,
    // rotation rate at 6 to 8.
    const float values[] = {sample.accelerationX,
                            sample.accelerationY,
                            sample.accelerationZ,
                            sample.accelerationIncludingGravityX,
                            sample.accelerationIncludingGravityY,
                            sample.accelerationIncludingGravityZ,
                            sample.rotationRateAlpha,
                            sample.rotationRateBeta,
                            sample.rotationRateGamma};
    // An array that script kept from an earlier call changes here too, so script must copy the
    // numbers to compare samples.
    for (uint32_t i = 0; i < 9; ++i) motionValueArray->setArrayElement(i, se::Value(values[i]));
    s.rval().setObject(motionValueArray);
    return true;
}
SE_BIND_FUNC(JSB_getDeviceMotionValue)

void releaseMotionValueArray() {
    // Still null when script never asked for a sample; the reset below lets a call after the
    // cleanup build a new array.
    if (motionValueArray == nullptr) return;
    motionValueArray->unroot();
    motionValueArray->decRef();
    motionValueArray = nullptr;
}

}  // namespace

void register_device(se::Object* jsb) {
    se::Value device;
    if (jsb->getProperty("Device", &device) && device.isObject()) {
        device.toObject()->defineFunction("getDeviceMotionValue", _SE(JSB_getDeviceMotionValue));
    }
    se::ScriptEngine::getInstance()->addBeforeCleanupHook(releaseMotionValueArray);
}
