// The record fetches every family shares, on the demo database, where a
// record that is gone must leave a clear buffer rather than the previous
// record's.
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

class RecordFetches : public tv::testing::LibraryDemoTest {
 protected:
  RecordFetches() : LibraryDemoTest({.prefix = "record_fetches", .configure = false}) {}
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

TEST_F(RecordFetches, FetchOrClearLeavesNothingOfTheRecordBefore) {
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
TEST_F(RecordFetches, AJobComesWithItsOwnTextOrNone) {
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
TEST_F(RecordFetches, ATaxCodeNotOnFileLeavesNoRateBehind) {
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

TEST_F(RecordFetches, ALayoutSetThatIsGoneIsNone) {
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

TEST_F(RecordFetches, ARecordsTabsAsTheTabRoutineWritesThem) {
  struct Case {
    std::int32_t job, job_type;
    bool any;
  } cases[] = {{5001, 1, true}, {5001, 0, true}, {5002, 0, false}};
  for (const auto& c : cases) {
    CString<10001> values, by_hand_values;
    CString<2001> prompts, by_hand_prompts;
    values = "left over";
    prompts = "left over";
    AssignRecordTabs({.caller = "RecordFetches",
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
    by_hand.caller = "RecordFetches";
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
