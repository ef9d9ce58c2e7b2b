// The summary quotation letter's own rules: which tagged estimates it takes
// (the quotation dispatcher's style rule), its catalogues, and the shipped
// "Estimates" design bound by them.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "library/documents/quotes/PrintDetailedQuotes_report.h"
#include "library/documents/quotes/PrintSummaryQuotes_report.h"
#include "library/documents/quotes/price_lines.h"
#include "library/framework/record_catalogue.h"
#include "modules/dictionary/standard_designs.h"
#include "platform/core/strfun.h"
#include "platform/designer/store.h"

namespace tv::lib {
namespace {

using Labels = std::vector<std::string>;

TEST(SummaryQuoteStyle, SummaryStylesOnlyWithTheDefaultsForAMissingJobType) {
  struct Case {
    const char* client;
    const char* job_type;
    const char* job_type_style;
    const char* defaults;
    bool summary;
  } cases[] = {
      {"SUMMARY", "", "", "Detailed", true},
      {"summary ", "LEAFLET", "Detailed", "", true},  // the client's style decides, any case
      {"DETAILED", "", "", "Summary", false},
      {"", "", "", "Summary", false},  // no style: detailed letters
      {"JOBTYPE", "POSTER", "Summary", "Detailed", true},
      {"JobType", "LEAFLET", "Detailed", "Summary", false},
      {"JOBTYPE", "", "", "SUMMARY", true},  // no job type: the defaults' style
      {"JOBTYPE", "", "Summary", "Detailed",
       false},  // a job type's style without a job type counts for nothing
      // Only "SUMMARY" is a summary letter's: a job type of another style,
      // or of none, is not, whatever the defaults say.
      {"JOBTYPE", "BROCHURE", "Brochure", "Summary", false},
      {"JOBTYPE", "BROCHURE", "", "Summary", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.client) + "/" + c.job_type + "/" + c.job_type_style + "/" + c.defaults);
    EXPECT_EQ(IsSummaryQuoteStyle(c.client, c.job_type, c.job_type_style, c.defaults), c.summary);
    // A letter is detailed or summary, never both.
    if (c.summary) {
      EXPECT_FALSE(IsDetailedQuoteStyle(c.client, c.job_type, c.job_type_style, c.defaults));
    }
  }
}

std::vector<std::string> Files(const CatalogueSpec& spec) {
  std::vector<std::string> files;
  for (const auto& b : spec.blocks) files.push_back(b.file);
  return files;
}

std::vector<std::string_view> Locals() {
  static PriceLineOutputs prices;
  std::vector<std::string_view> names{"LOC:TabText", "LOC:TabPrompts"};
  for (const auto& [name, ref] : PriceLineFields(prices)) names.push_back(name);
  return names;
}

TEST(SummaryQuoteCatalogue, BothTwinsOfferTheSameNamesInTheirOwnOrder) {
  const CatalogueSpec& pdf = SummaryQuoteCatalogue(true);
  const CatalogueSpec& printed = SummaryQuoteCatalogue(false);
  // Sixty tab rows, the three globals and a head of thirty-four.
  EXPECT_EQ(pdf.leading.size(), 97u);
  EXPECT_EQ(printed.leading.size(), 97u);
  EXPECT_EQ(pdf.leading[60], "GLO:Date");
  EXPECT_EQ(pdf.leading.back(), "CMPY:CompanyLogo");
  EXPECT_EQ(pdf.leading[pdf.leading.size() - 2], "LOC:SellPrices");
  EXPECT_EQ(Files(pdf), (std::vector<std::string>{"QUOTES", "SSEC::USER", "CLIENT", "SUPPLIER", "CONTACT",
                                                  "CURRENCY", "CAMPAIGN", "OPPORTUNITY", "WORKINGS",
                                                  "SPECTEXT", "TABTEXT", "SYCONF", "COMPANY"}));
  EXPECT_EQ(Files(printed), (std::vector<std::string>{"QUOTES", "SSEC::USER", "CLIENT", "SUPPLIER", "CONTACT",
                                                      "CURRENCY", "OPPORTUNITY", "CAMPAIGN", "WORKINGS",
                                                      "SPECTEXT", "TABTEXT", "SYCONF", "COMPANY"}));
  const auto locals = Locals();
  const Labels a = CatalogueLabels(pdf, locals), b = CatalogueLabels(printed, locals);
  EXPECT_EQ(std::set<std::string>(a.begin(), a.end()), std::set<std::string>(b.begin(), b.end()));
}

// Every control of the shipped design finds its name in the catalogue: the
// price columns, the tab columns and the images included.
TEST(SummaryQuoteCatalogue, TheShippedDesignBindsEveryControl) {
  const Labels offered = CatalogueLabels(SummaryQuoteCatalogue(true), Locals());
  const std::set<std::string> names(offered.begin(), offered.end());
  std::string text;
  for (const auto& f : tv::dictionary::StandardDesignFiles())
    if (f.name == "estimates.json") text = std::string(f.text);
  ASSERT_FALSE(text.empty());
  const auto design = nlohmann::json::parse(text);
  EXPECT_EQ(design["design"]["type"], "Estimates");
  std::set<int> details;
  int bound = 0;
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& controls) {
    for (const auto& c : controls) {
      if (c.contains("detail")) details.insert(c["detail"].get<int>());
      if (c.contains("use")) {
        ++bound;
        EXPECT_TRUE(names.count(Upper(c["use"].get<std::string>()))) << c["use"];
      }
      if (c.contains("controls")) walk(c["controls"]);
    }
  };
  walk(design["controls"]);
  EXPECT_GT(bound, 20);
  // The letter's header, its lines and its footer.
  EXPECT_EQ(details, (std::set<int>{1, 2, 3}));
}

}  // namespace
}  // namespace tv::lib
