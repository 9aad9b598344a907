/*
 * Duplicates a path attachment: copyTo is called for the inherited part, then copy() carries over
 * the lengths, flags and colour, so each attachment can change its own afterwards.
 */
#include "spine/runtime/PathAttachment.h"

namespace spine {

PathAttachment::PathAttachment(const String& name)
    : VertexAttachment(name), _closed(false), _constantSpeed(false), _color(1, 1, 1, 1) {}

PathAttachment::~PathAttachment() { SpineExtension::forget(&_color, __FILE__, __LINE__); }

Attachment* PathAttachment::copy() {
    PathAttachment* copy = new (__FILE__, __LINE__) PathAttachment(getName());
    copyTo(copy);
    copy->_lengths.clearAndAddAll(_lengths);
    copy->_closed = _closed;
    copy->_constantSpeed = _constantSpeed;
    copy->_color.set(_color);
    return copy;
}

}  // namespace spine
