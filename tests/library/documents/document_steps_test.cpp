// The steps only documents take: the rules on their own, then the
// document's currency and the approval gate on the demo database.
#include "library/documents/document_steps.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/registry.h"
#include "platform/core/strfun.h"
#include "tests/support/library_demo.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;

TEST(JobWebEnabled, StockJobsAndDeadJobsStayOffThePortal) {
  struct Case {
    std::int32_t stock_item;
    const char* stock_code;
    const char* status;
    std::uint8_t client;
    bool enabled;
  } cases[] = {
      {0, "", "Open", 1, true},        {0, "", "Open", 0, false},
      {0, "", "Open", 2, false},                                      // only 1 enables
      {0, "", "Dead", 1, false},       {0, "", "Dead   ", 1, false},  // a field's trailing blanks
      {0, "", "DEAD", 1, true},                                       // "Dead" as written, not any spelling
      {0, "", "dead", 1, true},        {0, "", "Deadline", 1, true},
      {12, "BOX-A", "Open", 1, false},  // a stock item's job
      {12, "", "Open", 1, true},        // an item without its code is no stock job
      {12, "   ", "Open", 1, true},    {0, "BOX-A", "Open", 1, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(JobWebEnabled(c.stock_item, c.stock_code, c.status, c.client), c.enabled)
        << c.stock_item << " '" << c.stock_code << "' '" << c.status << "' " << int(c.client);
}

TEST(CheckedUnderGate, TheFlagCountsOnlyWhileTheGateIsOn) {
  struct Case {
    std::int64_t gate, flag;
    std::uint8_t checked;
  } cases[] = {{1, 0, 0}, {1, 1, 1}, {0, 0, 1}, {0, 1, 1}, {2, 0, 1}};
  for (const auto& c : cases)
    EXPECT_EQ(CheckedUnderGate(c.gate, c.flag), c.checked) << c.gate << " " << c.flag;
}

// Amounts in the buffers into the document's currency, rounded half away
// from zero at the field's places; one amount its field cannot hold leaves
// every field as it was and names itself.
TEST(ConvertAmounts, HalfAwayFromZeroAndAnOverflowChangesNothing) {
  struct Case {
    const char* net;     // HDR:Net, DECIMAL(15,2)
    const char* extras;  // HDR:Extras, DECIMAL(11,2)
    const char* rate;
    const char* want_net;
    const char* want_extras;
    const char* error;  // start of the answer; "" when converted
  } cases[] = {
      {"100.00", "2.00", "1.5", "150.00", "3.00", ""},
      {"145.00", "0.00", "1.16", "168.20", "0.00", ""},
      {"0.05", "-0.05", "2.5", "0.13", "-0.13", ""},  // 0.125 both ways from zero
      {"0.01", "0.01", "0.333333", "0.00", "0.00", ""},
      {"-96.00", "10.00", "1", "-96.00", "10.00", ""},
      {"12.34", "5.00", "0", "0.00", "0.00", ""},
      {"1.00", "999999999.99", "1", "1.00", "999999999.99", ""},  // just fits
      {"1.00", "500000000.00", "2", "1.00", "500000000.00", "HDR:Extras cannot hold 1000000000.00"},
      {"1.00", "-500000000.00", "2", "1.00", "-500000000.00", "HDR:Extras cannot hold -1000000000.00"},
  };
  static constexpr std::string_view kFields[] = {"HDR:Net", "HDR:Extras"};
  for (const auto& c : cases) {
    dict::HDR.Net = Decimal::Parse(c.net);
    dict::HDR.Extras = Decimal::Parse(c.extras);
    const std::string error = ConvertAmounts(kFields, Decimal::Parse(c.rate));
    EXPECT_EQ(error, c.error) << c.net << " x " << c.rate;
    EXPECT_EQ(dict::HDR.Net.get(), Decimal::Parse(c.want_net)) << c.net << " x " << c.rate;
    EXPECT_EQ(dict::HDR.Extras.get(), Decimal::Parse(c.want_extras)) << c.extras << " x " << c.rate;
  }
}

TEST(ConvertAmounts, ALabelThatNamesNoFieldFailsNamed) {
  dict::HDR.Net = Decimal::Parse("10.00");
  static constexpr std::string_view kFields[] = {"HDR:Net", "HDR:NoSuchAmount"};
  EXPECT_EQ(ConvertAmounts(kFields, Decimal::Parse("2")), "HDR:NoSuchAmount is no field to convert");
  EXPECT_EQ(dict::HDR.Net.get(), Decimal::Parse("10.00"));
}

TEST(DocumentRate, ARateOfZeroOrBelowIsOneOnlyInTheBaseCurrency) {
  dict::SY.BaseCurrency = "GBP";
  struct Case {
    const char* rate;
    const char* currency;
    const char* want;  // nullptr: the document cannot be written
  } cases[] = {
      {"0", "", "1"},
      {"0", "   ", "1"},
      {"0", "GBP", "1"},
      {"0", "gbp  ", "1"},
      {"0", "EUR", nullptr},
      {"1.16", "EUR", "1.16"},
      {"2", "", "2"},
      {"0.5", "GBP", "0.5"},
      // A rate below zero is no rate.
      {"-1000000", "EUR", nullptr},
      {"-0.01", "USD", nullptr},
      {"-2", "GBP", "1"},
      {"-2", "", "1"},
  };
  for (const auto& c : cases) {
    const auto rate = DocumentRate(Decimal::Parse(c.rate), c.currency);
    if (c.want == nullptr) {
      EXPECT_FALSE(rate.has_value()) << c.rate << " " << c.currency;
    } else {
      ASSERT_TRUE(rate.has_value()) << c.rate << " " << c.currency;
      EXPECT_EQ(*rate, Decimal::Parse(c.want)) << c.rate << " " << c.currency;
    }
  }
}

class DocumentSteps : public tv::testing::LibraryDemoTest {
 protected:
  DocumentSteps() : LibraryDemoTest({.prefix = "document_steps", .configure = false}) {}
  void SetUp() override {
    LibraryDemoTest::SetUp();
    if (HasFatalFailure()) return;
    dict::GLO::LocalINIFile = (dir_ / "local.ini").string();
    dict::GLO::NONTHREADED.CompanyNo = 1;
    ASSERT_EQ(dict::LoadConfiguration(), 0);
    ASSERT_EQ(dict::Access::CURRENCY.Open(), level::Benign);
  }
  void TearDown() override {
    dict::Access::CURRENCY.Close();
    LibraryDemoTest::TearDown();
  }
};

TEST_F(DocumentSteps, TheDocumentsCurrencyElseTheBaseOne) {
  struct Case {
    const char* currency;
    bool found;
    const char* description;
  } cases[] = {
      {"EUR", true, "Euro"},
      {"", true, "Pound sterling"},  // the base currency
      {"   ", true, "Pound sterling"},
      {"XXX", false, ""},  // not on file: nothing of the one before
  };
  for (const auto& c : cases) {
    ASSERT_TRUE(LoadDocumentCurrency("USD"));
    EXPECT_EQ(LoadDocumentCurrency(c.currency), c.found) << c.currency;
    EXPECT_EQ(Clip(dict::CUR.Description.view()), c.description) << c.currency;
  }
}

TEST_F(DocumentSteps, AKindWithoutAGateIsAlwaysChecked) {
  dict::DEF.JobApproval = 1;
  dict::ORD.CheckedFlag = 0;
  EXPECT_EQ(GateChecked("DEF:JobApproval", "ORD:CheckedFlag"), 0);
  EXPECT_EQ(GateChecked("", ""), 1);
  dict::ORD.CheckedFlag = 1;
  EXPECT_EQ(GateChecked("DEF:JobApproval", "ORD:CheckedFlag"), 1);
  dict::DEF.JobApproval = 0;
  dict::ORD.CheckedFlag = 0;
  EXPECT_EQ(GateChecked("DEF:JobApproval", "ORD:CheckedFlag"), 1);
}

}  // namespace
}  // namespace tv::lib
