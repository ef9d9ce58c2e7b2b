#pragma once
// The spreadsheet output of a report: one worksheet, one row per row of text,
// the columns recovered from the layout of the whole document, numbers as
// numbers. Written as .xlsx; nothing is driven but the file writer.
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

// A report text as a number: "1,234.50", "-12", "12-" (trailing sign). Texts
// with a leading zero before another digit ("007"), a plus sign or anything
// else stay texts: codes must not lose their zeros.
struct ParsedNumber {
  double value = 0;
  int decimals = 0;
  bool grouped = false;
};
std::optional<ParsedNumber> ParseReportNumber(std::string_view cp1252);

class SpreadsheetReportGenerator : public ReportGenerator {
 public:
  std::uint8_t INCLUDEHEADER = kIncludeOnce;
  std::uint8_t INCLUDEFOOTER = kIncludeNever;
  // The file last named for output (with its extension).
  std::string EXCELFILENAME;

  std::string DisplayName() const override { return "Excel"; }
  std::string DisplayIcon() const override { return "excel.ico"; }
  std::string_view Extension() const override { return ".xlsx"; }
  bool SetFileName(std::string_view name) override;

  // Around the writing of the pages: InitOffice opens the workbook,
  // KillOffice completes the file; ProcessImage places a picture file (PNG or
  // JPEG) at the current row.
  virtual void InitOffice();
  virtual void KillOffice();
  virtual void ProcessImage(std::string_view image_name);

  SpreadsheetReportGenerator();
  ~SpreadsheetReportGenerator() override;

 protected:
  std::vector<std::filesystem::path> Write(const PageSource& pages, const std::filesystem::path& file) override;

 private:
  struct Book;
  std::unique_ptr<Book> book_;
  std::filesystem::path target_;
};

}  // namespace tv::gen
