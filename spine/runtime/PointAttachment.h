#pragma once

#include "spine/runtime/Attachment.h"
#include "spine/runtime/Color.h"

namespace spine {

class Bone;

// A point and direction in a bone's space, for placing effects or other objects.
class PointAttachment : public Attachment {
public:
    explicit PointAttachment(const String& name);
    ~PointAttachment() override;

    void computeWorldPosition(Bone& bone, float& ox, float& oy);
    float computeWorldRotation(Bone& bone);

    float getX() const { return _x; }
    void setX(float value) { _x = value; }
    float getY() const { return _y; }
    void setY(float value) { _y = value; }
    float getRotation() const { return _rotation; }
    void setRotation(float value) { _rotation = value; }
    Color& getColor() { return _color; }
    Attachment* copy() override;

private:
    float _x, _y, _rotation;
    Color _color;
};

}  // namespace spine
