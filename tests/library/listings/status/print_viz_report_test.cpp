// The shop-floor activity log over the demo operator's April attendance and
// May floor entries: what it selects, its groups and totals, the PDF it keeps
// in the documents folder's "viz" folder (and says when it cannot), the
// declaration it stores and the user record it hands back.
#include <fstream>
#include <sstream>

#include "library/listings/status/PrintVIZReport_report.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/classlib/file_manager.h"
#include "platform/core/datetime.h"
#include "platform/ui/session.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

using print_viz_report::FileNamePart;
using print_viz_report::LogFileName;
using print_viz_report::LogPath;

TEST(VizLogName, PartsTheFileSystemRejectsBecomeUnderscores) {
  const struct {
    const char *text, *part;
  } rows[] = {
      {"KTN  ", "KTN"}, {"a/b", "a_b"}, {"..\\x", ".._x"}, {"c:*?\"<>|", "c_______"}, {"t\tab", "t_ab"}};
  for (const auto& r : rows) EXPECT_EQ(FileNamePart(r.text), r.part) << r.text;
  const std::string name = LogFileName("K/N", DateFromYmd(2025, 4, 3), (9 * 3600 + 5 * 60) * 100 + 1);
  EXPECT_EQ(name, "VIZ Activity log for K_N on 03-04-2025 at 09-05.pdf");
}

TEST(VizLogName, OneSeparatorBeforeTheVizFolder) {
  EXPECT_EQ(LogPath("C:\\docs", "a.pdf"), "C:\\docs\\viz\\a.pdf");
  EXPECT_EQ(LogPath("C:\\docs\\  ", "a.pdf"), "C:\\docs\\viz\\a.pdf");
  EXPECT_EQ(LogPath("/data/docs/", "a.pdf"), "/data/docs/viz\\a.pdf");
}

class VizReportTest : public StockSalesTest {
 protected:
  VizReportTest() : StockSalesTest({"report$PrintVIZReport_report"}) {}
  void SetUp() override {
    StockSalesTest::SetUp();
    if (HasFatalFailure()) return;
    dict::INI.DocumentsFolder = (dir_ / "docs").string();
    dict::GLO::NONTHREADED.LoginUser = "JSR";
    dict::GLO::NONTHREADED.LoginUserNo = 2;
  }
  // The log of `op` from 1 April 2025 (the operator's last logon) to today.
  std::string Run(const std::string& more = "", const std::string& op = "KTN",
                  std::vector<std::string> preview = {}) {
    std::string text;
    std::string s = "window *\n" + more + "press 30\n";
    if (preview.empty()) preview = {"save Text", "close"};
    for (const auto& a : preview) s += "choose RPM_REPORTPREVIEW \"" + a + "\"\n";
    std::string error;
    auto script = ui::Script::Parse(s, &error);
    EXPECT_TRUE(script) << error;
    response_ = RunWith(
        std::move(*script), [&] { PrintVIZReport(op, "FLOOR-1"); }, &text);
    return text;
  }
  std::vector<std::filesystem::path> Logs() {
    std::vector<std::filesystem::path> out;
    if (std::filesystem::exists(dir_ / "docs" / "viz"))
      for (const auto& e : std::filesystem::directory_iterator(dir_ / "docs" / "viz"))
        out.push_back(e.path());
    return out;
  }
  static std::string After(const std::string& text, std::string_view heading) {
    const auto at = text.find(heading);
    return at == std::string::npos ? std::string() : text.substr(at);
  }
  int response_ = 0;
};

TEST_F(VizReportTest, FloorEntriesByTypeAttendanceAndTotals) {
  const std::string text = Run();
  EXPECT_EQ(response_, 1);
  // Only the operator's floor entries that are no longer active.
  EXPECT_EQ(LineWith(text, "Keyed in at the office"), "") << text;
  EXPECT_EQ(LineWith(text, "not yet ended"), "") << text;
  EXPECT_NE(LineWith(text, "Plate change on the second unit"), "") << text;
  // The attendance first (its type sorts first), with paid hours of
  // attendance less unpaid breaks; the span of 31 March is before the range.
  const std::string attendance = After(text, "Attendance data");
  ASSERT_NE(attendance, "") << text;
  EXPECT_EQ(LineWith(text, "31/03/2025"), "") << text;
  EXPECT_NE(LineWith(attendance, "SubTotal:").find("26.50"), std::string::npos) << text;
  EXPECT_NE(LineWith(attendance, "Paid hours:").find("25.00"), std::string::npos) << text;
  // The labour group: 3.00 + 1.333333 + 1.333334 hours, kept to every place.
  const std::string labour = After(text, "Labour\n");
  EXPECT_NE(LineWith(labour, "SubTotal:").find("5.67"), std::string::npos) << text;
  EXPECT_NE(LineWith(text, "Labour:").find("5.67"), std::string::npos) << text;
  EXPECT_NE(LineWith(text, "Material:").find("500.00"), std::string::npos) << text;
  EXPECT_NE(LineWith(text, "Outwork:").find("1.00"), std::string::npos) << text;
  EXPECT_NE(LineWith(text, "Employee signature:"), "") << text;
  // The default declaration is printed, not stored.
  EXPECT_NE(text.find("true and fair account"), std::string::npos) << text;
  EXPECT_EQ(One("SELECT VIZDeclaration FROM DEFAULTS"), "");
  // The header names the operator, not the logged-in user.
  EXPECT_NE(LineWith(text, "Kim Turner"), "") << text;
}

TEST_F(VizReportTest, ThePagesAreKeptAsAPdfInTheVizFolderItMakes) {
  ASSERT_FALSE(std::filesystem::exists(dir_ / "docs" / "viz"));
  Run();
  const auto logs = Logs();
  ASSERT_EQ(logs.size(), 1u);
  const std::string name = logs.front().filename().string();
  EXPECT_EQ(name.rfind("VIZ Activity log for KTN on ", 0), 0u) << name;
  EXPECT_NE(Capture("pdftotext", logs.front()).find("Operator Activity"), std::string::npos);
}

TEST_F(VizReportTest, APdfThatCannotBeWrittenIsSaidAndThePagesStillGo) {
  // A file where the folder should be: neither folder nor PDF can be made.
  std::ofstream(dir_ / "docs" / "viz") << "in the way";
  const std::string text = Run();
  EXPECT_NE(LineWith(text, "Employee signature:"), "") << text;
  EXPECT_EQ(response_, 1);
  bool said = false;
  for (const auto& m : session_->GetTranscript().Messages())
    if (m.failure && m.text.find("was not kept as a PDF") != std::string::npos) said = true;
  EXPECT_TRUE(said);
}

TEST_F(VizReportTest, WithoutAttendanceDataNoAttendanceSection) {
  const std::string text = Run("check 14 0\n");
  EXPECT_EQ(text.find("Attendance data"), std::string::npos) << text;
  EXPECT_NE(LineWith(text, "Labour:").find("5.67"), std::string::npos) << text;
}

TEST_F(VizReportTest, WithoutAttendanceCaptureNoAttendanceWhateverTheBox) {
  auto& sy = dict::Access::SYCONF;
  sy.UseFile();
  sy.Clear();
  dict::SY.RecordID = 1;
  ASSERT_EQ(sy.TryFetch(dict::SY_RecordIDKey), 0);
  dict::SY.Attendance = 0;
  ASSERT_EQ(sy.Update(), 0);
  const std::string text = Run("check 14 1\n");
  EXPECT_EQ(text.find("Attendance data"), std::string::npos) << text;
  EXPECT_NE(LineWith(text, "Labour:").find("5.67"), std::string::npos) << text;
}

TEST_F(VizReportTest, SummaryLeavesOutTheFloorLinesNotTheAttendance) {
  const std::string text = Run("check 15 1\n");
  EXPECT_EQ(LineWith(text, "Plate change"), "") << text;
  EXPECT_NE(LineWith(text, "Clocked in and out"), "") << text;
  EXPECT_NE(LineWith(text, "Labour:").find("5.67"), std::string::npos) << text;
}

TEST_F(VizReportTest, TheDeclarationEditWritesThatFieldOnly) {
  // The typed text is stored at once, the rest of the record as it was.
  Run("type 16 \"I worked the hours shown.\"\n");
  EXPECT_EQ(One("SELECT VIZDeclaration FROM DEFAULTS"), "I worked the hours shown.");
  EXPECT_EQ(One("SELECT Units FROM DEFAULTS"), "Metric");
}

TEST_F(VizReportTest, TheLoggedInUsersRecordIsBackOnReturn) {
  dict::SUser_.No = 2;
  dict::SUser_.User = "JSR";
  Run();
  EXPECT_EQ(dict::SUser_.User.clipped(), "JSR");
  EXPECT_EQ(static_cast<int>(dict::SUser_.No), 2);
}

TEST_F(VizReportTest, ARunWithoutEntriesWritesNoPdf) {
  // Company 2's operator: the company filter leaves none of the entries.
  const std::string text = Run("", "RVZ");
  EXPECT_EQ(response_, 2);
  EXPECT_TRUE(Logs().empty());
}

// The window has no title bar: its own close button ends the run as a close
// request does, with nothing printed or kept.
TEST_F(VizReportTest, TheWindowsOwnCloseButtonCancelsTheRun) {
  auto window = ui::Window::Load("report$PrintVIZReport_report", "P1$PROGRESSWINDOW");
  ASSERT_TRUE(window);
  const int close = window->Controls().back() + 1;
  std::string text;
  // Were the button not there, the start pressed next would print the log.
  const std::string steps =
      "press " + std::to_string(close) +
      "\npress 30\nchoose RPM_REPORTPREVIEW \"save Text\"\nchoose RPM_REPORTPREVIEW close\n";
  EXPECT_EQ(RunWith(
                Script(steps), [] { PrintVIZReport("KTN", "FLOOR-1"); }, &text),
            2);
  EXPECT_EQ(text, "");
  EXPECT_TRUE(Logs().empty());
  EXPECT_TRUE(Noted("press P1$PROGRESSWINDOW " + std::to_string(close)))
      << ::testing::PrintToString(session_->GetTranscript().Lines());
}

TEST_F(VizReportTest, NoOperatorGivenOpensTheUserList) {
  std::string text;
  std::string error;
  auto picked = ui::Script::Parse(
      "choose SELECTUSER DWS\nwindow *\npress 30\nchoose RPM_REPORTPREVIEW \"save Text\"\n"
      "choose RPM_REPORTPREVIEW close\n",
      &error);
  ASSERT_TRUE(picked) << error;
  RunWith(
      std::move(*picked), [] { PrintVIZReport("", ""); }, &text);
  EXPECT_NE(LineWith(text, "Dana Walsh"), "") << text;
  // A list closed without a pick ends the call before any window opens.
  auto cancelled = ui::Script::Parse("choose SELECTUSER cancel\n", &error);
  ASSERT_TRUE(cancelled) << error;
  RunWith(
      std::move(*cancelled), [] { PrintVIZReport("", ""); }, &text);
  EXPECT_EQ(text, "");
  for (const auto& line : session_->GetTranscript().Lines())
    EXPECT_EQ(line.find("open P1$PROGRESSWINDOW"), std::string::npos) << line;
}

TEST_F(VizReportTest, ACodeOrStationTooLongIsRefusedNotCut) {
  const struct {
    const char *op, *station, *why;
  } rows[] = {{"KTNX", "FLOOR-1", "operator code \"KTNX\""},
              {"KTN", "A station name of more than forty characters", "longer than 40"}};
  for (const auto& r : rows) {
    std::string text, error;
    auto script = ui::Script::Parse("", &error);
    RunWith(
        std::move(*script), [&] { PrintVIZReport(r.op, r.station); }, &text);
    EXPECT_EQ(text, "");
    bool refused = false;
    for (const auto& m : session_->GetTranscript().Messages())
      refused = refused || (m.refusal && m.text.find(r.why) != std::string::npos);
    EXPECT_TRUE(refused) << r.op;
  }
  EXPECT_TRUE(Logs().empty());
}

TEST_F(VizReportTest, AnOperatorWhoIsNoUserEndsBeforeTheWindow) {
  std::string text;
  std::string error;
  auto script = ui::Script::Parse("", &error);
  dict::SUser_.No = 2;
  dict::SUser_.User = "JSR";
  RunWith(
      std::move(*script), [] { PrintVIZReport("ZZZ", ""); }, &text);
  EXPECT_EQ(text, "");
  EXPECT_TRUE(Logs().empty());
  EXPECT_EQ(dict::SUser_.User.clipped(), "JSR");
}

}  // namespace
}  // namespace tv::lib::testing
