// The per-unit price columns a proposal prints for each estimate: the price
// with its unit's wording, tax and total per unit (a job's as they stand),
// tax into the prices only at a rate on file, the run-on converted first
// and taxed from its price before tax, and a unit quantity of 0.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "library/documents/quotes/price_lines.h"
#include "tests/library/documents/quotes/price_lines_fixture.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;
using testing::D;
using testing::R14;

using testing::Lines;
using testing::P;

// Tests that price more than one estimate call Quote again before each further one, because the
// call under test reads and changes shared record buffers.
class PerUnitPriceLines : public testing::PriceLinesDb {
 protected:
  void SetUp() override {
    PriceLinesDb::SetUp();
    // A failed ASSERT in the base SetUp returns only from that function, so without this check the
    // quote would be filled in over a setup that had stopped halfway.
    if (HasFatalFailure()) return;
    Quote();
  }
  // The fixture's estimate 9001, its quantities counted in single units.
  static void Quote() {
    BaseQuote();
    // The tax and total columns are divided by these: 200.00 of tax over 5,000 pieces prints as
    // 40.00 per thousand, and 300.00 over 10,000 as 30.00. With a unit quantity of 0 both columns
    // print 0.00, while the unit price, which is stored separately, still prints 150.00.
    Set("QTE:UnitQuantity1", D("5000"));
    Set("QTE:UnitQuantity2", D("10000"));
  }

  PriceLineInputs in_;
  PriceLineOutputs out_;
};

TEST_F(PerUnitPriceLines, ColumnsByUnitDecimalsTaxRunOnAndQuantity) {
  const std::string two = " 5,000\r\n 10,000";
  const std::string gap = "\r\n\r\n";
  // The setup changes either the shared records or the inputs passed to it; the strings after it
  // are the five expected columns, in the order of the checks in the loop.
  const struct Case {
    const char* name;
    std::function<void(PriceLineInputs&)> setup;
    std::string quantities, prices, tax, total, unit_prices;
  } cases[] = {
      {"per thousand: the unit price worded, tax and total per thousand", [](PriceLineInputs&) {}, two,
       Lines({P("200.00") + " /1000", P("150.00") + " /1000"}), Lines({P("40.00"), P("30.00")}),
       Lines({P("240.00"), P("180.00")}), Lines({P("200.00"), P("150.00")})},
      {"per job, any case: the selling price, tax and total as they stand, no wording",
       [](PriceLineInputs&) { Set("QTE:Unit", "Job"); }, two, Lines({P("1,000.00"), P("1,500.00")}),
       Lines({P("200.00"), P("300.00")}), Lines({P("1,200.00"), P("1,800.00")}),
       Lines({P("200.00"), P("150.00")})},
      {"each, in lower case", [](PriceLineInputs&) { Set("QTE:Unit", "each"); }, two,
       Lines({P("200.00") + " each", P("150.00") + " each"}), Lines({P("40.00"), P("30.00")}),
       Lines({P("240.00"), P("180.00")}), Lines({P("200.00"), P("150.00")})},
      {"decimals 0: whole prices, unit prices to five places",
       [](PriceLineInputs&) { dict::DEF.PriceDecimals = 0; }, two,
       Lines({P("200") + " /1000", P("150") + " /1000"}), Lines({P("40"), P("30")}),
       Lines({P("240"), P("180")}), Lines({P("200.00000"), P("150.00000")})},
      {"tax included at the code's rate on file", [](PriceLineInputs&) { Set("QTE:IncludeTax", 1); }, two,
       Lines({P("240.00") + " /1000", P("180.00") + " /1000"}), Lines({P("40.00"), P("30.00")}),
       Lines({P("240.00"), P("180.00")}), Lines({P("240.00"), P("180.00")})},
      {"tax included, but the code is not on file",
       [](PriceLineInputs&) {
         Set("QTE:IncludeTax", 1);
         // With no rate to be found for this code the prices stay at 200.00 and 150.00, yet the
         // tax column still shows 40.00 and 30.00, because it comes from the tax stored on the
         // estimate.
         Set("QTE:TaxCode", "NONE");
       },
       two, Lines({P("200.00") + " /1000", P("150.00") + " /1000"}), Lines({P("40.00"), P("30.00")}),
       Lines({P("240.00"), P("180.00")}), Lines({P("200.00"), P("150.00")})},
      {"tax included, but the first quantity carries none",
       [](PriceLineInputs&) {
         Set("QTE:IncludeTax", 1);
         // A first quantity without tax keeps tax out of the second price too, which stays at
         // 150.00 although its own tax is 30.00. The total stays at 240.00, so it is taken from
         // the stored total and not added up from price and tax.
         Set("QTE:Tax1", D("0"));
       },
       two, Lines({P("200.00") + " /1000", P("150.00") + " /1000"}), Lines({P("0.00"), P("30.00")}),
       Lines({P("240.00"), P("180.00")}), Lines({P("200.00"), P("150.00")})},
      {"a unit quantity of 0: nothing per unit", [](PriceLineInputs&) { Set("QTE:UnitQuantity2", D("0")); },
       two, Lines({P("200.00") + " /1000", P("150.00") + " /1000"}), Lines({P("40.00"), P("0.00")}),
       Lines({P("240.00"), P("0.00")}), Lines({P("200.00"), P("150.00")})},
      {"run-on converted first, taxed from its price before tax",
       [](PriceLineInputs&) {
         // Traced through, 150 at a rate of 2 is 300.00, its tax at 20 % is 60.00, and the price
         // with tax is 360.00. Taking the tax from the price that already includes it would give
         // 72.00.
         Set("QTE:Runon", D("1000"));
         Set("QTE:RunonText", "1000");
         Set("QTE:RunonPrice", D("150"));
         Set("QTE:UnitRunonPrice", D("150"));
         Set("QTE:CurrencyRate", D("2"));
         Set("QTE:IncludeTax", 1);
       },
       two + gap + "Run-on: 1,000",
       Lines({P("480.00") + " /1000", P("360.00") + " /1000"}) + gap + P("360.00") + " /1000",
       Lines({P("80.00"), P("60.00")}) + gap + P("60.00"),
       Lines({P("480.00"), P("360.00")}) + gap + P("360.00"), Lines({P("480.00"), P("360.00")})},
      {"a first quantity of 0: the run-on alone",
       [](PriceLineInputs&) {
         // The second quantity stays on the estimate but prints nothing, since a first quantity of
         // 0 ends the list. The run-on's 10.00 of tax is 20 % of its unit price of 50.
         Set("QTE:Quantity1", 0);
         Set("QTE:Runon", D("500"));
         Set("QTE:RunonText", "500");
         Set("QTE:UnitRunonPrice", D("50"));
       },
       gap + "Run-on: 500", gap + P("50.00") + " /1000", gap + P("10.00"), gap + P("60.00"), ""},
      {"first quantity only", [](PriceLineInputs& in) { in.first_quantity_only = 1; }, " 5,000",
       P("200.00") + " /1000", P("40.00"), P("240.00"), P("200.00")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Quote();
    // The decimals and the country are globals that outlast a case, so they are set again before
    // the setup runs; otherwise the case with 0 decimals would change the ones after it.
    dict::DEF.PriceDecimals = 2;
    dict::INI.CountryCode = "";
    in_ = {};
    out_ = {};
    c.setup(in_);
    EXPECT_FALSE(BuildQuotePriceLines(kProposalPrices, in_, out_));
    EXPECT_EQ(out_.Quantities.view(), c.quantities);
    EXPECT_EQ(out_.Prices.view(), c.prices);
    EXPECT_EQ(out_.Tax.view(), c.tax);
    EXPECT_EQ(out_.Total.view(), c.total);
    EXPECT_EQ(out_.UnitPrices.view(), c.unit_prices);
    // This style leaves the net column empty in each case, for a job too, whose selling price goes
    // into Prices.
    EXPECT_EQ(out_.Net.view(), "");
  }
}

// The per-job prices take three places for the country "UAE" in any case;
// the origination only for "uae" written so.
TEST_F(PerUnitPriceLines, TheOriginationsThreePlacesOnlyForTheLowerCaseCountry) {
  // The pound sign and the digits are separate literals because a hex escape takes in every hex
  // digit after it, so "\xA3" directly followed by "50" would be read as one escape.
  const struct {
    const char* country;
    const char* price_picture;
    const char* phrase;
  } cases[] = {
      {"uae", "@n~\xA3~14.3",
       "Origination \xA3"
       "50.000"},
      {"UAE", "@n~\xA3~14.3",
       "Origination \xA3"
       "50.00"},
      {"GB", "@n~\xA3~14.2",
       "Origination \xA3"
       "50.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.country);
    Quote();
    dict::INI.CountryCode = c.country;
    // The three places depend on pricing per job, so the country alone would not bring them out.
    Set("QTE:Unit", "JOB");
    Set("QTE:OrigSell1", D("50"));
    in_ = {};
    in_.orig_caption = "Origination";
    BuildQuotePriceLines(kProposalPrices, in_, out_);
    EXPECT_EQ(out_.PricePicture.view(), c.price_picture);
    EXPECT_EQ(out_.OrigPhrase.view(), c.phrase);
  }
  // The loop leaves its last country in the global, which later tests in the same run would
  // otherwise see.
  dict::INI.CountryCode = "";
}

// The estimates are stamped after their letter is written, never by the
// price lines; and a code not on file leaves no earlier estimate's rate.
TEST_F(PerUnitPriceLines, NoStampAndNoStaleTaxRate) {
  in_.set_printed = 1;
  BuildQuotePriceLines(kProposalPrices, in_, out_);
  EXPECT_EQ(dict::QTE.Printed, 0);
  // The first call must have found a tax record, or the check for 0 at the end would hold without
  // anything having been cleared.
  EXPECT_NE(dict::TAX.TaxID, 0);
  Quote();
  Set("QTE:TaxCode", "NONE");
  BuildQuotePriceLines(kProposalPrices, in_, out_);
  EXPECT_EQ(dict::TAX.TaxID, 0);
}

}  // namespace
}  // namespace tv::lib
