/*
 * Turns characters into recorded atlas letters: a code not seen before is rendered by the font,
 * converted to the page's pixel format, packed into the current page and stored with its texture
 * coordinates. Loading runs through loadLetter, addLetter and placeGlyph in turn, and a letter
 * already recorded skips it. A full page moves into _frames, where its position equals the index
 * its letters carry. init must run before letters are added, because until then the current page
 * has no size.
 */
#include "text-and-canvas/label/FontAtlas.h"

#include "foundation/Log.h"
#include "text-and-canvas/label/FontFreeType.h"

namespace kite {

FontAtlas::FontAtlas(GlyphPixelMode pixelMode, int32_t pageWidth, int32_t pageHeight, bool distanceField)
    : _pageWidth(pageWidth), _pageHeight(pageHeight), _pixelMode(pixelMode), _distanceField(distanceField) {
    _letters.max_load_factor(1.0f);
}

bool FontAtlas::init() {
    _currentFrame.init(_pixelMode, _pageWidth, _pageHeight);
    _letters.clear();
    _refused.clear();
    return true;
}

bool FontAtlas::prepareLetters(const std::u32string& text, const FontFreeType* font) {
    bool allAdded = true;
    for (char32_t code : text) {
        if (_letters.count(code) != 0) continue;
        // loadLetter stands left of the && so that one refused character does not keep the rest of
        // the text from loading.
        allAdded = loadLetter(code, font) && allAdded;
    }
    return allAdded;
}

const AtlasLetter* FontAtlas::getOrLoadLetter(char32_t code, const FontFreeType* font) {
    auto found = _letters.find(code);
    if (found != _letters.end()) return &found->second;
    if (!loadLetter(code, font)) return nullptr;
    return &_letters[code];
}

bool FontAtlas::loadLetter(char32_t code, const FontFreeType* font) {
    // A null font is not remembered as a refusal, so the character can still load once a font is
    // given.
    if (font == nullptr || _refused.count(code) != 0) return false;
    // A glyph as large as a page takes FreeType a good part of a second: one that will
    // never be placed must not be rendered again at each occurrence and each new text.
    if (!addLetter(code, font->getGlyphBitmap(code, _distanceField))) {
        _refused.insert(code);
        return false;
    }
    return true;
}

bool FontAtlas::addLetter(char32_t code, const std::shared_ptr<GlyphBitmap>& glyph) {
    if (_letters.count(code) != 0) return true;
    if (glyph == nullptr) return false;
    const bool blank = glyph->getWidth() == 0 || glyph->getHeight() == 0;
    const std::vector<uint8_t> pixels = blank ? std::vector<uint8_t>() : glyph->pixelsAs(_pixelMode);
    if (!blank && pixels.empty()) return false;  // a format this page cannot show
    Rect placed;
    if (!placeGlyph(*glyph, pixels, placed)) return false;
    AtlasLetter& letter = _letters[code];
    const float W = static_cast<float>(_pageWidth);
    const float H = static_cast<float>(_pageHeight);
    // Half a texel more on each side lets linear filtering fade the glyph into the blank gap: 10
    // pixels placed at x 2 on a 512 wide page give 1.5 / 512 and a width of 11 / 512.
    letter.uv = Rect((placed.x - 0.5f) / W, (placed.y - 0.5f) / H, (placed.width + 1) / W, (placed.height + 1) / H);
    letter.rect = glyph->getRect();
    // Read only after placeGlyph, which may have started a new page.
    letter.textureIndex = _currentPageIndex;
    letter.xAdvance = static_cast<float>(glyph->getXAdvance());
    letter.border = glyph->getBorder();
    letter.valid = true;
    return true;
}

bool FontAtlas::placeGlyph(const GlyphBitmap& glyph, const std::vector<uint8_t>& pixels, Rect& placed) {
    const int32_t w = glyph.getWidth();
    const int32_t h = glyph.getHeight();
    // Checked first: a fresh page would not take it either, and rolling over for it
    // would leave a page behind for nothing.
    if (!_currentFrame.fitsEmptyPage(w, h)) {
        log("[error] glyph of %d x %d pixels does not fit an empty %d x %d atlas page", w, h, _pageWidth,
            _pageHeight);
        return false;
    }
    if (_currentFrame.append(w, h, pixels.data(), placed) == FontAtlasFrame::Placed) return true;
    startNewPage();
    return _currentFrame.append(w, h, pixels.data(), placed) == FontAtlasFrame::Placed;
}

void FontAtlas::startNewPage() {
    // Letters refer to pages by index, so frames may move when the vector grows.
    _frames.push_back(std::move(_currentFrame));
    ++_currentPageIndex;
    _currentFrame = FontAtlasFrame();
    _currentFrame.init(_pixelMode, _pageWidth, _pageHeight);
}

FontAtlasFrame& FontAtlas::getFrame(int32_t index) {
    if (index == _currentPageIndex || index < 0 || static_cast<size_t>(index) >= _frames.size()) return _currentFrame;
    return _frames[static_cast<size_t>(index)];
}

}  // namespace kite
