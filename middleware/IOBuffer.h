#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>

namespace kite {
namespace middleware {

// A growable byte buffer that writers fill front to back. A write that does not fit
// sets the out-of-range flag and writes nothing; checkSpace makes room first.
class IOBuffer {
public:
    using Callback = std::function<void()>;

    explicit IOBuffer(size_t size);
    IOBuffer() = default;
    virtual ~IOBuffer();
    IOBuffer(const IOBuffer&) = delete;
    IOBuffer& operator=(const IOBuffer&) = delete;

    // Grows to newSize bytes (never shrinks), keeping the contents when needCopy.
    virtual void resize(size_t newSize, bool needCopy);
    // Makes room for size more bytes. With a limit that would be passed, the full
    // callback runs and writing restarts at 0: true is returned.
    bool checkSpace(size_t size, bool needCopy) {
        // Writers ask before every attachment; nearly always the bytes fit as they are.
        if (fits(size)) return false;
        return makeSpace(size, needCopy);
    }
    // Whether size more bytes fit as things are: checkSpace would change nothing.
    bool fits(size_t size) const {
        const size_t need = _curPos + size;
        return need <= _bufferSize && (_maxSize == 0 || need <= _maxSize);
    }

    void writeFloat32(float value) { write(value); }
    void writeUint32(uint32_t value) { write(value); }
    void writeInt32(int32_t value) { write(value); }
    void writeUint16(uint16_t value) { write(value); }
    void writeInt16(int16_t value) { write(value); }
    void writeUint8(uint8_t value) { write(value); }
    void writeBytes(const void* bytes, size_t length);

    void reset() { _curPos = _readPos = 0; }

    uint8_t* getBuffer() const { return _buffer; }
    size_t getCapacity() const { return _bufferSize; }
    size_t getCurPos() const { return _curPos; }
    void move(size_t bytes) { _curPos += bytes; }
    bool isOutRange() const { return _outRange; }
    // For writers that start over each frame: an overflow is that frame's alone.
    void clearOutRange() { _outRange = false; }
    void setMaxSize(size_t maxSize) { _maxSize = maxSize; }
    size_t getMaxSize() const { return _maxSize; }
    void setFullCallback(Callback callback) { _fullCallback = std::move(callback); }
    void setResizeCallback(Callback callback) { _resizeCallback = std::move(callback); }

    static constexpr size_t kGrowStep = 1024;

protected:
    bool makeSpace(size_t size, bool needCopy);

    template <typename T>
    void write(T value) {
        if (_curPos + sizeof(T) > _bufferSize) {
            _outRange = true;
            return;
        }
        std::memcpy(_buffer + _curPos, &value, sizeof(T));
        _curPos += sizeof(T);
    }

    uint8_t* _buffer = nullptr;
    size_t _bufferSize = 0;
    size_t _curPos = 0;
    size_t _readPos = 0;
    bool _outRange = false;
    size_t _maxSize = 0;
    Callback _fullCallback;
    Callback _resizeCallback;
};

}  // namespace middleware
}  // namespace kite
