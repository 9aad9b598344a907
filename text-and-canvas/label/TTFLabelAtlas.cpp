/*
 * Pairs a font face with the atlas its glyphs go into, in two steps: the constructor only stores
 * its arguments, and init loads the face and makes the atlas pages.
 */
#include "text-and-canvas/label/TTFLabelAtlas.h"

#include "text-and-canvas/label/LabelLayoutSettings.h"

namespace kite {

TTFLabelAtlas::TTFLabelAtlas(const std::string& fontPath, int32_t fontSize, const LabelLayoutInfo* layoutInfo)
    : _fontPath(fontPath), _fontSize(static_cast<float>(fontSize)), _layoutInfo(layoutInfo) {}

// The face is loaded first, so a font that does not open costs no atlas. After false the object is
// unfinished, and _fontAtlas may still be null. The record decides the atlas's style here, so it
// must still be alive.
bool TTFLabelAtlas::init() {
    _font = std::make_shared<FontFreeType>(_fontPath, _fontSize);
    if (!_font->loadFace()) return false;
    const bool distanceField = LabelLayoutSettings(_layoutInfo).usesDistanceField();
    _fontAtlas = std::make_shared<FontAtlas>(GlyphPixelMode::Gray8, kPageSize, kPageSize, distanceField);
    return _fontAtlas->init();
}

}  // namespace kite
