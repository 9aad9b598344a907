/*
 * Declares the state common to textures and the structs that describe an upload. Options covers a
 * whole texture, ImageOption one level and SubImageOption a rectangle within a level.
 * Texture2D::update copies Options into the protected fields, and later level and rectangle
 * uploads take format, type and compression from there, so their data must match the last update.
 */
#pragma once

#include "renderer/gfx/RenderTarget.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kite {
namespace renderer {

class DeviceGraphics;

// Base of GPU textures: size, formats and sampling parameters.
class Texture : public RenderTarget {
public:
    // One mip level of pixel data; both may be null/0 for a level without contents.
    struct Image {
        uint8_t* data = nullptr;
        size_t length = 0;
    };

    struct Options {
        // The index is the mip level, starting at full size. If this is empty, Texture2D::init
        // allocates level 0 without contents.
        std::vector<Image> images;
        int32_t anisotropy = 1;
        uint32_t glInternalFormat = 6408;  // GL_RGBA
        uint32_t glFormat = 6407;          // GL_RGB
        uint32_t glType = 5121;            // GL_UNSIGNED_BYTE
        uint16_t width = 4;
        uint16_t height = 4;
        // Bits per pixel, used to choose the row alignment; 0 makes uploads use alignment 1.
        uint8_t bpp = 0;
        uint16_t wrapS = 33071;  // GL_CLAMP_TO_EDGE
        uint16_t wrapT = 33071;
        // The three filters take the kFilter codes below, not GL enums.
        int8_t minFilter = 1;
        int8_t magFilter = 1;
        int8_t mipFilter = 1;
        // Also needed with a supplied chain of images, because mipFilter takes effect only when
        // this is set.
        bool genMipmaps = false;
        bool flipY = false;
        bool premultiplyAlpha = false;
        bool compressed = false;
    };

    struct ImageOption {
        Image image;
        int32_t level = 0;
        // The size of this level, not of the whole texture.
        uint16_t width = 0;
        uint16_t height = 0;
        bool flipY = false;
        bool premultiplyAlpha = false;
    };

    struct SubImageOption {
        // In bytes; for uncompressed data it is compared with what the rectangle needs before the
        // upload.
        uint32_t imageDataLength = 0;
        int16_t x = 0;
        int16_t y = 0;
        uint16_t width = 0;
        uint16_t height = 0;
        uint8_t* imageData = nullptr;
        uint8_t level = 0;
        bool flipY = false;
        bool premultiplyAlpha = false;
    };

    // Filter codes of the options.
    static constexpr int8_t kFilterNone = -1;
    static constexpr int8_t kFilterNearest = 0;
    static constexpr int8_t kFilterLinear = 1;

    ~Texture() override;

    uint16_t getWidth() const { return _width; }
    uint16_t getHeight() const { return _height; }
    uint32_t getTarget() const { return _target; }
    uint16_t getWrapS() const { return _wrapS; }
    uint16_t getWrapT() const { return _wrapT; }
    bool hasMipmap() const { return _hasMipmap; }
    bool isCompressed() const { return _compressed; }
    uint32_t getGLFormat() const { return _glFormat; }
    uint32_t getGLType() const { return _glType; }
    void setAlphaAtlas(bool value) { _alphaAtlas = value; }
    bool isAlphaAtlas() const { return _alphaAtlas; }

protected:
    Texture() = default;
    // Back to the defaults of a fresh texture; false without a device.
    bool init(DeviceGraphics* device);

    DeviceGraphics* _device = nullptr;
    int32_t _anisotropy = 1;
    // Set by the derived class; Texture2D uses GL_TEXTURE_2D.
    uint32_t _target = 0;
    // Can differ from the requested mode, since Texture2D forces clamping when a side is not a
    // power of two.
    uint16_t _wrapS = 10497;  // GL_REPEAT
    uint16_t _wrapT = 10497;
    uint16_t _width = 4;
    uint16_t _height = 4;
    uint8_t _bpp = 0;
    int8_t _minFilter = 1;
    int8_t _magFilter = 1;
    int8_t _mipFilter = 1;
    uint32_t _glInternalFormat = 0;
    uint32_t _glFormat = 0;
    uint32_t _glType = 0;
    // A copy of the genMipmaps option, not a sign that GL generated the levels.
    bool _hasMipmap = false;
    bool _compressed = false;
    bool _alphaAtlas = false;
};

}  // namespace renderer
}  // namespace kite
