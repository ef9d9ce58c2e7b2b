// The estimate value-added report over the demo data's April estimates: the
// run's rates are those of the sums printed beside them, each estimate on
// its chosen quantity.
#include <regex>

#include "library/listings/sales/PrintQuoteVadded_report.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

class QuoteVaddedTest : public StockSalesTest {
 protected:
  QuoteVaddedTest() : StockSalesTest({"report$PrintQuoteVadded_report"}) {}
};

Decimal Number(const std::string& printed) {
  std::string digits;
  for (char ch : printed)
    if (std::isdigit(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-') digits += ch;
  return Decimal::Parse(digits);
}

TEST_F(QuoteVaddedTest, TheRunsRatesAreThoseOfItsPrintedSums) {
  struct Case {
    const char* window;
    const char* where;  // the estimates listed, in SQL
  };
  const Case cases[] = {
      {"pick LOC:SortBy 2\n", "1"},
      {"pick LOC:SortBy 1\npick LOC:Status 3\n", "Status = 'Lost'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    std::string text;
    ASSERT_EQ(
        RunWith(
            Script(std::string("type LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\n") + c.window),
            [] { PrintQuoteVadded(); }, &text),
        1);
    // The last "Records:" line is the run's band.
    std::string total;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
      if (line.find("Records:") != std::string::npos) total = line;
    const std::regex cell(R"((-?\xC2?\xA3[\d,.]+|-?[\d.]+%))");
    std::vector<std::string> cells;
    for (auto it = std::sregex_iterator(total.begin(), total.end(), cell); it != std::sregex_iterator(); ++it)
      cells.push_back(it->str());
    // Cost, value added, its rate, contribution, its rate, profit, its rate, price.
    ASSERT_EQ(cells.size(), 8u) << total;
    const Decimal price = Number(cells[7]);
    EXPECT_EQ(Number(cells[2]), Rate(Number(cells[1]), price)) << total;
    EXPECT_EQ(Number(cells[4]), Rate(Number(cells[3]), price)) << total;
    EXPECT_EQ(Number(cells[6]), Rate(Number(cells[5]), price)) << total;
    const std::string count =
        One(std::string("SELECT COUNT(*) FROM QUOTES WHERE QuoteType = 'Quote' AND CompanyNo IN "
                        "(0, 1) AND Date BETWEEN '2025-04-01' AND '2025-04-30' AND ") +
            c.where);
    EXPECT_NE(total.find(" " + count + " "), std::string::npos) << count << " " << total;
    // 14002 is priced on its second quantity.
    EXPECT_EQ(text.find("\xA3"
                        "240.00"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("RIVERSIDE"), std::string::npos);
  }
}

}  // namespace
}  // namespace tv::lib::testing
