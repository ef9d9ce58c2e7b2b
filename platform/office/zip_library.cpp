// The archive library, loaded when a run first opens or writes an archive
// (a word-processing document; platform/core/lazy_library.h): most runs
// touch none. Compiled on its own: the library's header gives its functions
// the default visibility, which these, kept inside the runtime, do not take.
#define ZIP_EXTERN
#include <zip.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/core/lazy_library.h"

namespace tv::office {
namespace {

const LazyLibrary& Archives() {
  static const LazyLibrary lib("libzip.so.4", LazyLibrary::Place::kSearchPath, {"zip_open"});
  return lib;
}

}  // namespace
}  // namespace tv::office

// Opening an archive is where the library begins to be used: without the
// library no archive opens (each caller says which it could not), and the
// reason goes to standard error once.
__attribute__((visibility("hidden"))) zip_t* zip_open(const char* path, int flags, int* errorp) {
  std::string why;
  if (!tv::office::Archives().Load(why)) {
    static std::once_flag said;
    std::call_once(said, [&] { std::fprintf(stderr, "tolvan: no archive library: %s\n", why.c_str()); });
    if (errorp) *errorp = ZIP_ER_INTERNAL;
    return nullptr;
  }
  static const auto fn = reinterpret_cast<decltype(&zip_open)>(tv::office::Archives().Function("zip_open"));
  return fn(path, flags, errorp);
}

#define TV_ZIP(ret, name, params, args) TV_LAZY_FUNCTION(tv::office::Archives(), ret, name, params, args)

TV_ZIP(int, zip_close, (zip_t * archive), (archive))
TV_ZIP(void, zip_discard, (zip_t * archive), (archive))
TV_ZIP(int, zip_fclose, (zip_file_t * file), (file))
TV_ZIP(zip_int64_t, zip_file_add,
       (zip_t * archive, const char* name, zip_source_t* source, zip_flags_t flags),
       (archive, name, source, flags))
TV_ZIP(zip_file_t*, zip_fopen, (zip_t * archive, const char* name, zip_flags_t flags), (archive, name, flags))
TV_ZIP(zip_int64_t, zip_fread, (zip_file_t * file, void* buf, zip_uint64_t nbytes), (file, buf, nbytes))
TV_ZIP(const char*, zip_get_name, (zip_t * archive, zip_uint64_t index, zip_flags_t flags),
       (archive, index, flags))
TV_ZIP(zip_int64_t, zip_get_num_entries, (zip_t * archive, zip_flags_t flags), (archive, flags))
TV_ZIP(zip_source_t*, zip_source_buffer, (zip_t * archive, const void* data, zip_uint64_t len, int freep),
       (archive, data, len, freep))
TV_ZIP(void, zip_source_free, (zip_source_t * source), (source))
TV_ZIP(zip_source_t*, zip_source_zip,
       (zip_t * archive, zip_t* srcarchive, zip_uint64_t srcidx, zip_flags_t flags, zip_uint64_t start,
        zip_int64_t len),
       (archive, srcarchive, srcidx, flags, start, len))
