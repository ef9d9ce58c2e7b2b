// Quotation price lines: the price texts by currency, decimals, unit, tax,
// run-on and origination; the signatory; terms, image and line items; the
// sums of a working's sub-lines.
#include "library/documents/quotes/price_lines.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "library/documents/QuoteLineItems_report.h"
#include "tests/library/documents/quotes/price_lines_fixture.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;
using testing::D;
using testing::R14;

using testing::Lines;
using testing::P;

// Keeps one set of inputs and outputs for a whole test. Tests that call Build several times leave
// the outputs uncleared, so text that a call failed to replace would show up in the next
// comparison.
class PriceLinesTest : public testing::PriceLinesDb {
 protected:
  void SetUp() override {
    PriceLinesDb::SetUp();
    if (HasFatalFailure()) return;
    BaseQuote();
  }
  // The result is passed on unchanged; tests that need another behaviour hand in a modified copy
  // of a style.
  bool Build(const PriceLineStyle& style = kDetailedQuotePrices) {
    return BuildQuotePriceLines(style, in_, out_);
  }

  PriceLineInputs in_;
  PriceLineOutputs out_;
};

// One row of the price table. The defaults describe the usual estimate, priced per thousand
// without tax in its prices, so a case names only what departs from that.
struct PriceCase {
  const char* name;
  std::function<void(PriceLineInputs&)> setup;
  std::string quantities, net, tax, total, unit_prices;
  // Names the column that Prices is expected to repeat: the unit prices as a rule, the net amounts
  // for a job.
  enum Column { kUnitPrices, kNet, kTotal } prices = kUnitPrices;
  // Set where tax is included: SellPrices then equals the total column instead of the net one.
  bool sell_is_total = false;
  std::string unit_label = " /1000";
  std::string phrase = {};
};

TEST_F(PriceLinesTest, PriceTextsByCase) {
  // A quantity carries one leading space even when it stands alone, and the line break is CR LF.
  const std::string two = " 5,000\r\n 10,000";
  // The run-on follows after one blank line in each column, so that its entries stay level with
  // each other across the page.
  const std::string runon = "\r\n\r\n";
  const PriceCase cases[] = {
      {"two quantities in pounds", [](PriceLineInputs&) {}, two, Lines({P("1,000.00"), P("1,500.00")}),
       Lines({P("200.00"), P("300.00")}), Lines({P("1,200.00"), P("1,800.00")}),
       Lines({P("200.00"), P("150.00")})},
      {"decimals 0: whole prices, unit prices to five places",
       [](PriceLineInputs&) { dict::DEF.PriceDecimals = 0; }, two, Lines({P("1,000"), P("1,500")}),
       Lines({P("200"), P("300")}), Lines({P("1,200"), P("1,800")}), Lines({P("200.00000"), P("150.00000")})},
      {"priced per job, any case: two places and the totals column",
       [](PriceLineInputs&) {
         // For a job the amounts ignore the 0 decimals and print two places, but the unit prices
         // still go to five.
         dict::DEF.PriceDecimals = 0;
         Set("QTE:Unit", "job");
       },
       two, Lines({P("1,000.00"), P("1,500.00")}), Lines({P("200.00"), P("300.00")}),
       Lines({P("1,200.00"), P("1,800.00")}), Lines({P("200.00000"), P("150.00000")}), PriceCase::kNet, false,
       " each"},
      {"a currency shown without its symbol", [](PriceLineInputs&) { Set("QTE:Currency", "NOS"); }, two,
       Lines({R14("1,000.00"), R14("1,500.00")}), Lines({R14("200.00"), R14("300.00")}),
       Lines({R14("1,200.00"), R14("1,800.00")}), Lines({R14("200.00"), R14("150.00")})},
      {"tax included: unit prices with tax, the net line without",
       [](PriceLineInputs&) { Set("QTE:IncludeTax", 1); }, two, Lines({P("1,000.00"), P("1,500.00")}),
       Lines({P("200.00"), P("300.00")}), Lines({P("1,200.00"), P("1,800.00")}),
       Lines({P("240.00"), P("180.00")}), PriceCase::kUnitPrices, true},
      {"tax of 17.5 % on a unit price of 10 at four places",
       [](PriceLineInputs&) {
         // The unit prices follow the changed rate: 10 x 1.175 = 11.75 and 20 x 1.175 = 23.50. The
         // tax and total columns do not move, because they are printed from the amounts stored on
         // the quote.
         dict::DEF.PriceDecimals = 4;
         Set("QTE:Unit", "EACH");
         Set("QTE:IncludeTax", 1);
         Set("QTE:TaxRate", D("17.5"));
         Set("QTE:UnitPrice1", D("10"));
         Set("QTE:UnitPrice2", D("20"));
       },
       two, Lines({P("1,000.0000"), P("1,500.0000")}), Lines({P("200.0000"), P("300.0000")}),
       Lines({P("1,200.0000"), P("1,800.0000")}), Lines({P("11.7500"), P("23.5000")}), PriceCase::kUnitPrices,
       true, " each"},
      {"uae: three places per job and in the origination",
       [](PriceLineInputs& in) {
         dict::INI.CountryCode = "uae";
         Set("QTE:Unit", "JOB");
         Set("QTE:OrigSell1", D("50"));
         // The trailing spaces are deliberate input: the phrase must come out with a single space
         // between caption and amount.
         in.orig_caption = "Origination  ";
       },
       two, Lines({P("1,000.000"), P("1,500.000")}), Lines({P("200.000"), P("300.000")}),
       Lines({P("1,200.000"), P("1,800.000")}), Lines({P("200.00"), P("150.00")}), PriceCase::kNet, false,
       " each",
       "Origination \xA3"
       "50.000"},
      {"UAE in capitals: the origination alike",
       [](PriceLineInputs& in) {
         dict::INI.CountryCode = "UAE";
         Set("QTE:Unit", "JOB");
         Set("QTE:OrigSell1", D("50"));
         in.orig_caption = "Origination";
       },
       two, Lines({P("1,000.000"), P("1,500.000")}), Lines({P("200.000"), P("300.000")}),
       Lines({P("1,200.000"), P("1,800.000")}), Lines({P("200.00"), P("150.00")}), PriceCase::kNet, false,
       " each",
       "Origination \xA3"
       "50.000"},
      {"first quantity only, converted: tax and total like the net",
       [](PriceLineInputs& in) {
         // At 1.25 the four amounts become 1,250.00, 250.00, 1,500.00 and 250.00. The tax and
         // total have to be converted along with the net, or the three would no longer add up.
         in.first_quantity_only = 1;
         Set("QTE:CurrencyRate", D("1.25"));
       },
       " 5,000", P("1,250.00"), P("250.00"), P("1,500.00"), P("250.00")},
      {"run-on under the prices",
       [](PriceLineInputs&) {
         Set("QTE:Runon", D("1000"));
         // A run-on text that is a number is printed with its thousands separator; the next case
         // shows that other wording is printed as it stands.
         Set("QTE:RunonText", "1000");
         // Tax and total of the run-on are worked out from this price: 20 % of 150 is 30.00, which
         // makes 180.00. Its unit price is 150.00, since 1,000 pieces are exactly one unit of a
         // thousand.
         Set("QTE:RunonPrice", D("150"));
       },
       two + runon + "Run-on: 1,000", Lines({P("1,000.00"), P("1,500.00")}) + runon + P("150.00"),
       Lines({P("200.00"), P("300.00")}) + runon + P("30.00"),
       Lines({P("1,200.00"), P("1,800.00")}) + runon + P("180.00"),
       Lines({P("200.00"), P("150.00")}) + runon + P("150.00")},
      {"run-on converted and with tax",
       [](PriceLineInputs&) {
         Set("QTE:Runon", D("1000"));
         Set("QTE:RunonText", "a thousand more");
         Set("QTE:RunonPrice", D("150"));
         // Conversion comes before tax: 150 x 2 = 300.00 net, 60.00 tax and 360.00 in total. The
         // unit price of the run-on includes the tax as well, like those of the two quantities
         // above it.
         Set("QTE:CurrencyRate", D("2"));
         Set("QTE:IncludeTax", 1);
       },
       two + runon + "Run-on: a thousand more", Lines({P("2,000.00"), P("3,000.00")}) + runon + P("300.00"),
       Lines({P("400.00"), P("600.00")}) + runon + P("60.00"),
       Lines({P("2,400.00"), P("3,600.00")}) + runon + P("360.00"),
       Lines({P("480.00"), P("360.00")}) + runon + P("360.00"), PriceCase::kUnitPrices, true},
      {"origination shown apart: prices without it, unit prices anew",
       [](PriceLineInputs& in) {
         in.separate_origination = 1;
         in.orig_caption = "Origination:";
         // The net falls from 1,000.00 to 900.00 and the unit price with it, 900 / 5,000 x 1,000 =
         // 180.00; the second gives 1,400 / 10,000 x 1,000 = 140.00. Tax and total keep the
         // origination in them.
         Set("QTE:OrigSell1", D("100"));
         Set("QTE:OrigSell2", D("100"));
       },
       two, Lines({P("900.00"), P("1,400.00")}), Lines({P("200.00"), P("300.00")}),
       Lines({P("1,200.00"), P("1,800.00")}), Lines({P("180.00"), P("140.00")}), PriceCase::kUnitPrices,
       false, " /1000",
       "Origination: \xA3"
       "100.00"},
      {"a rate of 0 leaves the base currency", [](PriceLineInputs&) { Set("QTE:CurrencyRate", D("0")); }, two,
       Lines({P("1,000.00"), P("1,500.00")}), Lines({P("200.00"), P("300.00")}),
       Lines({P("1,200.00"), P("1,800.00")}), Lines({P("200.00"), P("150.00")})},
      {"a first quantity of 0: only the run-on, per nothing priced at nothing",
       [](PriceLineInputs&) {
         Set("QTE:Quantity1", 0);
         Set("QTE:Runon", D("500"));
         Set("QTE:RunonText", "500");
         Set("QTE:RunonPrice", D("50"));
         // The unit price of the run-on is its price per piece times this number, so 50 / 500 x 0
         // prints as 0.00, while net, tax and total are not affected.
         Set("QTE:UnitPer1", D("0"));
       },
       runon + "Run-on: 500", runon + P("50.00"), runon + P("10.00"), runon + P("60.00"), runon + P("0.00")},
  };
  // The summary letter prices as the detailed one does.
  for (const PriceLineStyle* style : {&kDetailedQuotePrices, &kSummaryQuotePrices})
    for (const auto& c : cases) {
      // The trace carries the style as well as the case, because the same cases run once for each
      // of the two styles.
      SCOPED_TRACE(std::string(style->name) + ": " + c.name);
      BaseQuote();
      // Set before the setup so that decimals or a country chosen by one case do not reach the
      // next.
      dict::DEF.PriceDecimals = 2;
      dict::INI.CountryCode = "";
      in_ = {};
      c.setup(in_);
      EXPECT_FALSE(Build(*style));
      EXPECT_EQ(out_.Quantities.view(), c.quantities);
      EXPECT_EQ(out_.Net.view(), c.net);
      EXPECT_EQ(out_.Tax.view(), c.tax);
      EXPECT_EQ(out_.Total.view(), c.total);
      EXPECT_EQ(out_.UnitPrices.view(), c.unit_prices);
      // Prices is compared with the expected text of the column it repeats, so a table row does
      // not have to spell the same text out twice.
      const std::string prices = c.prices == PriceCase::kNet     ? c.net
                                 : c.prices == PriceCase::kTotal ? c.total
                                                                 : c.unit_prices;
      EXPECT_EQ(out_.Prices.view(), prices);
      EXPECT_EQ(out_.SellPrices.view(), c.sell_is_total ? c.total : c.net);
      EXPECT_EQ(out_.UnitLabel.view(), c.unit_label);
      EXPECT_EQ(out_.OrigPhrase.view(), c.phrase);
    }
}

TEST_F(PriceLinesTest, PicturesByDecimalsUnitCountryAndSymbol) {
  // The last two members are the number pictures expected for amounts and for unit prices, which
  // differ when the decimals are 0 or out of range, or where a job has a rule of its own.
  struct Case {
    int decimals;
    const char* unit;
    const char* country;
    const char* currency;
    const char* price;
    const char* unit_price;
  };
  const Case cases[] = {
      {0, "EACH", "", "GBP", "@n~\xA3~14", "@n~\xA3~14.5"},
      {1, "EACH", "", "GBP", "@n~\xA3~14.1", "@n~\xA3~14.1"},
      {3, "1000", "", "GBP", "@n~\xA3~14.3", "@n~\xA3~14.3"},
      {4, "EACH", "", "NOS", "@n14.4", "@n14.4"},
      {7, "EACH", "", "GBP", "@n~\xA3~14.2", "@n~\xA3~14.5"},  // out of range: two and five
      {0, "Job", "", "GBP", "@n~\xA3~14.2", "@n~\xA3~14.5"},
      {0, "JOB", "uae ", "NOS", "@n14.3", "@n14.5"},
      {2, "EACH", "UAE", "EUR", "@n~\x80~14.2", "@n~\x80~14.2"},  // the country changes per-job prices only
  };
  for (const auto& c : cases) {
    BaseQuote();
    // The country, unit and decimals are set on top of a fresh quote in each round, since the call
    // may have rewritten the unit of the quote before. The country "uae " with its trailing space
    // must count as "uae".
    dict::DEF.PriceDecimals = static_cast<std::int16_t>(c.decimals);
    dict::INI.CountryCode = c.country;
    Set("QTE:Unit", c.unit);
    Set("QTE:Currency", c.currency);
    Build();
    EXPECT_EQ(out_.PricePicture.view(), c.price) << c.decimals << " " << c.unit << " " << c.currency;
    EXPECT_EQ(out_.UnitPricePicture.view(), c.unit_price) << c.decimals << " " << c.unit << " " << c.currency;
  }
}

TEST_F(PriceLinesTest, UnitWordingAfterTheUnitPrices) {
  // A number is printed after a slash, a pad takes its wording from the quote, and an area follows
  // the setting for units. A unit with no wording of its own, such as SHEET, leaves the label
  // empty.
  struct Case {
    const char* unit;
    const char* units_setting;
    const char* label;
  };
  const Case cases[] = {{"1000", "METRIC", " /1000"},      {"250", "METRIC", " /250"},
                        {"each", "METRIC", " each"},       {"Job", "METRIC", " each"},
                        {"PAD", "METRIC", " /pad of 50"},  {"area", "METRIC", " /sq.metre"},
                        {"AREA", "IMPERIAL", " /sq.foot"}, {"SHEET", "METRIC", ""}};
  for (const auto& c : cases) {
    BaseQuote();
    Set("QTE:Unit", c.unit);
    // Given in each round but used for PAD alone; the other expected labels show that it does not
    // leak into them.
    Set("QTE:PadText", "pad of 50");
    dict::DEF.Units = c.units_setting;
    Build();
    EXPECT_EQ(out_.UnitLabel.view(), c.label) << c.unit;
  }
}

// The demo's quote 1002: stored in pounds, quoted in euros at 1.16 with 20 % tax.
TEST_F(PriceLinesTest, EuroQuoteAtItsRateWithTaxAndTotalConverted) {
  // Empties the fixture's quote first, so that its second quantity and its amounts cannot appear
  // beside the single quantity set below.
  dict::Access::QUOTES.Clear();
  Set("QTE:QuoteID", 1002);
  Set("QTE:Currency", "EUR");
  // Each stored amount is multiplied by this: 1,890.00 becomes 2,192.40, the tax of 378.00 becomes
  // 438.48 and the total of 2,268.00 becomes 2,630.88.
  Set("QTE:CurrencyRate", D("1.16"));
  Set("QTE:TaxCode", "S20");
  Set("QTE:TaxRate", D("20"));
  Set("QTE:Unit", "JOB");
  Set("QTE:Quantity1", 1000);
  Set("QTE:QuantityText1", "1000");
  Set("QTE:SellingPrice1", D("1890.00"));
  Set("QTE:UnitPrice1", D("1890.00"));
  Set("QTE:Tax1", D("378.00"));
  Set("QTE:Total1", D("2268.00"));
  Build();
  EXPECT_EQ(out_.Net.view(), R14("\x80"
                                 "2,192.40"));
  EXPECT_EQ(out_.Tax.view(), R14("\x80"
                                 "438.48"));
  EXPECT_EQ(out_.Total.view(), R14("\x80"
                                   "2,630.88"));
  // A job has no price per unit to show, so its price column repeats the net amounts.
  EXPECT_EQ(out_.Prices.view(), out_.Net.view());
  // The call replaces the unit in the quote's buffer. A second call on the same buffer would no
  // longer see a job, which is why the looping tests set the quote up again.
  EXPECT_EQ(Get("QTE:Unit"), "each");
  // The output keeps the price before conversion, while the field of the quote itself is
  // overwritten with the converted one.
  EXPECT_EQ(out_.SellingPrice[0].get().ToString(), "1890.00");  // as stored
  EXPECT_EQ(Get("CUR:Description"), "Euro");
  EXPECT_EQ(Get("TAX:TaxRate"), "20");
}

TEST_F(PriceLinesTest, EveryQuantityIsConvertedWhenOnlyTheFirstIsShown) {
  in_.first_quantity_only = 1;
  Set("QTE:CurrencyRate", D("1.25"));
  Set("QTE:IncludeTax", 1);
  Build();
  // 1,500 x 1.25 = 1,875. The quantity that is not shown is still converted but left without tax,
  // whereas the first goes on from 1,250 to 1,500 at 20 %.
  EXPECT_EQ(Get("QTE:SellingPrice2"), "1875");  // converted, tax not added
  EXPECT_EQ(Get("QTE:SellingPrice1"), "1500");  // converted, then tax added
}

TEST_F(PriceLinesTest, NothingOfTheQuoteBeforeIsKept) {
  Set("QTE:OrigSell1", D("40"));
  in_.orig_caption = "Origination";
  Build();
  EXPECT_EQ(out_.OrigPhrase.view(),
            "Origination \xA3"
            "40.00");
  EXPECT_EQ(out_.SellingPrice[1].get().ToString(), "1500.00");

  BaseQuote();
  // The stored price of the second quantity is not touched here; its output must nevertheless be
  // zero and not the 1500.00 of the call before.
  Set("QTE:Quantity2", 0);  // the next quote has one quantity and no origination
  Build();
  EXPECT_EQ(out_.OrigPhrase.view(), "");
  EXPECT_EQ(out_.SellingPrice[0].get().ToString(), "1000.00");
  EXPECT_TRUE(out_.SellingPrice[1].get().IsZero());
  EXPECT_EQ(out_.Net.view(), P("1,000.00"));
}

TEST_F(PriceLinesTest, OriginationShownApartGivesEuroPrices) {
  in_.separate_origination = 1;
  Set("QTE:OrigSell1", D("100"));
  // Rounding the rate to 1.1235 before multiplying is what the expected figures rest on: 900 x
  // 1.123456 would give 1,011.11 instead of 1,011.15.
  Set("QTE:EuroRate", D("1.123456"));  // used at four places
  Build();
  EXPECT_EQ(Get("QTE:SellingPrice1"), "900");
  // The unit price is 900 / 5,000 x 1,000. It has to be worked out before the euro unit price,
  // which is taken from it and not from the 200 stored on the quote.
  EXPECT_EQ(Get("QTE:UnitPrice1"), "180");             // recomputed for 5,000 per thousand
  EXPECT_EQ(Get("QTE:EuroSellingPrice1"), "1011.15");  // 900 x 1.1235
  EXPECT_EQ(Get("QTE:EuroUnitPrice1"), "202.23");      // 180 x 1.1235
  EXPECT_EQ(Get("QTE:EuroSellingPrice2"), "1685.25");  // 1,500 x 1.1235: no origination on the second
}

TEST_F(PriceLinesTest, SignatoryByRole) {
  // The signee names a role and the sign user is the fallback. The request flag goes before both:
  // with it set, even "Rep" resolves to the estimator.
  struct Case {
    const char* signee;
    std::uint8_t rfq;
    const char* sign_user;
    const char* name;
    const char* title;
    const char* signature;
  };
  // The demo's estimator signs with an image whose path the 60-character
  // text keeps only the start of; the others have no signature.
  const std::string est = (dir_ / "images" / "signatures" / "est.png").string().substr(0, 60);
  const Case cases[] = {
      {"Estimator", 0, "SGN", "Ed Estimator", "Senior estimator", est.c_str()},
      {"ESTIMATOR", 0, "SGN", "Ed Estimator", "Senior estimator", est.c_str()},  // one resolver, any case
      {"Rep", 0, "SGN", "Jane Rep", "", ""},
      {"manager", 0, "SGN", "Alex Admin", "", ""},  // the client's manager
      {"", 0, "SGN", "Sam Signer", "Director", "S. Signer"},
      {"Other", 0, "SGN", "Sam Signer", "Director", "S. Signer"},
      {"Other", 0, "ZZZ", "Alex Admin", "", ""},  // no such user: the logged-in one
      {"Rep", 1, "SGN", "Ed Estimator", "Senior estimator",
       est.c_str()},  // a request for quotation: the estimator
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.signee) + "/" + std::to_string(c.rfq));
    BaseQuote();
    Set("QTE:Signee", c.signee);
    Set("QTE:SignUser", c.sign_user);
    // The inputs are not reset in this loop, so the flag is written in each round, also when it is
    // 0.
    in_.request_for_quote = c.rfq;
    Build();
    EXPECT_EQ(Get("QTE:Signatory"), c.name);
    EXPECT_EQ(Get("QTE:JobTitle"), c.title);
    EXPECT_EQ(Get("SUser_:Title"), c.title);  // a title not shown is not there to print
    EXPECT_EQ(out_.Signature.clipped(), c.signature);
  }
}

TEST_F(PriceLinesTest, TheSenderOfTheMailUsesTheSameResolver) {
  // The resolver is called directly here, without Build, so the client's manager has to be put in
  // place by hand. It returns the user's code, not the name, and an empty or unknown role gives
  // the quote's sign user.
  dict::CLI.Manager = "ADM";
  EXPECT_EQ(SignatoryUser("estimator"), "EST");
  EXPECT_EQ(SignatoryUser("REP"), "JSR");
  EXPECT_EQ(SignatoryUser("Manager"), "ADM");
  EXPECT_EQ(SignatoryUser(""), "SGN");
  EXPECT_EQ(SignatoryUser("OTHER"), "SGN");
}

TEST_F(PriceLinesTest, RequestForQuotationMakesTheSupplierContactCurrent) {
  Put("CON", {{"ContactID", 9501}, {"Name", "Sue Supplier"}});
  BaseQuote();
  // With the buffer emptied, the name checked below can only have come from a lookup made during
  // the call.
  dict::Access::CONTACT.Clear();
  in_.request_for_quote = 1;
  in_.supplier_contact = 9501;
  Build();
  EXPECT_EQ(Get("CON:Name"), "Sue Supplier");

  dict::Access::CONTACT.Clear();
  // Works on a copy, so the shared style is left as it is for other tests. The request and its
  // contact are still in the inputs, but with this switch off the contact must not be looked up.
  PriceLineStyle no_suppliers = kDetailedQuotePrices;
  no_suppliers.supplier_mode = false;
  Build(no_suppliers);
  EXPECT_EQ(Get("CON:Name"), "");
  EXPECT_EQ(Get("QTE:Signatory"), "Ed Estimator");  // signed by QTE:Signee
}

TEST_F(PriceLinesTest, DefaultTermsByPaymentKind) {
  // The client's own terms win; the default for the kind of payment fills in only where they are
  // empty, and a kind without a rule of its own gets the 30 days.
  struct Case {
    const char* payment;
    const char* own;
    const char* expected;
  };
  const Case cases[] = {{"prepay", "", "Payment with order."},
                        {"COD", "", "Cash on delivery."},
                        {"ACCOUNT", "", "30 days net."},
                        {"PREPAY", "Our own terms", "Our own terms"}};
  for (const auto& c : cases) {
    BaseQuote();
    dict::CLI.Payment = c.payment;
    // Written in each round because the call stores the default in this same field. Left alone,
    // the terms of the first case would be taken as the client's own in the second.
    dict::CLI.QuoteTerms = c.own;
    Build();
    EXPECT_EQ(Get("CLI:QuoteTerms"), c.expected) << c.payment;
  }
}

TEST_F(PriceLinesTest, ImagePathUnderTheQuotesFolderBeforeTheImagesAreBound) {
  Set("QTE:ImageFile", "leaflet.png");
  std::string seen;
  int calls = 0;
  // The callback notes the path as it stands at the moment of binding. A check after the call
  // alone could not tell whether the path was completed before or after the images were bound.
  in_.bind_images = [&] {
    seen = Get("QTE:ImageFile");
    ++calls;
  };
  Build();
  EXPECT_EQ(seen, "/images/quotes/leaflet.png");
  EXPECT_EQ(calls, 1);
}

TEST_F(PriceLinesTest, LineItemsWhenAskedForAndExtrasAlways) {
  // Both rows are stored before the first call and stay the same throughout; only the two switches
  // below change what is printed from them.
  Working(9201, 1, "L", 9101, "Artwork", 0, 1, "", "100.00", "120.00");
  Working(9207, 2, "X", 0, "Spot UV varnish", 0, 0, "", "30.00", "40.00", 1, 0);
  BaseQuote();
  Build();  // not detailed
  EXPECT_EQ(out_.LineItemText.clipped(), "");
  EXPECT_EQ(out_.ExtrasText.clipped(), "Optional extras:\r\nSpot UV varnish");
  // The empty first line keeps the quantities level with the varnish, one line below the heading
  // of the extras.
  EXPECT_EQ(out_.ExtrasQty.clipped(), "\r\n5000    10000");

  in_.detailed = 1;
  Build();  // detailed, but the quote has no line items
  EXPECT_EQ(out_.LineItemText.clipped(), "");

  // Line items need both this mark on the quote and the detailed input; the two calls before had
  // one or neither of them.
  Set("QTE:HasLineItems", 1);
  Build();
  EXPECT_EQ(out_.LineItemText.clipped(), "Your price includes:\r\nDesign and artwork");
  EXPECT_EQ(out_.ExtrasText.clipped(), "Optional extras:\r\nSpot UV varnish");  // emptied, not doubled
}

TEST_F(PriceLinesTest, StampFirstSavesTheEstimateAsPrinted) {
  Put("QTE", {{"QuoteID", 9001}, {"Number", 9001}, {"Currency", "GBP"}, {"Quantity1", 1000}});
  dict::Access::QUOTES.Open();
  // Clearing, setting the key and fetching makes the stored row current, which is what the stamp
  // is saved to. The fetch is asserted because the rest of the test means nothing without that
  // row.
  dict::Access::QUOTES.Clear();
  Set("QTE:QuoteID", 9001);
  ASSERT_EQ(dict::Access::QUOTES.TryFetch(dict::QTE_QuoteIDKey), 0);
  PriceLineStyle stamping = kDetailedQuotePrices;
  // The style permits the stamp and the input asks for it. The first call below has the style
  // alone and must leave the estimate unprinted.
  stamping.stamp_first = true;
  Build(stamping);  // SETPRINTED not asked for
  dict::Access::QUOTES.TryFetch(dict::QTE_QuoteIDKey);
  EXPECT_EQ(Get("QTE:Printed"), "0");
  in_.set_printed = 1;
  Build(stamping);
  // Empties the buffer before reading the row again, so the checks see what was saved and not what
  // the call left in memory.
  dict::Access::QUOTES.Clear();
  Set("QTE:QuoteID", 9001);
  ASSERT_EQ(dict::Access::QUOTES.TryFetch(dict::QTE_QuoteIDKey), 0);
  EXPECT_EQ(Get("QTE:Printed"), "1");
  EXPECT_EQ(Get("QTE:PrintedBy"), "ADM");
  EXPECT_EQ(Get("QTE:SellingPrice1"), "0");  // the print values were not saved
  dict::Access::QUOTES.Close();
}

TEST_F(PriceLinesTest, FilesOpenedForTheCallAreClosedAndTheRunsStayOpen) {
  // The two halves differ only in who opened the files: those the call opened itself must be
  // closed again, those already open must be left open for their owner.
  const auto files = PriceLineFiles();
  Build();
  for (auto* f : files) EXPECT_FALSE(f->Opened()) << f->Schema().file;
  for (auto* f : files) ASSERT_EQ(f->Open(), 0);
  BaseQuote();
  Build();
  for (auto* f : files) {
    EXPECT_TRUE(f->Opened()) << f->Schema().file;
    // Closes what this test opened, once the check has seen that the call did not.
    f->Close();
  }
}

TEST_F(PriceLinesTest, TabTextsForStylesThatPrintThem) {
  // The inputs hold only pointers to these two buffers, so they have to live until the last call
  // that uses them.
  CString<10001> values;
  CString<2001> prompts;
  in_.tab_values = &values;
  in_.tab_prompts = &prompts;
  Build();  // the detailed quotation prints its tabs itself
  EXPECT_EQ(prompts.view(), "");
  PriceLineStyle with_tabs = kDetailedQuotePrices;
  // The same buffers are filled once this is on. Prompts and values are parallel texts, a line of
  // one belonging to the same line of the other.
  with_tabs.tab_texts = true;
  Set("QTE:QuoteID", 1);  // the demo estimate with tab texts
  Build(with_tabs);
  EXPECT_EQ(prompts.view().substr(0, 7), "Title:\r");
  EXPECT_EQ(values.view().substr(0, 13), "A5 leaflets\r\n");
  EXPECT_NE(prompts.view().find("Size:"), std::string_view::npos);
}

TEST_F(PriceLinesTest, OutputsAreBoundByName) {
  const auto fields = PriceLineFields(out_);
  // Returns a pointer into the list above, or null for a name that is not bound. The loop takes
  // its entries by reference; with copies the pointer would be left dangling after the return.
  auto find = [&](std::string_view name) -> const FieldRef* {
    for (const auto& [n, ref] : fields)
      if (n == name) return &ref;
    return nullptr;
  };
  ASSERT_NE(find("LOC:Net"), nullptr);
  EXPECT_EQ(find("LOC:Net")->addr, static_cast<void*>(&out_.Net));
  // The unconverted selling prices by their use-names, brackets included.
  ASSERT_NE(find("LOC:SellingPrice[3]"), nullptr);
  // The number in the name counts from 1 and the array from 0, so [3] is bound to element 2.
  // Comparing addresses shows that a report reads the output itself and not a copy.
  EXPECT_EQ(find("LOC:SellingPrice[3]")->addr, static_cast<void*>(&out_.SellingPrice[2]));
  EXPECT_EQ(find("LOC:SellingPrice[3]")->places, 2);
  EXPECT_EQ(find("LOC:LineItemText")->kind, Kind::String);
  EXPECT_EQ(find("LOC:LineItemText")->size, 5000u);
  for (const char* name :
       {"LOC:Signature", "LOC:OrigPhrase", "LOC:Quantities", "LOC:Tax", "LOC:Total", "LOC:UnitPrices",
        "LOC:Prices", "LOC:SellPrices", "LOC:LineItemQty", "LOC:LineItemPrices", "LOC:ExtrasQty",
        "LOC:ExtrasText", "LOC:ExtrasPrices", "LOC:UnitLabel"})
    EXPECT_NE(find(name), nullptr) << name;
}

class SumQuoteWorkingsTest : public testing::PriceLinesDb {};

TEST_F(SumQuoteWorkingsTest, DirectValidSubLinesAddIntoTheWorkingForTheQuotesQuantities) {
  // The same amount goes into all twelve money columns, so one expected sum serves for cost, net,
  // tax and total, and a column left out of the addition stands out.
  auto row = [](std::int32_t id, std::int32_t parent, int valid, int print_line, const char* amount) {
    Put("QTW", {{"WorkingID", id},
                {"QuoteID", 9001},
                {"Sequence", static_cast<int>(id - 9300)},
                {"ParentID", parent},
                {"Valid", valid},
                {"PrintLine", print_line},
                {"Cost1", D(amount)},
                {"Net1", D(amount)},
                {"Tax1", D(amount)},
                {"Total1", D(amount)},
                {"Cost2", D(amount)},
                {"Net2", D(amount)},
                {"Tax2", D(amount)},
                {"Total2", D(amount)},
                {"Cost3", D(amount)},
                {"Net3", D(amount)},
                {"Tax3", D(amount)},
                {"Total3", D(amount)}});
  };
  row(9301, 0, 1, 1, "100.00");
  row(9302, 9301, 1, 0, "10.25");    // added
  row(9303, 9301, 1, 1, "1000.00");  // printed as a line of its own
  row(9304, 9301, 0, 0, "1000.00");  // not valid
  row(9305, 9302, 1, 0, "1000.00");  // a level further down
  row(9306, 9301, 1, 0, "0.75");     // added
  BaseQuote();                       // two quantities
  auto& workings = dict::Access::WORKINGS;
  workings.Open();
  // The estimate's workings as a walk keeps them, and those of another estimate.
  QuoteWorkingRows kept, other;
  // Marks the rows as a finished walk; the list for the other estimate stays empty on purpose, so
  // using it by mistake would add nothing and leave 100.
  kept.walked = other.walked = true;
  kept.quote = 9001;
  other.quote = 9002;
  for (auto rows = EstimateRows(workings, dict::QTW_QuoteIDSequenceKey, 9001); rows.Next();) {
    const auto b = workings.Buffer();
    // The bytes are copied because the file has a single buffer, which the next row of the walk
    // overwrites.
    kept.rows.push_back({workings.File().CurrentRow(), {b.begin(), b.end()}, nullptr});
  }
  ASSERT_EQ(kept.rows.size(), 6u);
  // Read again, found among the kept rows, or (kept for another estimate) read again.
  const QuoteWorkingRows* const cases[] = {nullptr, &kept, &other};
  for (const QuoteWorkingRows* rows : cases) {
    SCOPED_TRACE(rows == nullptr ? "read" : rows == &kept ? "kept" : "another's");
    // The sums are added into the current record, so the working is fetched afresh for each case;
    // going on from the last result would add the sub-lines twice.
    workings.Clear();
    dict::QTW.WorkingID = 9301;
    ASSERT_EQ(workings.TryFetch(dict::QTW_WorkingIDKey), 0);
    SumQuoteWorkings(rows);
    for (const char* f : {"Cost", "Net", "Tax", "Total"}) {
      // 100.00 + 10.25 + 0.75 = 111. Any one of the three rejected rows would add another 1,000,
      // so a wrong test for validity, printing or parent shows at once.
      EXPECT_EQ(Get(std::string("QTW:") + f + "1"), "111") << f;
      EXPECT_EQ(Get(std::string("QTW:") + f + "2"), "111") << f;
      EXPECT_EQ(Get(std::string("QTW:") + f + "3"), "100") << f;  // the quote has no third quantity
    }
  }
  workings.Close();
}

}  // namespace
}  // namespace tv::lib
