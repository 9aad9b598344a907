#pragma once

#include "renderer/gfx/GraphicsHandle.h"

#include <cstddef>
#include <cstdint>
#include <functional>

namespace kite {
namespace renderer {

class DeviceGraphics;
class VertexFormat;

// A GL array buffer of vertices laid out by a VertexFormat.
class VertexBuffer final : public GraphicsHandle {
public:
    // Set by the script binding; the device layer never calls it.
    using FetchDataCallback = std::function<uint8_t*(size_t* byteLength)>;

    static VertexBuffer* create(DeviceGraphics* device, VertexFormat* format, uint16_t usage, const void* data,
                                size_t dataByteLength, uint32_t numVertices);

    VertexBuffer() = default;
    ~VertexBuffer() override;

    // Sizes the store for numVertices of the format and uploads data; always true.
    bool init(DeviceGraphics* device, VertexFormat* format, uint16_t usage, const void* data, size_t dataByteLength,
              uint32_t numVertices);
    // Writes dataByteLength bytes at byteOffset. A write at offset 0 may grow the store;
    // a write past the end anywhere else is refused.
    void update(uint32_t byteOffset, const void* data, size_t dataByteLength);
    // Uploads data as a new store of exactly dataByteLength bytes: draws still reading the
    // old store keep it, so streaming never waits for the GPU.
    void replace(const void* data, size_t dataByteLength);
    void destroy();

    void setFormat(VertexFormat* format);
    VertexFormat* getFormat() const { return _format; }
    uint32_t getBytes() const { return _bytes; }
    uint32_t getCount() const { return _numVertices; }
    uint16_t getUsage() const { return _usage; }
    void setCount(uint32_t count) { _numVertices = count; }
    void setUsage(uint16_t usage) { _usage = usage; }
    void setFetchDataCallback(FetchDataCallback callback) { _fetchDataCallback = std::move(callback); }
    const FetchDataCallback& getFetchDataCallback() const { return _fetchDataCallback; }

    DeviceGraphics* _device = nullptr;
    VertexFormat* _format = nullptr;
    uint16_t _usage = 35044;  // GL_STATIC_DRAW
    uint32_t _numVertices = 0;
    uint32_t _bytes = 0;

private:
    bool _needsNewStore = true;
    FetchDataCallback _fetchDataCallback;
};

}  // namespace renderer
}  // namespace kite
