#pragma once

#include <cstdint>

namespace kite {

// Intrusive reference-counted base of the engine's shared objects. The count starts at
// 1 (owned by the creator) and is changed without atomics: an object is used by one
// thread at a time, and objects handed to workers are retained before the hand-off and
// released on the main thread afterwards.
class Ref {
public:
    virtual ~Ref();

    void retain();
    // Deletes the object when this takes the count from 1 to 0.
    void release();
    // Hands one reference to the current autorelease pool; the count is unchanged.
    Ref* autorelease();
    int32_t referenceCount() const { return _referenceCount; }

protected:
    Ref();
    // A copy is a new object with its own single owner; assignment keeps the count.
    Ref(const Ref&);
    Ref& operator=(const Ref&) { return *this; }

private:
    int32_t _referenceCount;
};

}  // namespace kite
