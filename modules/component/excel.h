#pragma once
// The spreadsheet output of the component module. The automation object no
// longer drives a spreadsheet program: it stands for the workbook the
// generator writes as an .xlsx file, and its start and workbook calls
// succeed unless that file cannot be made.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/gen/xlsx_generator.h"

namespace tv::component {

class oiExcel {
 public:
  virtual ~oiExcel() = default;
  // Answers true when started; a second Init is harmless.
  virtual bool Init(std::int32_t a = 0, std::int32_t b = 0);
  virtual void Kill();
  bool NewWorkBook();
  bool SelectWorksheet(std::int32_t n);
  // Window positions belong to a spreadsheet program's window: nothing to keep.
  void TakeSnapshotOfWindowPos() {}
  void RestoreSnapshotOfWindowPos() {}
  void TakeEvent(std::string_view a = {}, std::string_view b = {}, std::int32_t c = 0, std::int32_t d = 0,
                 std::int32_t e = 0) {
    (void)a, (void)b, (void)c, (void)d, (void)e;
  }

  bool Started() const { return started_; }
  std::int32_t Workbooks() const { return workbooks_; }
  std::int32_t Worksheet() const { return worksheet_; }

 private:
  bool started_ = false;
  std::int32_t workbooks_ = 0, worksheet_ = 0;
};

class oiExcelRepGen : public gen::SpreadsheetReportGenerator {
 public:
  // The report the pages come from (the procedure's); the generator reads
  // its pages, not the report.
  const void* Report = nullptr;
  oiExcel* Excel = nullptr;

  void InitOffice() override;
  void KillOffice() override;
  void ProcessImage(std::string_view image_name) override;
};

}  // namespace tv::component
