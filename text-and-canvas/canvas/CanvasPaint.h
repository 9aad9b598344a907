#pragma once

#include "text-and-canvas/canvas/CanvasGradient.h"

#include <cairo.h>

#include <memory>

namespace kite {

// What a fill or a stroke paints with: a plain colour or a gradient.
class CanvasPaint {
public:
    CanvasPaint();
    CanvasPaint(const CanvasPaint& other);
    CanvasPaint& operator=(const CanvasPaint& other);
    ~CanvasPaint();

    void setColor(float r, float g, float b, float a);
    void setGradient(const CanvasGradient& gradient);

    // Makes the paint the context's source.
    void apply(cairo_t* cr) const;

private:
    void replacePattern(cairo_pattern_t* pattern);

    cairo_pattern_t* _pattern = nullptr;
};

}  // namespace kite
