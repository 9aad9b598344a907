#pragma once

#include <cstddef>
#include <new>

namespace spine {

// Base of every runtime object: its memory comes from and goes back to the extension,
// and its destructor is virtual so that type information names the most-derived class.
class SpineObject {
public:
    void* operator new(size_t size, const char* file, int line);
    void* operator new(size_t size);
    void* operator new(size_t size, void* place) { return place; }
    void operator delete(void* ptr, const char* file, int line);
    void operator delete(void* ptr);
    void operator delete(void*, void*) {}

    virtual ~SpineObject();
};

}  // namespace spine
