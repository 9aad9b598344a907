#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kite {

// Read-only, bounds-checked access to the bytes of a file header. Every read outside
// the bytes present answers 0, so a reader that forgot a size check still cannot read
// past the buffer; readers check `has` first to tell a short file from a zero field.
class ByteView {
public:
    ByteView(const unsigned char* bytes, size_t size) : _bytes(bytes), _size(bytes ? size : 0) {}

    size_t size() const { return _size; }
    const unsigned char* at(size_t offset) const { return _bytes + offset; }
    bool has(size_t offset, size_t count) const { return offset <= _size && count <= _size - offset; }
    size_t bytesFrom(size_t offset) const { return offset <= _size ? _size - offset : 0; }

    uint8_t u8(size_t offset) const { return has(offset, 1) ? _bytes[offset] : 0; }
    uint16_t le16(size_t offset) const { return static_cast<uint16_t>(littleEndian(offset, 2)); }
    uint32_t le32(size_t offset) const { return static_cast<uint32_t>(littleEndian(offset, 4)); }
    uint64_t le64(size_t offset) const { return littleEndian(offset, 8); }
    uint16_t be16(size_t offset) const {
        return has(offset, 2) ? static_cast<uint16_t>(_bytes[offset] << 8 | _bytes[offset + 1]) : 0;
    }
    bool matches(size_t offset, const char* text, size_t count) const {
        return has(offset, count) && memcmp(_bytes + offset, text, count) == 0;
    }

private:
    uint64_t littleEndian(size_t offset, size_t count) const {
        if (!has(offset, count)) return 0;
        uint64_t value = 0;
        for (size_t i = count; i-- > 0;) value = value << 8 | _bytes[offset + i];
        return value;
    }

    const unsigned char* _bytes;
    size_t _size;
};

}  // namespace kite
