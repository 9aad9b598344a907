#include "spine/integration/FrameArenaBuffer.h"

#include "spine/integration/FrameArena.h"

#include <cstring>

namespace spine {

FrameArenaBuffer::~FrameArenaBuffer() {
    // The arena's storage is not the heap's, which the base would free.
    if (_arena != nullptr) _buffer = nullptr;
}

void FrameArenaBuffer::resize(size_t newSize, bool needCopy) {
    if (_arena == nullptr) {
        IOBuffer::resize(newSize, needCopy);
        return;
    }
    if (_bufferSize >= newSize) return;
    auto* grown = static_cast<uint8_t*>(_arena->allocate(newSize));
    if (grown == nullptr) return;  // the old store stays; the writes will report out of range
    if (needCopy && _buffer != nullptr) std::memcpy(grown, _buffer, _bufferSize);
    _buffer = grown;
    _bufferSize = newSize;
    _outRange = false;
}

}  // namespace spine
