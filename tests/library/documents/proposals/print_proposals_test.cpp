// The proposal's own rules: the design each proposal prints with, and what
// each twin's catalogue offers a design.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/documents/design_rules.h"
#include "library/documents/proposals/PrintProposals_report.h"
#include "library/framework/record_catalogue.h"
#include "library/framework/report_frame.h"
#include "modules/dictionary/gen/records.h"
#include "platform/core/strfun.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;
using Labels = std::vector<std::string>;

// With a layout set: its proposal design, else the default layout; without
// one: the run's saved design, never the design an earlier proposal's set
// left loaded.
TEST(ProposalDesign, TheSetsDesignElseTheDefaultWithoutASetTheSavedOne) {
  struct Case {
    const char* name;
    bool layout_set;
    std::int32_t set_design, default_layout, saved_layout, design;
  } cases[] = {
      {"the set's proposal design", true, 21, 5, 7, 21},
      {"a set naming none: the default layout", true, 0, 5, 7, 5},
      {"no set: the saved design", false, 21, 5, 7, 7},
      {"no set and nothing saved: none", false, 21, 5, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dict::LYT.ProposalLayout = c.set_design;
    OutputRequest group{};
    group.DEFAULTLAYOUT = c.default_layout;
    group.SAVEDLAYOUT = c.saved_layout;
    DesignFacts facts;
    facts.layout_set = c.layout_set;
    EXPECT_EQ(RuleDesign("proposals", facts, group), c.design);
  }
  dict::LYT.ProposalLayout = 0;
}

bool Has(const Labels& l, std::string_view label) {
  return std::find(l.begin(), l.end(), Upper(label)) != l.end();
}

std::size_t At(const Labels& l, std::string_view label) {
  return static_cast<std::size_t>(std::find(l.begin(), l.end(), Upper(label)) - l.begin());
}

// The printed twin's catalogue is the PDF twin's without the currency and
// text-value blocks, with the tab prompts before the tab values; the leading
// rows come first in both, then the records in their order.
TEST(ProposalCatalogue, ThePrintedTwinsIsThePdfTwinsLessTwoBlocks) {
  const std::string_view locals[] = {
      "LOC:TabText",      "LOC:TabPrompts",   "LOC:Prices",        "LOC:Quantities", "LOC:Tax",
      "LOC:Total",        "LOC:UnitPrices",   "LOC:OrigPhrase",    "LOC:Signature",  "LOC:ExtrasText",
      "LOC:ExtrasPrices", "LOC:LineItemText", "LOC:LineItemPrices"};
  const Labels pdf = CatalogueLabels(ProposalCatalogue(true), locals);
  const Labels printed = CatalogueLabels(ProposalCatalogue(false), locals);
  for (const Labels* l : {&pdf, &printed}) {
    for (const char* label :
         {"TAB:TextValue01", "TAB:TextPrompt30",  "GLO:Date",      "CMPY:CompanyLogo",   "LOC:Prices",
          "LOC:Quantities",  "CON:Salutation",    "CLI:Tel1",      "SUser_:Signature",   "CUR:Symbol",
          "CUR:SellRate",    "QTE:ImageFile",     "LOC:Signature", "LOC:LineItemPrices", "ITM:Description",
          "QTE:Quantity1",   "QTE:SellingPrice5", "HDR:Reference", "HDR:Name",           "ORD:Title",
          "CLI:QuoteTerms",  "SPTXT:Size",        "SY:Name",       "CMPY:Name"})
      EXPECT_TRUE(Has(*l, label)) << label;
    // The records' own ids and links, and the secrets, are never offered.
    for (const char* label : {"HDR:HeaderID", "ITM:ItemID", "CLI:TransferSecret",
                              "SUser_:GoogleNextSyncToken", "SY:GoogleAPIKey"})
      EXPECT_FALSE(Has(*l, label)) << label;
    // The leading rows, then the items before the estimates and the header.
    EXPECT_LT(At(*l, "LOC:LineItemPrices"), At(*l, "ITM:Description"));
    EXPECT_LT(At(*l, "ITM:Description"), At(*l, "QTE:Quantity1"));
    EXPECT_LT(At(*l, "QTE:Quantity1"), At(*l, "HDR:Reference"));
  }
  EXPECT_TRUE(Has(pdf, "CUR:ISOCurrency"));
  EXPECT_FALSE(Has(printed, "CUR:ISOCurrency"));
  EXPECT_TRUE(Has(pdf, "TXT:TextValue"));
  EXPECT_FALSE(Has(printed, "TXT:TextValue"));
  EXPECT_LT(At(pdf, "LOC:TabText"), At(pdf, "LOC:TabPrompts"));
  EXPECT_LT(At(printed, "LOC:TabPrompts"), At(printed, "LOC:TabText"));
  // Besides those, both twins offer the same names.
  auto rest = [](Labels l) {
    l.erase(std::remove_if(
                l.begin(), l.end(),
                [](const std::string& x) { return x == "TXT:TEXTVALUE" || (x.rfind("CUR:", 0) == 0); }),
            l.end());
    std::sort(l.begin(), l.end());
    return l;
  };
  EXPECT_EQ(rest(pdf), rest(printed));
}

// Each twin's own texts: the previewer's options and the output targets'.
TEST(ProposalFrame, EachTwinsPreviewerAndTargets) {
  for (const bool pdf : {true, false}) {
    SCOPED_TRACE(pdf ? "PDFProposals" : "PrintProposals");
    const FrameSpec s = ProposalFrame(pdf);
    EXPECT_EQ(s.procedure, pdf ? "PDFProposals" : "PrintProposals");
    EXPECT_EQ(s.type_name, "Proposals");
    EXPECT_EQ(s.previewer.options, (std::array<std::uint8_t, 6>{18, 0, 25, 128, 128, 114}));
    EXPECT_EQ(s.previewer.report_title, pdf ? "Proposals" : "PrintProposals");
    EXPECT_EQ(s.output.pdf_title, "Estimate proposal");
    EXPECT_EQ(s.output.pdf_subject, "Report");
    EXPECT_EQ(s.output.spreadsheet_stem, "Quote-proposal");
    EXPECT_EQ(s.spreadsheet_target, !pdf);
  }
}

}  // namespace
}  // namespace tv::lib
