/*
 * Prepares the database and record buffers that price tests start from, and builds the padded text
 * they expect. SetUp inserts the shared rows and fills the global and default records; a derived
 * fixture then adds workings with Working and loads the estimate with BaseQuote. Rows made by Put
 * and Working go into the tables, while BaseQuote and Set change only the buffer in memory. A test
 * can therefore alter one estimate field with Set just before the call it checks, but has to do so
 * after BaseQuote, which clears the buffer.
 */
#pragma once
// A demo database with the rows the price-line tests price: a tax rate, a
// currency shown without symbol, a signatory, items with and without a
// specification, and the workings of estimate 9001.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/globals.h"
#include "modules/dictionary/registry.h"
#include "tests/modules/dictionary/demo_fixture.h"

namespace tv::lib::testing {

namespace dict = tv::dictionary;

using Row = std::initializer_list<std::pair<std::string_view, Value>>;

// Takes text rather than a floating-point number, so amounts such as 17.5 are given digit by
// digit.
inline Value D(const char* text) { return Value(Decimal::Parse(text)); }

// A right-justified amount as the 14-wide pictures show it.
inline std::string R14(std::string_view s) { return std::string(14 - s.size(), ' ') + std::string(s); }
// A sterling amount as a price column prints it.
inline std::string P(std::string_view amount) { return R14("\xA3" + std::string(amount)); }
// Lines joined by CR LF.
inline std::string Lines(std::initializer_list<std::string> lines) {
  std::string s;
  for (const auto& l : lines) {
    // Compares addresses, not contents, so a line equal to the first still gets its separator.
    // {"a", "a"} gives a, CR LF, a; an empty list gives an empty string.
    if (&l != lines.begin()) s += "\r\n";
    s += l;
  }
  return s;
}

class PriceLinesDb : public dict::testing::DemoDb {
 protected:
  void SetUp() override {
    DemoDb::SetUp();
    if (HasFatalFailure()) return;
    Put("TAX", {{"TaxID", 901}, {"TaxCode", "S20"}, {"TaxRate", D("20")}});
    Put("TAX", {{"TaxID", 902}, {"TaxCode", "S175"}, {"TaxRate", D("17.5")}});
    // The symbol is filled although NoSymbol is 1, so a price that ignored the flag would show an
    // X.
    Put("CUR", {{"CurrencyID", 904},
                {"Currency", "NOS"},
                {"Symbol", "X"},
                {"Description", "No symbol  "},
                {"NoSymbol", 1}});
    Put("SUser_", {{"No", 90},
                   {"User", "SGN"},
                   {"Fullname", "Sam Signer"},
                   {"Title", "Director"},
                   {"ShowTitle", 1},
                   {"Signature", "S. Signer"}});
    Put("LBR", {{"LabourID", 9101}, {"Code", "ART"}, {"Specification", "Design and artwork"}});
    // Has no specification, unlike the labour and outwork rows beside it.
    Put("MTL", {{"MaterialID", 9102}, {"Code", "PAP"}});
    Put("OW", {{"OutworkID", 9103}, {"Code", "LAM"}, {"Specification", "Matt lamination"}});
    dict::GLO::NONTHREADED.LoginUser = "ADM";
    dict::GLO::NONTHREADED.ImagesFolder = "/images";
    // Cleared before the fields are set, so nothing an earlier test left in the record carries
    // over.
    dict::Access::DEFAULTS.Clear();
    dict::DEF.PriceDecimals = 2;
    dict::DEF.Units = "METRIC";
    dict::DEF.PrepayTerms = "Payment with order.";
    dict::DEF.CODTerms = "Cash on delivery.";
    dict::DEF.AccountTerms = "30 days net.";
    dict::Access::TOLVAN.Clear();
  }
  void TearDown() override {
    // These globals outlive the test object. The defaults and estimate buffers are not reset here,
    // as SetUp and BaseQuote clear them before use.
    dict::GLO::NONTHREADED.LoginUser = "";
    dict::GLO::NONTHREADED.ImagesFolder = "";
    DemoDb::TearDown();
  }

  // Inserts one row; labels are the file's fields without prefix.
  static void Put(std::string_view prefix, Row fields) {
    auto* file = dict::FindFileManager(prefix);
    ASSERT_NE(file, nullptr) << prefix;
    file->Open();
    // Fields the row does not name keep their cleared values instead of those of the row put
    // before.
    file->Clear();
    for (const auto& [label, value] : fields) {
      // Joins prefix and label, so QTW and WorkingID become QTW:WorkingID. An unknown label fails
      // the test here and the row is not inserted.
      const FieldRef ref = dict::FindFieldRef(std::string(prefix) + ":" + std::string(label));
      ASSERT_TRUE(ref.valid()) << prefix << ":" << label;
      ref.Set(value);
    }
    // An expectation rather than an assertion, so the file is still closed when the insert fails,
    // for instance on a duplicate key.
    EXPECT_EQ(file->TryInsert(), 0) << prefix;
    file->Close();
  }

  // Needs the full label with its prefix, such as QTE:TaxRate, where Put adds the prefix itself.
  static void Set(std::string_view label, const Value& v) {
    const FieldRef ref = dict::FindFieldRef(label);
    ASSERT_TRUE(ref.valid()) << label;
    ref.Set(v);
  }
  // The label has to exist, as the look-up is used without the check that Set makes.
  static std::string Get(std::string_view label) { return dict::FindFieldRef(label).Get().ToString(); }

  // One working of estimate 9001.
  static void Working(std::int32_t id, int sequence, const char* type, std::int32_t item,
                      const char* description, std::int32_t parent, int print_line, const char* has_tasks,
                      const char* net1, const char* net2, int extra = 0, int valid = 1,
                      const char* parent_type = "") {
    // The item number goes into all three item fields, and the type tells which one counts.
    // Quantities are fixed at 5000 and 10000, and the totals are the nets with 20 % tax: 100.00
    // becomes 120.00.
    Put("QTW", {{"WorkingID", id},
                {"QuoteID", 9001},
                {"Sequence", sequence},
                {"Type", type},
                {"LabourID", item},
                {"MaterialID", item},
                {"OutworkID", item},
                {"Description", description},
                {"ParentID", parent},
                {"ParentType", parent_type},
                {"PrintLine", print_line},
                {"HasTasks", has_tasks},
                {"Extra", extra},
                {"Valid", valid},
                {"BaseQuantity1", D("5000")},
                {"BaseQuantity2", D("10000")},
                {"Net1", D(net1)},
                {"Net2", D(net2)},
                {"Total1", Value(Decimal::Parse(net1) * Decimal::Parse("1.2"))},
                {"Total2", Value(Decimal::Parse(net2) * Decimal::Parse("1.2"))}});
  }

  // Estimate 9001 in the QUOTES buffer: 5,000 and 10,000 in pounds, per
  // thousand, 20 % tax not included.
  static void BaseQuote() {
    // Has to come first: it empties the whole record, including any fields not set below.
    dict::Access::QUOTES.Clear();
    Set("QTE:QuoteID", 9001);
    Set("QTE:Number", 9001);
    Set("QTE:Title", "A5 leaflets");
    Set("QTE:Currency", "GBP");
    Set("QTE:CurrencyRate", D("1"));
    Set("QTE:TaxCode", "S20");
    Set("QTE:TaxRate", D("20"));
    Set("QTE:Unit", "1000");
    Set("QTE:Signee", "Estimator");
    Set("QTE:Estimator", "EST");
    Set("QTE:Rep", "JSR");
    // The user SGN is the signatory row that SetUp inserts.
    Set("QTE:SignUser", "SGN");
    // The figures depend on each other and have to be changed together. 1000.00 for 5 thousand is
    // 200.0000 per thousand, tax at 20 % is 200.00 and the total 1200.00; 1500.00 for 10 thousand
    // gives 150.0000, 300.00 and 1800.00.
    const char* texts[] = {"5000", "10000"};
    const char* sells[] = {"1000.00", "1500.00"};
    const char* units[] = {"200.0000", "150.0000"};
    const char* taxes[] = {"200.00", "300.00"};
    const char* totals[] = {"1200.00", "1800.00"};
    const std::int32_t quantities[] = {5000, 10000};
    for (int n = 1; n <= 2; ++n) {
      // Field labels count from 1 and the arrays from 0, so QTE:Quantity1 takes quantities[0].
      const std::string k = std::to_string(n);
      Set("QTE:Quantity" + k, quantities[n - 1]);
      Set("QTE:QuantityText" + k, texts[n - 1]);
      Set("QTE:SellingPrice" + k, D(sells[n - 1]));
      Set("QTE:UnitPrice" + k, D(units[n - 1]));
      Set("QTE:Tax" + k, D(taxes[n - 1]));
      Set("QTE:Total" + k, D(totals[n - 1]));
      Set("QTE:UnitPer" + k, D("1000"));
    }
    dict::Access::CLIENT.Clear();
    // The same user as LoginUser in SetUp, set after the clear so that it stays.
    dict::CLI.Manager = "ADM";
  }
};

}  // namespace tv::lib::testing
