// The job cost analysis over the demo data's jobs: the entry groups of each
// job in their order, extras beside the costs, and the "analysed" marks that
// follow only a completed output.
#include <regex>

#include "library/framework/tag_sets.h"
#include "library/listings/costing/PrintCostAnalyses_report.h"
#include "modules/dictionary/tags.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

class CostAnalysesTest : public StockSalesTest {
 protected:
  CostAnalysesTest() : StockSalesTest({"report$PrintCostAnalyses_report"}) {}
  void TearDown() override {
    dict::NEWTAG_PTRM(tagset::kJobs);
    StockSalesTest::TearDown();
  }
  int Run(std::vector<std::int32_t> jobs, std::initializer_list<const char*> preview,
          std::string* text = nullptr, std::uint8_t keep = 1) {
    dict::NEWTAG_PTRM(tagset::kJobs);
    for (std::int32_t id : jobs) dict::SetTag_PtrM(tagset::kJobs, id);
    std::string s;
    for (const char* a : preview) s += std::string("choose RPM_REPORTPREVIEW \"") + a + "\"\n";
    std::string error;
    auto script = ui::Script::Parse(s, &error);
    EXPECT_TRUE(script) << error;
    return RunWith(
        std::move(*script), [&] { PrintCostAnalyses(keep); }, text);
  }
  std::string Marks() {
    std::string out;
    for (const auto& r :
         Sql("SELECT AnalPrinted FROM ORDERS WHERE OrderID IN (13001, 13002, 13003) ORDER BY OrderID"))
      out += r;
    return out;
  }
};

TEST_F(CostAnalysesTest, LabourByCategoryInItsOrderThenMaterialsThenOutwork) {
  std::string text;
  ASSERT_EQ(Run({13001}, {"save Text", "close"}, &text), 1);
  const auto at = [&](const char* what) { return text.find(what); };
  // Studio before Print before Finishing, whatever the entries' order.
  ASSERT_NE(at("Author's corrections"), std::string::npos) << text;
  EXPECT_LT(at("Author's corrections"), at("Make-ready and run"));
  EXPECT_LT(at("Make-ready and run"), at("No cost booked"));
  EXPECT_LT(at("No cost booked"), at("MATERIALS"));
  EXPECT_LT(at("MATERIALS"), at("OUTWORK"));
  // An unposted entry never prints; a type of no group neither.
  EXPECT_EQ(at("Not posted"), std::string::npos);
}

// Each page says which it is, beside the date, the time and the user.
TEST_F(CostAnalysesTest, EveryPageCarriesItsNumber) {
  std::string text;
  ASSERT_EQ(Run({13001, 13002}, {"save Text", "close"}, &text), 1);
  EXPECT_TRUE(std::regex_search(text, std::regex("By: +[A-Z]+ +Page: +1\\b"))) << text.substr(0, 600);
  EXPECT_TRUE(std::regex_search(text, std::regex("Page: +2\\b"))) << text;
}

TEST_F(CostAnalysesTest, AnExtraShowsItsSellBesideItsCostNotInTheSum) {
  std::string text;
  ASSERT_EQ(Run({13001}, {"save Text", "close"}, &text), 1);
  const std::string line = LineWith(text, "Author's corrections");
  EXPECT_NE(line.find("\xA3"
                      "12.00"),
            std::string::npos)
      << line;
  EXPECT_NE(line.find("\xA3"
                      "20.00"),
            std::string::npos)
      << line;
  // The Studio subtotal is the cost, 12.00, not the sell price.
  std::istringstream lines(text);
  std::string studio_subtotal;
  bool in_studio = false;
  for (std::string l; std::getline(lines, l);) {
    if (l.find("Studio") != std::string::npos && l.find("Date") == std::string::npos) in_studio = true;
    if (in_studio && l.find("SUBTOTAL") != std::string::npos) {
      studio_subtotal = l;
      break;
    }
  }
  EXPECT_NE(studio_subtotal.find("\xA3"
                                 "12.00"),
            std::string::npos)
      << studio_subtotal;
  EXPECT_EQ(studio_subtotal.find("20.00"), std::string::npos) << studio_subtotal;
}

TEST_F(CostAnalysesTest, GroupsCloseAtEachJob) {
  std::string text;
  ASSERT_EQ(Run({13001, 13003}, {"save Text", "close"}, &text), 1);
  // Job 1000's Studio group has its own subtotal of 33.75, not 45.75 with 998's.
  EXPECT_NE(text.find("\xA3"
                      "33.75"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("\xA3"
                      "45.75"),
            std::string::npos)
      << text;
}

TEST_F(CostAnalysesTest, JobsAreMarkedAnalysedOnlyAfterACompletedOutput) {
  const struct {
    const char* what;
    std::vector<const char*> preview;
    int response;
    const char* marks;
  } cases[] = {
      {"previewer aborted", {"abort"}, 2, "000"},
      {"saved, then aborted", {"save Text", "abort"}, 2, "000"},
      {"previewer closed", {"close"}, 1, "101"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string text;
    std::string s;
    dict::NEWTAG_PTRM(tagset::kJobs);
    for (std::int32_t id : {13001, 13003}) dict::SetTag_PtrM(tagset::kJobs, id);
    for (const char* a : c.preview) s += std::string("choose RPM_REPORTPREVIEW \"") + a + "\"\n";
    std::string error;
    auto script = ui::Script::Parse(s, &error);
    ASSERT_TRUE(script) << error;
    EXPECT_EQ(RunWith(std::move(*script), [] { PrintCostAnalyses(1); }), c.response);
    EXPECT_EQ(Marks(), c.marks);
  }
}

TEST_F(CostAnalysesTest, AJobThatCannotBeReadBackIsSaidByItsNumberAndNoneIsMarked) {
  // A value its field cannot hold, in a field the analysis does not print:
  // the pages are made, the mark's own read fails.
  Change("UPDATE ORDERS SET PadsOf = 99999999999 WHERE OrderID = 13001");
  ASSERT_EQ(Run({13001, 13003}, {"close"}), 1);
  EXPECT_EQ(Marks(), "000");
  EXPECT_TRUE(Noted("job 998 could not be read to be marked as analysed"))
      << ::testing::PrintToString(MessageTexts());
  EXPECT_TRUE(Noted("too wide")) << ::testing::PrintToString(MessageTexts());
}

TEST_F(CostAnalysesTest, KeepTagsDecidesWhetherTheSelectionStays) {
  ASSERT_EQ(Run({13001}, {"close"}, nullptr, 1), 1);
  EXPECT_EQ(dict::FstTag_PtrM(tagset::kJobs), 13001);
  ASSERT_EQ(Run({13001}, {"close"}, nullptr, 0), 1);
  EXPECT_EQ(dict::FstTag_PtrM(tagset::kJobs), 0);
}

}  // namespace
}  // namespace tv::lib::testing
