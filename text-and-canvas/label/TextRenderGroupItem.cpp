/*
 * Writes text quads as vertices into a paged mesh buffer and keeps count of them for each page.
 * addQuad makes room, picks the page's range and writes four vertices; indices are left until
 * writeIndices, which runs when a page is about to fill up or at upload. _indexedQuads counts
 * within the current page only, so it goes back to 0 whenever the page turns.
 */
#include "text-and-canvas/label/TextRenderGroupItem.h"

#include <cstring>

namespace kite {

namespace {

constexpr float kItalicSlant = 0.21255f;

struct TextVertex {
    float x, y, u, v;
    uint8_t colour[4];
};
// The vertices are copied to the buffer as raw bytes, so padding or a changed field would shift
// everything after it. Four of them make kQuadVertexBytes, 80.
static_assert(sizeof(TextVertex) == 20, "the one-colour middleware vertex");

}  // namespace

TextRenderGroupItem::TextRenderGroupItem(renderer::Texture2D* texture)
    : _meshBuffer(std::make_unique<middleware::MeshBuffer>(kVertexFormat, 384, 128)), _texture(texture) {}

// Opens a new range when the buffer has moved to another page since the last quad. The reference
// points into _pages, so it must not be kept past the next push.
TextRenderGroupItem::PageRange& TextRenderGroupItem::currentPage() {
    const size_t page = _meshBuffer->getBufferPos();
    if (_pages.empty() || _pages.back().page != page) _pages.push_back(PageRange{page, 0});
    return _pages.back();
}

// Reserves two quads, 160 bytes, and so turns the page slightly before it is full. The test for
// writing indices uses the same sum as the reservation, to run just ahead of the turn.
void TextRenderGroupItem::makeRoom() {
    middleware::IOBuffer& vb = _meshBuffer->getVB();
    const size_t reserve = 2 * kQuadVertexBytes;
    // A page turn uploads what the page holds, so its indices must be there by then.
    if (vb.getMaxSize() > 0 && vb.getCurPos() + reserve > vb.getMaxSize()) writeIndices();
    // On the new page vertex numbers start again at 0, and so must the count of indexed quads.
    if (vb.checkSpace(reserve, true)) _indexedQuads = 0;
}

// makeRoom has to come before currentPage, as it may turn the page and the quad must be counted on
// the page it is written to.
void TextRenderGroupItem::addQuad(const Rect& rect, const Rect& uv, const Color4B& colour, bool italic) {
    makeRoom();
    PageRange& page = currentPage();
    middleware::IOBuffer& vb = _meshBuffer->getVB();
    // Half of the slant goes to each edge: a height of 40 gives about 8.5, so the top moves 8.5
    // right and the bottom 8.5 left, and the middle stays in place.
    const float k = italic ? kItalicSlant * rect.height : 0.0f;
    const float minX = rect.x, maxX = rect.x + rect.width, minY = rect.y, maxY = rect.y + rect.height;
    const float uMin = uv.x, uMax = uv.x + uv.width, vMin = uv.y, vMax = uv.y + uv.height;
    // Top left, top right, bottom left, bottom right; writeIndices relies on this order. The top
    // edge takes the smaller v, since y goes up in layout space.
    const TextVertex quad[4] = {
        {minX + k, maxY, uMin, vMin, {colour.r, colour.g, colour.b, colour.a}},
        {maxX + k, maxY, uMax, vMin, {colour.r, colour.g, colour.b, colour.a}},
        {minX - k, minY, uMin, vMax, {colour.r, colour.g, colour.b, colour.a}},
        {maxX - k, minY, uMax, vMax, {colour.r, colour.g, colour.b, colour.a}},
    };
    vb.writeBytes(quad, sizeof quad);
    // A quad that did not fit is not counted, so no indices are made for it.
    if (vb.isOutRange()) return;
    ++page.quads;
    ++_quadCount;
    _dirtyFlags |= 1;
}

// Continues from the last indexed quad, so calling it again without new quads adds nothing. It
// does nothing either while the current page has no range yet.
void TextRenderGroupItem::writeIndices() {
    if (_pages.empty() || _pages.back().page != _meshBuffer->getBufferPos()) return;
    const int32_t quads = _pages.back().quads;
    if (_indexedQuads >= quads) return;
    middleware::IOBuffer& ib = _meshBuffer->getIB();
    ib.checkSpace(kQuadIndexBytes * static_cast<size_t>(quads - _indexedQuads), true);
    for (int32_t q = _indexedQuads; q < quads; ++q) {
        // Cannot overflow 16 bits within a page: 65535 vertices hold 16383 whole quads, and the
        // last one starts at vertex 65528.
        const uint16_t base = static_cast<uint16_t>(4 * q);
        // Two triangles that share the diagonal from top right to bottom left. Quad 2 starts at
        // vertex 8 and gives 8, 9, 10 and 9, 11, 10.
        const uint16_t indices[6] = {base, uint16_t(base + 1), uint16_t(base + 2),
                                     uint16_t(base + 1), uint16_t(base + 3), uint16_t(base + 2)};
        ib.writeBytes(indices, sizeof indices);
    }
    _indexedQuads = quads;
    _dirtyFlags |= 2;
}

// The missing indices are written first, as those of the last page have had no page turn to cause
// them.
void TextRenderGroupItem::upload() {
    writeIndices();
    _meshBuffer->uploadIB();
    _meshBuffer->uploadVB();
    _dirtyFlags = 0;
}

// Leaves the state of a new item, including the flags that mark everything as changed, but keeps
// the mesh buffer and the texture.
void TextRenderGroupItem::reset() {
    _meshBuffer->reset();
    _quadCount = 0;
    _indexedQuads = 0;
    _pages.clear();
    _dirtyFlags = 0xFFFFFFFFu;
}

}  // namespace kite
