#pragma once

#include "text-and-canvas/canvas/CanvasTextLayout.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kite {

// The canvas's current font: a family, a pixel size and a weight, resolved through
// fontconfig whenever text is laid out, so that fonts installed or loaded since the last
// call are taken into account. Characters the font lacks come from fallback fonts.
class CanvasFont {
public:
    CanvasFont();
    ~CanvasFont();
    CanvasFont(const CanvasFont&) = delete;
    CanvasFont& operator=(const CanvasFont&) = delete;

    void set(const std::string& family, double size, bool bold);

    const std::string& family() const { return _family; }
    double size() const { return _size; }
    bool bold() const { return _bold; }
    // The file of the font that the family resolves to now; empty when none.
    std::string resolvedFile();

    // Lays the code points out on one line; null when no font could be loaded.
    std::unique_ptr<CanvasTextLayout> layout(const std::u32string& codepoints);

private:
    struct FontSetSignature {
        const void* config = nullptr;
        const void* applicationFonts = nullptr;
        int applicationCount = -1;
        int systemCount = -1;
        bool operator==(const FontSetSignature& other) const;
    };

    static FontSetSignature currentFontSet();
    static std::string identityOf(FcPattern* font);

    bool refreshPrimary();
    void forgetFonts();
    cairo_scaled_font_t* fontForCodepoint(uint32_t codepoint);
    cairo_scaled_font_t* findFallback(uint32_t codepoint);
    cairo_scaled_font_t* scaledFontFor(FcPattern* font);
    cairo_scaled_font_t* createScaledFont(FcPattern* font) const;
    static unsigned long glyphIndex(cairo_scaled_font_t* font, uint32_t codepoint);
    static double glyphAdvance(cairo_scaled_font_t* font, unsigned long index);
    double emAscent(const cairo_font_extents_t& extents) const;

    std::string _family = "Arial";
    double _size = 30.0;
    bool _bold = false;

    FontSetSignature _fontSet;
    FcPattern* _primaryPattern = nullptr;
    cairo_scaled_font_t* _primary = nullptr;
    // Scaled fonts by font identity (file, face index, synthetic bold), owned.
    std::map<std::string, cairo_scaled_font_t*> _scaledFonts;
    // Fallback font per code point the primary font lacks; null when no font has it.
    std::unordered_map<uint32_t, cairo_scaled_font_t*> _fallbacks;
    // Sorted once per font and font set, on the first character the font lacks.
    FcFontSet* _fallbackCandidates = nullptr;
    FcPattern* _fallbackRequest = nullptr;
};

}  // namespace kite
