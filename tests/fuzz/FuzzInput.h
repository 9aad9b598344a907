#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kite {
namespace fuzz {

// Takes a fuzzer's input apart: small numbers from its front, then text up to a
// separator, then the rest. Whatever the input holds, every call gives something and
// reads nothing past the end.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : _data(data), _size(size) {}

    bool empty() const { return _at >= _size; }
    size_t remaining() const { return _size - _at; }
    const uint8_t* here() const { return _data + _at; }

    uint8_t byte() { return _at < _size ? _data[_at++] : 0; }
    // Up to `limit` bytes, ending before the next `separator` (which is skipped).
    std::string until(char separator, size_t limit = SIZE_MAX) {
        std::string part;
        while (_at < _size && part.size() < limit) {
            const char c = static_cast<char>(_data[_at++]);
            if (c == separator) break;
            part.push_back(c);
        }
        return part;
    }
    std::string rest() {
        std::string part(reinterpret_cast<const char*>(_data + _at), _size - _at);
        _at = _size;
        return part;
    }

private:
    const uint8_t* _data;
    size_t _size;
    size_t _at = 0;
};

}  // namespace fuzz
}  // namespace kite
