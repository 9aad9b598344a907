#pragma once

#include <cairo.h>

#include <vector>

namespace kite {

// One line of positioned glyphs, possibly from several fonts (fallbacks for characters
// the requested font lacks), with the vertical metrics of the requested font: its ascent
// and descent, and how much of its em square lies above the baseline.
class CanvasTextLayout {
public:
    CanvasTextLayout(double ascent, double descent, double emAscent);
    ~CanvasTextLayout();
    CanvasTextLayout(const CanvasTextLayout&) = delete;
    CanvasTextLayout& operator=(const CanvasTextLayout&) = delete;

    void appendGlyph(cairo_scaled_font_t* font, unsigned long index, double advance);

    double width() const { return _width; }
    double ascent() const { return _ascent; }
    double descent() const { return _descent; }
    double emAscent() const { return _emAscent; }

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
    double _emAscent;
};

}  // namespace kite
