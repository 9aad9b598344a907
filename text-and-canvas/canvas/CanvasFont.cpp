/*
 * Turns a run of code points into glyphs with advances, using the font that the current family,
 * size and weight resolve to. Work that needs a font starts in refreshPrimary, which compares the
 * present font set with the remembered one and resolves again if they differ. A character then
 * takes the primary font or a cached fallback, and its glyph index and advance are read from that
 * font. The scaled-font map owns the cairo fonts, while the primary pointer and the fallback table
 * borrow from it, so all of them must be dropped together.
 */
#include "text-and-canvas/canvas/CanvasFont.h"

#include "text-and-canvas/canvas/CanvasFontLocator.h"

#include <cairo-ft.h>
#include FT_TRUETYPE_TABLES_H

namespace kite {

// Counts are compared beside the pointers because fontconfig can add a font to an application set
// that stays at the same address.
bool CanvasFont::FontSetSignature::operator==(const FontSetSignature& other) const {
    return config == other.config && applicationFonts == other.applicationFonts &&
           applicationCount == other.applicationCount && systemCount == other.systemCount;
}

CanvasFont::CanvasFont() = default;

CanvasFont::~CanvasFont() {
    forgetFonts();
}

// The size is built into the scaled fonts but is not part of their cache key, so a new size must
// empty the cache. Setting the same values again keeps it.
void CanvasFont::set(const std::string& family, double size, bool bold) {
    if (family == _family && size == _size && bold == _bold) {
        return;
    }
    _family = family;
    _size = size;
    _bold = bold;
    forgetFonts();
}

std::string CanvasFont::resolvedFile() {
    if (!refreshPrimary()) {
        return std::string();
    }
    FcChar8* file = nullptr;
    if (FcPatternGetString(_primaryPattern, FC_FILE, 0, &file) != FcResultMatch) {
        return std::string();
    }
    // The pattern owns this string, so it is copied before a later refresh can destroy the
    // pattern.
    return reinterpret_cast<const char*>(file);
}

std::unique_ptr<CanvasTextLayout> CanvasFont::layout(const std::u32string& codepoints) {
    if (!refreshPrimary()) {
        return nullptr;
    }
    cairo_font_extents_t extents;
    cairo_scaled_font_extents(_primary, &extents);
    auto layout = std::make_unique<CanvasTextLayout>(extents.ascent, extents.descent, emAscent(extents));
    // Code points become glyphs one for one in the order given, without kerning or ligatures. A
    // character that no font has still gets a glyph from the primary font.
    for (char32_t codepoint : codepoints) {
        cairo_scaled_font_t* font = fontForCodepoint(codepoint);
        const unsigned long index = glyphIndex(font, codepoint);
        layout->appendGlyph(font, index, glyphAdvance(font, index));
    }
    return layout;
}

CanvasFont::FontSetSignature CanvasFont::currentFontSet() {
    FontSetSignature signature;
    FcConfig* config = FcConfigGetCurrent();
    signature.config = config;
    if (FcFontSet* application = FcConfigGetFonts(config, FcSetApplication)) {
        signature.applicationFonts = application;
        signature.applicationCount = application->nfont;
    }
    if (FcFontSet* system = FcConfigGetFonts(config, FcSetSystem)) {
        signature.systemCount = system->nfont;
    }
    return signature;
}

// Builds keys such as "a.ttf#0" or, with synthetic bold, "a.ttf#0+embolden". The index is needed
// because one collection file can hold several faces. A property the pattern lacks keeps the
// default set here.
std::string CanvasFont::identityOf(FcPattern* font) {
    FcChar8* file = nullptr;
    int index = 0;
    FcBool embolden = FcFalse;
    FcPatternGetString(font, FC_FILE, 0, &file);
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    FcPatternGetBool(font, FC_EMBOLDEN, 0, &embolden);
    std::string identity = file != nullptr ? reinterpret_cast<const char*>(file) : "";
    identity += "#" + std::to_string(index);
    if (embolden) {
        identity += "+embolden";
    }
    return identity;
}

// A change of the font set (fonts loaded or removed by script) invalidates every
// resolution made so far; otherwise the last one still holds.
bool CanvasFont::refreshPrimary() {
    const FontSetSignature fontSet = currentFontSet();
    if (!(fontSet == _fontSet)) {
        forgetFonts();
        // Must follow forgetFonts, which resets the signature; stored earlier, it would be lost
        // and the next call would drop the cache again.
        _fontSet = fontSet;
    }
    if (_primary != nullptr) {
        return true;
    }
    _primaryPattern = CanvasFontLocator::locate(_family, _bold);
    if (_primaryPattern == nullptr) {
        return false;
    }
    _primary = scaledFontFor(_primaryPattern);
    return _primary != nullptr;
}

void CanvasFont::forgetFonts() {
    for (auto& entry : _scaledFonts) {
        cairo_scaled_font_destroy(entry.second);
    }
    _scaledFonts.clear();
    _fallbacks.clear();
    if (_fallbackCandidates != nullptr) {
        FcFontSetDestroy(_fallbackCandidates);
        _fallbackCandidates = nullptr;
    }
    if (_fallbackRequest != nullptr) {
        FcPatternDestroy(_fallbackRequest);
        _fallbackRequest = nullptr;
    }
    // Cleared without a destroy call, since the loop over the map has already released this font.
    _primary = nullptr;
    if (_primaryPattern != nullptr) {
        FcPatternDestroy(_primaryPattern);
        _primaryPattern = nullptr;
    }
    _fontSet = FontSetSignature();
}

cairo_scaled_font_t* CanvasFont::fontForCodepoint(uint32_t codepoint) {
    FcCharSet* charset = nullptr;
    if (FcPatternGetCharSet(_primaryPattern, FC_CHARSET, 0, &charset) != FcResultMatch ||
        FcCharSetHasChar(charset, codepoint)) {
        return _primary;
    }
    auto known = _fallbacks.find(codepoint);
    if (known == _fallbacks.end()) {
        // A null result is stored too, so a character that no font has is searched for once, not
        // at each use.
        known = _fallbacks.emplace(codepoint, findFallback(codepoint)).first;
    }
    return known->second != nullptr ? known->second : _primary;
}

cairo_scaled_font_t* CanvasFont::findFallback(uint32_t codepoint) {
    // The request, not the candidate set, marks that sorting was done, because the set can be null
    // even afterwards.
    if (_fallbackRequest == nullptr) {
        _fallbackCandidates = CanvasFontLocator::sortFallbacks(_family, _bold, _fallbackRequest);
    }
    FcPattern* fallback = CanvasFontLocator::pickFallback(_fallbackCandidates, _fallbackRequest, codepoint);
    if (fallback == nullptr) {
        return nullptr;
    }
    cairo_scaled_font_t* font = scaledFontFor(fallback);
    FcPatternDestroy(fallback);
    return font;
}

// Code points whose fallbacks resolve to the same face share one scaled font here. A failed
// creation is not cached.
cairo_scaled_font_t* CanvasFont::scaledFontFor(FcPattern* font) {
    const std::string identity = identityOf(font);
    auto existing = _scaledFonts.find(identity);
    if (existing != _scaledFonts.end()) {
        return existing->second;
    }
    cairo_scaled_font_t* scaled = createScaledFont(font);
    if (scaled == nullptr) {
        return nullptr;
    }
    _scaledFonts.emplace(identity, scaled);
    return scaled;
}

cairo_scaled_font_t* CanvasFont::createScaledFont(FcPattern* font) const {
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(font);
    cairo_matrix_t fontMatrix;
    // One em becomes _size units, and the identity device matrix makes a unit one pixel.
    cairo_matrix_init_scale(&fontMatrix, _size, _size);
    cairo_matrix_t deviceMatrix;
    cairo_matrix_init_identity(&deviceMatrix);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    // With metric hinting off, advances stay fractional instead of being rounded to whole pixels.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    cairo_scaled_font_t* scaled = cairo_scaled_font_create(face, &fontMatrix, &deviceMatrix, options);
    cairo_font_options_destroy(options);
    cairo_font_face_destroy(face);
    // Cairo reports failure through an object in an error state, not a null pointer, so the status
    // has to be checked.
    if (cairo_scaled_font_status(scaled) != CAIRO_STATUS_SUCCESS) {
        cairo_scaled_font_destroy(scaled);
        return nullptr;
    }
    return scaled;
}

unsigned long CanvasFont::glyphIndex(cairo_scaled_font_t* font, uint32_t codepoint) {
    FT_Face face = cairo_ft_scaled_font_lock_face(font);
    if (face == nullptr) {
        // Index 0 is the font's missing-glyph slot, so a face that cannot be locked still yields a
        // usable index.
        return 0;
    }
    const unsigned long index = FT_Get_Char_Index(face, codepoint);
    cairo_ft_scaled_font_unlock_face(font);
    return index;
}

double CanvasFont::glyphAdvance(cairo_scaled_font_t* font, unsigned long index) {
    cairo_glyph_t glyph{index, 0.0, 0.0};
    cairo_text_extents_t extents;
    cairo_scaled_font_glyph_extents(font, &glyph, 1, &extents);
    return extents.x_advance;
}

// The typographic ascender and descender of the OS/2 table span the em square, so they
// say where it sits; fonts without them divide it like their ascent and descent.
double CanvasFont::emAscent(const cairo_font_extents_t& extents) const {
    double above = extents.ascent;
    double below = extents.descent;
    if (FT_Face face = cairo_ft_scaled_font_lock_face(_primary)) {
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
        // FreeType sets version 0xFFFF when the font has no OS/2 table. The sum test rejects a
        // zero or negative span.
        if (os2 != nullptr && os2->version != 0xFFFF && os2->sTypoAscender - os2->sTypoDescender > 0) {
            above = os2->sTypoAscender;
            // The descender is normally negative, below the baseline, so it is negated into a
            // distance.
            below = -os2->sTypoDescender;
        }
        cairo_ft_scaled_font_unlock_face(_primary);
    }
    // Only the ratio counts, so font units and pixels both work here: ascender 800 and descender
    // -200 at size 30 give 30 * 800 / 1000 = 24.
    return above + below > 0.0 ? _size * above / (above + below) : 0.0;
}

}  // namespace kite
