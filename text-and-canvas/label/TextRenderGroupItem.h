#pragma once

#include "foundation/math/Color4B.h"
#include "foundation/math/Rect.h"
#include "middleware/MeshBuffer.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kite {
namespace renderer {
class Texture2D;
}

// The text quads drawn from one atlas page, in a mesh buffer of the one-colour middleware
// format (position, texture coordinate, colour: 20 bytes a vertex). A mesh buffer page
// holds at most 65535 vertices; quads past a full page continue on the next one, so the
// item reports one range per page it wrote to.
class TextRenderGroupItem {
public:
    static constexpr int kVertexFormat = 5;
    static constexpr size_t kQuadVertexBytes = 80;
    static constexpr size_t kQuadIndexBytes = 12;

    // The quads written into one mesh buffer page.
    struct PageRange {
        size_t page = 0;
        int32_t quads = 0;
    };

    explicit TextRenderGroupItem(renderer::Texture2D* texture);
    virtual ~TextRenderGroupItem() = default;

    // Slanted by 0.21255 x height when italic: top edge right, bottom edge left.
    void addQuad(const Rect& rect, const Rect& uv, const Color4B& colour, bool italic);
    // Indices of the quads of the current page that have none yet.
    void writeIndices();
    void upload();
    void reset();

    renderer::Texture2D* getTexture() const { return _texture; }
    int32_t getQuadCount() const { return _quadCount; }
    uint32_t getDirtyFlags() const { return _dirtyFlags; }
    const std::vector<PageRange>& getPageRanges() const { return _pages; }
    middleware::MeshBuffer& getMeshBuffer() { return *_meshBuffer; }

private:
    // Makes room for the quad, finishing the current page first when it is full.
    void makeRoom();
    PageRange& currentPage();

    std::unique_ptr<middleware::MeshBuffer> _meshBuffer;
    renderer::Texture2D* _texture;  // the atlas owns it
    int32_t _quadCount = 0;
    int32_t _indexedQuads = 0;      // of the current page
    uint32_t _dirtyFlags = 0xFFFFFFFFu;
    std::vector<PageRange> _pages;
};

}  // namespace kite
