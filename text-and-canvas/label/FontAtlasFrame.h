#pragma once

#include "foundation/math/Rect.h"
#include "text-and-canvas/label/GlyphPixelMode.h"

#include <cstdint>
#include <vector>

namespace kite {
namespace renderer {
class Texture2D;
}

// One page of an atlas: glyphs packed row by row into a CPU buffer, 2 pixels apart and
// 2 pixels from the top and left edges, and a GPU texture that receives the touched rows
// when it is next fetched. Movable, not copyable.
class FontAtlasFrame {
public:
    enum AppendResult { Placed = 0, PageFull = 1 };

    FontAtlasFrame() = default;
    virtual ~FontAtlasFrame();
    FontAtlasFrame(FontAtlasFrame&& other) noexcept;
    FontAtlasFrame& operator=(FontAtlasFrame&& other) noexcept;
    FontAtlasFrame(const FontAtlasFrame&) = delete;
    FontAtlasFrame& operator=(const FontAtlasFrame&) = delete;

    // Clears the page and makes its texture.
    void init(GlyphPixelMode pixelMode, int32_t width, int32_t height);
    // True when a w x h glyph fits, starting a new row when the current one is full.
    bool hasSpace(int32_t w, int32_t h);
    // Whether a w x h glyph fits even an empty page of this size.
    bool fitsEmptyPage(int32_t w, int32_t h) const;
    // data holds h rows of w pixels of the page's format.
    AppendResult append(int32_t w, int32_t h, const uint8_t* data, Rect& out);
    // Made on first use; uploads the rows written since the last fetch.
    renderer::Texture2D* getTexture();

    int32_t getWidth() const { return _width; }
    int32_t getHeight() const { return _height; }
    GlyphPixelMode getPixelMode() const { return _pixelMode; }
    const std::vector<uint8_t>& getBuffer() const { return _buffer; }
    bool isDirty() const { return (_dirtyFlags & 1) != 0; }
    const Rect& getDirtyRect() const { return _dirtyRect; }

private:
    void markDirty(const Rect& written);
    void createTexture();
    void uploadDirtyRows();

    std::vector<uint8_t> _buffer;
    int32_t _dirtyFlags = 0;
    Rect _dirtyRect;
    int32_t _width = 0;
    int32_t _height = 0;
    int32_t _cursorY = 2;
    int32_t _cursorX = 2;
    int32_t _rowHeight = 0;
    GlyphPixelMode _pixelMode = GlyphPixelMode::Gray8;
    renderer::Texture2D* _texture = nullptr;
};

}  // namespace kite
