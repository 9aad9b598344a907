/*
 * Declares the vertex data that attachments share and the calls that place it in the world.
 * Callers fill the bone and vertex lists through the references returned here and set the world
 * length separately, since nothing derives one from the other.
 */
#pragma once

#include <cstddef>

#include "spine/runtime/Attachment.h"
#include "spine/runtime/Vector.h"

namespace spine {

class Slot;

// An attachment made of vertices, either relative to the slot's bone or weighted to
// several bones ([count, bone, x, y, weight, ...] per vertex).
class VertexAttachment : public Attachment {
public:
    explicit VertexAttachment(const String& name);
    ~VertexAttachment() override;

    void computeWorldVertices(Slot& slot, float* worldVertices);
    void computeWorldVertices(Slot& slot, size_t start, size_t count, float* worldVertices, size_t offset,
                              size_t stride = 2);
    void computeWorldVertices(Slot& slot, size_t start, size_t count, Vector<float>& worldVertices, size_t offset,
                              size_t stride = 2);

    int getId() const { return _id; }
    Vector<size_t>& getBones() { return _bones; }
    Vector<float>& getVertices() { return _vertices; }
    size_t getWorldVerticesLength() const { return _worldVerticesLength; }
    // Counted in floats, so a shape of four vertices has length 8.
    void setWorldVerticesLength(size_t value) { _worldVerticesLength = value; }
    VertexAttachment* getDeformAttachment() const { return _deformAttachment; }
    void setDeformAttachment(VertexAttachment* value) { _deformAttachment = value; }

    void copyTo(VertexAttachment* other);

protected:
    // Empty means the vertices belong to the slot's bone alone; this decides how `_vertices` is
    // read.
    Vector<size_t> _bones;
    Vector<float> _vertices;
    size_t _worldVerticesLength;
    // Points to this attachment until set otherwise; it is not deleted here.
    VertexAttachment* _deformAttachment;

private:
    const int _id;
    static int nextId();
};

}  // namespace spine
