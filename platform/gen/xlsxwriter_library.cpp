// The spreadsheet writer's library, loaded when a run first writes a
// workbook (platform/core/lazy_library.h): most runs write none.
#include <xlsxwriter.h>

#include <cstdio>
#include <mutex>
#include <string>

#include "platform/core/lazy_library.h"

namespace tv::gen {
namespace {

// Anonymous-namespace accessor that gives every wrapper below the same library object. The
// function-local static is built on the first call, and the language makes that safe when several
// threads arrive together.
const LazyLibrary& Writer() {
  static const LazyLibrary lib("libxlsxwriter.so.4", LazyLibrary::Place::kSearchPath, {"workbook_new_opt"});
  return lib;
}

}  // namespace
}  // namespace tv::gen

// A workbook is where the library begins to be used: without the library
// there is no workbook (the writer says it cannot create it), and the
// reason goes to standard error once.
__attribute__((visibility("hidden"))) lxw_workbook* workbook_new_opt(const char* filename,
                                                                     lxw_workbook_options* options) {
  // Filled by a failing Load and used for the message only.
  std::string why;
  if (!tv::gen::Writer().Load(why)) {
    // The flag is static, so after the first failure later calls return null silently. A run that
    // tries ten workbooks prints one line.
    static std::once_flag said;
    std::call_once(said, [&] { std::fprintf(stderr, "tolvan: no spreadsheet writer: %s\n", why.c_str()); });
    return nullptr;
  }
  // Looked up once and kept. This has to stay after the Load check, because the static would
  // otherwise hold on to the result of a look-up made without the library. The cast takes its type
  // from the function's own declaration, so the call matches the header.
  static const auto fn =
      reinterpret_cast<decltype(&workbook_new_opt)>(tv::gen::Writer().Function("workbook_new_opt"));
  return fn(filename, options);
}

// Binds the shared library object, so each entry below gives just the signature and the argument
// names to pass on.
#define TV_XLSX(ret, name, params, args) TV_LAZY_FUNCTION(tv::gen::Writer(), ret, name, params, args)

// Most entries from here on take a workbook, worksheet or format. Those handles descend from a
// workbook, and workbook_new_opt returns null without the library, so a caller holding one has
// already passed the load. lxw_strerror is different: it needs an error number and no handle.
TV_XLSX(lxw_worksheet*, workbook_add_worksheet, (lxw_workbook * workbook, const char* sheetname),
        (workbook, sheetname))
TV_XLSX(lxw_format*, workbook_add_format, (lxw_workbook * workbook), (workbook))
TV_XLSX(lxw_error, workbook_close, (lxw_workbook * workbook), (workbook))
TV_XLSX(void, format_set_bold, (lxw_format * format), (format))
TV_XLSX(void, format_set_num_format, (lxw_format * format, const char* num_format), (format, num_format))
TV_XLSX(char*, lxw_strerror, (lxw_error error_num), (error_num))
TV_XLSX(lxw_error, worksheet_insert_image,
        (lxw_worksheet * worksheet, lxw_row_t row, lxw_col_t col, const char* filename),
        (worksheet, row, col, filename))
TV_XLSX(void, worksheet_fit_to_pages, (lxw_worksheet * worksheet, uint16_t width, uint16_t height),
        (worksheet, width, height))
TV_XLSX(lxw_error, worksheet_set_column,
        (lxw_worksheet * worksheet, lxw_col_t first_col, lxw_col_t last_col, double width,
         lxw_format* format),
        (worksheet, first_col, last_col, width, format))
TV_XLSX(lxw_error, worksheet_write_datetime,
        (lxw_worksheet * worksheet, lxw_row_t row, lxw_col_t col, lxw_datetime* datetime, lxw_format* format),
        (worksheet, row, col, datetime, format))
TV_XLSX(lxw_error, worksheet_write_number,
        (lxw_worksheet * worksheet, lxw_row_t row, lxw_col_t col, double number, lxw_format* format),
        (worksheet, row, col, number, format))
TV_XLSX(lxw_error, worksheet_write_string,
        (lxw_worksheet * worksheet, lxw_row_t row, lxw_col_t col, const char* string, lxw_format* format),
        (worksheet, row, col, string, format))
