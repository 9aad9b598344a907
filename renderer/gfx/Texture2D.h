#pragma once

#include "renderer/gfx/Texture.h"

namespace kite {
namespace renderer {

// A 2D texture: uploads its mip levels, applies the WebGL 1 rules for sizes that are
// not powers of two, and generates mipmaps when asked and allowed.
class Texture2D final : public Texture {
public:
    Texture2D() = default;

    bool init(DeviceGraphics* device, const Options& options);
    // Replaces every parameter and level; the alpha-atlas flag is kept.
    void update(const Options& options);
    void updateImage(const ImageOption& option);
    void updateSubImage(const SubImageOption& option);

private:
    bool shouldGenerateMipmaps(const Options& options) const;
    void uploadLevel(const ImageOption& option);
    void uploadSubImage(const SubImageOption& option);
    void applyUnpackFlags(bool flipY, bool premultiplyAlpha, int32_t alignment);
    // False (with a log line) when uncompressed pixels are shorter than GL will read.
    bool holdsEnoughPixels(size_t length, uint32_t width, uint32_t height) const;
    void setSamplingParameters();
    void bindOnUnitZero();
    void restoreUnitZero();
};

}  // namespace renderer
}  // namespace kite
