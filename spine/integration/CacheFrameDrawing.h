#pragma once

#include "spine/integration/SkeletonCache.h"

#include <cstddef>
#include <cstdint>

namespace kite {
class Mat4;
namespace middleware {
class IOBuffer;
class MeshBuffer;
}  // namespace middleware
namespace renderer {
class CustomAssembler;
}
}  // namespace kite

namespace spine {

class SkeletonCacheAnimation;

// One render of a cache-mode skeleton: copies the current baked frame into the mesh buffer
// of the player's vertex format segment by segment, one draw range each, recolouring the
// vertices only when the node colour or premultiplied alpha asks for it.
class CacheFrameDrawing {
public:
    explicit CacheFrameDrawing(SkeletonCacheAnimation& animation) : _animation(animation) {}
    CacheFrameDrawing(const CacheFrameDrawing&) = delete;
    CacheFrameDrawing& operator=(const CacheFrameDrawing&) = delete;

    void draw();

private:
    const SkeletonCache::CachedFrame* begin();
    bool drawSegment(size_t index, const SkeletonCache::CachedSegment& segment);
    void copyVertices(uint8_t* destination, size_t vertexCount);
    void transformToWorld(uint8_t* first, size_t vertexCount);
    void recolor(uint8_t* first, size_t vertexCount);
    void preparePair(const SkeletonCache::CachedColor& record);
    void copyIndices(size_t index, const SkeletonCache::CachedSegment& segment, size_t firstVertex);

    SkeletonCacheAnimation& _animation;
    const SkeletonCache::CachedFrame* _frame = nullptr;
    kite::renderer::CustomAssembler* _assembler = nullptr;
    kite::middleware::MeshBuffer* _meshBuffer = nullptr;
    kite::middleware::IOBuffer* _vb = nullptr;
    kite::middleware::IOBuffer* _ib = nullptr;
    size_t _stride = 20;
    bool _recolor = false;
    // Where the segment being drawn starts in the frame's buffers.
    size_t _sourceFloat = 0;
    size_t _sourceIndex = 0;
    // The colour run being written.
    size_t _nextColor = 0;
    int64_t _runEnd = 0;
    uint32_t _light = 0;
    uint32_t _dark = 0;
};

}  // namespace spine
