/*
 * Implements an owning byte string whose buffer comes from the extension and ends in a zero byte
 * that the length leaves out. Copies go through assign and the buffer is given up through release,
 * while moves hand the pointer over and leave the source null. A null string has length zero, and
 * copying keeps the difference between null and empty.
 */
#include "spine/runtime/SpineString.h"

#include <cstdio>
#include <cstring>

#include "spine/runtime/SpineExtension.h"

namespace spine {

String::String() : _length(0), _buffer(nullptr) {}

String::String(const char* chars, bool takeOwnership) : _length(0), _buffer(nullptr) {
    if (!chars) return;
    // The buffer is adopted without a copy, so it must come from the extension's allocator:
    // release later frees it there.
    if (takeOwnership) {
        _length = std::strlen(chars);
        _buffer = const_cast<char*>(chars);
    } else {
        assign(chars, std::strlen(chars));
    }
}

String::String(const char* chars, size_t length) : _length(0), _buffer(nullptr) {
    if (chars) assign(chars, length);
}

String::String(const String& other) : _length(0), _buffer(nullptr) {
    if (other._buffer) assign(other._buffer, other._length);
}

String::String(String&& other) noexcept : _length(other._length), _buffer(other._buffer) {
    other._length = 0;
    other._buffer = nullptr;
}

String::~String() { release(); }

String& String::operator=(const String& other) {
    if (this == &other) return *this;
    if (!other._buffer) {
        release();
    } else {
        assign(other._buffer, other._length);
    }
    return *this;
}

String& String::operator=(String&& other) noexcept {
    if (this == &other) return *this;
    release();
    _length = other._length;
    _buffer = other._buffer;
    other._length = 0;
    other._buffer = nullptr;
    return *this;
}

String& String::operator=(const char* chars) {
    if (!chars) {
        release();
    } else {
        assign(chars, std::strlen(chars));
    }
    return *this;
}

// Copies before releasing, so chars may point into this string's own buffer. If the allocation
// fails, the old content stays as it was.
void String::assign(const char* chars, size_t length) {
    char* copy = SpineExtension::alloc<char>(length + 1, __FILE__, __LINE__);
    if (!copy) return;
    std::memcpy(copy, chars, length);
    copy[length] = 0;
    release();
    _buffer = copy;
    _length = length;
}

void String::release() {
    if (_buffer) SpineExtension::free(_buffer, __FILE__, __LINE__);
    _buffer = nullptr;
    _length = 0;
}

// The old buffer lives until both parts are copied, which lets a string be appended to itself.
// Null changes nothing, but appending "" to a null string gives it a one-byte buffer and so makes
// it empty instead of null.
String& String::append(const char* chars) {
    if (!chars) return *this;
    size_t extra = std::strlen(chars);
    char* joined = SpineExtension::alloc<char>(_length + extra + 1, __FILE__, __LINE__);
    if (!joined) return *this;
    if (_buffer) std::memcpy(joined, _buffer, _length);
    std::memcpy(joined + _length, chars, extra);
    joined[_length + extra] = 0;
    size_t length = _length + extra;
    release();
    _buffer = joined;
    _length = length;
    return *this;
}

String& String::append(const String& other) { return append(other._buffer ? other._buffer : ""); }

String& String::append(int value) {
    // The longest int, -2147483648, takes 11 characters and the closing zero.
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    return append(text);
}

String& String::append(float value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%f", value);
    return append(text);
}

// An empty prefix matches any string that has a buffer, but not a null one.
bool String::startsWith(const char* prefix) const {
    size_t n = std::strlen(prefix);
    return _buffer && n <= _length && std::memcmp(_buffer, prefix, n) == 0;
}

int String::lastIndexOf(char c) const {
    // Counting one above the index keeps the unsigned counter from wrapping below zero, and a null
    // string never enters the loop.
    for (size_t i = _length; i > 0; --i) {
        if (_buffer[i - 1] == c) return (int)(i - 1);
    }
    return -1;
}

// The end is exclusive: 1 to 3 of "hello" gives "el". A range that does not fit gives an empty
// string, not a null one.
String String::substring(size_t start, size_t end) const {
    if (!_buffer || start > end || end > _length) return String("");
    return String(_buffer + start, end - start);
}

bool operator==(const String& a, const String& b) {
    if (a._length != b._length) return false;
    // Null and empty strings compare equal here, and returning early keeps memcmp away from a null
    // buffer.
    if (a._length == 0) return true;
    return std::memcmp(a._buffer, b._buffer, a._length) == 0;
}

bool operator==(const String& a, const char* b) {
    // Unlike the comparison of two strings, a null pointer equals a null string but not an empty
    // one.
    if (!b) return a._buffer == nullptr;
    size_t n = std::strlen(b);
    return n == a._length && (n == 0 || std::memcmp(a._buffer, b, n) == 0);
}

}  // namespace spine
