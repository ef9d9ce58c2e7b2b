// The change orders' field catalogues: the heads of both twins, the blocks
// over the records, and every control of the shipped "Change orders" design
// bound by one of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "library/documents/changes/PrintChangeOrders_report.h"
#include "library/framework/record_catalogue.h"
#include "modules/dictionary/standard_designs.h"
#include "platform/core/strfun.h"
#include "platform/designer/store.h"

namespace tv::lib {
namespace {

using Labels = std::vector<std::string>;
constexpr std::string_view kLocals[] = {"LOC:TabText", "LOC:TabPrompts"};

Labels Head(const CatalogueSpec& spec) { return Labels(spec.leading.begin() + 60, spec.leading.end()); }

std::vector<std::string> Files(const CatalogueSpec& spec) {
  std::vector<std::string> files;
  for (const auto& b : spec.blocks) files.push_back(b.file);
  return files;
}

TEST(ChangeOrderCatalogue, TheHeadsOfBothTwins) {
  const CatalogueSpec& pdf = PdfChangeOrderCatalogue();
  const CatalogueSpec& printed = PrintedChangeOrderCatalogue();
  // The sixty tab rows lead: thirty texts, then thirty prompts.
  for (const CatalogueSpec* spec : {&pdf, &printed}) {
    ASSERT_GE(spec->leading.size(), 60u);
    EXPECT_EQ(spec->leading[0], "TAB:TextValue01");
    EXPECT_EQ(spec->leading[29], "TAB:TextValue30");
    EXPECT_EQ(spec->leading[30], "TAB:TextPrompt01");
    EXPECT_EQ(spec->leading[59], "TAB:TextPrompt30");
  }
  EXPECT_EQ(pdf.leading.size(), 69u);
  EXPECT_EQ(Head(pdf), (Labels{"GLO:Date", "GLO:Time", "SY:CompanyLogo", "ORD:ImageFile", "SUser_:Signature",
                               "MTL:ImageFile", "LOC:TabPrompts", "LOC:TabText", "CMPY:CompanyLogo"}));
  // The printed twin offers the proof picture among its pictures too.
  EXPECT_EQ(printed.leading.size(), 70u);
  EXPECT_EQ(Head(printed),
            (Labels{"GLO:Date", "GLO:Time", "SY:CompanyLogo", "SUser_:Signature", "ORD:ImageFile",
                    "ORD:ProofFile", "MTL:ImageFile", "LOC:TabPrompts", "LOC:TabText", "CMPY:CompanyLogo"}));
  EXPECT_EQ(Files(pdf),
            (std::vector<std::string>{"HEADER", "ITEMS", "ORDERS", "CLIENT", "CONTACT", "CURRENCY",
                                      "SSEC::USER", "SPECTEXT", "TABTEXT", "TAXRATES", "SYCONF", "COMPANY"}));
  EXPECT_EQ(Files(printed),
            (std::vector<std::string>{"SYCONF", "HEADER", "ITEMS", "ORDERS", "CURRENCY", "CLIENT", "CONTACT",
                                      "SSEC::USER", "SPECTEXT", "TABTEXT", "TAXRATES", "COMPANY"}));
}

// Both twins offer the same names: a design prints the same data in either.
TEST(ChangeOrderCatalogue, BothTwinsOfferTheSameNames) {
  const Labels pdf = CatalogueLabels(PdfChangeOrderCatalogue(), kLocals);
  const Labels printed = CatalogueLabels(PrintedChangeOrderCatalogue(), kLocals);
  const std::set<std::string> a(pdf.begin(), pdf.end()), b(printed.begin(), printed.end());
  EXPECT_EQ(a, b);
  // The header's amounts, the item's lines, the job and the signatory are there;
  // the header's own id, no.
  for (const char* name :
       {"HDR:NET", "HDR:TOTAL", "HDR:REFERENCE", "ITM:DESCRIPTION", "ITM:NET", "ORD:TITLE", "ORD:PROOFFILE",
        "CUR:SYMBOL", "SUSER_:FULLNAME", "TAX:TAXRATE", "SPTXT:SIZE", "TXT:TEXTVALUE", "LOC:TABTEXT"})
    EXPECT_TRUE(a.count(name)) << name;
  EXPECT_FALSE(a.count("HDR:HEADERID"));
}

// Every control of the shipped design finds its name in the catalogue, the
// images included: nothing of it prints the design's placeholder.
TEST(ChangeOrderCatalogue, TheShippedDesignBindsEveryControl) {
  const Labels offered = CatalogueLabels(PdfChangeOrderCatalogue(), kLocals);
  const std::set<std::string> names(offered.begin(), offered.end());
  std::string text;
  for (const auto& f : tv::dictionary::StandardDesignFiles())
    if (f.name == "change_orders.json") text = std::string(f.text);
  ASSERT_FALSE(text.empty());
  const auto design = nlohmann::json::parse(text);
  EXPECT_EQ(design["design"]["type"], "Change orders");
  int bound = 0;
  std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& controls) {
    for (const auto& c : controls) {
      if (c.contains("use")) {
        ++bound;
        EXPECT_TRUE(names.count(Upper(c["use"].get<std::string>()))) << c["use"];
      }
      if (c.contains("controls")) walk(c["controls"]);
    }
  };
  walk(design["controls"]);
  EXPECT_GT(bound, 20);
}

}  // namespace
}  // namespace tv::lib
