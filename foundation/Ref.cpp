#include "foundation/Ref.h"

#include "foundation/AutoreleasePool.h"
#include "foundation/Log.h"

namespace kite {

Ref::Ref() : _referenceCount(1) {}

Ref::Ref(const Ref&) : _referenceCount(1) {}

Ref::~Ref() {}

void Ref::retain() { ++_referenceCount; }

void Ref::release() {
    --_referenceCount;
    if (_referenceCount == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePoolStack* stack = AutoreleasePoolStack::getInstance();
    AutoreleasePool* pool = stack != nullptr ? stack->getCurrentPool() : nullptr;
    if (pool == nullptr) {
        // Without a pool the reference can never be given back; keeping the object
        // alive (a leak) is the only outcome that does not risk a dangling pointer.
        log("Ref::autorelease: no autorelease pool, object %p is kept alive", static_cast<void*>(this));
        return this;
    }
    pool->addObject(this);
    return this;
}

}  // namespace kite
