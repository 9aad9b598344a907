/*
 * Builds clipping polygons with a default color and no end slot, and duplicates them through
 * copyTo.
 */
#include "spine/runtime/ClippingAttachment.h"

namespace spine {

ClippingAttachment::ClippingAttachment(const String& name)
    : VertexAttachment(name), _endSlot(nullptr), _color(58 / 255.0f, 58 / 255.0f, 206 / 255.0f, 1) {}

ClippingAttachment::~ClippingAttachment() { SpineExtension::forget(&_color, __FILE__, __LINE__); }

Attachment* ClippingAttachment::copy() {
    ClippingAttachment* copy = new (__FILE__, __LINE__) ClippingAttachment(getName());
    copyTo(copy);
    // Both attachments point at the same slot data, which neither deletes.
    copy->_endSlot = _endSlot;
    copy->_color.set(_color);
    return copy;
}

}  // namespace spine
