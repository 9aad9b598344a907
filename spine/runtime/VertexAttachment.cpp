/*
 * Turns an attachment's vertices into world positions for a slot. The shorter
 * `computeWorldVertices` overloads forward to the one taking a pointer, which has two paths: with
 * no bone list the slot's bone transforms each vertex, otherwise each vertex is a weighted sum
 * over skeleton bones. The slot's deform replaces the vertices in the first path and is added to
 * them in the second, and only when its length fits.
 */
#include "spine/runtime/VertexAttachment.h"

#include "spine/runtime/Bone.h"
#include "spine/runtime/Skeleton.h"
#include "spine/runtime/Slot.h"

namespace spine {

VertexAttachment::VertexAttachment(const String& name)
    : Attachment(name), _worldVerticesLength(0), _deformAttachment(this), _id(nextId()) {}

VertexAttachment::~VertexAttachment() = default;

// Ids step by 2048 (0, 2048, 4096), leaving the low 11 bits zero, and start over after 65536
// attachments.
int VertexAttachment::nextId() {
    static int counter = 0;
    return (counter++ & 65535) << 11;
}

void VertexAttachment::computeWorldVertices(Slot& slot, float* worldVertices) {
    computeWorldVertices(slot, 0, _worldVerticesLength, worldVertices, 0);
}

// The vector is not resized here; it must already have room for the last vertex written.
void VertexAttachment::computeWorldVertices(Slot& slot, size_t start, size_t count, Vector<float>& worldVertices,
                                            size_t offset, size_t stride) {
    computeWorldVertices(slot, start, count, worldVertices.buffer(), offset, stride);
}

// Vertices the caller asks for beyond what the attachment holds come out as they were:
// bad counts from script must never read outside the attachment.
void VertexAttachment::computeWorldVertices(Slot& slot, size_t start, size_t count, float* worldVertices,
                                            size_t offset, size_t stride) {
    // Comparing with what is left after `start`, rather than adding `start + count`, avoids
    // overflow for huge counts.
    if (start > _worldVerticesLength) return;
    if (count > _worldVerticesLength - start) count = _worldVerticesLength - start;
    // `count` is in floats, two per vertex, while `stride` is in output floats: count 8, offset 0
    // and stride 8 write four vertices at 0, 8, 16 and 24, and the floats between stay untouched.
    size_t end = offset + (count >> 1) * stride;
    Vector<float>& deform = slot.getDeform();
    bool useDeform = deform.size() > 0 && deform.size() == _worldVerticesLength && _bones.size() == 0;
    if (_bones.size() == 0) {
        const float* vertices = useDeform ? deform.buffer() : _vertices.buffer();
        if (!useDeform && _vertices.size() < start + count) return;
        Bone& bone = slot.getBone();
        float x = bone.getWorldX(), y = bone.getWorldY();
        float a = bone.getA(), b = bone.getB(), c = bone.getC(), d = bone.getD();
        for (size_t v = start, w = offset; w < end; v += 2, w += stride) {
            float vx = vertices[v], vy = vertices[v + 1];
            worldVertices[w] = vx * a + vy * b + x;
            worldVertices[w + 1] = vx * c + vy * d + y;
        }
        return;
    }
    // Vertices have varying numbers of bones, so the start is found by walking. With `_bones` =
    // [2, 4, 7, 1, 4] and `start` 2, `v` ends at 3 and `skip` at 2, so reading begins at vertex
    // float 6 and deform float 4.
    size_t v = 0, skip = 0;
    for (size_t i = 0; i < start; i += 2) {
        if (v >= _bones.size()) return;
        size_t n = _bones[v];
        v += n + 1;
        skip += n;
    }
    Vector<Bone*>& skeletonBones = slot.getBone().getSkeleton().getBones();
    // A weighted deform holds one offset per bone influence, not per vertex.
    bool weightedDeform = deform.size() > 0 && deform.size() == _vertices.size() / 3 * 2;
    for (size_t w = offset, b = skip * 3, f = skip << 1; w < end; w += stride) {
        float wx = 0, wy = 0;
        if (v >= _bones.size()) return;
        size_t n = _bones[v];
        v++;
        // Turns the influence count into the index just past this vertex's last bone.
        n += v;
        for (; v < n && v < _bones.size(); v++, b += 3, f += 2) {
            // Bad data ends the whole call: vertices already written stay, and this one and those
            // after it keep their old values.
            if (b + 2 >= _vertices.size() || _bones[v] >= skeletonBones.size()) return;
            Bone* bone = skeletonBones[_bones[v]];
            float vx = _vertices[b], vy = _vertices[b + 1], weight = _vertices[b + 2];
            if (weightedDeform) {
                vx += deform[f];
                vy += deform[f + 1];
            }
            // The sum is not divided by the total weight, so the weights of a vertex need to add
            // up to 1.
            wx += (vx * bone->getA() + vy * bone->getB() + bone->getWorldX()) * weight;
            wy += (vx * bone->getC() + vy * bone->getD() + bone->getWorldY()) * weight;
        }
        worldVertices[w] = wx;
        worldVertices[w + 1] = wy;
    }
}

// The name and id stay the target's own. The deform attachment is copied as a pointer, so a source
// that points to itself makes the target point to the source.
void VertexAttachment::copyTo(VertexAttachment* other) {
    other->_bones.clearAndAddAll(_bones);
    other->_vertices.clearAndAddAll(_vertices);
    other->_worldVerticesLength = _worldVerticesLength;
    other->_deformAttachment = _deformAttachment;
}

}  // namespace spine
