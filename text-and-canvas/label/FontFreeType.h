#pragma once

#include "foundation/Data.h"
#include "text-and-canvas/label/DistanceFieldTransform.h"
#include "text-and-canvas/label/FontFreeTypeLibrary.h"
#include "text-and-canvas/label/GlyphBitmap.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>
#include <vector>

namespace kite {

// One FreeType face at one size, the glyph source of one label atlas. At 72 DPI the
// font size is the pixel size. Main thread only.
class FontFreeType {
public:
    FontFreeType(const std::string& fontPath, float fontSize);
    virtual ~FontFreeType();
    FontFreeType(const FontFreeType&) = delete;
    FontFreeType& operator=(const FontFreeType&) = delete;

    // Opens the face over the shared font bytes; must succeed before anything else works.
    bool loadFace();

    int getLineHeight() const { return _lineHeight; }
    FT_Encoding getEncoding() const { return _encoding; }
    const std::string& getFontPath() const { return _fontPath; }
    float getFontSize() const { return _fontSize; }

    // Horizontal kerning between two code points, whole pixels.
    int getKerning(char32_t left, char32_t right) const;
    // Entry k is the kerning to apply before character k; null when the face has none.
    std::unique_ptr<std::vector<int>> getHorizontalKerning(const std::u32string& text) const;

    // Null when the face cannot load or render the character. Virtual so that a test can
    // count what the atlas asks for.
    virtual std::shared_ptr<GlyphBitmap> getGlyphBitmap(char32_t code, bool distanceField) const;

private:
    // The bytes under the path: shared when already read, else read now (not kept yet).
    std::shared_ptr<Data> fontBytes(bool* freshlyRead) const;
    bool selectCharmap();
    bool loadGlyph(char32_t code) const;
    std::shared_ptr<GlyphBitmap> renderGlyph(char32_t code) const;
    std::shared_ptr<GlyphBitmap> renderDistanceFieldGlyph(char32_t code) const;

    std::shared_ptr<FontFreeTypeLibrary> _library;
    std::string _fontPath;
    float _fontSize;
    int32_t _lineHeight = 0;
    std::shared_ptr<Data> _fontData;
    FT_Face _face = nullptr;
    FT_Encoding _encoding = FT_ENCODING_UNICODE;
    int32_t _dpi = 72;
    // The work arrays of distance-field glyphs, kept from one glyph to the next.
    struct FieldScratch {
        DistanceFieldTransform transform;
        std::vector<double> image, uncovered, outside, inside;
    };
    mutable FieldScratch _fieldScratch;
};

}  // namespace kite
