#pragma once

#include <cstddef>

#include "spine/runtime/SpineObject.h"

namespace spine {

// A byte string that remembers whether it was ever given characters: a string never set
// holds no buffer (script sees null), one set to "" holds a one-byte buffer.
class String : public SpineObject {
public:
    String();
    String(const char* chars, bool takeOwnership = false);
    String(const char* chars, size_t length);
    String(const String& other);
    String(String&& other) noexcept;
    ~String() override;

    String& operator=(const String& other);
    String& operator=(String&& other) noexcept;
    String& operator=(const char* chars);

    size_t length() const { return _length; }
    bool isEmpty() const { return _length == 0; }
    bool isNull() const { return _buffer == nullptr; }
    const char* buffer() const { return _buffer; }

    String& append(const char* chars);
    String& append(const String& other);
    String& append(int value);
    String& append(float value);

    bool startsWith(const char* prefix) const;
    int lastIndexOf(char c) const;
    String substring(size_t start, size_t end) const;

    friend bool operator==(const String& a, const String& b);
    friend bool operator!=(const String& a, const String& b) { return !(a == b); }
    friend bool operator==(const String& a, const char* b);

private:
    void assign(const char* chars, size_t length);
    void release();

    size_t _length;
    char* _buffer;
};

}  // namespace spine
