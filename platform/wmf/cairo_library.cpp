// The drawing library, loaded when a run first draws with it (platform/core/
// lazy_library.h): the pages a printer is sent, the preview's pictures of
// pages and the pictures (PNG) a design prints. Most runs do none of these,
// and the library with the ones it needs (the pixel, picture and window
// system's libraries among them) cost the start of every run.
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>

#include "platform/core/lazy_library.h"

namespace tv::wmf {
namespace {

// The single way to the library for the wrappers below, so they share one LazyLibrary object and
// one library name. The unnamed namespace keeps this function private to the file, yet the macro
// can still call it as tv::wmf::Drawing() from global scope, because members of an unnamed
// namespace are found through the namespace around it.
const LazyLibrary& Drawing() {
  // Built by the first call rather than before main, so a run that never draws does not even
  // construct it, and no order of initialisation between files matters. C++ makes the construction
  // of a local static happen once even when several threads arrive together. The number in the
  // name is the library's binary interface, which has to agree with the cairo headers included
  // above.
  static const LazyLibrary lib("libcairo.so.2");
  return lib;
}

}  // namespace
}  // namespace tv::wmf

// A run without the library stops where it first draws, saying which
// library and why (LazyLibrary::Function).
#define TV_CAIRO(ret, name, params, args) TV_LAZY_FUNCTION(tv::wmf::Drawing(), ret, name, params, args)

// Each entry gives the return type, cairo's own name, the parameter list and the same parameters
// as call arguments. The parentheses keep the commas of a list inside one macro argument; a
// function without parameters, such as cairo_font_options_create, passes two empty pairs. Types
// must match the cairo headers, and the arguments must repeat the parameters in order:
// cairo_line_to takes (a0, a1, a2) for context, x and y. These definitions stand at global scope
// under the names callers use, so the player's code reads as plain cairo. A cairo function newly
// called there needs an entry here too.
TV_CAIRO(void, cairo_clip, (cairo_t * a0), (a0))
TV_CAIRO(cairo_t*, cairo_create, (cairo_surface_t * a0), (a0))
TV_CAIRO(void, cairo_destroy, (cairo_t * a0), (a0))
TV_CAIRO(void, cairo_fill, (cairo_t * a0), (a0))
TV_CAIRO(void, cairo_fill_preserve, (cairo_t * a0), (a0))
TV_CAIRO(cairo_font_options_t*, cairo_font_options_create, (), ())
TV_CAIRO(void, cairo_font_options_destroy, (cairo_font_options_t * a0), (a0))
TV_CAIRO(void, cairo_font_options_set_hint_metrics, (cairo_font_options_t * a0, cairo_hint_metrics_t a1),
         (a0, a1))
TV_CAIRO(void, cairo_font_options_set_hint_style, (cairo_font_options_t * a0, cairo_hint_style_t a1),
         (a0, a1))
TV_CAIRO(cairo_font_face_t*, cairo_ft_font_face_create_for_ft_face, (FT_Face a0, int a1), (a0, a1))
TV_CAIRO(cairo_pattern_t*, cairo_get_source, (cairo_t * a0), (a0))
TV_CAIRO(cairo_surface_t*, cairo_image_surface_create, (cairo_format_t a0, int a1, int a2), (a0, a1, a2))
TV_CAIRO(cairo_surface_t*, cairo_image_surface_create_from_png, (const char* a0), (a0))
TV_CAIRO(unsigned char*, cairo_image_surface_get_data, (cairo_surface_t * a0), (a0))
TV_CAIRO(cairo_format_t, cairo_image_surface_get_format, (cairo_surface_t * a0), (a0))
TV_CAIRO(int, cairo_image_surface_get_height, (cairo_surface_t * a0), (a0))
TV_CAIRO(int, cairo_image_surface_get_stride, (cairo_surface_t * a0), (a0))
TV_CAIRO(int, cairo_image_surface_get_width, (cairo_surface_t * a0), (a0))
TV_CAIRO(void, cairo_line_to, (cairo_t * a0, double a1, double a2), (a0, a1, a2))
TV_CAIRO(void, cairo_move_to, (cairo_t * a0, double a1, double a2), (a0, a1, a2))
TV_CAIRO(void, cairo_new_path, (cairo_t * a0), (a0))
TV_CAIRO(void, cairo_paint, (cairo_t * a0), (a0))
TV_CAIRO(void, cairo_pattern_set_filter, (cairo_pattern_t * a0, cairo_filter_t a1), (a0, a1))
TV_CAIRO(cairo_surface_t*, cairo_pdf_surface_create_for_stream,
         (cairo_write_func_t a0, void* a1, double a2, double a3), (a0, a1, a2, a3))
TV_CAIRO(void, cairo_pdf_surface_set_size, (cairo_surface_t * a0, double a1, double a2), (a0, a1, a2))
TV_CAIRO(cairo_surface_t*, cairo_ps_surface_create_for_stream,
         (cairo_write_func_t a0, void* a1, double a2, double a3), (a0, a1, a2, a3))
TV_CAIRO(void, cairo_ps_surface_set_size, (cairo_surface_t * a0, double a1, double a2), (a0, a1, a2))
TV_CAIRO(void, cairo_rectangle, (cairo_t * a0, double a1, double a2, double a3, double a4),
         (a0, a1, a2, a3, a4))
TV_CAIRO(void, cairo_restore, (cairo_t * a0), (a0))
TV_CAIRO(void, cairo_save, (cairo_t * a0), (a0))
TV_CAIRO(void, cairo_scale, (cairo_t * a0, double a1, double a2), (a0, a1, a2))
TV_CAIRO(void, cairo_set_font_face, (cairo_t * a0, cairo_font_face_t* a1), (a0, a1))
TV_CAIRO(void, cairo_set_font_options, (cairo_t * a0, const cairo_font_options_t* a1), (a0, a1))
TV_CAIRO(void, cairo_set_font_size, (cairo_t * a0, double a1), (a0, a1))
TV_CAIRO(void, cairo_set_line_width, (cairo_t * a0, double a1), (a0, a1))
TV_CAIRO(void, cairo_set_source_rgb, (cairo_t * a0, double a1, double a2, double a3), (a0, a1, a2, a3))
TV_CAIRO(void, cairo_set_source_surface, (cairo_t * a0, cairo_surface_t* a1, double a2, double a3),
         (a0, a1, a2, a3))
TV_CAIRO(void, cairo_show_glyphs, (cairo_t * a0, const cairo_glyph_t* a1, int a2), (a0, a1, a2))
TV_CAIRO(void, cairo_show_page, (cairo_t * a0), (a0))
TV_CAIRO(const char*, cairo_status_to_string, (cairo_status_t a0), (a0))
TV_CAIRO(void, cairo_stroke, (cairo_t * a0), (a0))
TV_CAIRO(void, cairo_surface_destroy, (cairo_surface_t * a0), (a0))
TV_CAIRO(void, cairo_surface_finish, (cairo_surface_t * a0), (a0))
TV_CAIRO(void, cairo_surface_flush, (cairo_surface_t * a0), (a0))
TV_CAIRO(void, cairo_surface_mark_dirty, (cairo_surface_t * a0), (a0))
TV_CAIRO(cairo_status_t, cairo_surface_status, (cairo_surface_t * a0), (a0))
TV_CAIRO(cairo_status_t, cairo_surface_write_to_png_stream,
         (cairo_surface_t * a0, cairo_write_func_t a1, void* a2), (a0, a1, a2))
TV_CAIRO(void, cairo_translate, (cairo_t * a0, double a1, double a2), (a0, a1, a2))
