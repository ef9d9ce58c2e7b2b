// Unit prices from selling prices, on the thread's QUOTES buffer.
#include "modules/estimating/unit_price.h"

#include <gtest/gtest.h>

#include <string>

#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/registry.h"

namespace tv::estimating {
namespace {

namespace dict = tv::dictionary;

void Set(std::string_view label, const Value& v) { dict::FindFieldRef(label).Set(v); }
std::string Unit(int n) {
  return dict::FindFieldRef("QTE:UnitPrice" + std::to_string(n)).Get().ToDecimal().ToString();
}

TEST(CalcUnitPrice, PricePerUnitOfEachQuantity) {
  struct Case {
    const char* unit;
    std::int32_t quantity;
    const char* sell;
    const char* per;
    const char* expected;
  };
  const Case cases[] = {
      {"EACH", 5000, "1234.56", "0", "0.2469"},       // per 0 counts as 1; 4 places, rounded
      {"EACH", 5000, "1234.56", "1000", "246.9120"},  // a price per thousand
      {"1000", 3, "10.00", "1", "3.3333"},            // a third, not a float's idea of it
      {"1000", 3, "20.00", "1", "6.6667"},            // rounded half away from zero
      {"job", 5000, "1234.56", "1000", "1234.5600"},  // per job, any case: the selling price
      {"EACH", 0, "99.00", "1", "0.0000"},            // no quantity: nothing to divide
      {"EACH", 250, "-50.00", "1", "-0.2000"},        // a credit keeps its sign
  };
  for (const auto& c : cases) {
    dict::Access::QUOTES.Clear();
    Set("QTE:Quantity2", c.quantity);
    Set("QTE:SellingPrice2", Decimal::Parse(c.sell));
    Set("QTE:UnitPer2", Decimal::Parse(c.per));
    Set("QTE:UnitPrice2", Decimal::Parse("777"));
    CALCUNITPRICE(c.unit);
    EXPECT_EQ(Unit(2), c.expected) << c.unit << " " << c.quantity << " " << c.sell << " per " << c.per;
  }
}

TEST(CalcUnitPrice, EveryQuantityFromItsOwnPer) {
  dict::Access::QUOTES.Clear();
  const std::int32_t quantities[] = {1000, 2000, 5000, 0, 0};
  const char* sells[] = {"100.00", "150.00", "300.00", "5.00", "0"};
  const char* pers[] = {"1000", "100", "0", "1", "1"};
  for (int n = 1; n <= 5; ++n) {
    const std::string k = std::to_string(n);
    Set("QTE:Quantity" + k, quantities[n - 1]);
    Set("QTE:SellingPrice" + k, Decimal::Parse(sells[n - 1]));
    Set("QTE:UnitPer" + k, Decimal::Parse(pers[n - 1]));
  }
  CALCUNITPRICE("EACH");
  EXPECT_EQ(Unit(1), "100.0000");
  EXPECT_EQ(Unit(2), "7.5000");
  EXPECT_EQ(Unit(3), "0.0600");
  EXPECT_EQ(Unit(4), "0.0000");
  EXPECT_EQ(Unit(5), "0.0000");
}

}  // namespace
}  // namespace tv::estimating
