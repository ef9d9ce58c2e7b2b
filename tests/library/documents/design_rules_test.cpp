// The design rules of the document families: which design a document gets
// from its owner's layout set, its styles and the run's designs.
#include "library/documents/design_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "modules/dictionary/gen/records.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;

class DesignRulesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The layout set names 11 for estimates of type "RFQ", 12 for summary
    // quotes and 13 for supplier requests; the job type's own design is 14.
    dict::LYT.QuoteLayout = 11;
    dict::LYT.SummaryQuoteLayout2 = 12;
    dict::LYT.RFQLayout = 13;
    dict::TYP.QuoteLayout = 14;
    group_.SAVEDLAYOUT = 15;
    group_.DEFAULTLAYOUT = 16;
    group_.OTHERLAYOUT = 17;
  }
  void TearDown() override {
    dict::LYT.QuoteLayout = 0;
    dict::LYT.SummaryQuoteLayout2 = 0;
    dict::LYT.RFQLayout = 0;
    dict::TYP.QuoteLayout = 0;
  }
  OutputRequest group_;
};

TEST_F(DesignRulesTest, SummaryQuotesByTypeStyleAndJobType) {
  struct Case {
    const char* quote_type;
    const char* client_style;
    const char* job_type_style;
    std::int32_t rfq, summary, job_type;  // the designs the records name (0: none)
    std::int32_t design;
  } cases[] = {
      {"RFQ", "SUMMARY", "", 11, 12, 14, 11},
      {"rfq ", "SUMMARY", "", 11, 12, 14, 11},
      // A set without a design for requests: the next rule that applies.
      {"RFQ", "SUMMARY", "", 0, 12, 14, 12},
      // A summary job type's own design wins over the set's summary design.
      {"Quote", "JOBTYPE", "Summary", 11, 12, 14, 14},
      {"Quote", "jobtype", "summary ", 11, 12, 14, 14},
      {"Quote", "JOBTYPE", "DETAILED", 11, 12, 14, 15},
      {"Quote", "JOBTYPE", "SUMMARY", 11, 12, 0, 15},
      {"Quote", "summary", "", 11, 12, 14, 12},
      // A set naming nothing for the estimate, or a job type's design the
      // style does not ask for: back to the run's saved design, never the
      // design an earlier estimate left loaded.
      {"Quote", "SUMMARY", "", 11, 0, 14, 15},
      {"Quote", "DETAILED", "", 11, 12, 14, 15},
      {"Quote", "", "", 0, 0, 0, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.quote_type) + "/" + c.client_style + "/" + c.job_type_style);
    dict::LYT.QuoteLayout = c.rfq;
    dict::LYT.SummaryQuoteLayout2 = c.summary;
    dict::TYP.QuoteLayout = c.job_type;
    const DesignFacts facts{c.quote_type, c.client_style, c.job_type_style, true};
    EXPECT_EQ(RuleDesign("summary quotes", facts, group_), c.design);
  }
}

TEST_F(DesignRulesTest, SupplierRequestsTakeTheSuppliersSetElseTheSavedDesign) {
  // A supplier request ignores the client's styles and the estimate's type.
  const DesignFacts facts{"RFQ", "JOBTYPE", "SUMMARY", true};
  EXPECT_EQ(RuleDesign("supplier requests", facts, group_), 13);
  dict::LYT.RFQLayout = 0;
  EXPECT_EQ(RuleDesign("supplier requests", facts, group_), 15);
  group_.SAVEDLAYOUT = 0;
  EXPECT_EQ(RuleDesign("supplier requests", facts, group_), 0);
  EXPECT_EQ(DecidingRule("supplier requests", facts, group_), nullptr);
}

TEST_F(DesignRulesTest, TheDesignSourcesReadTheirBuffersAndTheGroup) {
  using dispatch::DesignFrom;
  struct Case {
    DesignFrom from;
    std::int32_t design;
  } cases[] = {{DesignFrom::LayoutRfq, 11},      {DesignFrom::LayoutSummary, 12},
               {DesignFrom::LayoutSupplier, 13}, {DesignFrom::JobType, 14},
               {DesignFrom::SavedLayout, 15},    {DesignFrom::DefaultLayout, 16},
               {DesignFrom::OtherLayout, 17}};
  for (const auto& c : cases) EXPECT_EQ(dispatch::DesignOf(c.from, group_), c.design);
}

TEST(DesignRuleTable, EveryFamilyEndsInARuleThatAlwaysApplies) {
  // A family whose last rule could fail to apply would leave a document to
  // the design the previous one loaded.
  std::string last_family;
  const DesignRule* last = nullptr;
  auto check = [&] {
    if (!last) return;
    SCOPED_TRACE(last_family);
    EXPECT_TRUE(last->quote_type.empty() && last->client_style.empty() && last->job_type_style.empty());
  };
  for (const DesignRule& r : DesignRules()) {
    if (r.rules != last_family) check();
    last_family = std::string(r.rules);
    last = &r;
  }
  check();
}

}  // namespace
}  // namespace tv::lib
