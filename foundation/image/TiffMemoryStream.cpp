/*
 * Serves reads and seeks over a fixed block of bytes through one shared offset. That offset never
 * exceeds the length, since seeking refuses positions beyond it and reading moves only over bytes
 * it has checked.
 */
#include "foundation/image/TiffMemoryStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace kite {
namespace {

constexpr int64_t kLargestCopy = int64_t{1} << 31;

}  // namespace

int64_t TiffMemoryStream::read(void* target, int64_t count) {
    // The offset's bound keeps this subtraction from wrapping. A request that is too long copies
    // nothing, rather than the part that remains.
    if (count < 0 || static_cast<uint64_t>(count) > _length - _offset) return 0;
    auto* destination = static_cast<unsigned char*>(target);
    for (int64_t copied = 0; copied < count;) {
        const int64_t piece = std::min(count - copied, kLargestCopy);
        memcpy(destination + copied, _bytes + _offset, static_cast<size_t>(piece));
        _offset += static_cast<size_t>(piece);
        copied += piece;
    }
    return count;
}

uint64_t TiffMemoryStream::seek(int64_t offset, int whence) {
    int64_t base = 0;
    switch (whence) {
        case SEEK_SET: base = 0; break;
        case SEEK_CUR: base = static_cast<int64_t>(_offset); break;
        case SEEK_END: base = static_cast<int64_t>(_length); break;
        default: return kSeekFailed;
    }
    const int64_t position = base + offset;
    // A position equal to the length is accepted; a read of one byte there returns 0.
    if (position < 0 || static_cast<uint64_t>(position) > _length) return kSeekFailed;
    _offset = static_cast<size_t>(position);
    return _offset;
}

}  // namespace kite
