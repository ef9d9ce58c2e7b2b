#pragma once
// The spreadsheet output of a report: one worksheet, one row per row of text,
// the columns recovered from the layout of the whole document, numbers as
// numbers (save the texts a report declares texts: PageSink::Literal).
// Written as .xlsx; nothing is driven but the file writer.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/gen/report_generator.h"

namespace tv::gen {

// How often the rows repeated at the top (header) and bottom (footer) of
// every page go into the sheet.
enum IncludeRows : std::uint8_t { kIncludeOnce = 0, kIncludeEveryPage = 1, kIncludeNever = 2 };

// A report text as a number: "1,234.50", "-12", "12-" (trailing sign), with
// a currency sign in front ("\xA3" "12.50", "$3", "-\x80" "4"), or a unit
// after the figures that a picture adds ("12.50%", "9.25hrs"). Texts with a
// leading zero before another digit ("007"), a plus sign or anything else
// stay texts: codes must not lose their zeros.
struct ParsedNumber {
  double value = 0;
  int decimals = 0;
  bool grouped = false;
  char currency = 0;  // the Windows-1252 currency sign shown before the number, or 0
  std::string unit;   // "%" or "hrs" shown after the number; the value is the figure as shown
};
std::optional<ParsedNumber> ParseReportNumber(std::string_view cp1252);

// A report text as a calendar date, so that the sheet holds a date a
// spreadsheet can sort and count with: day, month and a four-digit year in
// the order of the regional short date ("31/03/2025" where the day comes
// first, "03/31/2025" where the month does), or year first ("2025-03-31").
// `format` is the cell format that shows it as it was printed. A text with a
// two-digit year, a day the month does not have or anything else stays a text.
struct ParsedDate {
  int year = 0, month = 0, day = 0;
  std::string format;  // "dd/mm/yyyy", "yyyy-mm-dd", "d.m.yyyy" ...
};
std::optional<ParsedDate> ParseReportDate(std::string_view cp1252);

// A report text as a time of day ("17:05", "9:30", "17:05:09", "5:05PM"), so
// that the sheet holds a time a spreadsheet can count with; `format` shows
// it as it was printed ("hh:mm", "h:mm:ss", "h:mmAM/PM"). Anything else, an
// hour past 23 or a minute past 59 among it, stays a text.
struct ParsedTime {
  int hour = 0, minute = 0, second = 0;
  std::string format;
};
std::optional<ParsedTime> ParseReportTime(std::string_view cp1252);

// A sheet's name from its report's (the workbook's name without its
// extension, UTF-8): at most the 31 characters a sheet's name may hold, with the
// characters a sheet's name may not hold ([ ] : * ? / \) left out, and a
// number after the second and later sheets' ("Labour_report (2)").
std::string SheetName(std::string_view report, int sheet);

class SpreadsheetReportGenerator : public ReportGenerator {
 public:
  std::uint8_t INCLUDEHEADER = kIncludeOnce;
  std::uint8_t INCLUDEFOOTER = kIncludeNever;
  // The file last named for output (with its extension).
  std::string EXCELFILENAME;
  // A report laid out in columns of its own (a wizard report's chosen
  // fields) names them here, left to right: where each begins on the page
  // (page units) and its heading. Every text then goes to the column it
  // starts in (the first, left of them all), so no column stands between
  // two of them; a column shows its numbers in one format; and a bold
  // number (a group's or the report's total) goes to its column's own
  // totals column after them, headed "<heading> total", so that summing a
  // column counts each value once. None: the columns are found on the pages.
  struct DataColumn {
    std::int32_t left = 0;
    std::string heading;  // Windows-1252
  };
  std::vector<DataColumn> DATACOLUMNS;

  std::string DisplayName() const override { return "Excel"; }
  std::string DisplayIcon() const override { return "excel.ico"; }
  std::string_view Extension() const override { return ".xlsx"; }
  bool SetFileName(std::string_view name) override;

  // Around the writing of the pages: InitOffice opens the workbook,
  // KillOffice completes the file; ProcessImage places a picture file (PNG or
  // JPEG) at the current row. None of them throws: a workbook that cannot be
  // made or written is left out, nothing is put under its name, and Output
  // fails with the reason after KillOffice has run, so that a derived kind
  // can tell the user in its own words.
  virtual void InitOffice();
  virtual void KillOffice();
  virtual void ProcessImage(std::string_view image_name);
  // Whether InitOffice made the workbook, and whether KillOffice put it
  // under its name.
  bool WorkbookOpen() const { return book_ != nullptr; }
  bool Written() const { return written_; }
  // Why the workbook was not made or written ("" when it was).
  const std::string& Failure() const { return failure_; }

  // A sheet holds 1,048,576 rows; the rows after them continue on a further
  // sheet ("Sheet2", ...), never cut. Fewer rows a sheet may be asked for.
  static constexpr std::uint32_t kSheetRows = 1048576;
  void SetRowsPerSheet(std::uint32_t rows) {
    rows_per_sheet_ = rows < 1 ? 1 : rows > kSheetRows ? kSheetRows : rows;
  }

  SpreadsheetReportGenerator();
  ~SpreadsheetReportGenerator() override;

 protected:
  std::vector<std::filesystem::path> Write(const PageSource& pages,
                                           const std::filesystem::path& file) override;

 private:
  struct Book;
  // The row to write next, on a further sheet when this one is full.
  std::uint32_t NextRow();
  void Fail(std::string why);
  std::unique_ptr<Book> book_;
  std::filesystem::path target_;
  std::string failure_;
  bool written_ = false;
  std::uint32_t rows_per_sheet_ = kSheetRows;
};

}  // namespace tv::gen
