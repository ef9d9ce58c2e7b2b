/*
 * Follows a stored design on its way into a report. RDREPORTSTART chooses the design by type, name
 * and optional number, RDREADTOREPORT then hands over one control per call until a band answers 0,
 * and RDREPORTEND closes the run. What was chosen stays in the state behind CurrentRuntime between
 * these calls, so a start has to come before any reading. The earlier tests read into
 * RecordingReport, which notes what it is told, and the later ones into a report::Report built
 * from JSON.
 */
#include "platform/designer/runtime.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "platform/core/picture.h"
#include "platform/designer/report_shell.h"
#include "tests/platform/designer/fixture.h"

namespace tv::designer {
namespace {

using testing::SampleDesign;
using testing::TempDb;

// A report that numbers the controls it is asked to make from 100 on and
// remembers which band each went into.
class RecordingReport : public ReportTarget {
 public:
  // Answering 0 refuses the control. A refusal neither records anything nor uses up a number, so
  // the numbers of the controls that are made stay consecutive.
  int CreateControl(int band, const Control& c, const ReportSettings&) override {
    if (refuse_kind == c.kind) return 0;
    made.push_back({band, next, c});
    return next++;
  }
  void SizeBand(int band, int height, const ReportSettings&) override { heights[band] = height; }
  // The count shows whether the settings arrive once per reading or more often, which the stored
  // value alone could not tell.
  void ApplySettings(const ReportSettings& r) override { settings = r, ++applied; }

  struct Made {
    int band;
    int number;
    Control control;
  };
  std::vector<Made> made;
  std::map<int, int> heights;
  ReportSettings settings;
  int applied = 0;
  int refuse_kind = -1;
  int next = 100;
};

// The shell's band numbers, as a procedure hands them to the loader.
constexpr int kForm = 4, kHeader = 1, kFooter = 3;
// Detail n goes to kDetail[n - 1], so details 1, 2 and 3 land in bands 2, 5 and 6. Numbers 3 and 4
// belong to the footer and the form.
constexpr int kDetail[] = {2, 5, 6};

// What one complete reading gave: the calls it took and the controls made, in the order they came.
struct Loaded {
  int calls = 0;
  std::vector<std::pair<int, std::string>> created;  // number, use-name
  std::map<int, int> per_band;                       // shell band -> controls
};

// The loader's protocol: begin, each band until 0, end.
Loaded Load(ReportTarget& report) {
  Loaded out;
  std::int32_t created = 0;
  FString<32> use;
  auto read = [&](int kind, int detail, int band) {
    ++out.calls;
    return RDREADTOREPORT(report, kind, detail, band, created, use);
  };
  read(band::Begin, 0, 0);
  auto whole_band = [&](int kind, int detail, int band) {
    // The call that answers 0 is counted too, so a band with two controls costs three calls.
    while (read(kind, detail, band)) {
      out.created.emplace_back(created, use.str());
      ++out.per_band[band];
    }
  };
  whole_band(band::Form, 0, kForm);
  whole_band(band::Header, 0, kHeader);
  whole_band(band::Footer, 0, kFooter);
  // Three details are asked for whatever the design holds. With the three page bands that makes
  // six closing calls even when nothing is found.
  for (int n = 1; n <= 3; ++n) whole_band(band::Detail, n, kDetail[n - 1]);
  created = 0;
  read(band::End, 0, 0);
  return out;
}

class Runtime : public ::testing::Test {
 protected:
  // The database starts without report types, so both saves must be allowed to create theirs. The
  // labour list is saved first, and a later test relies on it having design number 1.
  void SetUp() override {
    SaveOptions o;
    o.create_type = true;
    ASSERT_TRUE(SaveDesign(t.db(), SampleDesign(), o, &labour).ok());
    ASSERT_TRUE(SaveDesign(t.db(), SampleDesign("Machine list", "Standard"), o, &machine).ok());
  }
  // The chosen design is not a member of the fixture and would outlast the test, so each test ends
  // its run here. The database is still open at this point.
  void TearDown() override { RDREPORTEND(); }
  TempDb t;
  // Declared after the database so that it is destroyed first and never refers to a closed one.
  DatabaseScope scope{t.db()};
  int labour = 0, machine = 0;
};

TEST_F(Runtime, ReadsADesignBandByBandWithNumbersAndUseNames) {
  RDREPORTSTART("Labour list", "Standard");
  ASSERT_EQ(CurrentRuntime().design_number, labour) << CurrentRuntime().problem;
  RecordingReport report;
  auto loaded = Load(report);

  // 8 controls, one closing 0 for each of the 6 bands, begin and end.
  EXPECT_EQ(loaded.calls, 8 + 6 + 2);
  const std::vector<std::pair<int, std::string>> expected = {{100, ""},
                                                             {101, ""},
                                                             {102, ""},
                                                             {103, ""},
                                                             {104, "LBR:Code"},
                                                             {105, "LBR:Description"},
                                                             {106, "LOC:TABTEXT"},
                                                             {107, "loc:TabText"}};
  EXPECT_EQ(loaded.created, expected);
  // Band 5, which takes detail 2, is missing from the map because Load adds an entry only when a
  // control comes back.
  EXPECT_EQ(loaded.per_band, (std::map<int, int>{{kForm, 1}, {kHeader, 2}, {kFooter, 1}, {2, 2}, {6, 2}}));
  EXPECT_EQ(report.made[1].control.text, "Labour list");
  EXPECT_EQ(report.made[1].control.font.size, 14);
  EXPECT_EQ(report.made[3].control.special, "page");
  EXPECT_EQ(report.made[6].control.kind, kind::Image);
  // The design's report settings and band heights reached the report.
  EXPECT_EQ(report.applied, 1);
  EXPECT_TRUE(report.settings.landscape);
  EXPECT_EQ(report.settings.paper, 1);
  // The form and detail 3 have controls but no stored height, so the report is not asked to size
  // bands 4 and 6.
  EXPECT_EQ(report.heights, (std::map<int, int>{{kHeader, 700}, {kFooter, 300}, {2, 250}}));
}

TEST_F(Runtime, AnEmptyBandCostsOneCall) {
  RDREPORTSTART("Labour list", "Standard");
  RecordingReport report;
  // Both outputs start with leftover values to prove that the closing call clears them. A caller
  // that looked at them after a 0 would otherwise see the control before.
  std::int32_t created = 55;
  std::string use = "stale";
  RDREADTOREPORT(report, band::Begin, 0, 0, created, use);
  EXPECT_EQ(RDREADTOREPORT(report, band::Detail, 2, 5, created, use), 0);
  EXPECT_EQ(created, 0);
  EXPECT_EQ(use, "");
  EXPECT_TRUE(report.made.empty());
}

TEST_F(Runtime, MissingTypeOrDesignReadsAsAnEmptyShell) {
  struct Case {
    const char* type;
    const char* design;
    const char* problem;
  };
  // The first row fails on the type. The second finds the type but no design of that name in it,
  // and the two give different messages.
  const Case cases[] = {{"No such type", "Standard", "Report type not found"},
                        {"Labour list", "Nobody's", "has no design"}};
  for (const auto& c : cases) {
    RDREPORTSTART(c.type, c.design);
    EXPECT_EQ(CurrentRuntime().design_number, 0);
    EXPECT_NE(CurrentRuntime().problem.find(c.problem), std::string::npos) << CurrentRuntime().problem;
    RecordingReport report;
    auto loaded = Load(report);
    // An empty run keeps to the same protocol: one closing 0 for each of six bands, then begin and
    // end. A caller needs no special path for a missing design.
    EXPECT_EQ(loaded.calls, 6 + 2);
    EXPECT_TRUE(report.made.empty());
  }
}

TEST_F(Runtime, TypeAndDesignNamesIgnoreCaseAndTrailingBlanks) {
  // Names held in fixed-length strings arrive padded with blanks, so the padding must not count in
  // the comparison.
  RDREPORTSTART("LABOUR LIST                     ", "standard                        ");
  EXPECT_EQ(CurrentRuntime().design_number, labour);
}

TEST_F(Runtime, ADesignOfAnotherTypeIsNeverRead) {
  // The design buffer names the machine list's design while a labour list runs.
  RDREPORTSTART("Labour list", "Standard", machine);
  EXPECT_EQ(CurrentRuntime().design_number, labour);
  // Here neither the number nor the name leads to a design of this type, so the answer is 0 and
  // not the machine list's design.
  RDREPORTSTART("Labour list", "Other", machine);
  EXPECT_EQ(CurrentRuntime().design_number, 0);
  // A number of the right type wins over a name shared by two designs.
  ASSERT_TRUE(t.db()
                  .Exec("INSERT INTO R_DESIGN (DesignNumber, TypeNumber, DesignName)"
                        " SELECT 50, TypeNumber, 'Standard' FROM R_DESIGN WHERE DesignNumber = 1")
                  .ok());
  // Two designs of the labour list are now called Standard, and the number decides between them.
  // The inserted row copies its type from design 1, the first one saved in the new database.
  RDREPORTSTART("Labour list", "Standard", 50);
  EXPECT_EQ(CurrentRuntime().design_number, 50);
}

TEST_F(Runtime, ASwitchRestartsWithoutAnEnd) {
  Design other = SampleDesign("Labour list", "Compact");
  // Keeps the form box and the title, so a reading of this design gives two controls and cannot be
  // mistaken for the sample's eight.
  other.controls.resize(2);
  // The default options are enough because the fixture has already created the type.
  ASSERT_TRUE(SaveDesign(t.db(), other, {}).ok());
  RDREPORTSTART("Labour list", "Standard");
  RecordingReport first;
  EXPECT_EQ(Load(first).created.size(), 8u);
  RDREPORTSTART("Labour list", "Compact");
  RecordingReport second;
  EXPECT_EQ(Load(second).created.size(), 2u);
  RDREPORTEND();
  RecordingReport after_end;
  EXPECT_EQ(Load(after_end).created.size(), 0u);
}

// Within a run's scope each design is read once; switching back and forth
// gives each start its own design from its first control, and a design
// saved after the scope ended is read afresh.
TEST_F(Runtime, AKeptDesignIsTheOneItsStartChoseAndEndsWithTheScope) {
  Design compact = SampleDesign("Labour list", "Compact");
  compact.controls.resize(2);
  int compact_number = 0;
  ASSERT_TRUE(SaveDesign(t.db(), compact, {}, &compact_number).ok());
  // This reading happens before the cache scope opens, so it is an independent measure for the
  // cached readings below.
  const std::vector<std::pair<int, std::string>> whole = [] {
    RDREPORTSTART("Labour list", "Standard");
    RecordingReport r;
    return Load(r).created;
  }();
  ASSERT_EQ(whole.size(), 8u);
  {
    // Designs read from here on are kept until the closing brace of this block.
    DesignCacheScope run;
    struct Case {
      const char* name;
      int number;  // asked for by number too, as a document run does
      int expected;
      std::size_t controls;
    };
    // A number of 0 asks by name alone. The fifth row gives the machine list's number, which
    // belongs to another type, so the name decides and the labour design is expected. The names
    // alternate so that each start has to leave the other design's controls behind.
    const Case cases[] = {{"Standard", 0, labour, 8},       {"Compact", 0, compact_number, 2},
                          {"Standard", 0, labour, 8},       {"Compact", compact_number, compact_number, 2},
                          {"Standard", machine, labour, 8}, {"Compact", 0, compact_number, 2}};
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      RDREPORTSTART("Labour list", c.name, c.number);
      EXPECT_EQ(CurrentRuntime().design_number, c.expected);
      RecordingReport report;
      const auto loaded = Load(report);
      ASSERT_EQ(loaded.created.size(), c.controls);
      if (c.controls == 8) {
        EXPECT_EQ(loaded.created, whole);
      }
      // A second reading of the same start begins again at its first control.
      RecordingReport again;
      // There is no new start between the two readings. The begin call in Load is what sends the
      // reading back to the first control.
      EXPECT_EQ(Load(again).created, loaded.created);
    }
    // Saved while the scope lives: the run keeps reading what it started with.
    compact.controls.resize(1);
    SaveOptions replace;
    replace.replace = true;
    // The database now holds one control for Compact, while the copy kept by the scope still has
    // two.
    ASSERT_TRUE(SaveDesign(t.db(), compact, replace).ok());
    RDREPORTSTART("Labour list", "Compact");
    RecordingReport kept;
    EXPECT_EQ(Load(kept).created.size(), 2u);
  }
  // The scope has ended, so this start goes to the database and finds the single control saved
  // above.
  RDREPORTSTART("Labour list", "Compact");
  RecordingReport fresh;
  EXPECT_EQ(Load(fresh).created.size(), 1u);
}

TEST_F(Runtime, AControlTheReportCannotMakeIsPassedOver) {
  RDREPORTSTART("Labour list", "Standard");
  RecordingReport report;
  // The image is the first of two controls in detail 3. If its refusal were passed on as 0, the
  // loader would take the band as finished and lose the text after it, giving 6 controls instead
  // of 7.
  report.refuse_kind = kind::Image;
  auto loaded = Load(report);
  ASSERT_EQ(loaded.created.size(), 7u);
  EXPECT_EQ(loaded.created.back().second, "loc:TabText");
}

// This test does without the fixture, so no database scope is open and it has to end the run
// itself.
TEST(RuntimeWithoutDatabase, ReadsNothing) {
  RDREPORTSTART("Labour list", "Standard");
  EXPECT_NE(CurrentRuntime().problem.find("no database"), std::string::npos);
  RecordingReport report;
  EXPECT_TRUE(Load(report).created.empty());
  RDREPORTEND();
}

TEST(DesignReaderTest, AskingForAnotherBandStartsItFromItsFirstControl) {
  DesignReader reader(SampleDesign());
  ASSERT_NE(reader.Next(band::Header, 0), nullptr);
  ASSERT_NE(reader.Next(band::Detail, 1), nullptr);
  // The first header call gave the title. Carrying on from there would give the caption "Code",
  // but the visit to detail 1 in between makes the header start again with "Labour list".
  const Control* again = reader.Next(band::Header, 0);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->text, "Labour list");
  EXPECT_EQ(reader.BandHeight(band::Footer, 7), 300);  // a detail number on a page band is ignored
  // Having controls does not give a band a height: detail 3 has two of them but no height row, so
  // the result is empty.
  EXPECT_FALSE(reader.BandHeight(band::Detail, 3));
}

}  // namespace
}  // namespace tv::designer

namespace tv::designer {
namespace {

TEST_F(Runtime, ControlsLandInTheShellsBandsWithTheirUseNames) {
  auto shell = report::Report::FromJson(R"({"kind": "report", "name": "P1$REPORT", "controls": [
      {"no": 1, "type": "header"}, {"no": 2, "type": "detail"}, {"no": 3, "type": "footer"},
      {"no": 4, "type": "form"}, {"no": 5, "type": "detail"}, {"no": 6, "type": "detail"}]})");
  RDREPORTSTART("Labour list", "Standard");
  std::int32_t created = 0;
  FString<32> use;
  // The begin call carries the design's settings into the shell, before any control is made.
  RDREADTOREPORT(shell, band::Begin, 0, 0, created, use);
  EXPECT_TRUE(shell.landscape);
  EXPECT_EQ(shell.paper, 1);
  std::vector<int> made;
  for (int n = 1; n <= 3; ++n)
    while (RDREADTOREPORT(shell, band::Detail, n, kDetail[n - 1], created, use)) made.push_back(created);
  // Detail 1 gives two controls, detail 2 none and detail 3 two. Entries 0 and 1 therefore belong
  // to band 2, and entries 2 and 3 to band 6.
  ASSERT_EQ(made.size(), 4u);
  const report::Control* code = shell.Find(made[0]);
  ASSERT_NE(code, nullptr);
  EXPECT_EQ(code->use, "LBR:Code");
  EXPECT_EQ(code->type, report::ControlType::String);
  EXPECT_EQ(shell.Parent(made[0])->no, 2);
  EXPECT_EQ(shell.Find(made[2])->type, report::ControlType::Image);
  EXPECT_EQ(shell.Parent(made[3])->no, 6);
  EXPECT_EQ(shell.Find(2)->h, 250);
  // A band number the shell lacks makes nothing.
  RDREPORTSTART("Labour list", "Standard");
  // The design does have a form control to offer, so the 0 comes from the band number 99 and not
  // from an empty band.
  EXPECT_EQ(RDREADTOREPORT(shell, band::Form, 0, 99, created, use), 0);
}

// Details flow between the page header and the page footer, never over them.
TEST_F(Runtime, TheBodyLiesBetweenTheHeaderAndTheFooterInsideTheMargins) {
  auto shell = report::Report::FromJson(R"({"kind": "report", "name": "P1$REPORT", "controls": [
      {"no": 1, "type": "header"}, {"no": 2, "type": "detail"}, {"no": 3, "type": "footer"},
      {"no": 4, "type": "form"}, {"no": 5, "type": "detail"}, {"no": 6, "type": "detail"}]})");
  RDREPORTSTART("Labour list", "Standard");
  std::int32_t created = 0;
  FString<32> use;
  RDREADTOREPORT(shell, band::Begin, 0, 0, created, use);
  // Taken after begin, when the body still covers the whole height inside the margins. Once the
  // header and footer are read the body has shrunk, and these edges could no longer be found from
  // it.
  const int page_top = shell.y, page_bottom = shell.y + shell.h;
  // The calls are made for their effect on the shell, so the loop body is empty.
  for (auto [kind, band] : {std::pair{band::Header, 1}, std::pair{band::Footer, 3}})
    while (RDREADTOREPORT(shell, kind, 0, band, created, use)) {
    }
  const report::Control* header = shell.Find(1);
  const report::Control* footer = shell.Find(3);
  EXPECT_EQ(header->y, page_top);
  EXPECT_EQ(header->h, 700);
  EXPECT_EQ(shell.y, page_top + 700);
  EXPECT_EQ(footer->h, 300);
  EXPECT_EQ(footer->y + footer->h, page_bottom);
  // The header takes 700 from the top and the footer 300 from the bottom, so the body ends up 1000
  // shorter than it was after begin.
  EXPECT_EQ(shell.y + shell.h, footer->y);
}

// Texts typed into a design are UTF-8 in the design; the report prints
// them in its own code page, once encoded: a pound sign stays one character.
TEST_F(Runtime, TypedTextsAndPicturesReachTheReportInItsCodePage) {
  Design d = SampleDesign("Labour list", "Pounds");
  d.controls[1].text = "Labour list \u00A3 \u20AC \u00E9";
  d.controls[4].picture = "@n~\u00A3~14.2";
  SaveOptions o;
  int number = 0;
  ASSERT_TRUE(SaveDesign(t.db(), d, o, &number).ok());
  auto shell = report::Report::FromJson(R"({"kind": "report", "name": "P1$REPORT", "controls": [
      {"no": 1, "type": "header"}, {"no": 2, "type": "detail"}, {"no": 3, "type": "footer"}]})");
  RDREPORTSTART("Labour list", "Pounds");
  std::int32_t created = 0;
  FString<32> use;
  RDREADTOREPORT(shell, band::Begin, 0, 0, created, use);
  ASSERT_TRUE(RDREADTOREPORT(shell, band::Header, 0, 1, created, use));
  // In UTF-8 the pound sign and the accented e take two bytes each and the euro sign three. In the
  // report's code page each is a single byte: A3, E9 and 80.
  EXPECT_EQ(shell.Find(created)->text, "Labour list \xA3 \x80 \xE9");
  ASSERT_TRUE(RDREADTOREPORT(shell, band::Detail, 1, 2, created, use));
  const std::string picture = shell.Find(created)->picture;
  EXPECT_EQ(picture, "@n~\xA3~14.2");
  // The result is 14 characters wide, as the picture asks: eight blanks, the pound sign and 12.50.
  // The literal is split because a hex escape takes in any hex digits that follow, so \xA3 and 12
  // would otherwise run together.
  EXPECT_EQ(Format(Value(12.5), picture),
            "        \xA3"
            "12.50");
}

// A control the designer hid stays in the design, through its file and the
// database, and reaches the report hidden, so that it never prints.
TEST_F(Runtime, AHiddenControlReachesTheReportHidden) {
  std::string error;
  auto d = ParseDesign(R"({"design": {"type": "Labour list", "name": "Hidden"}, "controls": [
      {"type": "detail", "controls": [
        {"use": "LBR:Code", "hidden": true},
        {"use": "LBR:Description"}]}]})",
                       &error);
  ASSERT_TRUE(d) << error;
  SaveOptions o;
  // The default options suffice, since the fixture has already created the type Labour list.
  ASSERT_TRUE(SaveDesign(t.db(), *d, o).ok());
  auto shell = report::Report::FromJson(R"({"kind": "report", "name": "P1$REPORT", "controls": [
      {"no": 1, "type": "header"}, {"no": 2, "type": "detail"}, {"no": 3, "type": "footer"}]})");
  RDREPORTSTART("Labour list", "Hidden");
  std::int32_t created = 0;
  FString<32> use;
  RDREADTOREPORT(shell, band::Begin, 0, 0, created, use);
  // Keyed by use-name, so the comparison does not depend on the numbers the shell gives its
  // controls.
  std::map<std::string, bool> hidden;
  while (RDREADTOREPORT(shell, band::Detail, 1, 2, created, use))
    hidden[use.str()] = shell.Find(created)->hidden;
  EXPECT_EQ(hidden, (std::map<std::string, bool>{{"LBR:Code", true}, {"LBR:Description", false}}));
  // Written out again, the design still says so.
  Design back;
  ASSERT_TRUE(LoadDesign(t.db(), CurrentRuntime().design_number, back).ok());
  ASSERT_EQ(back.controls.size(), 2u);
  EXPECT_TRUE(back.controls[0].hidden);
  // The fragment has a blank after the colon, so it depends on the layout DesignText writes as
  // well as on the member.
  EXPECT_NE(DesignText(back).find("\"hidden\": true"), std::string::npos) << DesignText(back);
}

}  // namespace
}  // namespace tv::designer
