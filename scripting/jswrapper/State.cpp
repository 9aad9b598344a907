#include "scripting/jswrapper/State.h"

#include "scripting/jswrapper/Object.h"

namespace se {

State::State(void* nativeThisObject) : _nativeThisObject(nativeThisObject), _thisObject(nullptr), _args(nullptr) {}

State::State(void* nativeThisObject, const ValueArray& args)
    : _nativeThisObject(nativeThisObject), _thisObject(nullptr), _args(&args) {}

State::State(Object* thisObject, const ValueArray& args)
    : _nativeThisObject(nullptr), _thisObject(thisObject), _args(&args) {
    if (_thisObject != nullptr) _thisObject->incRef();
}

State::~State() {
    if (_thisObject != nullptr) _thisObject->decRef();
}

Object* State::thisObject() {
    if (_thisObject == nullptr && _nativeThisObject != nullptr) {
        _thisObject = Object::getObjectWithPtr(_nativeThisObject);
    }
    return _thisObject;
}

}  // namespace se
