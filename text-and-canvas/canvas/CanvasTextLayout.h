#pragma once

#include <cairo.h>

#include <vector>

namespace kite {

// One line of positioned glyphs, possibly from several fonts (fallbacks for characters
// the requested font lacks), with the vertical metrics of the requested font.
class CanvasTextLayout {
public:
    CanvasTextLayout(double ascent, double descent);
    ~CanvasTextLayout();
    CanvasTextLayout(const CanvasTextLayout&) = delete;
    CanvasTextLayout& operator=(const CanvasTextLayout&) = delete;

    void appendGlyph(cairo_scaled_font_t* font, unsigned long index, double advance);

    double width() const { return _width; }
    double ascent() const { return _ascent; }
    double descent() const { return _descent; }

    // Adds the glyph outlines with the first glyph's origin on the baseline at (x, y).
    void appendPath(cairo_t* cr, double x, double y) const;

private:
    struct Run {
        cairo_scaled_font_t* font;
        std::vector<cairo_glyph_t> glyphs;
    };

    std::vector<Run> _runs;
    double _width = 0.0;
    double _ascent;
    double _descent;
};

}  // namespace kite
