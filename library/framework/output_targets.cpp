#include "library/framework/output_targets.h"

#include "modules/component/open_doc.h"
#include "platform/core/fstring.h"
#include "platform/os/os.h"
#include "platform/ui/codes.h"
#include "platform/ui/session.h"

namespace tv::lib {

bool ExcelAutomation::Init(std::int32_t a, std::int32_t b) {
  bool started = oiExcel::Init(a, b);
  TakeSnapshotOfWindowPos();
  return started;
}

void ExcelAutomation::Kill() {
  RestoreSnapshotOfWindowPos();
  oiExcel::Kill();
}

void HTMLOutput::Setup() {
  HTMLReportGenerator::Setup();
  SetFileName("");
  SetDocumentName("Corvel Report");
  SetNavigationTexts("First", "Last", "Next", "Prior", "Select Page", "Page_", "Load Page");
  SetSubDirectories(true, "_Files", "_Images");
  SetSingleFile(false);
}

PDFOutput::PDFOutput(const OutputTexts& texts) : texts_(texts) {
  PAGEHEIGHT = 792;
  PAGEWIDTH = 612;
  PAGETYPE = 1;
  PAGELANDSCAPE = 0;
  HYPERLINKBOXED = 0;
  HYPERLINKBOXCOLOR = 255;
}

void PDFOutput::Setup() {
  PDFReportGenerator::Setup();
  SetFileName("");
  SetDocumentInfo(texts_.pdf_title, texts_.pdf_author, texts_.pdf_subject, texts_.pdf_keywords,
                  texts_.pdf_creator, texts_.pdf_producer);
  SetPagesAsParentBookmark(false);
  SetScanCopyMode(false);
  SetTextCompression(true);
  SetImageCompression(true);
}

void TextOutput::Setup() {
  TextReportGenerator::Setup();
  SetFileName("");
  SetPagesAsSeparateFiles(false);
  SetMargins(0, 0, 0, 0);
  SetPageLength(0);
  SetCheckBoxStrings("[X]", "[_]");
  SetRadioButtonStrings("(*)", "(_)");
  SetLineStrings("|", "|", "-", "-", "/", "\\", "\\", "/");
  // Light, medium, dark and full shade, as code page 437 numbers them.
  SetFillStrings(" ", "\xB0", "\xB1", "\xB2", "\xDB");
  SetOmitGraphics(false);
}

ExcelOutput::ExcelOutput(const OutputTexts& texts, component::oiExcel& automation, const void* report,
                         std::string_view (*my_documents)())
    : texts_(texts), automation_(automation), report_(report), my_documents_(my_documents) {}

void ExcelOutput::Setup() {
  shown_ = false;
  Report = report_;
  INCLUDEHEADER = 0;
  INCLUDEFOOTER = 2;
  oiExcelRepGen::Setup();
  std::string folder(Clip(my_documents_ ? my_documents_() : std::string_view{}));
  std::string name = folder.empty() ? texts_.spreadsheet_stem : folder + "\\" + texts_.spreadsheet_stem;
  setup_result_ = SetFileName(name);
}

void ExcelOutput::Show(std::string_view message) {
  shown_ = true;
  ui::Failure(message, kExcelErrorCaption, texts_.spreadsheet_icon);
}

void ExcelOutput::InitOffice() {
  shown_ = false;
  Excel = &automation_;
  bool started = false;
  if (!automation_.Init(0, 0)) {
    Show(kExcelInitFailed);
  } else if (!automation_.NewWorkBook()) {
    Show(kExcelWorkbookFailed);
  } else {
    automation_.SelectWorksheet(1);
    started = true;
  }
  oiExcelRepGen::InitOffice();
  // The workbook is the file the generator writes: when that file cannot be
  // made, it is the new workbook that failed.
  if (started && !WorkbookOpen()) Show(kExcelWorkbookFailed);
}

void ExcelOutput::KillOffice() {
  const bool was_open = WorkbookOpen();
  oiExcelRepGen::KillOffice();
  std::string file(Clip(std::string_view(EXCELFILENAME).substr(0, 255)));
  // Only this output's file is opened: one an earlier run left under the
  // same name is not what the user asked for now.
  if (!file.empty() && Written() && os::IsRegularFile(file)) {
    component::oi_OpenDoc(file);
  } else if (was_open && !Failure().empty()) {
    // The workbook was made and could not be written (a full disk, a size
    // limit): its cause, not a file that "did not exist".
    Show(Failure());
  } else {
    Show(std::string(kExcelMissingFile) + file);
  }
}

void ExcelOutput::ProcessImage(std::string_view image_name) { oiExcelRepGen::ProcessImage(image_name); }

bool WordAutomation::Init(std::int32_t a, std::int32_t b) {
  const bool started = oiWord::Init(a, b);
  TakeSnapshotOfWindowPos();
  return started;
}

void WordAutomation::Kill(std::int32_t a) {
  RestoreSnapshotOfWindowPos();
  oiWord::Kill(a);
}

WordOutput::WordOutput(const OutputTexts& texts, WordAutomation& automation, const void* report,
                       std::string_view (*my_documents)())
    : texts_(texts), automation_(automation), report_(report), my_documents_(my_documents) {}

void WordOutput::Setup() {
  shown_ = false;
  REPORT = report_;
  INCLUDEHEADER = 2;
  INCLUDEFOOTER = 2;
  oiWordRepGen::Setup();
  const std::string folder(Clip(my_documents_ ? my_documents_() : std::string_view{}));
  SetFileName(folder.empty() ? texts_.spreadsheet_stem : folder + "\\" + texts_.spreadsheet_stem);
}

void WordOutput::Show(std::string_view message) {
  shown_ = true;
  ui::Failure(message);
}

void WordOutput::InitOffice() {
  shown_ = false;
  THISOIOBJECT = &automation_;
  if (!automation_.Init(0, 0))
    Show(kWordInitFailed);
  else if (!automation_.NewDoc())
    Show(kWordNewDocFailed);
  // The text defaults hold whatever became of the start.
  automation_.SetFontName("Arial");
  automation_.SetFontSize(8);
  oiWordRepGen::InitOffice();
}

void WordOutput::KillOffice() {
  oiWordRepGen::KillOffice();
  const std::string file(Clip(std::string_view(WORDFILENAME).substr(0, 255)));
  // Only this output's file is opened, never one an earlier run left.
  if (!file.empty() && Written() && os::IsRegularFile(file))
    component::oi_OpenDoc(file);
  else
    Show(std::string(kWordMissingFile) + file);
}

void WordOutput::ProcessImage(std::string_view image_name) { oiWordRepGen::ProcessImage(image_name); }

}  // namespace tv::lib
