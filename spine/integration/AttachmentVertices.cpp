/*
 * Holds one attachment's texture and triangles: the constructor retains the texture and picks the
 * vertex storage, and the destructor gives both back. Indices are only pointed at, so they must
 * outlive the object.
 */
#include "spine/integration/AttachmentVertices.h"

#include "middleware/Texture2D.h"

namespace spine {

const uint16_t quadTriangles[6] = {0, 1, 2, 2, 3, 0};

AttachmentVertices::AttachmentVertices(kite::middleware::Texture2D* texture, int vertCount, const uint16_t* indices,
                                       int indexCount)
    : _texture(texture) {
    if (_texture != nullptr) _texture->retain();
    // Four vertices or fewer use the inline array; five go to the heap, and the destructor tells
    // the two apart by this pointer.
    _triangles.vertices =
        vertCount <= kInlineVertices ? _inlineVertices : new ColorVertex[static_cast<size_t>(vertCount)]();
    _triangles.vertCount = vertCount;
    _triangles.indices = indices;
    _triangles.indexCount = indexCount;
}

AttachmentVertices::~AttachmentVertices() {
    if (_triangles.vertices != _inlineVertices) delete[] _triangles.vertices;
    if (_texture != nullptr) _texture->release();
}

void AttachmentVertices::setTexture(kite::middleware::Texture2D* texture) {
    if (texture == _texture) return;
    if (texture != nullptr) texture->retain();
    if (_texture != nullptr) _texture->release();
    _texture = texture;
}

void AttachmentVertices::copyUVs(const float* uvs, size_t floatCount) {
    // An odd last float is ignored: 7 floats fill vertices 0 to 2.
    for (size_t i = 0; i < static_cast<size_t>(_triangles.vertCount) && 2 * i + 1 < floatCount; ++i) {
        _triangles.vertices[i].u = uvs[2 * i];
        _triangles.vertices[i].v = uvs[2 * i + 1];
    }
}

void deleteAttachmentVertices(void* object) { delete static_cast<AttachmentVertices*>(object); }

}  // namespace spine
