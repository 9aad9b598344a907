/*
 * Builds bounding boxes with a white color and duplicates them: copy makes one of the same name,
 * then copyTo and the color fill it.
 */
#include "spine/runtime/BoundingBoxAttachment.h"

namespace spine {

BoundingBoxAttachment::BoundingBoxAttachment(const String& name) : VertexAttachment(name), _color(1, 1, 1, 1) {}

BoundingBoxAttachment::~BoundingBoxAttachment() { SpineExtension::forget(&_color, __FILE__, __LINE__); }

Attachment* BoundingBoxAttachment::copy() {
    BoundingBoxAttachment* copy = new (__FILE__, __LINE__) BoundingBoxAttachment(getName());
    copyTo(copy);
    copy->_color.set(_color);
    return copy;
}

}  // namespace spine
