/*
 * Collects glyphs left to right into runs of one font, then replays them as cairo outlines at a
 * chosen origin. Each run owns a font reference, released by the destructor.
 */
#include "text-and-canvas/canvas/CanvasTextLayout.h"

namespace kite {

CanvasTextLayout::CanvasTextLayout(double ascent, double descent, double emAscent)
    : _ascent(ascent), _descent(descent), _emAscent(emAscent) {}

CanvasTextLayout::~CanvasTextLayout() {
    for (Run& run : _runs) {
        cairo_scaled_font_destroy(run.font);
    }
}

void CanvasTextLayout::appendGlyph(cairo_scaled_font_t* font, unsigned long index, double advance) {
    if (_runs.empty() || _runs.back().font != font) {
        // A font change starts a new run, so fonts A, A, B, A make three.
        _runs.push_back(Run{cairo_scaled_font_reference(font), {}});
    }
    _runs.back().glyphs.push_back(cairo_glyph_t{index, _width, 0.0});
    _width += advance;
}

// Outlines rather than cached glyph masks keep fractional glyph positions exact.
void CanvasTextLayout::appendPath(cairo_t* cr, double x, double y) const {
    for (const Run& run : _runs) {
        // Shifting a copy lets this const method be called again elsewhere.
        std::vector<cairo_glyph_t> placed(run.glyphs);
        for (cairo_glyph_t& glyph : placed) {
            glyph.x += x;
            glyph.y += y;
        }
        cairo_set_scaled_font(cr, run.font);
        cairo_glyph_path(cr, placed.data(), static_cast<int>(placed.size()));
    }
}

}  // namespace kite
