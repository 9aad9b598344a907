#pragma once

#include "renderer/scene/SharedArray.h"

#include <cstddef>
#include <cstdint>

namespace kite {
namespace renderer {

// The geometry of one mesh as script keeps it: interleaved vertices and 16-bit indices
// in two shared arrays.
class RenderData {
public:
    RenderData() = default;
    virtual ~RenderData() = default;
    RenderData(const RenderData&) = delete;
    RenderData& operator=(const RenderData&) = delete;

    // A source without an array leaves the current one.
    void setVertices(const SharedArray::Source& source);
    void setIndices(const SharedArray::Source& source);
    void clear();

    uint8_t* getVertices() const { return _vertices.data(); }
    uint16_t* getIndices() const { return reinterpret_cast<uint16_t*>(_indices.data()); }
    size_t getVBytes() const { return _vertices.byteLength(); }
    size_t getIBytes() const { return _indices.byteLength(); }
    size_t getIndexCount() const { return _indices.byteLength() / sizeof(uint16_t); }

private:
    static bool carriesArray(const SharedArray::Source& source) {
        return source.object != nullptr || source.data != nullptr;
    }

    SharedArray _vertices;
    SharedArray _indices;
};

}  // namespace renderer
}  // namespace kite
