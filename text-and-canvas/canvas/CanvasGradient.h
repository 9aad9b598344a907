#pragma once

#include "text-and-canvas/canvas/ColorStringParser.h"

#include <cairo.h>

#include <string>
#include <vector>

namespace kite {

// A linear gradient between two points in canvas pixels, with colour stops, as made by
// createLinearGradient and assigned as a fill or stroke style.
class CanvasGradient {
public:
    CanvasGradient();
    CanvasGradient(float x0, float y0, float x1, float y1);
    CanvasGradient(const CanvasGradient& other);
    CanvasGradient& operator=(const CanvasGradient& other) = default;
    ~CanvasGradient();

    // Offsets outside 0..1 (or not numbers) are ignored; stops at equal offsets keep the
    // order in which they were added.
    void addColorStop(float offset, const std::string& color);

    size_t stopCount() const { return _stops.size(); }

    // A new cairo pattern (the caller destroys it). A gradient without stops or with equal
    // end points paints nothing, so it gives a transparent source.
    cairo_pattern_t* createPattern() const;

private:
    struct Stop {
        float offset;
        ColorStringParser::Color color;
    };

    float _x0 = 0.0f;
    float _y0 = 0.0f;
    float _x1 = 0.0f;
    float _y1 = 0.0f;
    std::vector<Stop> _stops;
};

}  // namespace kite
