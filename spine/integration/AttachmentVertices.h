#pragma once

#include <cstddef>
#include <cstdint>

namespace kite {
namespace middleware {
class Texture2D;
}
}  // namespace kite

namespace spine {

// The vertex layouts of the middleware mesh buffers of formats 5 and 6.
struct ColorVertex {
    float x, y;
    float u, v;
    uint8_t r, g, b, a;
};
struct TintVertex {
    float x, y;
    float u, v;
    uint8_t r, g, b, a;
    uint8_t dr, dg, db, da;
};
static_assert(sizeof(ColorVertex) == 20, "format 5 vertices are 20 bytes");
static_assert(sizeof(TintVertex) == 24, "format 6 vertices are 24 bytes");

// Vertices owned, indices borrowed from the attachment (or the shared quad list).
struct TriangleData {
    ColorVertex* vertices = nullptr;
    const uint16_t* indices = nullptr;
    int vertCount = 0;
    int indexCount = 0;
};

// The index list of every region attachment.
extern const uint16_t quadTriangles[6];

// What a region or mesh attachment draws: its page texture and its triangles with the
// texture coordinates filled in once at load, so drawing copies them in bulk.
// Drawing a region goes from the attachment here, to its triangles and on to their
// vertices: all three live in this object's two cache lines (a quad's vertices inline), so
// that walk costs one miss, not three in a row.
class alignas(64) AttachmentVertices {
public:
    AttachmentVertices(kite::middleware::Texture2D* texture, int vertCount, const uint16_t* indices, int indexCount);
    virtual ~AttachmentVertices();
    AttachmentVertices(const AttachmentVertices&) = delete;
    AttachmentVertices& operator=(const AttachmentVertices&) = delete;

    kite::middleware::Texture2D* getTexture() const { return _texture; }
    // Holds the new texture (retained) in place of the old one (released).
    void setTexture(kite::middleware::Texture2D* texture);
    TriangleData* getTriangles() const { return &_triangles; }
    // u, v of vertex i from uvs[2i], uvs[2i + 1], for as many vertices as both have.
    void copyUVs(const float* uvs, size_t floatCount);

private:
    // Vertices up to a quad's fit in the object itself.
    static constexpr int kInlineVertices = 4;

    kite::middleware::Texture2D* _texture = nullptr;
    // Handed out for writing by the const getter, as drawing and loading share one view.
    mutable TriangleData _triangles;
    ColorVertex _inlineVertices[kInlineVertices] = {};
};

// The dispose function of every attachment's renderer object set at load.
void deleteAttachmentVertices(void* object);

}  // namespace spine
