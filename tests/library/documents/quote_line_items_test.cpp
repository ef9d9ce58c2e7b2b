// Quote line items over estimate 9001's workings: sub-lines summed to any
// depth, the columns kept level by the lines their controls show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/documents/QuoteLineItems_report.h"
#include "platform/core/layout.h"
#include "tests/library/documents/quotes/price_lines_fixture.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;
using testing::D;

// Lines a text shows in a control `width` characters wide: every line of
// it, wrapped; a closing CR LF opens one more.
int Shown(std::string_view text, std::size_t width) {
  text = Clip(text);
  if (text.empty()) return 0;
  int lines = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find("\r\n", start);
    const std::size_t len = (end == std::string_view::npos ? text.size() : end) - start;
    // Rounds up by characters, not by words: the 54-character delivery text at width 30 gives (54
    // + 29) / 30 = 2 lines. An empty piece would divide to 0, so it is counted as 1.
    lines += len == 0 ? 1 : static_cast<int>((len + width - 1) / width);
    if (end == std::string_view::npos) break;
    // After a closing CR LF, start equals the size of the text. The next find returns npos, the
    // empty rest counts as one line and the loop ends.
    start = end + 2;
  }
  return lines;
}

// Takes at most 12 bytes, since the subtraction is unsigned and would wrap round for more. The
// pound sign is one byte here, so it fills one place.
std::string Cell(std::string_view s) { return std::string(12 - s.size(), ' ') + std::string(s); }

// Adds a tree of workings and three output texts to the price database. A test adjusts the
// estimate or currency buffer, runs QuoteLineItems on Columns() and compares the texts.
class QuoteLineItemsTest : public testing::PriceLinesDb {
 protected:
  void SetUp() override {
    PriceLinesDb::SetUp();
    // A fatal assertion leaves only the function it stands in, so a failure in the base set-up has
    // to be asked for before going on.
    if (HasFatalFailure()) return;
    // A line with a sub-line that has its own sub-line, a sub-line printed as
    // a line of its own, a working whose item is gone, a working of another
    // kind, an extra, a line not printed, a line under an automatic parent
    // and a sub-line that names itself as its parent.
    Working(9201, 1, "L", 9101, "Artwork", 0, 1, "1", "100.00", "120.00");
    // First link of the chain 9201, 9202, 9203. The nets add up along it: 100 + 10 + 1 = 111.00
    // for the first quantity and 120 + 20 + 2 = 142.00 for the second.
    Working(9202, 2, "m", 9102, "Paper", 9201, 0, "1", "10.00", "20.00");
    Working(9203, 3, "O", 9103, "Laminate", 9202, 0, "0", "1.00", "2.00");
    // Its 1000.00 is large enough to show at once if it were wrongly added to the sum of 9201.
    Working(9204, 4, "L", 9101, "Printed on its own", 9201, 1, "0", "1000.00", "1000.00");
    Working(9205, 5, "L", 9999, "Gone", 0, 1, "0", "7.00", "7.00");
    Working(9206, 6, "X", 0, "Delivery to three addresses in the north of the county", 0, 1, "", "5.00",
            "5.00");
    // The last two arguments are extra 1 and valid 0. It is the only working here marked as an
    // extra, and its print flag is 0 too.
    Working(9207, 7, "X", 0, "Spot UV varnish", 0, 0, "", "30.00", "40.00", 1, 0);
    Working(9208, 8, "X", 0, "Proof", 0, 0, "", "9.00", "9.00");
    Working(9209, 9, "X", 0, "Auto child", 9201, 1, "", "3.00", "4.00", 0, 1, "Auto");
    // The parent is the working itself, so a walk down the sub-lines that follows it without a
    // check would not end.
    Working(9210, 10, "X", 0, "Loop", 9210, 0, "1", "50.00", "50.00");
    BaseQuote();
    // The base set-up last filled a currency row with the symbol X, so the buffer is cleared
    // before the pound sign goes in.
    dict::Access::CURRENCY.Clear();
    dict::CUR.Symbol = "\xA3";
  }

  // The references point at the members of this fixture and the callback captures this, so the
  // result must not outlive the test.
  LineItemColumns Columns() {
    LineItemColumns c;
    c.quantities = {RefOf(qty_), 3};
    c.descriptions = {RefOf(text_), 1};
    c.prices = {RefOf(prices_), 2};
    // Counts from the texts as they stand at the time of the call, so padding can follow the
    // columns while they grow. Control 3, the quantities, falls through to 0.
    c.line_count = [this](std::int32_t control) {
      if (control == 1) return Shown(text_.view(), 30);
      if (control == 2) return Shown(prices_.view(), 80);
      return 0;
    };
    return c;
  }
  std::string Qty() const { return qty_.str(); }
  std::string Text() const { return text_.str(); }
  std::string Prices() const { return prices_.str(); }

  FString<3000> qty_;
  FString<5000> text_;
  FString<1000> prices_;
};

// Workings 9201, 9206 and 9209 make the three lines. 9204 is neither a line nor part of a sum,
// 9205 has no item to find, and 9208 and 9210 are not printed.
TEST_F(QuoteLineItemsTest, SubLinesSumIntoTheirLineAndColumnsStayLevel) {
  QuoteLineItems(Columns(), 0, 0);
  EXPECT_EQ(Text(),
            "Your price includes:\r\n"
            "Design and artwork\r\n"                                      // the labour item's specification
            "Delivery to three addresses in the north of the county\r\n"  // another kind: its own words
            "Auto child");
  const std::string header = " " + Cell("5000") + "    " + Cell("10000");
  // The pound sign stands in a literal of its own because a hex escape takes every hex digit after
  // it, so digits of the amount would become part of it.
  EXPECT_EQ(Prices(), header + "\r\n" +
                          Cell("\xA3"
                               "111.00") +
                          "    " +
                          Cell("\xA3"
                               "142.00") +
                          "\r\n" +  // three levels
                          Cell("\xA3"
                               "5.00") +
                          "    " +
                          Cell("\xA3"
                               "5.00") +
                          "\r\n\r\n" +  // padded
                          Cell("\xA3"
                               "3.00") +
                          "    " +
                          Cell("\xA3"
                               "4.00"));
  // The first line is empty, level with the heading, and one line follows for each of the three
  // line items.
  EXPECT_EQ(Qty(), "\r\n5000    10000\r\n5000    10000\r\n5000    10000");  // never padded
  // Both come to 5: the descriptions show 1 + 1 + 2 + 1 lines, and the prices have four filled
  // lines and the empty one after the delivery price.
  EXPECT_EQ(Shown(text_.view(), 30), Shown(prices_.view(), 80));
}

TEST_F(QuoteLineItemsTest, OptionalExtrasIgnoreValidAndPrinted) {
  // The last argument picks the extras, and the one before it limits the output to the first
  // quantity.
  QuoteLineItems(Columns(), 0, 1);
  EXPECT_EQ(Text(), "Optional extras:\r\nSpot UV varnish");
  EXPECT_EQ(Prices(), " " + Cell("5000") + "    " + Cell("10000") + "\r\n" +
                          Cell("\xA3"
                               "30.00") +
                          "    " +
                          Cell("\xA3"
                               "40.00"));
}

TEST_F(QuoteLineItemsTest, FirstQuantityOnlyKeepsTheFullHeader) {
  QuoteLineItems(Columns(), 1, 1);
  EXPECT_EQ(Prices(), " " + Cell("5000") + "    " + Cell("10000") + "\r\n" +
                          Cell("\xA3"
                               "30.00"));
  EXPECT_EQ(Qty(), "\r\n5000");
}

TEST_F(QuoteLineItemsTest, PricesInTheEstimatesCurrencyWithTaxWhenIncluded) {
  struct Case {
    const char* rate;
    int include_tax;
    const char* symbol;
    std::string first_line;
  };
  // The expected amounts start from 111.00 and 142.00. Rate 1.5 gives 166.50 and 213.00; with tax,
  // the stored totals at 1.2 times the net give 133.20 and 170.40.
  const Case cases[] = {
      {"1.5", 0, "\x80",
       Cell("\x80"
            "166.50") +
           "    " +
           Cell("\x80"
                "213.00")},
      {"0", 0, "\xA3",
       Cell("\xA3"
            "111.00") +
           "    " +
           Cell("\xA3"
                "142.00")},  // no rate: base currency
      {"1", 1, "\xA3",
       Cell("\xA3"
            "133.20") +
           "    " +
           Cell("\xA3"
                "170.40")},                                    // totals with tax
      {"1", 0, "", Cell("111.00") + "    " + Cell("142.00")},  // no symbol
  };
  for (const auto& c : cases) {
    // Emptied for each case, so that no text of the case before can be compared.
    qty_ = "";
    text_ = "";
    prices_ = "";
    Set("QTE:CurrencyRate", D(c.rate));
    Set("QTE:IncludeTax", c.include_tax);
    dict::CUR.Symbol = c.symbol;
    QuoteLineItems(Columns(), 0, 0);
    const std::string p = Prices();
    // Skips the header and its CR LF. The line ends at the next CR LF, which is there because two
    // more line items follow.
    const auto first = p.find("\r\n") + 2;
    EXPECT_EQ(p.substr(first, p.find("\r\n", first) - first), c.first_line) << c.rate << " " << c.include_tax;
  }
}

TEST_F(QuoteLineItemsTest, OneQuantityHasNoHeaderAndWideTextsWidenTheCells) {
  // The number alone decides: QuantityText2 still holds 10000, yet no second column is printed.
  Set("QTE:Quantity2", 0);
  QuoteLineItems(Columns(), 0, 1);
  EXPECT_EQ(Prices(), "\r\n" + Cell("\xA3"
                                    "30.00"));  // starts with an empty line

  qty_ = "";
  text_ = "";
  prices_ = "";
  Set("QTE:Quantity2", 10000);
  // The cell is the text's 13 characters plus 4. With the five-character text of the other tests
  // the cells stay 12 wide.
  Set("QTE:QuantityText2", "10,000 copies");  // 13 characters: cells of 17
  QuoteLineItems(Columns(), 0, 1);
  const std::string cell17 = std::string(17 - 6, ' ') +
                             "\xA3"
                             "30.00";
  EXPECT_EQ(Prices(), " " + std::string(13, ' ') + "5000" + "    " + "    10,000 copies" + "\r\n" + cell17 +
                          "    " + std::string(17 - 6, ' ') +
                          "\xA3"
                          "40.00");
}

TEST_F(QuoteLineItemsTest, NothingPassingLeavesEveryColumnEmpty) {
  // The workings put by SetUp all belong to 9001, so nothing passes for 9002 and even the heading
  // is left out.
  Set("QTE:QuoteID", 9002);
  QuoteLineItems(Columns(), 0, 0);
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(Prices(), "");
  EXPECT_EQ(Qty(), "");
}

TEST_F(QuoteLineItemsTest, ExportedFormFillsTheTextsItIsGiven) {
  std::string q, d, p;
  QuoteLineItems(q, 0, d, 0, p, 0, 0, 1);
  EXPECT_EQ(d, "Optional extras:\r\nSpot UV varnish");
  EXPECT_EQ(q, "\r\n5000    10000");
}

// One estimate's rows in key order, and nothing after: the next estimate's
// first working is not read into the buffer.
TEST_F(QuoteLineItemsTest, EstimateRowsReadOneEstimateFromSequenceZero) {
  auto put = [](std::int32_t id, std::int32_t quote, int sequence, const char* description) {
    Put("QTW", {{"WorkingID", id}, {"QuoteID", quote}, {"Sequence", sequence}, {"Description", description}});
  };
  // The three rows sit at the edges of the range: 9301 is the last key of 9001, 9303 sorts just
  // before its first key and 9302 just after its last.
  put(9301, 9001, 11, "After the last");
  put(9302, 9002, 0, "Next estimate's first");
  put(9303, 9000, 99, "Previous estimate's last");
  auto& w = dict::Access::WORKINGS;
  std::vector<std::int32_t> seen;
  for (auto rows = EstimateRows(w, dict::QTW_QuoteIDSequenceKey, 9001); rows.Next();)
    seen.push_back(dict::QTW.WorkingID);
  EXPECT_EQ(seen,
            (std::vector<std::int32_t>{9201, 9202, 9203, 9204, 9205, 9206, 9207, 9208, 9209, 9210, 9301}));
  // The buffer still holds the last row after Next() has returned false. Reading one row too far
  // would leave 9302 of estimate 9002 here.
  EXPECT_EQ(dict::QTW.QuoteID, 9001);
  EXPECT_EQ(dict::QTW.WorkingID, 9301);
  seen.clear();
  // An estimate without rows ends at the first Next(), so the body does not run.
  for (auto rows = EstimateRows(w, dict::QTW_QuoteIDSequenceKey, 9003); rows.Next();)
    seen.push_back(dict::QTW.WorkingID);
  EXPECT_TRUE(seen.empty());
}

}  // namespace
}  // namespace tv::lib
