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
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "library/framework/query_step.h"
#include "library/framework/report_frame.h"
#include "library/wizards/wizard_tables.h"
#include "platform/core/fstring.h"
#include "platform/core/layout.h"
#include "platform/reportwizard/reportwizard.h"

namespace tv::lib {

// When the query wizard shows: after asking (its pre-action), at once, never.
enum class QueryMode { Ask, Always, None };

struct WizardSpec {
  std::string procedure;   // "PrintOrderWizard": error manager, printer section, previewer title
  std::string wizard;      // the picker's wizard name (its remembered choice)
  std::string tables;      // the data name of its tables: "ORDER"
  std::string resource = "report$Wizard_report";
  int footer_band = 482;   // the page footer: 15 plus the number of field controls
  int footer_line = 483;
  std::string primary_file;
  std::string company_prefix = "ORD";  // the company filter's file
  std::vector<ViewJoin> joins;  // the view: the primary file, then these
  QuerySpec query;         // definitions left empty: the data file of `tables`
  QueryMode query_mode = QueryMode::Ask;
  PreviewerTexts previewer;
  OutputTexts output;
};

// URADJUST's two lists: the right-hand header items keep their distance from
// the right edge, the two rules stretch.
inline constexpr int kRightHeaderItems[] = {3, 4, 6, 7, 8, 9, 10, 11};
inline constexpr int kHeaderRules[] = {12, 13};
inline constexpr int kHeaderBand = 1, kHeaderLine = 12, kColumnLine = 13, kWizardDetail = 506;
inline constexpr int kFirstFieldControl = 15;

class WizardFrame : public ReportFrame {
 public:
  explicit WizardFrame(WizardSpec spec);
  ~WizardFrame() override;

  // Job mode: records only where this filter holds, under its own id
  // ("2 OrderIDFilter"), combined with the others.
  void SetJobFilter(std::string id, std::string text);

  const WizardSpec& Wizard() const { return wspec_; }

 protected:
  void OpenFiles() override;
  void CloseFiles() override;
  int BeforeFiles() override;
  int AfterSetup() override;
  void BuildReport() override;
  void ApplyOwnFilters(classlib::ProcessClass& process) override;
  int ValidateOwn() override;
  void PrintRecord() override;
  void EndOfRecords() override;
  void TakeNoRecordsStep() override;

  // The routines of the pattern.
  bool PickWizardFields();
  void BuildWizardReport();
  void AdjustWizardLayout(std::int32_t saved_width);

 private:
  WizardSpec wspec_;
  wizards::WizardTables tables_;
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
