/*
 * Creates and fills 2D textures. update stores the options, binds the texture on unit 0, uploads
 * each level, sets the sampling parameters, generates mipmaps where allowed and then hands unit 0
 * back to the device. updateImage and updateSubImage share the same bind, upload and restore steps
 * but rely on the formats already stored. Each upload sets the unpack flags and drains old GL
 * errors first, so that a new error belongs to its own call. The outcome gathers in
 * _lastUploadAccepted, which init returns.
 */
#include "renderer/gfx/Texture2D.h"

#include "renderer/gfx/DeviceGraphics.h"
#include "renderer/gfx/GLDispatch.h"
#include "renderer/gfx/GLStateCache.h"
#include "renderer/gfx/PixelLayout.h"
#include "renderer/gfx/RendererLog.h"

#include <algorithm>

namespace kite {
namespace renderer {

namespace {

// Clearing the lowest set bit leaves 0 only for a power of two: 8 & 7 is 0, while 6 & 5 is 4.
bool isPowerOfTwo(uint32_t value) { return value != 0 && (value & (value - 1)) == 0; }

// The largest of 8, 4 and 2 that divides a row of width pixels of bpp bits.
int32_t rowAlignment(uint32_t bpp, uint32_t width) {
    // At 32 bits and width 3, the 96 bits divide by 32 but not by 64, so the result is 4 bytes. At
    // 24 bits and width 3, the 72 bits give 1.
    const uint32_t bits = bpp * width;
    if ((bits & 0x38) == 0) return 8;
    if ((bits & 0x18) == 0) return 4;
    if ((bits & 0x08) == 0) return 2;
    return 1;
}

GLint glFilter(int8_t filter, int8_t mipFilter) {
    if (filter != Texture::kFilterNearest && filter != Texture::kFilterLinear) {
        // The code is logged as an unsigned byte, so -1 shows up as 255.
        rendererLog('W', 106, "Unknown filter: %u", static_cast<unsigned>(static_cast<uint8_t>(filter)));
        return mipFilter == Texture::kFilterNone ? GL_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
    }
    const bool nearest = filter == Texture::kFilterNearest;
    switch (mipFilter) {
        case Texture::kFilterNone:
            return nearest ? GL_NEAREST : GL_LINEAR;
        case Texture::kFilterNearest:
            return nearest ? GL_NEAREST_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_NEAREST;
        case Texture::kFilterLinear:
            return nearest ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR;
        default:
            rendererLog('W', 112, "Unknown mipFilter: %u", static_cast<unsigned>(static_cast<uint8_t>(mipFilter)));
            return GL_LINEAR_MIPMAP_LINEAR;
    }
}

}  // namespace

bool Texture2D::init(DeviceGraphics* device, const Options& options) {
    if (!Texture::init(device)) return false;
    _target = GL_TEXTURE_2D;
    gl.GenTextures(1, &_glID);
    if (!options.images.empty()) {
        update(options);
        // On false the GL name still exists; the destructor deletes it.
        return _lastUploadAccepted;
    }
    // Level 0 is allocated without contents.
    Options withEmptyLevel = options;
    // The null data pointer reaches glTexImage2D, which then reserves storage and leaves its
    // contents undefined.
    withEmptyLevel.images.push_back(Image{});
    update(withEmptyLevel);
    return _lastUploadAccepted;
}

void Texture2D::update(const Options& options) {
    _width = options.width;
    _height = options.height;
    _anisotropy = options.anisotropy;
    _minFilter = options.minFilter;
    _magFilter = options.magFilter;
    _mipFilter = options.mipFilter;
    _wrapS = options.wrapS;
    _wrapT = options.wrapT;
    _glInternalFormat = options.glInternalFormat;
    _glFormat = options.glFormat;
    _glType = options.glType;
    _compressed = options.compressed;
    _bpp = options.bpp;
    _hasMipmap = options.genMipmaps;

    // Reads _width, _height and _compressed, so it has to follow the assignments above.
    const bool generateMipmaps = shouldGenerateMipmaps(options);
    bindOnUnitZero();
    _lastUploadAccepted = true;
    for (size_t level = 0; level < options.images.size(); ++level) {
        ImageOption option;
        option.image = options.images[level];
        option.level = static_cast<int32_t>(level);
        // A level is never smaller than 1 pixel in either direction, also in chains
        // of textures that are not square.
        option.width = static_cast<uint16_t>(std::max(1, _width >> level));
        // In an 8x2 texture, level 2 is 2 pixels wide, and its height of 2 >> 2 = 0 is raised to
        // 1.
        option.height = static_cast<uint16_t>(std::max(1, _height >> level));
        option.flipY = options.flipY;
        option.premultiplyAlpha = options.premultiplyAlpha;
        uploadLevel(option);
    }
    setSamplingParameters();
    if (generateMipmaps) {
        gl.Hint(GL_GENERATE_MIPMAP_HINT, GL_NICEST);
        // Has to follow the uploads, because GL derives the smaller levels from level 0.
        gl.GenerateMipmap(GL_TEXTURE_2D);
    }
    restoreUnitZero();
}

// Two or more images count as a supplied chain, which generation would overwrite. A chain that
// does not end at 1x1 is logged, but its upload still goes ahead.
bool Texture2D::shouldGenerateMipmaps(const Options& options) const {
    bool generate = options.genMipmaps;
    const size_t levels = options.images.size();
    if (levels >= 2) {
        generate = false;
        const uint32_t largest = std::max(_width, _height);
        // The last level must bring the longer side down to 1: a side of 256 needs 9 images, as
        // 256 >> 8 is 1. Testing for 32 first avoids a shift as wide as the type, which is
        // undefined.
        if (levels - 1 >= 32 || (largest >> (levels - 1)) != 1) {
            rendererLog('E', 86, "texture-2d mipmap is invalid, should have a 1x1 mipmap.");
        }
    }
    if (!isPowerOfTwo(_width) || !isPowerOfTwo(_height)) generate = false;
    // GL cannot generate levels of compressed data; trying leaves an error pending that
    // the next program link would report as its own.
    if (_compressed) generate = false;
    return generate;
}

// Replaces one level and leaves _width and _height alone; the size of the level comes from the
// option.
void Texture2D::updateImage(const ImageOption& option) {
    bindOnUnitZero();
    _lastUploadAccepted = true;
    uploadLevel(option);
    restoreUnitZero();
}

void Texture2D::updateSubImage(const SubImageOption& option) {
    bindOnUnitZero();
    _lastUploadAccepted = true;
    uploadSubImage(option);
    restoreUnitZero();
}

void Texture2D::bindOnUnitZero() {
    // glBindTexture acts on the active unit, so unit 0 has to be selected first.
    glStateCache::activeTexture(GL_TEXTURE0);
    glStateCache::bindTexture(GL_TEXTURE_2D, _glID);
}

void Texture2D::restoreUnitZero() {
    // The upload took over unit 0, so the device is asked to restore what belongs there.
    if (_device) _device->restoreTexture(0);
}

// Has to run before holdsEnoughPixels and flipPixelsY: the first asks glStateCache for the
// alignment, and the second is given no flip flag of its own.
void Texture2D::applyUnpackFlags(bool flipY, bool premultiplyAlpha, int32_t alignment) {
    glStateCache::pixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    glStateCache::pixelStorei(glStateCache::kUnpackFlipYWebGL, flipY);
    glStateCache::pixelStorei(glStateCache::kUnpackPremultiplyAlphaWebGL, premultiplyAlpha);
}

// For 3x2 pixels of GL_RGB with GL_UNSIGNED_SHORT_5_6_5 at alignment 4, rows of 6 bytes start 8
// apart, so 8 + 6 = 14 bytes are needed. A row size of 0, as for an unknown format, passes
// unchecked.
bool Texture2D::holdsEnoughPixels(size_t length, uint32_t width, uint32_t height) const {
    const PixelRows rows = pixelRows(_glFormat, _glType, width, height, glStateCache::getUnpackAlignment());
    if (rows.rowBytes == 0 || length >= rows.byteLength()) return true;
    rendererLog('E', 150, "Texture data too short: %zu bytes for %ux%u pixels, %zu needed", length, width, height,
                rows.byteLength());
    return false;
}

void Texture2D::uploadLevel(const ImageOption& option) {
    const bool rowsAligned = _hasMipmap && !_compressed && _bpp != 0;
    applyUnpackFlags(option.flipY, option.premultiplyAlpha, rowsAligned ? rowAlignment(_bpp, option.width) : 1);
    uint8_t* data = option.image.data;
    clearPendingErrors();
    // Compressed data bypasses the length check, which only knows uncompressed layouts; GL is
    // given the byte length instead.
    if (_compressed) {
        gl.CompressedTexImage2D(GL_TEXTURE_2D, option.level, _glInternalFormat, option.width, option.height, 0,
                                static_cast<GLsizei>(option.image.length), data);
        acceptedByGL("glCompressedTexImage2D", option.level);
        return;
    }
    // Short data would be over-read by GL; the level is still allocated, without contents.
    if (data && !holdsEnoughPixels(option.image.length, option.width, option.height)) data = nullptr;
    glStateCache::flipPixelsY(_glFormat, _glType, option.width, option.height, data, option.image.length);
    gl.TexImage2D(GL_TEXTURE_2D, option.level, static_cast<GLint>(_glInternalFormat), option.width, option.height,
                  0, _glFormat, _glType, data);
    acceptedByGL("glTexImage2D", option.level);
}

void Texture2D::uploadSubImage(const SubImageOption& option) {
    const bool rowsAligned = !_hasMipmap && !_compressed && _bpp != 0;
    applyUnpackFlags(option.flipY, option.premultiplyAlpha, rowsAligned ? rowAlignment(_bpp, option.width) : 1);
    clearPendingErrors();
    if (_compressed) {
        gl.CompressedTexSubImage2D(GL_TEXTURE_2D, option.level, option.x, option.y, option.width, option.height,
                                   _glFormat, static_cast<GLsizei>(option.imageDataLength), option.imageData);
        acceptedByGL("glCompressedTexSubImage2D", option.level);
        return;
    }
    // The level already has storage, so short data just drops the upload and the old pixels stay.
    if (option.imageData && !holdsEnoughPixels(option.imageDataLength, option.width, option.height)) return;
    glStateCache::flipPixelsY(_glFormat, _glType, option.width, option.height, option.imageData,
                              option.imageDataLength);
    gl.TexSubImage2D(GL_TEXTURE_2D, option.level, option.x, option.y, option.width, option.height, _glFormat,
                     _glType, option.imageData);
    acceptedByGL("glTexSubImage2D", option.level);
}

// glGetError also hands out errors of earlier calls; draining them first keeps acceptedByGL from
// blaming the upload for them.
void Texture2D::clearPendingErrors() {
    // A lost context keeps reporting, so the drain is bounded.
    for (int pending = 0; pending < 16 && gl.GetError() != GL_NO_ERROR; ++pending) {
    }
}

// Clears _lastUploadAccepted but never sets it, so one rejected level among several fails the
// whole update. The logged size is that of the full texture, not of the level.
bool Texture2D::acceptedByGL(const char* call, int32_t level) {
    const GLenum error = gl.GetError();
    if (error == GL_NO_ERROR) return true;
    rendererLog('E', 0, "%s of level %d (%ux%u) failed: OpenGL error 0x%04X", call, static_cast<int>(level),
                static_cast<unsigned>(_width), static_cast<unsigned>(_height), static_cast<unsigned>(error));
    _lastUploadAccepted = false;
    return false;
}

void Texture2D::setSamplingParameters() {
    const bool powerOfTwo = isPowerOfTwo(_width) && isPowerOfTwo(_height);
    if (!powerOfTwo && (_wrapS != GL_CLAMP_TO_EDGE || _wrapT != GL_CLAMP_TO_EDGE)) {
        rendererLog('W', 270, "WebGL1 doesn't support all wrap modes with NPOT textures");
        // Written back to the fields, so getWrapS and getWrapT report the mode GL was given.
        _wrapS = _wrapT = GL_CLAMP_TO_EDGE;
    }
    // A mipmap filter on a texture without its smaller levels makes it incomplete for GL, so the
    // mip filter is used only when mipmaps were asked for.
    int8_t mipFilter = kFilterNone;
    if (_hasMipmap) {
        mipFilter = _mipFilter;
        if (!powerOfTwo && _mipFilter != kFilterNone) {
            rendererLog('W', 278, "NPOT textures do not support mipmap filter");
            mipFilter = kFilterNone;
        }
    }
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, glFilter(_minFilter, mipFilter));
    // GL accepts only GL_NEAREST and GL_LINEAR for magnification, hence kFilterNone whatever
    // _mipFilter holds.
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, glFilter(_magFilter, kFilterNone));
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, _wrapS);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, _wrapT);
}

}  // namespace renderer
}  // namespace kite
