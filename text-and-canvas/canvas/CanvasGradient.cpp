/*
 * Keeps a gradient as plain numbers and parsed colour stops, and builds a cairo pattern from them
 * only when asked. Since no cairo object is held, copies are independent and each createPattern
 * call reflects the stops present at that moment.
 */
#include "text-and-canvas/canvas/CanvasGradient.h"

#include <cstdio>

namespace kite {

CanvasGradient::CanvasGradient() {
    std::printf("CanvasGradient constructor: %p\n", static_cast<void*>(this));
}

CanvasGradient::CanvasGradient(float x0, float y0, float x1, float y1) : _x0(x0), _y0(y0), _x1(x1), _y1(y1) {
    std::printf("CanvasGradient constructor: %p\n", static_cast<void*>(this));
}

CanvasGradient::CanvasGradient(const CanvasGradient& other)
    : _x0(other._x0), _y0(other._y0), _x1(other._x1), _y1(other._y1), _stops(other._stops) {
    std::printf("CanvasGradient constructor: %p\n", static_cast<void*>(this));
}

CanvasGradient::~CanvasGradient() {
    std::printf("CanvasGradient destructor: %p\n", static_cast<void*>(this));
}

void CanvasGradient::addColorStop(float offset, const std::string& color) {
    std::printf("CanvasGradient::addColorStop: %p\n", static_cast<void*>(this));
    // Written as a negated range test so that NaN, which fails both comparisons, is dropped too.
    if (!(offset >= 0.0f && offset <= 1.0f)) {
        return;
    }
    _stops.push_back(Stop{offset, ColorStringParser::parse(color)});
}

cairo_pattern_t* CanvasGradient::createPattern() const {
    if (_stops.empty() || (_x0 == _x1 && _y0 == _y1)) {
        return cairo_pattern_create_rgba(0.0, 0.0, 0.0, 0.0);
    }
    cairo_pattern_t* pattern = cairo_pattern_create_linear(_x0, _y0, _x1, _y1);
    for (const Stop& stop : _stops) {
        // Colour channels are scaled from 0..255 to cairo's 0..1, so 51 becomes 0.2; alpha is
        // passed on undivided.
        cairo_pattern_add_color_stop_rgba(pattern, stop.offset, stop.color.r / 255.0, stop.color.g / 255.0,
                                          stop.color.b / 255.0, stop.color.a);
    }
    return pattern;
}

}  // namespace kite
