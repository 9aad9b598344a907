#pragma once

#include <cstdint>

namespace se {

// Non-atomic intrusive count, starting at 1; script objects live on the script thread only.
class RefCounter {
public:
    void incRef() { ++_refCount; }
    // Deletes the object when this gives back the last reference.
    void decRef();
    int32_t getRefCount() const { return _refCount; }

protected:
    RefCounter() = default;
    virtual ~RefCounter() = default;
    // Called when the count reaches 0; deletes the object unless a subclass must wait.
    virtual void onLastReference() { delete this; }
    RefCounter(const RefCounter&) = delete;
    RefCounter& operator=(const RefCounter&) = delete;

private:
    int32_t _refCount = 1;
};

}  // namespace se
