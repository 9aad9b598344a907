#include "spine/runtime/PointAttachment.h"

#include "spine/runtime/Bone.h"
#include "spine/runtime/MathUtil.h"

namespace spine {

PointAttachment::PointAttachment(const String& name)
    : Attachment(name), _x(0), _y(0), _rotation(0), _color(0.38f, 0.94f, 0, 1) {}

PointAttachment::~PointAttachment() { SpineExtension::forget(&_color, __FILE__, __LINE__); }

void PointAttachment::computeWorldPosition(Bone& bone, float& ox, float& oy) { bone.localToWorld(_x, _y, ox, oy); }

float PointAttachment::computeWorldRotation(Bone& bone) {
    float cos = MathUtil::cosDeg(_rotation), sin = MathUtil::sinDeg(_rotation);
    float x = cos * bone.getA() + sin * bone.getB();
    float y = cos * bone.getC() + sin * bone.getD();
    return MathUtil::atan2(y, x) * MathUtil::Rad_Deg;
}

Attachment* PointAttachment::copy() {
    PointAttachment* copy = new (__FILE__, __LINE__) PointAttachment(getName());
    copy->_x = _x;
    copy->_y = _y;
    copy->_rotation = _rotation;
    copy->_color.set(_color);
    return copy;
}

}  // namespace spine
