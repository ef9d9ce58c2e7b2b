// The win-rate analysis: its rates, and a run over the demo data's April
// estimates whose every footer's rates are the hand rates of the counts and
// sums printed beside them.
#include <regex>

#include "library/listings/sales/PrintWinRate_report.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

Decimal D(const char* text) { return Decimal::Parse(text); }

TEST(WinRatesOf, SharesOfEveryEstimateListedAndProfitOfPrice) {
  struct Case {
    std::int64_t estimates, won, pending, lost;
    const char *price, *profit, *w, *p, *l, *r;
  };
  const Case cases[] = {
      {4, 1, 1, 0, "200", "50", "25.00", "25.00", "0", "25.00"},  // two of another status lower all three
      {3, 0, 1, 2, "410", "25", "0", "33.33", "66.67", "6.10"},
      {6, 2, 2, 2, "1050", "135", "33.33", "33.33", "33.33", "12.86"},
      {2, 2, 0, 0, "0", "0", "100.00", "0", "0", "0"},  // no price: no profit rate, no stop
      {1, 0, 0, 1, "55", "-5", "0", "0", "100.00", "-9.09"},
  };
  for (const auto& c : cases) {
    const WinRates r = WinRatesOf(c.estimates, c.won, c.pending, c.lost, D(c.price), D(c.profit));
    EXPECT_EQ(r.won, D(c.w));
    EXPECT_EQ(r.pending, D(c.p));
    EXPECT_EQ(r.lost, D(c.l));
    EXPECT_EQ(r.profit, D(c.r));
  }
}

class WinRateTest : public StockSalesTest {
 protected:
  WinRateTest() : StockSalesTest({"report$PrintWinRate_report"}) {}
};

TEST_F(WinRateTest, EveryFootersRatesAreThoseOfItsOwnPrintedLines) {
  const char* sorts[] = {"1", "4", "9", "2"};  // client, rep, status, number (one group)
  for (const char* sort : sorts) {
    SCOPED_TRACE(sort);
    std::string text;
    ASSERT_EQ(
        RunWith(
            Script(std::string("type LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\npick LOC:SortBy ") +
                   sort + "\n"),
            [] { PrintWinRate(); }, &text),
        1);
    // The lines of each group, then its footer: count the statuses and add
    // the money as printed.
    std::istringstream lines(text);
    std::int64_t n = 0, won = 0, pending = 0, lost = 0, all = 0;
    Decimal price, profit;
    int footers = 0;
    const std::regex detail(
        R"(^\s+(\d+)([A-Z]?)\s+[A-Z]{4}\s.*\s(Won|Pending|Lost|[A-Z][a-z]+)\s+(.*?)\s(-?[\d.]+)%\s)");
    const std::regex footer(
        R"(Records:\s+(\d+)\s+Won:\s+([\d.]+)%\s+Pending:\s+([\d.]+)%\s+Lost:\s+([\d.]+)%\s+(\S+)\s+(\S+)\s+(-?[\d.]+)%\s+(\S+))");
    for (std::string line; std::getline(lines, line);) {
      std::smatch m;
      if (std::regex_search(line, m, footer)) {
        ++footers;
        const std::int64_t count = std::stoll(m[1]);
        const bool total = footers > 1 && count == all;  // the run's band follows the last footer
        if (!total) {
          EXPECT_EQ(count, n) << line;
          const WinRates r = WinRatesOf(n, won, pending, lost, price, profit);
          EXPECT_EQ(D(m[2].str().c_str()), r.won) << line;
          EXPECT_EQ(D(m[3].str().c_str()), r.pending) << line;
          EXPECT_EQ(D(m[4].str().c_str()), r.lost) << line;
          EXPECT_EQ(Amount(m[6]), profit) << line;
          EXPECT_EQ(Amount(m[8]), price) << line;
          EXPECT_EQ(D(m[7].str().c_str()), r.profit) << line;
        }
        n = won = pending = lost = 0;
        price = profit = Decimal{};
        continue;
      }
      if (std::regex_search(line, m, detail)) {
        ++n;
        ++all;
        const std::string status = m[3];
        const bool revised = !m[2].str().empty();
        won += status == "Won";
        pending += status == "Pending" && !revised;
        lost += status == "Lost" && !revised;
        // A zero amount prints blank: the money columns are told apart by
        // where they end, the profit's just before the rate's.
        const std::size_t rate_end = static_cast<std::size_t>(m.position(5) + m.length(5)) + 1;
        const std::regex money(R"(-?\xC2?\xA3[\d,.]+)");
        for (auto it = std::sregex_iterator(line.begin(), line.end(), money); it != std::sregex_iterator();
             ++it) {
          const std::size_t end = static_cast<std::size_t>(it->position() + it->length());
          if (end > rate_end)
            price = price + Amount(it->str());
          else if (end + 15 > rate_end)
            profit = profit + Amount(it->str());
        }
      }
    }
    EXPECT_GE(footers, 1) << text;
    // Listed: won with a job, pending and lost without a revision; never a
    // won estimate without its job, a revised pending one, an incomplete one
    // or another company's.
    for (const char* listed : {"14001 ", "14002 ", "14003 ", "14005 ", "14006 "})
      EXPECT_NE(text.find(listed), std::string::npos) << listed << text;
    for (const char* left : {"14004A", "14007 ", "14008 ", "14009 ", "RIVERSIDE"})
      EXPECT_EQ(text.find(left), std::string::npos) << left << text;
    // The estimate priced on its second quantity shows that column.
    const std::string second = LineWith(text, "14002 ");
    EXPECT_NE(second.find("2,000"), std::string::npos) << second;
    EXPECT_NE(second.find("\xA3"
                          "420.00"),
              std::string::npos)
        << second;
  }
}

}  // namespace
}  // namespace tv::lib::testing
