/*
 * Passes each allocation call on to the default extension and keeps books beside it: the live
 * addresses, the forgotten ones and a running total.
 */
#include "tests/spine/runtime/CountingExtension.h"

namespace kite {
namespace test {

CountingExtension::CountingExtension() : _previous(spine::SpineExtension::getInstance()) {
    spine::SpineExtension::setInstance(this);
}

// Instances that overlap must end in reverse order, so that each puts back one that still exists.
CountingExtension::~CountingExtension() { spine::SpineExtension::setInstance(_previous); }

void* CountingExtension::_alloc(size_t size, const char* file, int line) {
    void* block = DefaultSpineExtension::_alloc(size, file, line);
    _live.insert(block);
    _allocations++;
    return block;
}

void* CountingExtension::_calloc(size_t size, const char* file, int line) {
    void* block = DefaultSpineExtension::_calloc(size, file, line);
    _live.insert(block);
    _allocations++;
    return block;
}

void* CountingExtension::_realloc(void* ptr, size_t size, const char* file, int line) {
    void* block = DefaultSpineExtension::_realloc(ptr, size, file, line);
    // A failed resize leaves the old block allocated, so it stays counted. Erase comes before
    // insert because a block resized in place keeps its address.
    if (block) {
        _live.erase(ptr);
        _live.insert(block);
        _allocations++;
    }
    return block;
}

void CountingExtension::_free(void* mem, const char* file, int line) {
    _live.erase(mem);
    DefaultSpineExtension::_free(mem, file, line);
}

void CountingExtension::_forget(void* address, const char*, int) { _forgotten.insert(address); }

}  // namespace test
}  // namespace kite
