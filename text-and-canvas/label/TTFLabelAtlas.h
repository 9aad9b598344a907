#pragma once

#include "text-and-canvas/label/FontAtlas.h"
#include "text-and-canvas/label/FontFreeType.h"
#include "text-and-canvas/label/LabelLayoutInfo.h"

#include <memory>
#include <string>

namespace kite {

// A glyph atlas with the font face that fills it: one per font file, whole font size and
// style (plain or distance field).
class TTFLabelAtlas {
public:
    static constexpr int32_t kPageSize = 1024;

    // layoutInfo is read only by init.
    TTFLabelAtlas(const std::string& fontPath, int32_t fontSize, const LabelLayoutInfo* layoutInfo);

    bool init();
    const std::shared_ptr<FontAtlas>& getFontAtlas() const { return _fontAtlas; }
    const std::shared_ptr<FontFreeType>& getFont() const { return _font; }
    float getFontSize() const { return _fontSize; }
    const std::string& getFontPath() const { return _fontPath; }

private:
    std::string _fontPath;
    float _fontSize;
    const LabelLayoutInfo* _layoutInfo;
    std::shared_ptr<FontAtlas> _fontAtlas;
    std::shared_ptr<FontFreeType> _font;
};

}  // namespace kite
