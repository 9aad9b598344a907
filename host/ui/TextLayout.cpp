/*
 * Measures, draws and hit-tests text through Pango. Each call builds its own LayoutHandle and
 * releases it on return, so nothing is kept between calls. All three lay the text out on a private
 * 1 by 1 surface, so the same text and style give the same line breaks each time. Empty text is
 * answered before a layout is made.
 */
#include "host/ui/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <pango/pangocairo.h>

namespace kite {
namespace host {

namespace {

// The caller owns the result and must free it; Pango copies it when it is set on a layout or an
// attribute, so both callers free it straight away.
PangoFontDescription* describe(const Font& font) {
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family(description, font.family.empty() ? "sans-serif" : font.family.c_str());
    pango_font_description_set_weight(description, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    // A point of the views is a pixel of the context the text is drawn in.
    pango_font_description_set_absolute_size(description, font.pointSize * PANGO_SCALE);
    return description;
}

// Maps 0 to 1 onto Pango's 16-bit range: 0.5 becomes 32768. Without the clamp, 1.2 would give
// 78642 and wrap round to 13106 in the cast.
guint16 channel(double value) { return static_cast<guint16>(std::lround(std::clamp(value, 0.0, 1.0) * 65535.0)); }

// A layout of the text on a context of its own (measuring) or the given one (drawing).
struct LayoutHandle {
    // The surface and context stay null when the caller supplies a context, which is how the
    // destructor knows what it owns.
    cairo_surface_t* surface = nullptr;
    cairo_t* ownContext = nullptr;
    PangoLayout* layout = nullptr;

    LayoutHandle(cairo_t* context, const AttributedString& text, const TextLayout::Style& style) {
        if (context == nullptr) {
            surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1, 1);
            ownContext = cairo_create(surface);
            context = ownContext;
        }
        layout = pango_cairo_create_layout(context);
        const std::string string = text.getString();
        pango_layout_set_text(layout, string.c_str(), static_cast<int>(string.size()));
        PangoFontDescription* description = describe(style.font);
        pango_layout_set_font_description(layout, description);
        pango_font_description_free(description);
        // WORD_CHAR breaks between words and falls back to breaking inside a word too long for the
        // line.
        if (style.wrapWidth > 0.0) {
            pango_layout_set_width(layout, static_cast<int>(style.wrapWidth * PANGO_SCALE));
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
        }
        if (style.maxLines > 0) {
            // A negative height is a number of lines per paragraph, where a positive one would be
            // a height in Pango units. Pango applies it only when a width is set too.
            pango_layout_set_height(layout, -style.maxLines);
            pango_layout_set_ellipsize(layout, PANGO_ELLIPSIZE_END);
        }
        pango_layout_set_alignment(layout, style.alignment == TextAlignment::Center ? PANGO_ALIGN_CENTER
                                           : style.alignment == TextAlignment::Right ? PANGO_ALIGN_RIGHT
                                                                                     : PANGO_ALIGN_LEFT);
        applyRuns(text);
    }

    void applyRuns(const AttributedString& text) {
        PangoAttrList* list = pango_attr_list_new();
        // Attribute ranges are byte offsets with an exclusive end, counted along the runs: "ab"
        // then "é" cover 0 to 2 and 2 to 4. This needs the runs, joined in order, to equal the
        // string set on the layout.
        guint start = 0;
        for (const AttributedString::Run& run : text.getRuns()) {
            const guint end = start + static_cast<guint>(run.text.size());
            if (run.color) {
                PangoAttribute* colour = pango_attr_foreground_new(channel(run.color->red), channel(run.color->green),
                                                                   channel(run.color->blue));
                colour->start_index = start;
                colour->end_index = end;
                pango_attr_list_insert(list, colour);
            }
            if (run.font) {
                PangoFontDescription* description = describe(*run.font);
                PangoAttribute* font = pango_attr_font_desc_new(description);
                pango_font_description_free(description);
                font->start_index = start;
                font->end_index = end;
                pango_attr_list_insert(list, font);
            }
            start = end;
        }
        pango_layout_set_attributes(layout, list);
        // The list owns the inserted attributes and the layout holds its own reference to the
        // list, so only this reference is dropped here.
        pango_attr_list_unref(list);
    }

    ~LayoutHandle() {
        g_object_unref(layout);
        if (ownContext != nullptr) cairo_destroy(ownContext);
        if (surface != nullptr) cairo_surface_destroy(surface);
    }
};

}  // namespace

Size TextLayout::measure(const AttributedString& text, const Style& style) {
    // Pango would give an empty layout the height of one line; here empty text takes no room.
    if (text.isEmpty()) return Size{};
    LayoutHandle handle(nullptr, text, style);
    PangoRectangle logical;
    // The logical rectangle, not the ink one, so the height covers the full line whichever letters
    // it holds. A height of 20992 units is 20.5 points and comes back as 21.
    pango_layout_get_extents(handle.layout, nullptr, &logical);
    return Size{std::ceil(static_cast<double>(logical.width) / PANGO_SCALE),
                std::ceil(static_cast<double>(logical.height) / PANGO_SCALE)};
}

Size TextLayout::measure(const std::string& text, const Style& style) {
    return measure(AttributedString(text), style);
}

void TextLayout::draw(cairo_t* context, const AttributedString& text, const Style& style, const Rect& rect) {
    if (text.isEmpty()) return;
    Style laidOut = style;
    // Pango aligns lines within the layout's width, so centred or right text needs one. Left text
    // goes without, so it does not wrap and is clipped at the rect instead.
    if (laidOut.wrapWidth <= 0.0 && style.alignment != TextAlignment::Left) laidOut.wrapWidth = rect.size.width;
    cairo_save(context);
    cairo_rectangle(context, rect.origin.x, rect.origin.y, rect.size.width, rect.size.height);
    cairo_clip(context);
    // Laid out on the 1:1 context it was measured on, not the screen's scaled one: hinted
    // metrics differ by scale, and a title placed in its measured width would be cut short.
    LayoutHandle handle(nullptr, text, laidOut);
    // The base colour; a run with a colour of its own overrides it.
    cairo_set_source_rgba(context, style.color.red, style.color.green, style.color.blue, style.color.alpha);
    cairo_move_to(context, rect.origin.x, rect.origin.y);
    pango_cairo_show_layout(context, handle.layout);
    cairo_restore(context);
}

long TextLayout::offsetAt(const AttributedString& text, const Style& style, Point point) {
    if (text.isEmpty()) return -1;
    LayoutHandle handle(nullptr, text, style);
    int index = 0;
    int trailing = 0;
    // Pango reports the nearest index even for a point outside the text, so its return value
    // decides, not the index. The style must be the one the text was drawn with, or the lines
    // would not match.
    if (!pango_layout_xy_to_index(handle.layout, static_cast<int>(point.x * PANGO_SCALE),
                                  static_cast<int>(point.y * PANGO_SCALE), &index, &trailing)) {
        return -1;
    }
    return index;
}

}  // namespace host
}  // namespace kite
