/*
 * Builds atlas frames that share ownership of their texture: creation retains it, destruction
 * releases it, and both accept a null texture.
 */
#include "middleware/SpriteFrame.h"

#include "middleware/Texture2D.h"

#include <cmath>
#include <limits>

namespace kite {
namespace middleware {

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                            const Size& untrimmedSize) {
    auto* frame = new SpriteFrame();
    frame->_texture = texture;
    if (texture != nullptr) texture->retain();
    frame->_rect = rect;
    frame->_rotated = rotated;
    frame->_offset = offset;
    frame->_untrimmedSize = untrimmedSize;
    // NaN marks the anchor as unset, because 0 is a usable coordinate. One NaN coordinate is
    // enough for hasAnchorPoint to return false.
    const float unset = std::numeric_limits<float>::quiet_NaN();
    frame->_anchorPoint = Vec2(unset, unset);
    frame->autorelease();
    return frame;
}

SpriteFrame::~SpriteFrame() {
    if (_texture != nullptr) _texture->release();
}

bool SpriteFrame::hasAnchorPoint() const { return !std::isnan(_anchorPoint.x) && !std::isnan(_anchorPoint.y); }

}  // namespace middleware
}  // namespace kite
