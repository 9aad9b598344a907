/*
 * Packs glyph bitmaps left to right, row by row, into a byte buffer and copies the touched rows to
 * a texture when that is fetched. append lets hasSpace settle the cursor, copies the pixels there
 * and widens the dirty rectangle; getTexture makes the texture from the whole buffer or uploads
 * the dirty rows, then clears the flag. init has to come first, since it sizes the buffer. The
 * frame holds one reference to its texture, which moves along with it and is released by the
 * destructor.
 */
#include "text-and-canvas/label/FontAtlasFrame.h"

#include "renderer/gfx/DeviceGraphics.h"
#include "renderer/gfx/Texture2D.h"
#include "text-and-canvas/label/BoxMath.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace kite {

namespace {

constexpr int32_t kGap = 2;

}  // namespace

FontAtlasFrame::~FontAtlasFrame() {
    if (_texture != nullptr) _texture->release();
}

// The member initializers have set _texture to null by now, so the assignment finds nothing to
// release.
FontAtlasFrame::FontAtlasFrame(FontAtlasFrame&& other) noexcept { *this = std::move(other); }

FontAtlasFrame& FontAtlasFrame::operator=(FontAtlasFrame&& other) noexcept {
    if (this == &other) return *this;
    if (_texture != nullptr) _texture->release();
    _buffer = std::move(other._buffer);
    _dirtyFlags = other._dirtyFlags;
    _dirtyRect = other._dirtyRect;
    _width = other._width;
    _height = other._height;
    _cursorY = other._cursorY;
    _cursorX = other._cursorX;
    _rowHeight = other._rowHeight;
    _pixelMode = other._pixelMode;
    _texture = other._texture;
    // Only one frame may keep the reference, or both destructors would release the same texture.
    other._texture = nullptr;
    other._buffer.clear();
    other._width = other._height = 0;
    return *this;
}

void FontAtlasFrame::init(GlyphPixelMode pixelMode, int32_t width, int32_t height) {
    _width = std::max(0, width);
    _height = std::max(0, height);
    _pixelMode = pixelMode;
    _cursorX = kGap;
    _cursorY = kGap;
    _rowHeight = 0;
    _buffer.assign(static_cast<size_t>(_width) * _height * pixelModeByteSize(_pixelMode), 0);
    _dirtyFlags = 0;
    getTexture();
}

bool FontAtlasFrame::hasSpace(int32_t w, int32_t h) {
    if (_width - _cursorX >= w + kGap && _height - _cursorY >= h + kGap) return true;
    if (_width < w + kGap) return false;
    // The gap counted here is the one above the new row, so a glyph may touch the bottom edge: on
    // a 64 high page with the cursor at 2 and a row height of 20, h may be 40, filling rows 24 to
    // 63. A refusal leaves the cursor where it was.
    if (_height - (_cursorY + _rowHeight) < h + kGap) return false;
    _cursorY += _rowHeight + kGap;
    _cursorX = kGap;
    _rowHeight = 0;
    return true;
}

// On an empty page a glyph either fits the first row at (2, 2), or the first row is
// given up at once and it goes to the row starting at y 4.
bool FontAtlasFrame::fitsEmptyPage(int32_t w, int32_t h) const {
    return w >= 0 && h >= 0 && w + kGap <= _width && h + 2 * kGap <= _height;
}

FontAtlasFrame::AppendResult FontAtlasFrame::append(int32_t w, int32_t h, const uint8_t* data, Rect& out) {
    if (w < 0 || h < 0 || !hasSpace(w, h)) return PageFull;
    const size_t bpp = static_cast<size_t>(pixelModeByteSize(_pixelMode));
    const size_t rowBytes = static_cast<size_t>(w) * bpp;
    const size_t stride = static_cast<size_t>(_width) * bpp;
    // A glyph without width or height copies nothing, so data may be null for it; it still moves
    // the cursor on by the gap.
    for (int32_t row = 0; row < h && rowBytes > 0; ++row) {
        uint8_t* target = _buffer.data() + (static_cast<size_t>(_cursorY) + row) * stride + _cursorX * bpp;
        memcpy(target, data + row * rowBytes, rowBytes);
    }
    out = Rect(static_cast<float>(_cursorX), static_cast<float>(_cursorY), static_cast<float>(w),
               static_cast<float>(h));
    markDirty(out);
    _cursorX += w + kGap;
    _rowHeight = std::max(_rowHeight, h);
    return Placed;
}

void FontAtlasFrame::markDirty(const Rect& written) {
    // getTexture clears the flag but not the rectangle, so without the flag the old rectangle is
    // stale and must be replaced, not united.
    _dirtyRect = (_dirtyFlags & 1) != 0 ? BoxMath::unite(_dirtyRect, written) : written;
    _dirtyFlags |= 1;
}

renderer::Texture2D* FontAtlasFrame::getTexture() {
    if (_texture == nullptr) createTexture();
    if (_texture != nullptr && (_dirtyFlags & 1) != 0) uploadDirtyRows();
    // Cleared even when no texture could be made: a later fetch tries again and starts from the
    // whole buffer, so no written row is lost.
    _dirtyFlags = 0;
    return _texture;
}

void FontAtlasFrame::createTexture() {
    renderer::DeviceGraphics* device = renderer::DeviceGraphics::getInstance();
    if (device == nullptr) return;
    renderer::Texture::Options options;
    options.images.push_back({_buffer.data(), _buffer.size()});
    options.width = static_cast<uint16_t>(_width);
    options.height = static_cast<uint16_t>(_height);
    options.glInternalFormat = GL_ALPHA;
    options.glFormat = GL_ALPHA;
    options.glType = GL_UNSIGNED_BYTE;
    options.bpp = static_cast<uint8_t>(8 * pixelModeByteSize(_pixelMode));
    options.anisotropy = 1;
    options.minFilter = options.magFilter = options.mipFilter = renderer::Texture::kFilterLinear;
    options.wrapS = options.wrapT = GL_CLAMP_TO_EDGE;
    options.genMipmaps = options.flipY = options.premultiplyAlpha = options.compressed = false;
    auto* texture = new renderer::Texture2D();
    if (!texture->init(device, options)) {
        texture->release();
        return;
    }
    // Set only after init succeeded, so a failed texture is never handed out and the next fetch
    // makes a new one.
    _texture = texture;
}

void FontAtlasFrame::uploadDirtyRows() {
    const int32_t y0 = static_cast<int32_t>(_dirtyRect.y);
    const int32_t rows = static_cast<int32_t>(_dirtyRect.height);
    if (rows <= 0) return;
    const size_t stride = static_cast<size_t>(_width) * pixelModeByteSize(_pixelMode);
    renderer::Texture::SubImageOption option;
    option.x = 0;
    option.y = static_cast<int16_t>(y0);
    option.width = static_cast<uint16_t>(_width);
    option.height = static_cast<uint16_t>(rows);
    // Full-width rows lie back to back in the buffer, so one block covers them: at one byte a
    // pixel and a width of 512, 10 rows from y 24 start at byte 12288 and take 5120 bytes.
    option.imageData = _buffer.data() + static_cast<size_t>(y0) * stride;
    option.imageDataLength = static_cast<uint32_t>(static_cast<size_t>(rows) * stride);
    option.level = 0;
    option.flipY = false;
    option.premultiplyAlpha = false;
    _texture->updateSubImage(option);
}

}  // namespace kite
