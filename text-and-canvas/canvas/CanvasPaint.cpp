/*
 * Holds one counted reference to a cairo pattern, which copies share and setters replace but do
 * not modify.
 */
#include "text-and-canvas/canvas/CanvasPaint.h"

namespace kite {

// Opaque black until a style is set, as the script side's default "#000" says.
CanvasPaint::CanvasPaint() : _pattern(cairo_pattern_create_rgba(0.0, 0.0, 0.0, 1.0)) {}

CanvasPaint::CanvasPaint(const CanvasPaint& other) : _pattern(cairo_pattern_reference(other._pattern)) {}

CanvasPaint& CanvasPaint::operator=(const CanvasPaint& other) {
    if (this != &other) {
        // The new reference is taken before the old one is dropped, so two paints sharing a
        // pattern cannot free it midway.
        replacePattern(cairo_pattern_reference(other._pattern));
    }
    return *this;
}

CanvasPaint::~CanvasPaint() {
    cairo_pattern_destroy(_pattern);
}

void CanvasPaint::setColor(float r, float g, float b, float a) {
    replacePattern(cairo_pattern_create_rgba(r, g, b, a));
}

void CanvasPaint::setGradient(const CanvasGradient& gradient) {
    replacePattern(gradient.createPattern());
}

void CanvasPaint::apply(cairo_t* cr) const {
    cairo_set_source(cr, _pattern);
}

// Takes over the caller's reference to `pattern`; the destructor or the next replacement releases
// it.
void CanvasPaint::replacePattern(cairo_pattern_t* pattern) {
    cairo_pattern_destroy(_pattern);
    _pattern = pattern;
}

}  // namespace kite
