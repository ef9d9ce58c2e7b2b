// The attendance report over the demo data's April spans: each operator's
// completed spans that started in the range, subtotals and paid hours kept
// to every place the entries hold, the operators picked in the list, and
// the operators without data, shown or left out.
#include <sstream>

#include "library/framework/tag_sets.h"
#include "library/listings/status/PrintAttendanceReport_report.h"
#include "modules/dictionary/tags.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

class AttendanceReportTest : public StockSalesTest {
 protected:
  AttendanceReportTest() : StockSalesTest({"report$PrintAttendanceReport_report"}) {}
  void TearDown() override {
    dict::NEWTAG_PTRM(tagset::kAttendanceOperators);
    StockSalesTest::TearDown();
  }
  std::string Run(const std::string& more = "", const char* from = "2025-04-01",
                  const char* to = "2025-04-30") {
    std::string text;
    RunWith(
        Script(std::string("press 11\nchoose SELECTDATE ") + from + "\npress 13\nchoose SELECTDATE " + to +
               "\n" + more),
        [] { PrintAttendanceReport(); }, &text);
    return text;
  }
  // The grand total's line (the subtotals' read "SubTotal:").
  static std::string GrandTotal(const std::string& text) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
      if (line.find("Total:") != std::string::npos && line.find("SubTotal:") == std::string::npos)
        return line;
    return {};
  }
  // How often `what` occurs in `text`.
  static std::size_t Count(const std::string& text, std::string_view what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
};

// The window has no desktop frame: its own close button ends the run as a
// close request does, cancelled, with nothing printed.
TEST_F(AttendanceReportTest, TheWindowsOwnCloseButtonCancelsTheRun) {
  auto window = ui::Window::Load("report$PrintAttendanceReport_report", "P1$PROGRESSWINDOW");
  ASSERT_TRUE(window);
  const int close = window->Controls().back() + 1;
  std::string text;
  EXPECT_EQ(RunWith(
                Script("press " + std::to_string(close) + "\n"), [] { PrintAttendanceReport(); }, &text),
            2);
  EXPECT_EQ(text, "");
  EXPECT_TRUE(Noted("press P1$PROGRESSWINDOW " + std::to_string(close)))
      << ::testing::PrintToString(session_->GetTranscript().Lines());
}

TEST(AttendanceHeading, PartsClippedBranchOnlyWhenSetCutAtAHundred) {
  using print_attendance_report::OperatorHeading;
  const struct {
    const char *employee, *user, *last, *first, *branch, *heading;
  } rows[] = {
      {"E1042  ", "KTN", "Turner  ", "Kim ", "Northgate ", "E1042: Turner, Kim @ Northgate"},
      {"", "BAR", "Archer", "Ben", "", "BAR: Archer, Ben"},
      {"   ", "BAR ", "Archer", "Ben", "  ", "BAR: Archer, Ben"},
  };
  for (const auto& r : rows)
    EXPECT_EQ(OperatorHeading(r.employee, r.user, r.last, r.first, r.branch), r.heading);
  const std::string last(120, 'x');
  EXPECT_EQ(OperatorHeading("E1", "KTN", last, "Kim", "").size(), 100u);
}

TEST_F(AttendanceReportTest, CompletedSpansStartedInTheRangeWithSubtotalsKeptToEveryPlace) {
  const std::string text = Run();
  // Kim's three spans that ended; the open one and the one that started on
  // 31 March are not listed; the night shift starting on 3 April is.
  EXPECT_NE(LineWith(text, "E1042: Turner, Kim @ Northgate"), "") << text;
  EXPECT_NE(LineWith(text, "03/04/2025"), "") << text;
  EXPECT_EQ(LineWith(text, "still at work"), "") << text;
  EXPECT_EQ(LineWith(text, "31/03/2025"), "") << text;
  // The thirds add up to 26.50 (26.49 if each line were rounded first).
  const std::string sub =
      One("SELECT printf('%.2f', SUM(AttendanceQty) / 1000000.0) || ' ' || printf('%.2f', SUM(PaidQty) / "
          "1000000.0) "
          "FROM ENTRIES WHERE Operator = 'KTN' AND Type = 'A' AND EndDate <> 0 AND StartDate BETWEEN "
          "'2025-04-01' AND '2025-04-30'");
  EXPECT_EQ(sub, "26.50 25.00");
  const std::string first_subtotal = LineWith(text, "SubTotal:");
  EXPECT_NE(first_subtotal.find("26.50"), std::string::npos) << text;
  EXPECT_NE(first_subtotal.find("1.50"), std::string::npos) << text;
  const std::string paid = LineWith(text, "Paid hours:");
  EXPECT_NE(paid.find("25.00"), std::string::npos) << text;
  // Dana's span that starts on the last day and ends on 1 May counts.
  EXPECT_NE(LineWith(text, "30/04/2025"), "") << text;
  // The grand total: both operators, no paid-hours line of its own.
  const std::string total = GrandTotal(text);
  EXPECT_NE(total.find("45.00"), std::string::npos) << text;
  EXPECT_EQ(Count(text, "Paid hours:"), 2u) << text;
  // Ben has no April data and is left out; company 2's operator and the
  // group flagged for the shop floor never print.
  EXPECT_EQ(LineWith(text, "Archer"), "") << text;
  EXPECT_EQ(LineWith(text, "Vance"), "") << text;
  EXPECT_EQ(LineWith(text, "Floor"), "") << text;
  // Last name order.
  EXPECT_LT(text.find("Turner"), text.find("Walsh")) << text;
}

TEST_F(AttendanceReportTest, OperatorsWithoutDataShowTheNoDataLineWhenAsked) {
  const std::string text = Run("check 14\n");
  EXPECT_NE(LineWith(text, "BAR: Archer, Ben"), "") << text;
  EXPECT_EQ(Count(text, "No employee data available for the date range specified."), 1u) << text;
  EXPECT_LT(text.find("Archer"), text.find("Turner")) << text;
  EXPECT_EQ(Count(text, "SubTotal:"), 3u) << text;
}

TEST_F(AttendanceReportTest, PageFeedStartsEachOperatorOnANewPage) {
  const auto pages = [&](const std::string& more) {
    Run(more);
    for (const auto& line : session_->GetTranscript().Lines())
      if (line.find("preview of PrintAttendanceReport") != std::string::npos) return line;
    return std::string();
  };
  EXPECT_NE(pages("").find(", 1 page(s)"), std::string::npos);
  EXPECT_NE(pages("check 15 1\n").find(", 2 page(s)"), std::string::npos);
  // Three operators with the no-data line: three pages.
  EXPECT_NE(pages("check 14 1\ncheck 15 1\n").find(", 3 page(s)"), std::string::npos);
}

TEST_F(AttendanceReportTest, PickedOperatorsOnly) {
  // The list in last-name order: Archer, Turner, Walsh; company 2's Vance,
  // whom the run would not print, is not offered between them.
  const std::string text = Run("pick 16 3\n");
  EXPECT_NE(LineWith(text, "Walsh"), "") << text;
  EXPECT_EQ(LineWith(text, "Turner"), "") << text;
  EXPECT_NE(GrandTotal(text).find("18.50"), std::string::npos) << text;
}

TEST_F(AttendanceReportTest, SummaryPrintsTheSameTotalsWithoutLines) {
  const std::string text = Run("check 17\n");
  EXPECT_EQ(LineWith(text, "Clocked in"), "") << text;
  EXPECT_NE(LineWith(text, "SubTotal:").find("26.50"), std::string::npos) << text;
  EXPECT_NE(GrandTotal(text).find("45.00"), std::string::npos) << text;
}

TEST_F(AttendanceReportTest, ARangeWithoutSpansPrintsTheTotalOfZeros) {
  const std::string text = Run("", "2024-06-01", "2024-06-30");
  EXPECT_EQ(LineWith(text, "Turner"), "") << text;
  EXPECT_NE(GrandTotal(text).find("0.00"), std::string::npos) << text;
}

}  // namespace
}  // namespace tv::lib::testing
