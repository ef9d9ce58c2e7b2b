#pragma once
// The frame of every wizard report: the report frame with the report
// wizard's column choice before any file opens, the query wizard once the
// window is set up, the run-time layout built on the opened report and one
// detail band per record. A wizard procedure is a WizardSpec (names, view,
// filters, texts) and its tables; everything else is here, once.
//
//   PickWizardFields    the numbered field list from the controls table, the
//                       catalogue and the sort choices, translated where the
//                       features ask, then the picker; a cancelled or refused
//                       choice ends the call before any file opens
//   BuildWizardReport   the layout calls over the controls table
//   AdjustWizardLayout  the page header realigned when the width changed
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/framework/query_step.h"
#include "library/framework/report_frame.h"
#include "library/wizards/wizard_tables.h"
#include "platform/core/fstring.h"
#include "platform/core/layout.h"
#include "platform/data/schema.h"
#include "platform/gen/xlsx_generator.h"
#include "platform/report/structure.h"
#include "platform/reportwizard/reportwizard.h"
#include "platform/ui/codes.h"

namespace tv::lib {

// When the query wizard shows: after asking (its pre-action), at once, never.
enum class QueryMode { Ask, Always, None };

// The numbers of the page header's controls. The report structure the
// wizards share numbers them as these defaults do; a wizard whose header is
// numbered otherwise (the query description third) states its own, and its
// adjustment list below names its controls by these numbers.
struct WizardHeader {
  int report_desc = 2;
  int page_prompt = 3;
  int page_number = 4;
  int query_desc = 5;
  int date_stamp = 6;
  int date_prompt = 7;
  int time_stamp = 8;
  int time_prompt = 9;
  int by_prompt = 10;
  int user = 11;
  int header_line = 12;
  int column_line = 13;
};

// A header control realigned (URADJUST) when the report wizard changed the
// report's width: mode 2 keeps a text's distance from the right edge, mode 3
// stretches a line.
struct WizardAdjust {
  int control = 0;
  std::uint8_t mode = 2;
};

// In an adjustment list, the page footer's line: its number follows the
// footer band's, which follows the wizard's last field control, so the
// engine derives it as it derives the band.
inline constexpr int kWizardFooterLine = -1;

// A message box: its text, caption and icon.
struct WizardMessage {
  std::string text;
  std::string caption = {};
  std::string icon = ui::icon::Asterisk;
};

// The page header, the structure's detail band of field controls (never
// printed) and the run-time detail band.
inline constexpr int kHeaderBand = 1, kStructureDetail = 14, kWizardDetail = 506;
inline constexpr int kFirstFieldControl = 15;

// What every wizard's frame starts from: the engine's progress window and
// report shell (`report$WizardFrame`, which every wizard shares), printed as
// they are (no user design), the run-time detail band, no estimate of the
// records, printer memory, and the wizard's own message for an empty run
// rather than the frame's closing notices.
FrameSpec WizardFrameSpec();

struct WizardSpec {
  // What every report states: the procedure ("PrintOrderWizard": error
  // manager, previewer, query name), the primary file and the view's joins,
  // the company filter's file ("ORD"; empty: none), the previewer's and the
  // outputs' texts. The previewer's report title names the printer-memory
  // section (the title and "15"); empty: the procedure's name. With
  // `run_messages` the frame's closing notices speak instead of `no_records`
  // ("Please note...": the report is empty, or was cancelled).
  FrameSpec frame = WizardFrameSpec();
  std::string wizard;  // the picker's wizard name (its remembered choice)
  std::string tables;  // the data name of its tables: "ORDER"
  // A filter that holds under every sort order and every query
  // ("MTL:Stock=1"); it may name a joined file's fields.
  std::string base_filter;
  QuerySpec query;  // definitions left empty: the data file of `tables`
  // Files (by prefix) whose query fields the data file lists but the view
  // reaches no record of: not offered, so a condition on them is refused by
  // the query wizard rather than failing the run.
  std::vector<std::string> query_files_not_offered;
  // Fields with a control but no catalogue column that the picker never
  // offers, so their controls never print ("LBR:CATEGORY"). Any other such
  // field is offered under its caption.
  std::vector<std::string> fields_not_offered;
  QueryMode query_mode = QueryMode::Ask;
  // A user who cancels the query wizard has asked for no report: the call
  // ends, saying `query_cancelled` when it has a text. false: the run goes
  // on with the query text as the wizard left it (blank: every record).
  bool cancelled_query_ends_run = true;
  WizardMessage query_cancelled;
  // A run that found no record says `no_records` (unless the frame's
  // closing notices speak).
  WizardMessage no_records{"No Records Found!"};
  // Whether the progress window, shrunk out of sight while the pages go to
  // their target, gets its size back afterwards; false: it stays shrunk
  // until the window closes.
  bool progress_size_restored = false;
  // What the layout is told of the paper (REPWIZSETPAPERSIZE's last value):
  // the paper kind, or the printer's measurement-units setting (1 once the
  // report went to thousandths of an inch for defaults not "METRIC", else 0).
  enum class PaperValue { Kind, Units } paper_value = PaperValue::Kind;
  WizardHeader header;
  // The report and query descriptions' fonts where the wizard's header has
  // its own; none: the shared structure's.
  std::optional<report::FontSpec> report_desc_font, query_desc_font;
  // The report body (x, y, width, height) and the header band's width where
  // the wizard's structure has its own; none: the shared structure's.
  std::optional<std::array<std::int32_t, 4>> body;
  std::int32_t header_width = 0;
  // The controls a changed width realigns (kWizardFooterLine among them
  // where the footer's line stretches too).
  std::vector<WizardAdjust> adjust = {{3, 2}, {4, 2},  {6, 2},  {7, 2},  {8, 2},
                                      {9, 2}, {10, 2}, {11, 2}, {12, 3}, {13, 3}};
};

// What every wizard states first: its procedure (also the picker's wizard
// name), its tables, its view's primary file and the company filter's file
// (empty: none).
WizardSpec WizardDefaults(std::string procedure, std::string tables, std::string primary_file,
                          std::string company_prefix = {});

// The outputs every wizard report with a saved query shares: the
// previewer's PDF is a plain report filed under `subject`, the spreadsheets
// are named from `stem`, and the query is kept under the procedure's name
// (which must be set first).
void PlainReportOutputs(WizardSpec& w, std::string_view subject, std::string_view stem);

// The heading of a field the catalogue has no row for: the field's prompt
// without its accelerator marks, else the words of its name
// ("ORD:EstimatedPaperMarkup" "Estimated Paper Markup").
std::string WizardCaption(std::string_view label, std::string_view prompt);
// The picture of a field the catalogue and the dictionary leave without one:
// its type's ("@d17" a date, "@t7" a time, a decimal its declared places,
// grouped and signed); empty (the plain value) for any other type.
std::string FallbackPicture(data::FieldType type, int digits, int places);

// The page footer's band: the control after the last field control (its
// line the one after that).
int WizardFooterBand(const std::vector<wizards::ControlRow>& controls);

class WizardFrame : public ReportFrame {
 public:
  explicit WizardFrame(WizardSpec spec);
  ~WizardFrame() override;

  // Job mode: records only where this filter holds, under its own id
  // ("2 OrderIDFilter"), combined with the others.
  void SetJobFilter(std::string id, std::string text);

  const WizardSpec& Wizard() const { return wspec_; }

 protected:
  // The relations of the view's joins, which the wizard opens.
  std::vector<classlib::RelationManager*> JoinedRelations() const;
  std::vector<const data::Schema*> KindSchemas() const override;
  void OpenFiles() override;
  void CloseFiles() override;
  int BeforeFiles() override;
  int AfterSetup() override;
  void ApplyUnits(report::Report& report, report::Printer& printer, std::string_view units) override;
  void BuildReport() override;
  void ApplyOwnFilters(classlib::ProcessClass& process) override;
  int ValidateOwn() override;
  void PrintRecord() override;
  void EndOfRecords() override;
  void TakeNoRecords() override;
  int AskPreview() override;

  // The routines of the pattern.
  bool PickWizardFields();
  void NumberWizardReport();
  void BuildWizardReport();
  void AdjustWizardLayout(std::int32_t saved_width);
  // A query description wider than its place wraps within its width, and
  // the header grows by the lines it takes.
  void WrapQueryDescription();
  // The workbook's columns: the chosen fields where the page prints them,
  // with their headings.
  std::vector<gen::SpreadsheetReportGenerator::DataColumn> SpreadsheetColumns() const;
  // The controls a changed width realigns, the footer's line by its number.
  std::vector<WizardAdjust> Adjustments() const;
  // The last value BuildWizardReport gives REPWIZSETPAPERSIZE.
  int PaperSizeValue() const;
  // The query wizard's step; null when the run has none.
  const QueryStep* Query() const { return query_.get(); }

 private:
  // The query wizard's step: its filter and record test.
  std::unique_ptr<QueryStep> query_;
  WizardSpec wspec_;
  wizards::WizardTables tables_;
  int footer_band_ = 0;  // its line the control after it
  reportwizard::Features features_{};
  Queue<reportwizard::TQRPTFIELD> field_list_;
  Queue<reportwizard::TQRPTFIELD> chosen_;
  Queue<reportwizard::TQRWFIELD> catalogue_;
  Queue<reportwizard::SortKeyRow> sort_keys_;
  reportwizard::GroupingOptions grouping_{};
  std::string sort_order_;
  std::string description_;
  std::int32_t totals_band_ = 0;
  std::int32_t work_ = 0;
  bool thousandths_ = false;  // ApplyUnits put the report in thousandths of an inch
  std::int64_t records_ = 0;
  std::string job_filter_id_, job_filter_;
  struct Locals {
    CString<41> ReportDesc;
    CString<151> QueryDesc;
    DateField PrintDate;
    TimeField PrintTime;
  } loc_;
};

}  // namespace tv::lib
