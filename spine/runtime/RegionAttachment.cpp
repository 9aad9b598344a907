#include "spine/runtime/RegionAttachment.h"

#include "spine/runtime/Bone.h"
#include "spine/runtime/MathUtil.h"

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif

namespace spine {

RegionAttachment::RegionAttachment(const String& name)
    : Attachment(name), _color(1, 1, 1, 1), _x(0), _y(0), _rotation(0), _scaleX(1), _scaleY(1), _width(0),
      _height(0), _regionOffsetX(0), _regionOffsetY(0), _regionWidth(0), _regionHeight(0), _regionOriginalWidth(0),
      _regionOriginalHeight(0) {
    _vertexOffset.setSize(8, 0);
    _uvs.setSize(8, 0);
}

RegionAttachment::~RegionAttachment() { SpineExtension::forget(&_color, __FILE__, __LINE__); }

// The quad of the packed (whitespace-stripped) image inside the attachment's full size,
// rotated and moved into the bone's space once, so posing needs one transform per corner.
void RegionAttachment::updateOffset() {
    float originalWidth = _regionOriginalWidth != 0 ? _regionOriginalWidth : _width;
    float originalHeight = _regionOriginalHeight != 0 ? _regionOriginalHeight : _height;
    float regionScaleX = originalWidth != 0 ? _width / originalWidth * _scaleX : 0;
    float regionScaleY = originalHeight != 0 ? _height / originalHeight * _scaleY : 0;
    float localX = -_width / 2 * _scaleX + _regionOffsetX * regionScaleX;
    float localY = -_height / 2 * _scaleY + _regionOffsetY * regionScaleY;
    float localX2 = localX + _regionWidth * regionScaleX;
    float localY2 = localY + _regionHeight * regionScaleY;
    float cos = MathUtil::cosDeg(_rotation), sin = MathUtil::sinDeg(_rotation);
    float localXCos = localX * cos + _x, localXSin = localX * sin;
    float localYCos = localY * cos + _y, localYSin = localY * sin;
    float localX2Cos = localX2 * cos + _x, localX2Sin = localX2 * sin;
    float localY2Cos = localY2 * cos + _y, localY2Sin = localY2 * sin;
    _vertexOffset[BLX] = localXCos - localYSin;
    _vertexOffset[BLY] = localYCos + localXSin;
    _vertexOffset[ULX] = localXCos - localY2Sin;
    _vertexOffset[ULY] = localY2Cos + localXSin;
    _vertexOffset[URX] = localX2Cos - localY2Sin;
    _vertexOffset[URY] = localY2Cos + localX2Sin;
    _vertexOffset[BRX] = localX2Cos - localYSin;
    _vertexOffset[BRY] = localYCos + localX2Sin;
}

void RegionAttachment::setUVs(float u, float v, float u2, float v2, bool rotate) { setUVs(u, v, u2, v2, rotate ? 90 : 0); }

// UV pairs follow the corner order computeWorldVertices writes: bottom-left, upper-left,
// upper-right, bottom-right. v grows downwards in the page, so bottom corners take v2; a
// region packed turned by 90 degrees has its top edge along the page area's left side.
void RegionAttachment::setUVs(float u, float v, float u2, float v2, int degrees) {
    float upright[8] = {u, v2, u, v, u2, v, u2, v2};
    float turned90[8] = {u2, v2, u, v2, u, v, u2, v};
    float turned180[8] = {u2, v, u2, v2, u, v2, u, v};
    float turned270[8] = {u, v, u2, v, u2, v2, u, v2};
    const float* corners = degrees == 90 ? turned90 : degrees == 180 ? turned180 : degrees == 270 ? turned270 : upright;
    for (int i = 0; i < 8; ++i) _uvs[i] = corners[i];
}

void RegionAttachment::computeWorldVertices(Bone& bone, Vector<float>& worldVertices, size_t offset, size_t stride) {
    if (worldVertices.size() < offset + 3 * stride + 2) worldVertices.setSize(offset + 3 * stride + 2, 0);
    computeWorldVertices(bone, worldVertices.buffer(), offset, stride);
}


Attachment* RegionAttachment::copy() {
    RegionAttachment* copy = new (__FILE__, __LINE__) RegionAttachment(getName());
    copy->setRendererObject(getRendererObject());
    copy->_regionOffsetX = _regionOffsetX;
    copy->_regionOffsetY = _regionOffsetY;
    copy->_regionWidth = _regionWidth;
    copy->_regionHeight = _regionHeight;
    copy->_regionOriginalWidth = _regionOriginalWidth;
    copy->_regionOriginalHeight = _regionOriginalHeight;
    copy->_path = _path;
    copy->_x = _x;
    copy->_y = _y;
    copy->_scaleX = _scaleX;
    copy->_scaleY = _scaleY;
    copy->_rotation = _rotation;
    copy->_width = _width;
    copy->_height = _height;
    copy->_uvs.clearAndAddAll(_uvs);
    copy->_vertexOffset.clearAndAddAll(_vertexOffset);
    copy->_color.set(_color);
    return copy;
}

}  // namespace spine
