#pragma once
// The output targets every previewing report offers beside the printer: the
// spreadsheet, text, PDF and HTML generators, each set up for the procedure
// in its Setup, and the spreadsheet automation object the spreadsheet output
// drives. A procedure states only its own texts (OutputTexts); the settings
// common to every report live here once.
#include <cstdint>
#include <string>
#include <string_view>

#include "modules/component/excel.h"
#include "modules/component/word.h"
#include "platform/gen/html_generator.h"
#include "platform/gen/pdf_generator.h"
#include "platform/gen/text_generator.h"

namespace tv::lib {

// The author a procedure's PDFs name unless it says otherwise.
inline constexpr std::string_view kPdfAuthor = "Tolvan";

// What differs between procedures.
struct OutputTexts {
  // PDF document information: title, author, subject, keywords, creator, producer.
  std::string pdf_title = "KQ Report";
  std::string pdf_author = std::string(kPdfAuthor);
  std::string pdf_subject;
  std::string pdf_keywords;
  std::string pdf_creator;
  std::string pdf_producer;
  // The spreadsheet's file name in the user's documents folder ("Labour_report").
  std::string spreadsheet_stem;
  // The icon of the spreadsheet output's "Excel Report Error" messages.
  std::string spreadsheet_icon = "Exclamation";
};

class ExcelAutomation : public component::oiExcel {
 public:
  bool Init(std::int32_t a = 0, std::int32_t b = 0) override;
  void Kill() override;
};

class HTMLOutput : public gen::HTMLReportGenerator {
 public:
  void Setup() override;
};

class PDFOutput : public gen::PDFReportGenerator {
 public:
  explicit PDFOutput(const OutputTexts& texts);
  void Setup() override;

 private:
  const OutputTexts& texts_;
};

class TextOutput : public gen::TextReportGenerator {
 public:
  TextOutput() { PAGELEN = 72; }
  void Setup() override;
};

class ExcelOutput : public component::oiExcelRepGen {
 public:
  // `report` is the procedure's report; `my_documents` (GLO:MyDocuments) is
  // read at Setup time.
  ExcelOutput(const OutputTexts& texts, component::oiExcel& automation, const void* report,
              std::string_view (*my_documents)());
  void Setup() override;
  // What naming the file answered in the last Setup.
  bool SetupResult() const { return setup_result_; }
  void InitOffice() override;
  void KillOffice() override;
  void ProcessImage(std::string_view image_name) override;
  bool FailureShown() const override { return shown_; }

 private:
  void Show(std::string_view message);
  const OutputTexts& texts_;
  component::oiExcel& automation_;
  const void* report_;
  std::string_view (*my_documents_)();
  bool setup_result_ = false;
  bool shown_ = false;  // an "Excel Report Error" message was shown for this output
};

// The messages of the spreadsheet output, exactly as users see them.
inline constexpr std::string_view kExcelErrorCaption = "Excel Report Error";
inline constexpr std::string_view kExcelInitFailed =
    "Sorry, the Excel Report could not be created, an error occured initializing Excel. This usually "
    "indicates "
    "that Excel is damaged and should be repaired or reinstalled.";
inline constexpr std::string_view kExcelWorkbookFailed =
    "Sorry, the Excel Report could not be created. An internal Excel error occured when creating a new "
    "Workbook.";
inline constexpr std::string_view kExcelMissingFile =
    "Sorry, the Excel report could not be opened, the file did not exist: ";

// The word processor the editable output drives: it keeps the window
// position across its run.
class WordAutomation : public component::oiWord {
 public:
  bool Init(std::int32_t a = 0, std::int32_t b = 0) override;
  void Kill(std::int32_t a = 0) override;
};

// The editable output: the pages as a word-processor document named by the
// procedure's spreadsheet stem in the user's documents folder, opened for
// the user once written.
class WordOutput : public component::oiWordRepGen {
 public:
  WordOutput(const OutputTexts& texts, WordAutomation& automation, const void* report,
             std::string_view (*my_documents)());
  void Setup() override;
  void InitOffice() override;
  void KillOffice() override;
  void ProcessImage(std::string_view image_name) override;
  bool FailureShown() const override { return shown_; }

 private:
  void Show(std::string_view message);
  const OutputTexts& texts_;
  WordAutomation& automation_;
  const void* report_;
  std::string_view (*my_documents_)();
  bool shown_ = false;
};

// The messages of the editable output, exactly as users see them.
inline constexpr std::string_view kWordInitFailed =
    "Creating the editable report failed, could not initialise Word. This usually indicates that Word is "
    "damaged "
    "and may need to be repaired or reinstalled.";
inline constexpr std::string_view kWordNewDocFailed =
    "Creating the editable report failed, an internal error occured in Word when creating a new document.";
inline constexpr std::string_view kWordMissingFile =
    "Sorry, the Word report document could not be opened, the file does not exist: ";

}  // namespace tv::lib
