#pragma once

#include "spine/runtime/Color.h"
#include "spine/runtime/VertexAttachment.h"

namespace spine {

// A chain of cubic Bézier segments (control points as vertices) for path constraints.
class PathAttachment : public VertexAttachment {
public:
    explicit PathAttachment(const String& name);
    ~PathAttachment() override;

    Vector<float>& getLengths() { return _lengths; }
    bool isClosed() const { return _closed; }
    void setClosed(bool value) { _closed = value; }
    bool isConstantSpeed() const { return _constantSpeed; }
    void setConstantSpeed(bool value) { _constantSpeed = value; }
    Color& getColor() { return _color; }
    Attachment* copy() override;

private:
    Vector<float> _lengths;
    bool _closed, _constantSpeed;
    Color _color;
};

}  // namespace spine
