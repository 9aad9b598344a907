#pragma once

#include "renderer/gfx/Texture.h"

namespace kite {
namespace renderer {

// A 2D texture: uploads its mip levels, applies the WebGL 1 rules for sizes that are
// not powers of two, and generates mipmaps when asked and allowed.
class Texture2D final : public Texture {
public:
    Texture2D() = default;

    // False also when GL refused an upload (a size or format it does not take).
    bool init(DeviceGraphics* device, const Options& options);
    // Replaces every parameter and level; the alpha-atlas flag is kept.
    void update(const Options& options);
    void updateImage(const ImageOption& option);
    void updateSubImage(const SubImageOption& option);
    // Whether GL took every upload of the last update, image or sub-image call.
    bool isLastUploadAccepted() const { return _lastUploadAccepted; }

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
    // GL errors are sticky: one left by an upload would be taken for a failure of the
    // next call that checks (a swap, a link), so each upload clears and checks its own.
    static void clearPendingErrors();
    bool acceptedByGL(const char* call, int32_t level);

    bool _lastUploadAccepted = true;
};

}  // namespace renderer
}  // namespace kite
