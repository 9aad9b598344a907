#pragma once

#include "foundation/Ref.h"
#include "foundation/math/Rect.h"
#include "foundation/math/Size.h"
#include "foundation/math/Vec2.h"

namespace kite {
namespace middleware {

class Texture2D;

// One region of a middleware texture as an atlas describes it.
class SpriteFrame final : public Ref {
public:
    // A new autoreleased frame holding the texture; the anchor point is left unset.
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated, const Vec2& offset,
                                          const Size& untrimmedSize);

    ~SpriteFrame() override;

    Texture2D* getTexture() const { return _texture; }
    const Rect& getRect() const { return _rect; }
    bool isRotated() const { return _rotated; }
    const Vec2& getOffset() const { return _offset; }
    const Size& getOriginalSize() const { return _untrimmedSize; }
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    bool hasAnchorPoint() const;

private:
    SpriteFrame() = default;

    Vec2 _anchorPoint;
    Rect _rect;
    bool _rotated = false;
    Vec2 _offset;
    Size _untrimmedSize;
    Texture2D* _texture = nullptr;
};

}  // namespace middleware
}  // namespace kite
