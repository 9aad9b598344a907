#pragma once

namespace se {
class Object;
}

// `sys.localStorage`: a new object at every start of the machine over the store in
// "jsb.sqlite" of the writable folder, which the machine's cleanup closes.
void register_sys_localStorage(se::Object* global);
