// The Cairo and Pango functions the runtime calls, each handing the call to the library's
// own, which is loaded when the views, the canvas or a picture first draw instead of linked:
// they and the GLib, HarfBuzz, pixman and X render libraries they bring (some twenty, with
// constructors of their own) are not mapped at start-up, which a game's first frame never
// needed. Without the library each one fails as Cairo does when it runs out of memory: null
// objects, CAIRO_STATUS_NO_MEMORY, zero sizes; the rest do nothing.
#include <cairo-ft.h>
#include <cairo.h>
#include <pango/pangocairo.h>

#include "foundation/ForwardedFunctions.h"
#include "foundation/SystemLibrary.h"

namespace {

// Pango's Cairo library; dlsym finds Cairo's, Pango's and GObject's functions through it.
KITE_SYSTEM_LIBRARY(cairoLibrary, "libpangocairo-1.0.so.0", "nothing can be drawn with Cairo or Pango")

}  // namespace

extern "C" {

// In these entries the name is followed by the value returned without the library
// (KITE_FORWARD_VOID has none), then the parameters and the arguments passed on, which must keep
// the same order. The names and signatures have to match the headers included above, as callers
// compile against those. An entry that does nothing also leaves its out parameters unwritten:
// pango_layout_get_extents does not touch its rectangles, nor pango_layout_xy_to_index its index,
// so callers should give them a value first. cairo_surface_status answers CAIRO_STATUS_NO_MEMORY
// for the null surface a failed creation returns, so the usual status check after creation still
// works.
KITE_FORWARD(cairoLibrary, PangoLayout*, pango_cairo_create_layout, nullptr, (cairo_t * cr), (cr))
KITE_FORWARD_VOID(cairoLibrary, pango_cairo_show_layout, (cairo_t * cr, PangoLayout* layout), (cr, layout))
KITE_FORWARD(cairoLibrary, PangoAttribute*, pango_attr_font_desc_new, nullptr, (const PangoFontDescription* desc),
             (desc))
KITE_FORWARD(cairoLibrary, PangoAttribute*, pango_attr_foreground_new, nullptr,
             (guint16 red, guint16 green, guint16 blue), (red, green, blue))
KITE_FORWARD_VOID(cairoLibrary, pango_attr_list_insert, (PangoAttrList * list, PangoAttribute* attr), (list, attr))
KITE_FORWARD(cairoLibrary, PangoAttrList*, pango_attr_list_new, nullptr, (void), ())
KITE_FORWARD_VOID(cairoLibrary, pango_attr_list_unref, (PangoAttrList * list), (list))
KITE_FORWARD_VOID(cairoLibrary, pango_font_description_free, (PangoFontDescription * desc), (desc))
KITE_FORWARD(cairoLibrary, PangoFontDescription*, pango_font_description_new, nullptr, (void), ())
KITE_FORWARD_VOID(cairoLibrary, pango_font_description_set_absolute_size, (PangoFontDescription * desc, double size),
                  (desc, size))
KITE_FORWARD_VOID(cairoLibrary, pango_font_description_set_family, (PangoFontDescription * desc, const char* family),
                  (desc, family))
KITE_FORWARD_VOID(cairoLibrary, pango_font_description_set_weight, (PangoFontDescription * desc, PangoWeight weight),
                  (desc, weight))
KITE_FORWARD_VOID(cairoLibrary, pango_layout_get_extents,
                  (PangoLayout * layout, PangoRectangle* ink_rect, PangoRectangle* logical_rect),
                  (layout, ink_rect, logical_rect))
KITE_FORWARD_VOID(cairoLibrary, pango_layout_set_alignment, (PangoLayout * layout, PangoAlignment alignment),
                  (layout, alignment))
KITE_FORWARD_VOID(cairoLibrary, pango_layout_set_attributes, (PangoLayout * layout, PangoAttrList* attrs),
                  (layout, attrs))
KITE_FORWARD_VOID(cairoLibrary, pango_layout_set_ellipsize, (PangoLayout * layout, PangoEllipsizeMode ellipsize),
                  (layout, ellipsize))
KITE_FORWARD_VOID(cairoLibrary, pango_layout_set_font_description,
                  (PangoLayout * layout, const PangoFontDescription* desc), (layout, desc))
KITE_FORWARD_VOID(cairoLibrary, pango_layout_set_height, (PangoLayout * layout, int height), (layout, height))
KITE_FORWARD_VOID(cairoLibrary, pango_layout_set_text, (PangoLayout * layout, const char* text, int length),
                  (layout, text, length))
KITE_FORWARD_VOID(cairoLibrary, pango_layout_set_width, (PangoLayout * layout, int width), (layout, width))
KITE_FORWARD_VOID(cairoLibrary, pango_layout_set_wrap, (PangoLayout * layout, PangoWrapMode wrap), (layout, wrap))
KITE_FORWARD(cairoLibrary, gboolean, pango_layout_xy_to_index, FALSE,
             (PangoLayout * layout, int x, int y, int* index_, int* trailing), (layout, x, y, index_, trailing))
KITE_FORWARD_VOID(cairoLibrary, g_object_unref, (gpointer object), (object))
KITE_FORWARD_VOID(cairoLibrary, cairo_arc,
                  (cairo_t * cr, double xc, double yc, double radius, double angle1, double angle2),
                  (cr, xc, yc, radius, angle1, angle2))
KITE_FORWARD_VOID(cairoLibrary, cairo_clip, (cairo_t * cr), (cr))
KITE_FORWARD_VOID(cairoLibrary, cairo_close_path, (cairo_t * cr), (cr))
KITE_FORWARD(cairoLibrary, cairo_t*, cairo_create, nullptr, (cairo_surface_t * target), (target))
KITE_FORWARD_VOID(cairoLibrary, cairo_destroy, (cairo_t * cr), (cr))
KITE_FORWARD_VOID(cairoLibrary, cairo_fill, (cairo_t * cr), (cr))
KITE_FORWARD_VOID(cairoLibrary, cairo_fill_preserve, (cairo_t * cr), (cr))
KITE_FORWARD_VOID(cairoLibrary, cairo_font_face_destroy, (cairo_font_face_t * font_face), (font_face))
KITE_FORWARD(cairoLibrary, cairo_font_options_t*, cairo_font_options_create, nullptr, (void), ())
KITE_FORWARD_VOID(cairoLibrary, cairo_font_options_destroy, (cairo_font_options_t * options), (options))
KITE_FORWARD_VOID(cairoLibrary, cairo_font_options_set_antialias,
                  (cairo_font_options_t * options, cairo_antialias_t antialias), (options, antialias))
KITE_FORWARD_VOID(cairoLibrary, cairo_font_options_set_hint_metrics,
                  (cairo_font_options_t * options, cairo_hint_metrics_t hint_metrics), (options, hint_metrics))
KITE_FORWARD_VOID(cairoLibrary, cairo_font_options_set_hint_style,
                  (cairo_font_options_t * options, cairo_hint_style_t hint_style), (options, hint_style))
KITE_FORWARD(cairoLibrary, cairo_font_face_t*, cairo_ft_font_face_create_for_pattern, nullptr, (FcPattern * pattern),
             (pattern))
KITE_FORWARD(cairoLibrary, FT_Face, cairo_ft_scaled_font_lock_face, nullptr, (cairo_scaled_font_t * scaled_font),
             (scaled_font))
KITE_FORWARD_VOID(cairoLibrary, cairo_ft_scaled_font_unlock_face, (cairo_scaled_font_t * scaled_font), (scaled_font))
KITE_FORWARD_VOID(cairoLibrary, cairo_glyph_path, (cairo_t * cr, const cairo_glyph_t* glyphs, int num_glyphs),
                  (cr, glyphs, num_glyphs))
KITE_FORWARD(cairoLibrary, cairo_surface_t*, cairo_image_surface_create, nullptr,
             (cairo_format_t format, int width, int height), (format, width, height))
KITE_FORWARD(cairoLibrary, cairo_surface_t*, cairo_image_surface_create_from_png, nullptr, (const char* filename),
             (filename))
KITE_FORWARD(cairoLibrary, cairo_surface_t*, cairo_image_surface_create_from_png_stream, nullptr,
             (cairo_read_func_t read_func, void* closure), (read_func, closure))
KITE_FORWARD(cairoLibrary, unsigned char*, cairo_image_surface_get_data, nullptr, (cairo_surface_t * surface),
             (surface))
KITE_FORWARD(cairoLibrary, int, cairo_image_surface_get_height, 0, (cairo_surface_t * surface), (surface))
KITE_FORWARD(cairoLibrary, int, cairo_image_surface_get_stride, 0, (cairo_surface_t * surface), (surface))
KITE_FORWARD(cairoLibrary, int, cairo_image_surface_get_width, 0, (cairo_surface_t * surface), (surface))
KITE_FORWARD_VOID(cairoLibrary, cairo_line_to, (cairo_t * cr, double x, double y), (cr, x, y))
KITE_FORWARD_VOID(cairoLibrary, cairo_matrix_init_identity, (cairo_matrix_t * matrix), (matrix))
KITE_FORWARD_VOID(cairoLibrary, cairo_matrix_init_scale, (cairo_matrix_t * matrix, double sx, double sy),
                  (matrix, sx, sy))
KITE_FORWARD_VOID(cairoLibrary, cairo_move_to, (cairo_t * cr, double x, double y), (cr, x, y))
KITE_FORWARD_VOID(cairoLibrary, cairo_new_path, (cairo_t * cr), (cr))
KITE_FORWARD_VOID(cairoLibrary, cairo_paint, (cairo_t * cr), (cr))
KITE_FORWARD_VOID(cairoLibrary, cairo_paint_with_alpha, (cairo_t * cr, double alpha), (cr, alpha))
KITE_FORWARD_VOID(cairoLibrary, cairo_pattern_add_color_stop_rgba,
                  (cairo_pattern_t * pattern, double offset, double red, double green, double blue, double alpha),
                  (pattern, offset, red, green, blue, alpha))
KITE_FORWARD(cairoLibrary, cairo_pattern_t*, cairo_pattern_create_linear, nullptr,
             (double x0, double y0, double x1, double y1), (x0, y0, x1, y1))
KITE_FORWARD(cairoLibrary, cairo_pattern_t*, cairo_pattern_create_rgba, nullptr,
             (double red, double green, double blue, double alpha), (red, green, blue, alpha))
KITE_FORWARD_VOID(cairoLibrary, cairo_pattern_destroy, (cairo_pattern_t * pattern), (pattern))
KITE_FORWARD(cairoLibrary, cairo_pattern_t*, cairo_pattern_reference, nullptr, (cairo_pattern_t * pattern), (pattern))
KITE_FORWARD_VOID(cairoLibrary, cairo_pattern_set_extend, (cairo_pattern_t * pattern, cairo_extend_t extend),
                  (pattern, extend))
KITE_FORWARD_VOID(cairoLibrary, cairo_pop_group_to_source, (cairo_t * cr), (cr))
KITE_FORWARD_VOID(cairoLibrary, cairo_push_group, (cairo_t * cr), (cr))
KITE_FORWARD_VOID(cairoLibrary, cairo_rectangle, (cairo_t * cr, double x, double y, double width, double height),
                  (cr, x, y, width, height))
KITE_FORWARD_VOID(cairoLibrary, cairo_restore, (cairo_t * cr), (cr))
KITE_FORWARD_VOID(cairoLibrary, cairo_save, (cairo_t * cr), (cr))
KITE_FORWARD_VOID(cairoLibrary, cairo_scale, (cairo_t * cr, double sx, double sy), (cr, sx, sy))
KITE_FORWARD(cairoLibrary, cairo_scaled_font_t*, cairo_scaled_font_create, nullptr,
             (cairo_font_face_t * font_face, const cairo_matrix_t* font_matrix, const cairo_matrix_t* ctm,
              const cairo_font_options_t* options),
             (font_face, font_matrix, ctm, options))
KITE_FORWARD_VOID(cairoLibrary, cairo_scaled_font_destroy, (cairo_scaled_font_t * scaled_font), (scaled_font))
KITE_FORWARD_VOID(cairoLibrary, cairo_scaled_font_extents,
                  (cairo_scaled_font_t * scaled_font, cairo_font_extents_t* extents), (scaled_font, extents))
KITE_FORWARD_VOID(cairoLibrary, cairo_scaled_font_glyph_extents,
                  (cairo_scaled_font_t * scaled_font, const cairo_glyph_t* glyphs, int num_glyphs,
                   cairo_text_extents_t* extents),
                  (scaled_font, glyphs, num_glyphs, extents))
KITE_FORWARD(cairoLibrary, cairo_scaled_font_t*, cairo_scaled_font_reference, nullptr,
             (cairo_scaled_font_t * scaled_font), (scaled_font))
KITE_FORWARD(cairoLibrary, cairo_status_t, cairo_scaled_font_status, CAIRO_STATUS_NO_MEMORY,
             (cairo_scaled_font_t * scaled_font), (scaled_font))
KITE_FORWARD_VOID(cairoLibrary, cairo_set_line_cap, (cairo_t * cr, cairo_line_cap_t line_cap), (cr, line_cap))
KITE_FORWARD_VOID(cairoLibrary, cairo_set_line_join, (cairo_t * cr, cairo_line_join_t line_join), (cr, line_join))
KITE_FORWARD_VOID(cairoLibrary, cairo_set_line_width, (cairo_t * cr, double width), (cr, width))
KITE_FORWARD_VOID(cairoLibrary, cairo_set_operator, (cairo_t * cr, cairo_operator_t op), (cr, op))
KITE_FORWARD_VOID(cairoLibrary, cairo_set_scaled_font, (cairo_t * cr, const cairo_scaled_font_t* scaled_font),
                  (cr, scaled_font))
KITE_FORWARD_VOID(cairoLibrary, cairo_set_source, (cairo_t * cr, cairo_pattern_t* source), (cr, source))
KITE_FORWARD_VOID(cairoLibrary, cairo_set_source_rgb, (cairo_t * cr, double red, double green, double blue),
                  (cr, red, green, blue))
KITE_FORWARD_VOID(cairoLibrary, cairo_set_source_rgba,
                  (cairo_t * cr, double red, double green, double blue, double alpha), (cr, red, green, blue, alpha))
KITE_FORWARD_VOID(cairoLibrary, cairo_set_source_surface, (cairo_t * cr, cairo_surface_t* surface, double x, double y),
                  (cr, surface, x, y))
KITE_FORWARD(cairoLibrary, const char*, cairo_status_to_string, "the Cairo library cannot be loaded",
             (cairo_status_t status), (status))
KITE_FORWARD_VOID(cairoLibrary, cairo_stroke, (cairo_t * cr), (cr))
KITE_FORWARD_VOID(cairoLibrary, cairo_stroke_preserve, (cairo_t * cr), (cr))
KITE_FORWARD_VOID(cairoLibrary, cairo_surface_destroy, (cairo_surface_t * surface), (surface))
KITE_FORWARD_VOID(cairoLibrary, cairo_surface_flush, (cairo_surface_t * surface), (surface))
KITE_FORWARD(cairoLibrary, cairo_surface_t*, cairo_surface_reference, nullptr, (cairo_surface_t * surface), (surface))
KITE_FORWARD(cairoLibrary, cairo_status_t, cairo_surface_status, CAIRO_STATUS_NO_MEMORY, (cairo_surface_t * surface),
             (surface))
KITE_FORWARD(cairoLibrary, cairo_status_t, cairo_surface_write_to_png, CAIRO_STATUS_NO_MEMORY,
             (cairo_surface_t * surface, const char* filename), (surface, filename))
KITE_FORWARD(cairoLibrary, cairo_status_t, cairo_surface_write_to_png_stream, CAIRO_STATUS_NO_MEMORY,
             (cairo_surface_t * surface, cairo_write_func_t write_func, void* closure), (surface, write_func, closure))
KITE_FORWARD_VOID(cairoLibrary, cairo_translate, (cairo_t * cr, double tx, double ty), (cr, tx, ty))

}  // extern "C"
