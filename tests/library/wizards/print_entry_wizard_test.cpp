// The shop-floor entries report: each entry with its costing line and job,
// the current company's only; its closing notices name what the user did.
#include "library/wizards/PrintEntryWizard_report.h"
#include "tests/library/wizards/wizard_probe.h"

namespace tv::lib::testing {
namespace {

using print_entry_wizard::EntryWizardSpec;

class EntryWizardTest : public WizardProbeTest {};

constexpr const char* kEntryColumns = "columns ENT:CODE,ENT:DESCRIPTION,CST:CODE,ORD:NUMBER,MTL:CODE";
constexpr const char* kJuneEntries = "ENT:Date >= 2025-06-01";

TEST_F(EntryWizardTest, EachEntryWithItsCostingLineAndJob) {
  struct Case {
    std::int32_t company;
    std::vector<std::vector<std::string>> printed;  // entry code, costing code, job, material
  } cases[] = {
      {1,
       {{"SM52", "SM52", "6101", ""},
        {"ST-SILK90", "", "6101", "ST-SILK90"},
        {"LAMIN", "LAMIN", "6101", ""}}},
      {2, {{"DIGI", "DIGI", "6201", ""}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.company);
    dict::GLO::NONTHREADED.CompanyNo = c.company;
    auto probe = RunProbe(EntryWizardSpec(), {"ENT:Code", "CST:Code", "ORD:Number", "MTL:Code"},
                          std::string(kEntryColumns) + "; sort #1", kJuneEntries);
    EXPECT_EQ(probe->printed, c.printed);
  }
  dict::GLO::NONTHREADED.CompanyNo = 1;
}

// The three fields without a catalogue column are never offered; another
// such field is, under its caption.
TEST_F(EntryWizardTest, FieldsWithoutACatalogueColumnAreNotOffered) {
  for (const char* field : {"LBR:CATEGORY", "ORD:PAPERMARKUP", "ORD:CURRENCY"}) {
    SCOPED_TRACE(field);
    auto probe =
        RunProbe(EntryWizardSpec(), {"ENT:Code"}, std::string("columns ENT:CODE,") + field, kJuneEntries);
    EXPECT_TRUE(probe->printed.empty());
    const auto shown = MessageTexts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find(field), std::string::npos) << shown[0];
  }
  auto probe = RunProbe(EntryWizardSpec(), {"ENT:Code"}, "columns ENT:CODE,CST:CODE", kJuneEntries);
  EXPECT_FALSE(probe->printed.empty());
}

// "Please note..." says the report was empty, or cancelled: also when the
// run was cancelled before its first page, or the previewer was left so.
TEST_F(EntryWizardTest, ClosingNoticesByTheRunsOutcome) {
  struct Case {
    const char* name;
    const char* query;
    std::function<void(ui::Script&)> then;
    const char* says;  // empty: nothing
  } cases[] = {
      {"nothing meets the query", "ENT:Code = 'NOPE'", [](ui::Script&) {},
       "|Report is empty!||Nothing to print or preview.|"},
      {"cancelled before the first page", kJuneEntries,
       [](ui::Script& s) { s.Window("P1$PROGRESSWINDOW").Press(5); }, "|Report was canceled!|"},
      {"left cancelled in the previewer", kJuneEntries,
       [](ui::Script& s) { s.Choose("RPM_REPORTPREVIEW", "abort"); }, "|Report was canceled!|"},
      {"closed in the previewer", kJuneEntries, [](ui::Script& s) { s.Choose("RPM_REPORTPREVIEW", "close"); },
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ui::Script s;
    s.Choose("URBROWSE", kEntryColumns);
    s.Choose("TC_QWIZARD", c.query);
    c.then(s);
    auto probe = RunScripted(EntryWizardSpec(), {}, std::move(s));
    const auto shown = Messages();
    if (!*c.says) {
      EXPECT_TRUE(shown.empty()) << shown.front().text;
      continue;
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].text, c.says);
    EXPECT_EQ(shown[0].caption, "Please note...");
    EXPECT_EQ(shown[0].icon, ui::icon::Exclamation);
    EXPECT_EQ(dict::GlobalResponse, 2);
  }
}

// The costing header's numbering, its footer after control 365, and a
// changed width moving the listed controls with the footer's line.
TEST_F(EntryWizardTest, HeaderFooterAndAdjustments) {
  auto probe = RunProbe(EntryWizardSpec(), {}, kEntryColumns, kJuneEntries);
  ASSERT_TRUE(probe->header.count(3) && probe->header.count(5));
  EXPECT_EQ(probe->header.at(3).use, "LOC:QueryDesc");
  EXPECT_EQ(probe->header.at(4).text, "Page:");
  EXPECT_EQ(probe->footers, (std::vector<int>{366}));
  EXPECT_EQ(
      probe->adjustments,
      (std::vector<std::pair<int, int>>{
          {5, 2}, {7, 2}, {8, 2}, {10, 2}, {11, 2}, {6, 2}, {9, 2}, {4, 2}, {367, 3}, {12, 3}, {13, 3}}));
  const WizardSpec w = EntryWizardSpec();
  EXPECT_EQ(w.frame.previewer.options, (std::array<std::uint8_t, 6>{18, 0, 1, 132, 128, 115}));
  EXPECT_EQ(w.frame.output.spreadsheet_stem, "Entry_wizard");
}

}  // namespace
}  // namespace tv::lib::testing
