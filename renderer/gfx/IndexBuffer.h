#pragma once

#include "renderer/gfx/GraphicsHandle.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace kite {
namespace renderer {

class DeviceGraphics;

// A GL element-array buffer of 8-, 16- or 32-bit indices.
class IndexBuffer final : public GraphicsHandle {
public:
    using FetchDataCallback = std::function<uint8_t*(size_t* byteLength)>;

    static IndexBuffer* create(DeviceGraphics* device, uint16_t format, uint16_t usage, const void* data,
                               size_t dataByteLength, uint32_t numIndices);

    IndexBuffer() = default;
    ~IndexBuffer() override;

    // Sizes the store for numIndices of the format and uploads data; always true.
    bool init(DeviceGraphics* device, uint16_t format, uint16_t usage, const void* data, size_t dataByteLength,
              uint32_t numIndices);
    void update(uint32_t byteOffset, const void* data, size_t dataByteLength);
    // Uploads data as a new store of exactly dataByteLength bytes: draws still reading the
    // old store keep it, so streaming never waits for the GPU.
    void replace(const void* data, size_t dataByteLength);
    void destroy();

    uint32_t getBytes() const { return _bytes; }
    uint32_t getCount() const { return _numIndices; }
    uint16_t getUsage() const { return _usage; }
    uint16_t getFormat() const { return _format; }
    uint32_t getBytesPerIndex() const { return _bytesPerIndex; }
    void setCount(uint32_t count) { _numIndices = count; }
    // Leaves the index size as it is.
    void setFormat(uint16_t format) { _format = format; }
    void setUsage(uint16_t usage) { _usage = usage; }
    void setBytesPerIndex(uint32_t bytes) { _bytesPerIndex = bytes; }
    void setFetchDataCallback(FetchDataCallback callback) { _fetchDataCallback = std::move(callback); }
    const FetchDataCallback& getFetchDataCallback() const { return _fetchDataCallback; }

    // Bytes of one index of a GL index type; 0 for types that are not index types.
    static uint32_t bytesPerIndexOf(uint16_t format);

    DeviceGraphics* _device = nullptr;
    uint16_t _format = 5123;  // GL_UNSIGNED_SHORT
    uint16_t _usage = 35044;  // GL_STATIC_DRAW
    uint32_t _numIndices = 0;
    uint32_t _bytesPerIndex = 0;
    uint32_t _bytes = 0;

private:
    void restoreDrawStateBinding();

    bool _needsNewStore = true;
    FetchDataCallback _fetchDataCallback;
};

}  // namespace renderer
}  // namespace kite
