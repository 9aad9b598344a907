#pragma once

#include "text-and-canvas/label/AtlasLetter.h"
#include "text-and-canvas/label/FontAtlasFrame.h"
#include "text-and-canvas/label/GlyphBitmap.h"

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace kite {

class FontFreeType;

// The glyphs of one font, size and style, packed into pages as characters are first
// needed. Letters and pages are never removed while the atlas lives. Main thread only.
class FontAtlas {
public:
    FontAtlas(GlyphPixelMode pixelMode, int32_t pageWidth, int32_t pageHeight, bool distanceField);
    virtual ~FontAtlas() = default;

    bool init();
    // True only when every character not seen before was added. A character refused once
    // is refused again without asking the font.
    bool prepareLetters(const std::u32string& text, const FontFreeType* font);
    // Null when the character is unknown and cannot be rendered (or font is null).
    const AtlasLetter* getOrLoadLetter(char32_t code, const FontFreeType* font);
    bool addLetter(char32_t code, const std::shared_ptr<GlyphBitmap>& glyph);
    // index must be the textureIndex of a recorded letter.
    FontAtlasFrame& getFrame(int32_t index);

    bool isDistanceField() const { return _distanceField; }
    int32_t getCurrentPageIndex() const { return _currentPageIndex; }
    size_t getLetterCount() const { return _letters.size(); }

private:
    // Renders a character not seen before and adds it; remembers a refusal.
    bool loadLetter(char32_t code, const FontFreeType* font);
    bool placeGlyph(const GlyphBitmap& glyph, const std::vector<uint8_t>& pixels, Rect& placed);
    void startNewPage();

    std::unordered_map<char32_t, AtlasLetter> _letters;
    // Characters this atlas can never hold (no glyph, a format its pages cannot show, or
    // larger than an empty page): asked for again, they are not rendered again.
    std::unordered_set<char32_t> _refused;
    FontAtlasFrame _currentFrame;
    std::vector<FontAtlasFrame> _frames;
    int32_t _currentPageIndex = 0;
    int32_t _pageWidth;
    int32_t _pageHeight;
    GlyphPixelMode _pixelMode;
    bool _distanceField;
};

}  // namespace kite
