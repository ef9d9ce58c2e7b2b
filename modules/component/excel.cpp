/*
 * Keeps a started flag and two counters in step with the workbook calls, which answer false until
 * Init has run. The generator's three overrides hand straight on to their base class and consult
 * neither Report nor Excel.
 */
#include "modules/component/excel.h"

namespace tv::component {

bool oiExcel::Init(std::int32_t, std::int32_t) {
  started_ = true;
  return true;
}

void oiExcel::Kill() { started_ = false; }

bool oiExcel::NewWorkBook() {
  if (!started_) return false;
  ++workbooks_;
  worksheet_ = 1;
  return true;
}

bool oiExcel::SelectWorksheet(std::int32_t n) {
  if (!started_ || n < 1) return false;
  worksheet_ = n;
  return true;
}

void oiExcelRepGen::InitOffice() { gen::SpreadsheetReportGenerator::InitOffice(); }

void oiExcelRepGen::KillOffice() { gen::SpreadsheetReportGenerator::KillOffice(); }

void oiExcelRepGen::ProcessImage(std::string_view image_name) {
  gen::SpreadsheetReportGenerator::ProcessImage(image_name);
}

}  // namespace tv::component
