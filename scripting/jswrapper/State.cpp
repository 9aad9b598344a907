/*
 * Keeps the script object of a binding call: the constructor form takes a reference that the
 * destructor gives back, and other forms look the object up on demand.
 */
#include "scripting/jswrapper/State.h"

#include "scripting/jswrapper/Object.h"

namespace se {

State::State(Object* thisObject, const ValueArray& args)
    : _nativeThisObject(nullptr), _thisObject(thisObject), _args(&args) {
    if (_thisObject != nullptr) _thisObject->incRef();
}

void State::releaseThisObject() { _thisObject->decRef(); }

Object* State::thisObject() {
    if (_thisObject == nullptr && _nativeThisObject != nullptr) {
        _thisObject = Object::getObjectWithPtr(_nativeThisObject);
    }
    return _thisObject;
}

}  // namespace se
