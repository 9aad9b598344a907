/*
 * Routes the runtime's heap objects through the current extension, asking for zeroed memory and
 * aborting rather than returning null.
 */
#include "spine/runtime/SpineObject.h"

#include <cstdlib>

#include "foundation/Log.h"
#include "spine/runtime/SpineExtension.h"

namespace spine {

void* SpineObject::operator new(size_t size, const char* file, int line) {
    void* memory = SpineExtension::getInstance()->_calloc(size, file, line);
    if (!memory) {
        // Objects are small and built while loading; running out here leaves no sane state.
        kite::log("spine: out of memory allocating %zu bytes at %s:%d", size, file, line);
        std::abort();
    }
    return memory;
}

void* SpineObject::operator new(size_t size) { return SpineObject::operator new(size, __FILE__, __LINE__); }

// The language calls this form by itself when a constructor throws after the matching new; an
// ordinary delete expression uses the one-argument form.
void SpineObject::operator delete(void* ptr, const char* file, int line) {
    if (ptr) SpineExtension::free(ptr, file, line);
}

void SpineObject::operator delete(void* ptr) {
    if (ptr) SpineExtension::free(ptr, __FILE__, __LINE__);
}

SpineObject::~SpineObject() = default;

}  // namespace spine
