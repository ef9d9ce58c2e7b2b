// The steps every document kind shares: the rules on their own, then the
// fetches on the demo database, where a record that is gone must leave a
// clear buffer rather than the previous document's.
#include "library/framework/record_fetches.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "library/framework/tab_spec.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/registry.h"
#include "platform/core/strfun.h"
#include "platform/designer/runtime.h"
#include "tests/support/library_demo.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;
namespace fs = std::filesystem;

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

class KindTools : public tv::testing::LibraryDemoTest {
 protected:
  KindTools() : LibraryDemoTest({.prefix = "kind_tools", .configure = false}) {}
  void SetUp() override {
    LibraryDemoTest::SetUp();
    if (HasFatalFailure()) return;
    dict::GLO::LocalINIFile = (dir_ / "local.ini").string();
    dict::GLO::NONTHREADED.CompanyNo = 1;
    ASSERT_EQ(dict::LoadConfiguration(), 0);
    for (auto* fm : Files()) ASSERT_EQ(fm->Open(), level::Benign);
  }
  void TearDown() override {
    for (auto* fm : Files()) fm->Close();
    LibraryDemoTest::TearDown();
  }

  static std::vector<classlib::FileManager*> Files() {
    return {&dict::Access::CLIENT,   &dict::Access::LAYOUTSET, &dict::Access::CURRENCY,
            &dict::Access::TABS,     &dict::Access::TABLINKS,  &dict::Access::TABTEXT,
            &dict::Access::TAXRATES, &dict::Access::ORDERS,    &dict::Access::SPECTEXT};
  }
};

TEST_F(KindTools, FetchOrClearLeavesNothingOfTheRecordBefore) {
  auto& fm = dict::Access::CLIENT;
  ASSERT_TRUE(FetchOrClear(fm, "CLI:ClientID", 21, dict::CLI_ClientIDKey));
  EXPECT_EQ(Clip(dict::CLI.Name.view()), "Riverside Rowing Club");
  struct Case {
    std::int32_t id;
    bool found;
  } cases[] = {{0, false}, {987654, false}};
  for (const auto& c : cases) {
    ASSERT_TRUE(FetchOrClear(fm, "CLI:ClientID", 21, dict::CLI_ClientIDKey));
    EXPECT_EQ(FetchOrClear(fm, "CLI:ClientID", c.id, dict::CLI_ClientIDKey), c.found) << c.id;
    EXPECT_EQ(Clip(dict::CLI.Name.view()), "") << c.id;
    EXPECT_EQ(+dict::CLI.ClientID, 0) << c.id;
  }
}

// A document's job comes with its own text record or none: never the job or
// the text of the document before.
TEST_F(KindTools, AJobComesWithItsOwnTextOrNone) {
  struct Case {
    std::int32_t job;
    bool found;
    std::int32_t text_job;  // the text record's job; 0: none in the buffer
  } cases[] = {{102, true, 102}, {5001, true, 0}, {0, false, 0}, {987654, false, 0}};
  for (const auto& c : cases) {
    ASSERT_TRUE(FetchDocumentJob(101));
    ASSERT_EQ(+dict::SPTXT.OrderID, 101);
    EXPECT_EQ(FetchDocumentJob(c.job), c.found) << c.job;
    EXPECT_EQ(+dict::ORD.OrderID, c.found ? c.job : 0) << c.job;
    EXPECT_EQ(+dict::SPTXT.OrderID, c.text_job) << c.job;
    if (c.text_job == 0) {
      EXPECT_EQ(+dict::SPTXT.SpecTextID, 0) << c.job;
    }
  }
}

// By a text key as by an id: a code not on file leaves no earlier code's
// rate behind (a line would print the line before's tax).
TEST_F(KindTools, ATaxCodeNotOnFileLeavesNoRateBehind) {
  struct Case {
    std::string_view code;
    bool found;
    std::string_view description;
  } cases[] = {{"S", true, "Standard"}, {"NOPE", false, ""}, {"", false, ""}, {"Z", true, "Zero rated"}};
  for (const auto& c : cases) {
    ASSERT_TRUE(FetchTaxRate("S"));
    EXPECT_EQ(FetchTaxRate(c.code), c.found) << c.code;
    EXPECT_EQ(Clip(dict::TAX.SLDescription.view()), c.description) << c.code;
  }
}

TEST_F(KindTools, ALayoutSetThatIsGoneIsNone) {
  ASSERT_TRUE(LoadLayoutSet(22));
  EXPECT_EQ(Clip(dict::LYT.Name.view()), "Riverside letters");
  EXPECT_NE(LayoutSetDesign("LYT:DetailedQuoteLayout2"), 0);
  // Asked again, the set in the buffer is kept.
  EXPECT_TRUE(LoadLayoutSet(22));
  EXPECT_FALSE(LoadLayoutSet(987654));
  EXPECT_EQ(+dict::LYT.LayoutSetID, 0);
  EXPECT_EQ(LayoutSetDesign("LYT:DetailedQuoteLayout2"), 0);
  ASSERT_TRUE(LoadLayoutSet(22));
  EXPECT_FALSE(LoadLayoutSet(0));
  EXPECT_EQ(Clip(dict::LYT.Name.view()), "");
  EXPECT_EQ(LayoutSetDesign("LYT:NoSuchField"), 0);
}

TEST_F(KindTools, TheDocumentsCurrencyElseTheBaseOne) {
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

TEST_F(KindTools, AKindWithoutAGateIsAlwaysChecked) {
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

TEST_F(KindTools, ARecordsTabsAsTheTabRoutineWritesThem) {
  struct Case {
    std::int32_t job, job_type;
    bool any;
  } cases[] = {{5001, 1, true}, {5001, 0, true}, {5002, 0, false}};
  for (const auto& c : cases) {
    CString<10001> values, by_hand_values;
    CString<2001> prompts, by_hand_prompts;
    values = "left over";
    prompts = "left over";
    AssignRecordTabs({.caller = "KindTools",
                      .kind = "ORD",
                      .record_id = c.job,
                      .title = "Leaflets",
                      .job_type_id = c.job_type,
                      .values = &values,
                      .prompts = &prompts,
                      .line_count = {}});
    // The texts the request names are the tool's own: the same request built
    // here from texts that outlive it gives the same columns.
    const std::string id = std::to_string(c.job), job_type = std::to_string(c.job_type);
    TabSpecRequest by_hand;
    by_hand.values = &by_hand_values;
    by_hand.prompts = &by_hand_prompts;
    by_hand.blank_line = 1;
    by_hand.caller = "KindTools";
    by_hand.title = "Leaflets";
    by_hand.kind = "ORD";
    by_hand.record_id = id;
    by_hand.job_type_id = c.job_type != 0 ? std::string_view(job_type) : std::string_view();
    AssignTabSpec(by_hand);
    EXPECT_EQ(values.view(), by_hand_values.view()) << c.job << " " << c.job_type;
    EXPECT_EQ(prompts.view(), by_hand_prompts.view()) << c.job << " " << c.job_type;
    EXPECT_EQ(std::string(values.view()).find("A5 (148 x 210 mm)") != std::string::npos, c.any) << c.job;
  }
}

}  // namespace
}  // namespace tv::lib
