#pragma once

#include "foundation/Ref.h"

#include <cstdint>
#include <functional>

namespace kite {
namespace renderer {
class Texture2D;
}

namespace middleware {

// A script-managed texture as the animation integrations see it: its size, the script
// side's texture number, the device texture and a way to ask script to change sampling.
class Texture2D final : public Ref {
public:
    // (texture index, minification filter, magnification filter, wrap S, wrap T)
    using TexParamCallback = std::function<void(int32_t, uint32_t, uint32_t, uint32_t, uint32_t)>;

    struct TexParams {
        uint32_t minFilter = 0;
        uint32_t magFilter = 0;
        uint32_t wrapS = 0;
        uint32_t wrapT = 0;
    };

    Texture2D() = default;
    ~Texture2D() override;

    int32_t getPixelsWide() const { return _pixelsWide; }
    void setPixelsWide(int32_t wide) { _pixelsWide = wide; }
    int32_t getPixelsHigh() const { return _pixelsHigh; }
    void setPixelsHigh(int32_t high) { _pixelsHigh = high; }
    int32_t getRealTextureIndex() const { return _realTextureIndex; }
    void setRealTextureIndex(int32_t index) { _realTextureIndex = index; }
    void setTexParamCallback(const TexParamCallback& callback) { _texParamCallback = callback; }
    const TexParamCallback& getTexParamCallback() const { return _texParamCallback; }
    // Hands the parameters to script through the callback; nothing without one.
    void setTexParameters(const TexParams& params);
    renderer::Texture2D* getNativeTexture() const { return _nativeTexture; }
    void setNativeTexture(renderer::Texture2D* texture);

private:
    int32_t _pixelsWide = 0;
    int32_t _pixelsHigh = 0;
    int32_t _realTextureIndex = 0;
    TexParamCallback _texParamCallback;
    renderer::Texture2D* _nativeTexture = nullptr;
};

}  // namespace middleware
}  // namespace kite
