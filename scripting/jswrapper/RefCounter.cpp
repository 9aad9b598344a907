/*
 * Gives back one reference and, at zero, calls the virtual onLastReference().
 */
#include "scripting/jswrapper/RefCounter.h"

namespace se {

void RefCounter::decRef() {
    --_refCount;
    if (_refCount == 0) onLastReference();
}

}  // namespace se
