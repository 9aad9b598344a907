#pragma once

#include <string>

#include "host/ui/AttributedString.h"
#include "host/ui/Font.h"
#include "host/ui/Geometry.h"

typedef struct _cairo cairo_t;

namespace kite {
namespace host {

// Pango's measuring and drawing of the views' text. Fonts come from fontconfig's
// set-up, which lists only the fonts the game and the project bundle.
class TextLayout {
public:
    struct Style {
        Font font;
        Color color = Color::black();
        TextAlignment alignment = TextAlignment::Left;
        // Width the text wraps at; 0 or less: no wrapping.
        double wrapWidth = 0.0;
        // 0: as many lines as the text needs.
        int maxLines = 0;
    };

    // The size the text takes, in points (fractions rounded up, as the platform does).
    static Size measure(const AttributedString& text, const Style& style);
    static Size measure(const std::string& text, const Style& style);
    // Draws the text from the rect's top-left, aligned within its width and clipped to it.
    static void draw(cairo_t* context, const AttributedString& text, const Style& style, const Rect& rect);
    // The byte offset of the character under the point (relative to the text's origin), or -1.
    static long offsetAt(const AttributedString& text, const Style& style, Point point);
};

}  // namespace host
}  // namespace kite
