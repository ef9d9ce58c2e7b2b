// The estimate analysis: its profit, label and picture rules, and runs over
// the demo data's estimates 1001A and 1520A: the sections and calculation
// lines in their order, the summary alone, and the "analysed" marks that
// follow only a completed output.
#include <sqlite3.h>

#include <fstream>
#include <regex>

#include "library/framework/tag_sets.h"
#include "library/listings/sales/PrintAnalyses_report.h"
#include "modules/dictionary/tags.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

namespace pa = print_analyses;

TEST(AnalysesRules, ProfitAndMarginOfEachBreak) {
  const struct {
    std::int64_t quantity;
    const char *selling, *cost, *profit, *margin;
  } cases[] = {
      {1000, "200.00", "150.00", "50.00", "25.00"},
      {1000, "150.00", "200.00", "-50.00", "-33.33"},
      {0, "200.00", "150.00", "0", "0"},     // no quantity: neither shows
      {500, "0", "150.00", "-150.00", "0"},  // no price: a loss and no rate
      // Wider than nine digits: the profit is whole.
      {1, "123456789012.50", "0.25", "123456789012.25", "100.00"},
      {1, "0.01", "0.00", "0.01", "100.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selling);
    const pa::BreakProfit p = pa::ProfitOf(c.quantity, Decimal::Parse(c.selling), Decimal::Parse(c.cost));
    EXPECT_EQ(p.profit, Decimal::Parse(c.profit));
    EXPECT_EQ(p.margin, Decimal::Parse(c.margin));
  }
}

TEST(AnalysesRules, LengthAndUnitLabels) {
  const struct {
    const char *print_type, *cost_unit;
    bool metric;
    const char *length, *unit;
  } cases[] = {
      {"Sheet", "Area", true, "Sheets", "Sq.metres"}, {"Reel", "Area", false, "Feet", "Sq.feet"},
      {"Reel  ", "Weight", true, "Metres", "Kilos"},  {"reel", "Weight", false, "Sheets", "Pounds"},
      {"", "Tonne", false, "Sheets", "Tonnes"},       {"", "Pack", true, "Sheets", "Packs"},
      {"", "Reel", true, "Sheets", "Qty-reels"},      {"", "area", true, "Sheets", "Qty-sheets"},
      {"", "", true, "Sheets", "Qty-sheets"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.print_type) + "/" + c.cost_unit);
    EXPECT_EQ(pa::LengthLabel(c.print_type, c.metric), c.length);
    EXPECT_EQ(pa::UnitLabel(c.cost_unit, c.metric), c.unit);
  }
}

TEST(AnalysesRules, ThePictureIsAnExistingFileInsideTheDocumentsFolder) {
  namespace fs = std::filesystem;
  const fs::path root = fs::temp_directory_path() / ("tv_imposition_" + std::to_string(::getpid()));
  fs::remove_all(root);
  const fs::path docs = root / "docs", quotes = docs / "attachments" / "quotes";
  fs::create_directories(quotes);
  fs::create_directories(root / "outside");
  std::ofstream(quotes / "1234B_imposition_2.jpg") << "x";
  std::ofstream(root / "outside" / "1234B_imposition_3.jpg") << "x";
  // A link that leads out of the folder, and a folder of the picture's name.
  fs::create_symlink(root / "outside" / "1234B_imposition_3.jpg", quotes / "1234B_imposition_3.jpg");
  fs::create_directories(quotes / "1234B_imposition_4.jpg");
  const struct {
    std::int32_t number;
    const char* revision;
    std::int32_t section;
    bool found;
  } cases[] = {
      {1234, "B ", 2, true}, {1234, "B", 1, false},   {1234, "B", 3, false},
      {1234, "B", 4, false}, {1234, "/..", 2, false}, {0, "B", 2, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.revision) + std::to_string(c.section));
    const auto path = pa::ImpositionPicture(docs.string(), c.number, c.revision, c.section);
    EXPECT_EQ(path.has_value(), c.found);
    if (path) {
      EXPECT_EQ(fs::path(*path).filename(), "1234B_imposition_2.jpg");
    }
  }
  EXPECT_FALSE(pa::ImpositionPicture("", 1234, "B", 2));
  fs::remove_all(root);
}

class AnalysesTest : public StockSalesTest {
 protected:
  AnalysesTest() : StockSalesTest({"report$PrintAnalyses_report"}) {}
  void TearDown() override {
    dict::NEWTAG_PTRM(tagset::kEstimates);
    StockSalesTest::TearDown();
  }
  int Run(std::vector<std::int32_t> estimates, std::uint8_t summary_only, std::vector<const char*> preview,
          std::string* text = nullptr) {
    dict::NEWTAG_PTRM(tagset::kEstimates);
    for (std::int32_t id : estimates) dict::SetTag_PtrM(tagset::kEstimates, id);
    std::string s;
    for (const char* a : preview) s += std::string("choose RPM_REPORTPREVIEW \"") + a + "\"\n";
    std::string error;
    auto script = ui::Script::Parse(s, &error);
    EXPECT_TRUE(script) << error;
    return RunWith(
        std::move(*script), [&] { PrintAnalyses(summary_only); }, text);
  }
  std::string Marks() {
    std::string out;
    for (const auto& r :
         Sql("SELECT AnalPrinted FROM QUOTES WHERE QuoteID IN (1, 2, 15201) ORDER BY QuoteID"))
      out += r;
    return out;
  }
  static std::size_t Count(const std::string& text, std::string_view what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  void Exec(const std::string& sql) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open((dir_ / "tolvan.db").c_str(), &h), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(h);
    sqlite3_close(h);
  }
};

TEST_F(AnalysesTest, SectionsThenTheirLinesByTypeInSequenceThenTheEstimatesOwnLines) {
  std::string text;
  ASSERT_EQ(Run({15201}, 0, {"save Text", "close"}, &text), 1);
  const auto at = [&](const char* what) { return text.find(what); };
  ASSERT_NE(at("Make-ready, four colour"), std::string::npos) << text;
  // Labour in its sequence, before the section's materials and outwork.
  EXPECT_LT(at("Make-ready, four colour"), at("Press run, four colour"));
  EXPECT_LT(at("Press run, four colour"), at("Art 150gsm for the cover"));
  EXPECT_LT(at("Art 150gsm for the cover"), at("Matt lamination by the trade"));
  EXPECT_LT(at("Matt lamination by the trade"), at("Text pages"));
  // The text pages have no labour: two LABOUR headings (the cover's and the
  // estimate's own), three of materials and of outwork less the skipped one.
  EXPECT_EQ(Count(text, "LABOUR"), 2u) << text;
  EXPECT_EQ(Count(text, "MATERIALS"), 3u) << text;
  EXPECT_EQ(Count(text, "OUTWORK"), 2u) << text;
  // The estimate's own lines: the valid one and the extra, not the one
  // that is neither; a section's line prints whatever its flags say.
  EXPECT_NE(at("Packing and dispatch"), std::string::npos);
  // The extra prints its flag in a check box, not as a word.
  EXPECT_NE(at("Shrink-wrap each copy"), std::string::npos);
  EXPECT_EQ(LineWith(text, "Shrink-wrap each copy").find("Yes"), std::string::npos);
  EXPECT_EQ(at("Courier quote not taken up"), std::string::npos);
  EXPECT_NE(at("Section sewing by the trade"), std::string::npos);
  EXPECT_LT(at("Section sewing by the trade"), at("Packing and dispatch"));
  // Labels by the print type and the stock's cost unit; a missing stock.
  EXPECT_NE(at("Sq.metres"), std::string::npos);
  EXPECT_NE(at("Metres"), std::string::npos);
  EXPECT_NE(at("Qty-sheets"), std::string::npos);
  EXPECT_NE(LineWith(text, "INKS").find("Process inks CMYK"), std::string::npos);
  EXPECT_NE(LineWith(text, "PLATES").find("B2 litho plate"), std::string::npos);
  EXPECT_NE(at("Cover laminated matt both sides."), std::string::npos);
}

TEST_F(AnalysesTest, TheSummaryShowsEachBreaksProfit) {
  std::string text;
  ASSERT_EQ(Run({15201}, 1, {"save Text", "close"}, &text), 1);
  EXPECT_EQ(text.find("SECTION"), std::string::npos) << text;
  const std::string profit = LineWith(text, "Total profit:");
  // 2,000.00 less 1,500.00; 2,000.00 less 2,200.00; no price: minus the
  // cost; the fourth break has no quantity, so nothing though it is priced.
  EXPECT_NE(profit.find("\xA3"
                        "500.00"),
            std::string::npos)
      << profit;
  EXPECT_TRUE(std::regex_search(profit, std::regex("-\\S*200\\.00"))) << profit;
  EXPECT_NE(profit.find("3,000.00"), std::string::npos) << profit;
  EXPECT_EQ(profit.find("201.00"), std::string::npos) << profit;
  const std::string margin = LineWith(text, "Profit (%):");
  EXPECT_NE(margin.find("25.00%"), std::string::npos) << margin;
  EXPECT_NE(margin.find("-10.00%"), std::string::npos) << margin;
  // The label's sign and the two priced breaks' rates.
  EXPECT_EQ(Count(margin, "%"), 3u) << margin;
  EXPECT_NE(LineWith(text, "Markup:").find("Premium work"), std::string::npos);
}

TEST_F(AnalysesTest, EachEstimateStartsItsOwnPageInTagOrder) {
  std::string text;
  ASSERT_EQ(Run({15201, 1}, 1, {"save Text", "close"}, &text), 1);
  EXPECT_EQ(Count(text, "Estimate Analysis"), 2u) << text;
  const auto first = text.find("Number:        1001"), second = text.find("Number:        1520");
  ASSERT_NE(first, std::string::npos) << text;
  ASSERT_NE(second, std::string::npos) << text;
  EXPECT_LT(first, second);
}

TEST_F(AnalysesTest, EstimatesAreMarkedAnalysedOnlyAfterACompletedOutput) {
  const struct {
    const char* what;
    std::uint8_t summary_only;
    std::vector<const char*> preview;
    int response;
    const char* marks;
  } cases[] = {
      {"previewer aborted", 0, {"abort"}, 2, "000"},
      {"saved, then aborted", 1, {"save Text", "abort"}, 2, "000"},
      {"summary, previewer closed", 1, {"close"}, 1, "101"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Run({1, 15201}, c.summary_only, c.preview), c.response);
    EXPECT_EQ(Marks(), c.marks);
  }
}

TEST_F(AnalysesTest, AMarkThatCannotBeWrittenIsReportedAndNoneIsWritten) {
  Exec(
      "CREATE TRIGGER tv_locked BEFORE UPDATE ON QUOTES WHEN NEW.QuoteID = 15201 "
      "BEGIN SELECT RAISE(ABORT, 'estimate locked'); END");
  EXPECT_EQ(Run({1, 15201}, 1, {"close"}), 1);
  EXPECT_EQ(Marks(), "000");
  EXPECT_TRUE(Noted("estimate 1520 could not be marked as analysed"));
  EXPECT_TRUE(Noted("nothing was written"));
}

TEST_F(AnalysesTest, TheSectionShowsItsImpositionPicture) {
  // The picture of 1520A's first section, in the documents folder.
  namespace fs = std::filesystem;
  const fs::path quotes =
      fs::path(std::string(Clip(dict::INI.DocumentsFolder.view()))) / "attachments" / "quotes";
  fs::create_directories(quotes);
  {
    const unsigned char png[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d,
                                 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01,
                                 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00,
                                 0x0c, 0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xc0, 0x00,
                                 0x00, 0x03, 0x01, 0x01, 0x00, 0xf7, 0x03, 0x41, 0x43, 0x00, 0x00, 0x00,
                                 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    std::ofstream(quotes / "1520A_imposition_1.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(png), sizeof png);
  }
  std::string pages;
  ASSERT_EQ(Run({15201}, 0, {"save PDF", "close"}), 1);
  for (const auto& entry : fs::directory_iterator(dir_))
    if (entry.path().extension() == ".pdf") pages += ReadText(entry.path());
  EXPECT_NE(pages.find("/Subtype/Image"), std::string::npos);
}

}  // namespace
}  // namespace tv::lib::testing
