/*
 * Keeps one malloc'd block and its length together through copies, moves and hand-overs. Replacing
 * the contents goes through clear, which frees the old block and leaves the object empty. A move
 * or detachBuffer empties the source, so its destructor then frees only null.
 */
#include "foundation/Data.h"

#include <cstdlib>
#include <cstring>

namespace kite {

const Data Data::Null;

Data::Data(const Data& other) { copyFrom(other._bytes, other._size); }

Data::Data(Data&& other) noexcept : _bytes(other._bytes), _size(other._size) {
    other._bytes = nullptr;
    other._size = 0;
}

Data::~Data() { clear(); }

Data& Data::operator=(const Data& other) {
    if (this != &other) copyFrom(other._bytes, other._size);
    return *this;
}

Data& Data::operator=(Data&& other) noexcept {
    if (this != &other) {
        clear();
        _bytes = other._bytes;
        _size = other._size;
        other._bytes = nullptr;
        other._size = 0;
    }
    return *this;
}

void Data::copyFrom(const unsigned char* bytes, int64_t size) {
    // The copy is made before the old block goes, so copying from one's own bytes works.
    unsigned char* copy = nullptr;
    if (size > 0 && bytes != nullptr) {
        copy = static_cast<unsigned char*>(malloc(static_cast<size_t>(size)));
        if (copy != nullptr) memcpy(copy, bytes, static_cast<size_t>(size));
    }
    clear();
    // A size of 0 or less, a null source and a failed malloc all end here with the object empty;
    // isEmpty is how a caller notices.
    if (copy == nullptr) return;
    _bytes = copy;
    _size = size;
}

void Data::adoptBuffer(unsigned char* bytes, int64_t size) {
    // Adopting the block already held only updates the size, because clear would free the very
    // memory being adopted.
    if (bytes == _bytes) {
        _size = bytes == nullptr ? 0 : size;
        return;
    }
    clear();
    _bytes = bytes;
    _size = bytes == nullptr ? 0 : size;
}

unsigned char* Data::detachBuffer(int64_t* size) {
    unsigned char* bytes = _bytes;
    if (size != nullptr) *size = _size;
    _bytes = nullptr;
    _size = 0;
    return bytes;
}

void Data::clear() {
    free(_bytes);
    _bytes = nullptr;
    _size = 0;
}

}  // namespace kite
