#pragma once

#include "scripting/jswrapper/Value.h"

namespace se {

class Object;

// The call state of one binding call: native `this`, arguments and return value.
class State {
public:
    // Getter form: the native `this` only.
    explicit State(void* nativeThisObject) : _nativeThisObject(nativeThisObject) {}
    // Method form: native `this` and arguments.
    State(void* nativeThisObject, const ValueArray& args) : _nativeThisObject(nativeThisObject), _args(&args) {}
    // Constructor form: the new object and the arguments; holds one reference on it.
    State(Object* thisObject, const ValueArray& args);
    ~State() {
        if (_thisObject != nullptr) releaseThisObject();
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;

    void* nativeThisObject() const { return _nativeThisObject; }
    // The shared empty array when the call has no arguments.
    const ValueArray& args() const { return _args != nullptr ? *_args : EmptyValueArray; }
    // Looked up from the native `this` on first use; may be null.
    Object* thisObject();
    Value& rval() { return _retVal; }

private:
    void releaseThisObject();

    void* _nativeThisObject;
    Object* _thisObject = nullptr;
    const ValueArray* _args = nullptr;
    Value _retVal;
};

}  // namespace se
