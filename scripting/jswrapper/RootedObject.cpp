/*
 * Roots the adopted object for its lifetime, then unroots before giving back the reference, which
 * may delete it.
 */
#include "scripting/jswrapper/RootedObject.h"

#include "scripting/jswrapper/Object.h"

namespace se {

RootedObject::RootedObject(Object* object) : _object(object) {
    if (_object != nullptr) _object->root();
}

RootedObject::~RootedObject() {
    if (_object == nullptr) return;
    _object->unroot();
    _object->decRef();
}

}  // namespace se
