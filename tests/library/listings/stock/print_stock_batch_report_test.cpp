// The stock batch report over the demo data's batches: its titles, its lines
// in the order of their ids, its totals, and the stamps that follow only a
// completed output.
#include "library/framework/tag_sets.h"
#include "library/listings/stock/PrintStockBatchReport_report.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

// Checks the title rule alone, then runs the report on stock lines chosen by tagging their ids.
// The scripted preview actions decide whether the output completes, and the batch headers are read
// back from the database to see whether they were stamped. Tags outlive a run, so a test that runs
// the report repeatedly must empty the set in between.
TEST(StockBatchTitle, TheThreeKindsHaveTheirOwnTitleCaseMatters) {
  // Trailing spaces are ignored but letter case is not, so "SI  " has a title while "si" gets the
  // empty one, as an unknown kind does.
  const std::pair<const char*, const char*> cases[] = {{"SI", "Stock-issue batch report"},
                                                       {"SR", "Stock-receipt batch report"},
                                                       {"SJ", "Stock-journal batch report"},
                                                       {"SI  ", "Stock-issue batch report"},
                                                       {"si", ""},
                                                       {"XX", ""},
                                                       {"", ""}};
  for (const auto& [kind, title] : cases) EXPECT_EQ(StockBatchTitle(kind), title) << '"' << kind << '"';
}

class StockBatchReportTest : public StockSalesTest {
 protected:
  StockBatchReportTest() : StockSalesTest({"report$PrintStockBatchReport_report"}) {}
  // Adds the tags to those already set and does not remove them afterwards, so a second call in
  // one test would print the first call's lines too. Returns the run's response.
  int Run(std::vector<std::int32_t> tags, std::initializer_list<const char*> preview,
          std::string* text = nullptr, const char* kind = "SI") {
    for (std::int32_t id : tags) dict::SetTag_PtrM(tagset::kStockTransactions, id);
    return RunWith(
        Script("", preview), [&] { PrintStockBatchReport(kind); }, text);
  }
  // Joins the printed flag, whether a date is set, and the user: "1|1|ADM" once stamped, "0|0|"
  // before. A null date counts as 0 and a null user as empty, since one null operand would make
  // the whole joined value null.
  std::string Printed(int header) {
    return One(
        "SELECT Printed || '|' || (PrintedDate IS NOT NULL AND PrintedDate <> '') || '|' || "
        "COALESCE(PrintedBy, '') FROM STOCKHEADER WHERE StockHeaderID = " +
        std::to_string(header));
  }
};

TEST_F(StockBatchReportTest, LinesInTheOrderOfTheirIdsThenTheBatchTotals) {
  std::string text;
  // The ids are tagged out of order, so the printed order cannot simply follow the tagging.
  ASSERT_EQ(Run({14003, 14001, 14002}, {"save Text", "close"}, &text), 1);
  // The references of the three lines, as they were made (5001 ... 5003).
  std::vector<std::string> refs;
  for (const char* r : {"5001", "5002", "5003"})
    if (const auto at = text.find(r); at != std::string::npos) refs.push_back(std::to_string(at));
  // Must stop the test here if a reference is missing, as the comparisons below index all three
  // positions.
  ASSERT_EQ(refs.size(), 3u) << text;
  // Positions are held as text and compared as numbers; as text, "1000" would sort before "999".
  EXPECT_LT(std::stoul(refs[0]), std::stoul(refs[1]));
  EXPECT_LT(std::stoul(refs[1]), std::stoul(refs[2]));
  EXPECT_NE(text.find("Stock-issue batch report"), std::string::npos) << text;
  const std::string totals = LineWith(text, "Totals:");
  // Three lines, 14 out, £33.00 (5 x 2.50 twice and 4 x 2.00); two items,
  // so no one balance.
  EXPECT_NE(totals.find(" 3 "), std::string::npos) << totals;
  EXPECT_NE(totals.find("14.00"), std::string::npos) << totals;
  // The literal is split because a hex escape takes in every hex digit after it, and the 33 would
  // become part of the character code.
  EXPECT_NE(totals.find("\xA3"
                        "33.00"),
            std::string::npos)
      << totals;
  EXPECT_EQ(totals.find("76.00"), std::string::npos) << totals;
  EXPECT_NE(text.find("Authorised: ...."), std::string::npos);
}

TEST_F(StockBatchReportTest, TheBalanceOfTheLastLineShowsOnlyForOneItem) {
  std::string text;
  // Both lines are of one item. The balance falls from 85 to 80 with the second issue of 5, so the
  // total shows where the item ended; adding the two would give 165.
  ASSERT_EQ(Run({14001, 14002}, {"save Text", "close"}, &text), 1);
  const std::string totals = LineWith(text, "Totals:");
  EXPECT_NE(totals.find("80.00"), std::string::npos) << totals;  // not 85 + 80
  EXPECT_EQ(totals.find("165.00"), std::string::npos) << totals;
}

TEST_F(StockBatchReportTest, HeadersAreStampedOnceTheOutputCompletedAndNeverBefore) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> tags;
    std::vector<const char*> preview;
    int response;
    const char* first;   // STH 14001
    const char* second;  // STH 14002
  };
  // The cases share one database and stamps are not undone between them, so the only case that
  // stamps has to come last. Its 14004 belongs to no batch and does not keep the other two lines'
  // headers from being stamped.
  const Case cases[] = {
      {"previewer aborted", {14001, 14006}, {"abort"}, 2, "0|0|", "0|0|"},
      {"saved, then aborted", {14001, 14006}, {"save Text", "abort"}, 2, "0|0|", "0|0|"},
      {"nothing tagged exists", {99999}, {"close"}, 2, "0|0|", "0|0|"},
      {"a line of no batch", {14004}, {"close"}, 1, "0|0|", "0|0|"},
      {"two batches, previewer closed", {14001, 14006, 14004}, {"close"}, 1, "1|1|ADM", "1|1|ADM"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The stamp records this user, which is where the ADM in the expected values comes from.
    dict::GLO::NONTHREADED.LoginUser = "ADM";
    for (std::int32_t id : c.tags) dict::SetTag_PtrM(tagset::kStockTransactions, id);
    // Built step by step because the preview actions are a vector here, which cannot be passed as
    // the initializer_list that Run takes.
    ui::Script s;
    s.Window("P1$PROGRESSWINDOW").Press(30);
    for (const char* a : c.preview) s.Choose("RPM_REPORTPREVIEW", a);
    EXPECT_EQ(RunWith(std::move(s), [] { PrintStockBatchReport("SI"); }), c.response);
    EXPECT_EQ(Printed(14001), c.first);
    EXPECT_EQ(Printed(14002), c.second);
    // The caller's selection stays.
    EXPECT_EQ(dict::CNTTAG_PTRM(tagset::kStockTransactions), static_cast<std::int32_t>(c.tags.size()));
    // The report leaves the tags alone, even the id that matches no line, so they are emptied here
    // to keep them out of the next case.
    dict::NEWTAG_PTRM(tagset::kStockTransactions);
  }
}

TEST_F(StockBatchReportTest, AHeaderThatCannotBeReadBackIsSaidAndNoneIsStamped) {
  // Once the first header is stamped, the second holds a time its field
  // cannot hold (as another program might leave it): its stamp's read fails.
  Change(
      "CREATE TRIGGER damage AFTER UPDATE ON STOCKHEADER WHEN new.StockHeaderID = 14001 BEGIN "
      "UPDATE STOCKHEADER SET Time = 'not a time' WHERE StockHeaderID = 14002; END");
  dict::GLO::NONTHREADED.LoginUser = "ADM";
  ui::Script s;
  s.Window("P1$PROGRESSWINDOW").Press(30);
  s.Choose("RPM_REPORTPREVIEW", "close");
  for (std::int32_t id : {14001, 14006}) dict::SetTag_PtrM(tagset::kStockTransactions, id);
  // The response is still 1, because the output itself completed; the failed stamping is told by a
  // message instead.
  EXPECT_EQ(RunWith(std::move(s), [] { PrintStockBatchReport("SI"); }), 1);
  // The trigger fires only after this header has been updated, so finding it unstamped shows that
  // its stamp was taken back when the second one failed.
  EXPECT_EQ(Printed(14001), "0|0|");
  EXPECT_EQ(Printed(14002), "0|0|");
  // The message names the batch by its number, 5002, not by its header id 14002.
  EXPECT_TRUE(Noted("batch header 5002 could not be read to be stamped"))
      << ::testing::PrintToString(MessageTexts());
  dict::NEWTAG_PTRM(tagset::kStockTransactions);
}

}  // namespace
}  // namespace tv::lib::testing
