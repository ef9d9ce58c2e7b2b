// The font subsetter, loaded when a run first embeds a font in a PDF
// (platform/core/lazy_library.h): most runs embed none, and the subsetter
// with the libraries it needs cost the start of every run.
#include <hb-subset.h>
#include <hb.h>

#include "platform/core/lazy_library.h"

namespace tv::gen {
namespace {

// The subsetter's library brings the shaping library it is built on, whose
// functions are found through it.
const LazyLibrary& Subsetter() {
  static const LazyLibrary lib("libharfbuzz-subset.so.0");
  return lib;
}

}  // namespace
}  // namespace tv::gen

// A run without the library stops where it first embeds a font, saying
// which library and why (LazyLibrary::Function).
#define TV_HB(ret, name, params, args) TV_LAZY_FUNCTION(tv::gen::Subsetter(), ret, name, params, args)

TV_HB(hb_blob_t*, hb_blob_create_from_file_or_fail, (const char* a0), (a0))
TV_HB(void, hb_blob_destroy, (hb_blob_t * a0), (a0))
TV_HB(const char*, hb_blob_get_data, (hb_blob_t * a0, unsigned int* a1), (a0, a1))
TV_HB(hb_face_t*, hb_face_create, (hb_blob_t * a0, unsigned int a1), (a0, a1))
TV_HB(void, hb_face_destroy, (hb_face_t * a0), (a0))
TV_HB(unsigned int, hb_face_get_glyph_count, (const hb_face_t* a0), (a0))
TV_HB(void, hb_face_make_immutable, (hb_face_t * a0), (a0))
TV_HB(hb_blob_t*, hb_face_reference_blob, (hb_face_t * a0), (a0))
TV_HB(void, hb_set_add, (hb_set_t * a0, hb_codepoint_t a1), (a0, a1))
TV_HB(hb_subset_input_t*, hb_subset_input_create_or_fail, (), ())
TV_HB(void, hb_subset_input_destroy, (hb_subset_input_t * a0), (a0))
TV_HB(void, hb_subset_input_set_flags, (hb_subset_input_t * a0, unsigned int a1), (a0, a1))
TV_HB(hb_set_t*, hb_subset_input_unicode_set, (hb_subset_input_t * a0), (a0))
TV_HB(hb_face_t*, hb_subset_or_fail, (hb_face_t * a0, const hb_subset_input_t* a1), (a0, a1))
