// The stock listings print a description longer than its column whole,
// wrapped onto further lines, never cut at the column's edge.
#include "library/listings/stock/PrintStockActivityByClient_report.h"
#include "library/listings/stock/PrintStockActivity_report.h"
#include "library/listings/stock/PrintStockAllocations_report.h"
#include "library/listings/stock/PrintStockReport_report.h"
#include "library/listings/stock/PrintStockValuation_report.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

constexpr const char* kLong =
    "Gloss for the catalogue cover and the insert, second delivery from the mill, pallet 2 of 3";

class StockDescriptionsTest : public StockSalesTest {
 protected:
  StockDescriptionsTest()
      : StockSalesTest({"report$PrintStockActivity_report", "report$PrintStockActivityByClient_report",
                        "report$PrintStockAllocations_report", "report$PrintStockReport_report",
                        "report$PrintStockValuation_report"}) {}
};

TEST_F(StockDescriptionsTest, ALongDescriptionWrapsWhole) {
  // Every movement and stock item takes the long description.
  Change(std::string("UPDATE STOCKACTIVITY SET Description = '") + kLong +
         "'; UPDATE MATERIAL SET Description = '" + kLong + "'");
  constexpr const char* kApril = "type LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\n";
  const struct {
    const char* report;
    std::string window;
    void (*run)();
  } cases[] = {
      {"stock activity", std::string(kApril) + "check 15 1\n", [] { PrintStockActivity(); }},
      {"stock activity by client", kApril, [] { PrintStockActivityByClient(""); }},
      {"stock allocations", "", [] { PrintStockAllocations(); }},
      {"stock report", "", [] { PrintStockReport(); }},
      {"stock valuation", "", [] { PrintStockValuation(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.report);
    std::string text;
    ASSERT_EQ(RunWith(Script(c.window), c.run, &text), 1);
    // Every word of the description, in its order, over the lines it takes.
    std::size_t at = text.find("Gloss for the catalogue");
    ASSERT_NE(at, std::string::npos) << text;
    for (const char* word : {"cover", "insert,", "second", "delivery", "mill,", "pallet", "of 3"}) {
      at = text.find(word, at);
      ASSERT_NE(at, std::string::npos) << word << "\n" << text;
    }
  }
}

}  // namespace
}  // namespace tv::lib::testing
