#pragma once

#include <cstdint>

namespace kite {

// An owned byte buffer. The block always comes from malloc and is released with free,
// so buffers from decoders and file reads can be adopted without a copy.
class Data {
public:
    // The shared empty buffer, for code that must return a reference to one.
    static const Data Null;

    Data() = default;
    Data(const Data& other);
    Data(Data&& other) noexcept;
    ~Data();

    Data& operator=(const Data& other);
    Data& operator=(Data&& other) noexcept;

    // Replaces the contents with a copy; a size of 0 or less leaves the data empty.
    void copyFrom(const unsigned char* bytes, int64_t size);
    // Takes ownership of a malloc'd block without copying it.
    void adoptBuffer(unsigned char* bytes, int64_t size);
    // Gives the block (and, when asked, its size) to the caller, who frees it.
    unsigned char* detachBuffer(int64_t* size = nullptr);
    void clear();

    bool isEmpty() const { return _bytes == nullptr || _size == 0; }
    unsigned char* getBytes() const { return _bytes; }
    int64_t getSize() const { return _size; }

private:
    unsigned char* _bytes = nullptr;
    int64_t _size = 0;
};

}  // namespace kite
