#pragma once

#include <cstddef>
#include <cstdint>

namespace kite {

// A TIFF file held in memory, the client handle behind libtiff's read, seek and size
// callbacks. The bytes belong to the caller and are only read.
class TiffMemoryStream {
public:
    // What seek answers for a position outside the bytes.
    static constexpr uint64_t kSeekFailed = UINT64_MAX;

    TiffMemoryStream(const unsigned char* bytes, size_t length) : _bytes(bytes), _length(length) {}

    // Copies `count` bytes from the current offset; 0 when that would pass the end.
    int64_t read(void* target, int64_t count);
    // `whence` is SEEK_SET, SEEK_CUR or SEEK_END; the offset may be negative for the
    // last two. A position past the end fails and leaves the offset where it was.
    uint64_t seek(int64_t offset, int whence);
    uint64_t size() const { return _length; }
    uint64_t offset() const { return _offset; }

private:
    const unsigned char* _bytes;
    size_t _length;
    size_t _offset = 0;
};

}  // namespace kite
