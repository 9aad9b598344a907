/*
 * Grows the store in whole steps, restarts writing at the front when a set limit would be passed,
 * and refuses a write that does not fit.
 */
#include "middleware/IOBuffer.h"

#include <cmath>
#include <cstdlib>

namespace kite {
namespace middleware {

IOBuffer::IOBuffer(size_t size) {
    _buffer = static_cast<uint8_t*>(std::malloc(size));
    // A failed allocation leaves a capacity of 0, so later writes set the flag.
    _bufferSize = _buffer != nullptr ? size : 0;
}

IOBuffer::~IOBuffer() { std::free(_buffer); }

void IOBuffer::resize(size_t newSize, bool needCopy) {
    if (_bufferSize >= newSize) return;
    auto* grown = static_cast<uint8_t*>(std::malloc(newSize));
    if (grown == nullptr) return;  // the old store stays; the writes will report out of range
    if (needCopy && _buffer != nullptr) std::memcpy(grown, _buffer, _bufferSize);
    std::free(_buffer);
    _buffer = grown;
    _bufferSize = newSize;
    _outRange = false;
}

bool IOBuffer::makeSpace(size_t size, bool needCopy) {
    size_t need = _curPos + size;
    bool restarted = false;
    if (_maxSize > 0 && need > _maxSize) {
        // Runs before the position is reset, so the callback can still see how much was written.
        if (_fullCallback) _fullCallback();
        _curPos = 0;
        // Writing restarts at 0, so only the new bytes need room.
        need = size;
        restarted = true;
    }
    if (_bufferSize < need) {
        // Rounds up to whole steps: a need of 1500 gives 2 steps, 2048 bytes.
        const size_t steps = (need + kGrowStep - 1) / kGrowStep;
        resize(steps * kGrowStep, needCopy);
        if (_resizeCallback) _resizeCallback();
    }
    return restarted;
}

void IOBuffer::writeBytes(const void* bytes, size_t length) {
    // All or nothing: the position stays put too.
    if (_curPos + length > _bufferSize) {
        _outRange = true;
        return;
    }
    std::memcpy(_buffer + _curPos, bytes, length);
    _curPos += length;
}

}  // namespace middleware
}  // namespace kite
