#pragma once

namespace se {
class Object;
}

// `jsb.Device.getDeviceMotionValue`: the latest motion sample in one array of nine
// numbers, reused from call to call and given up when the machine is cleaned up.
void register_device(se::Object* jsb);
