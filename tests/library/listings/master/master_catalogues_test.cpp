// The catalogues of the designed master-data listings: each report type's
// leading rows, then its record blocks in their order, every block the
// offered fields of its file in record order. Label sets are compared, never
// row totals.
#include "library/listings/master/master_catalogues.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "library/framework/record_catalogue.h"
#include "platform/core/strfun.h"

namespace tv::lib {
namespace {

using Labels = std::vector<std::string>;

bool Has(const Labels& l, std::string_view label) {
  return std::find(l.begin(), l.end(), Upper(label)) != l.end();
}

TEST(MasterCatalogues, LeadingRowsThenBlocksInTheTypesOrder) {
  struct Case {
    const char* type;
    const CatalogueSpec& spec;
    Labels leading;  // after the tab columns where the type has them
    bool tabs;
    std::vector<const char*> blocks;
    std::vector<const char*> offered;  // a few of its own fields
  };
  const Case cases[] = {
      {"Cost centre list",
       CostCentreListCatalogue(),
       {"GLO:Date", "GLO:Time", "GLO:LoginUser", "SUser_:Signature"},
       false,
       {"SYCONF", "SSEC::USER", "CENTRE"},
       {"CTR:Code", "CTR:Budget", "CTR:RunQuantity"}},
      {"Estimate reports",
       EstimateReportsCatalogue(),
       {"SUser_:Signature", "SY:CompanyLogo", "GLO:Date", "GLO:Time", "GLO:LoginUser"},
       true,
       {"QUOTES", "SYCONF", "SSEC::USER", "CURRENCY", "SPECTEXT"},
       {"QTE:Title", "QTE:SellingPrice1", "CUR:Symbol"}},
      {"Machine list",
       MachineListCatalogue(),
       {"GLO:Date", "GLO:Time", "GLO:LoginUser", "SY:CompanyLogo", "SUser_:Signature"},
       false,
       {"MACHINE", "SYCONF", "SSEC::USER", "CURRENCY"},
       {"MC:Code", "CUR:Symbol"}},
      {"Material list",
       MaterialListCatalogue(),
       {"GLO:Date", "GLO:Time", "GLO:LoginUser", "SY:CompanyLogo", "SUser_:Signature"},
       false,
       {"MATERIAL", "SYCONF", "SSEC::USER", "DEPT", "CURRENCY"},
       {"MTL:Code", "MTL:ImageFile", "DPT:Name"}},
      {"Supplier reports",
       SupplierReportsCatalogue(),
       {"LOC:ReportTitle", "LOC:GroupHeader", "LOC:Net", "LOC:Tax", "LOC:Total", "GLO:Date", "GLO:Time",
        "GLO:LoginUser"},
       false,
       {"SUPPLIER", "OFFICE", "CONTACT", "CURRENCY", "SSEC::USER", "SYCONF"},
       {"SUP:Name", "OFF:Office", "CON:Email"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    const std::string_view locals[] = {"LOC:ReportTitle", "LOC:GroupHeader", "LOC:Net", "LOC:Tax",
                                       "LOC:Total"};
    const Labels got = CatalogueLabels(c.spec, locals);
    Labels want;
    if (c.tabs)
      for (const auto& r : TabColumnRows()) want.push_back(Upper(r));
    for (const auto& r : c.leading) want.push_back(Upper(r));
    for (const char* f : c.blocks) {
      const Labels b = BlockLabels({f, {}});
      EXPECT_FALSE(b.empty()) << f;
      want.insert(want.end(), b.begin(), b.end());
    }
    EXPECT_EQ(got, want);
    for (const char* l : c.offered) EXPECT_TRUE(Has(got, l)) << l;
    // Nothing secret, nothing longer than a design control's use-name.
    for (const char* secret : {"SY:GoogleAPIKey", "SUser_:GoogleNextSyncToken", "CON:WebPassword",
                               "CON:WebResetToken", "SUP:TransferSecret"})
      EXPECT_FALSE(Has(got, secret)) << secret;
    for (const auto& label : got) EXPECT_LE(label.size(), 32u) << label;
  }
}

// The image fields offered ahead of the blocks are offered again inside
// them: two rows, one field.
TEST(MasterCatalogues, LeadingImageRowsAlsoStandInTheirBlocks) {
  for (const CatalogueSpec* spec :
       {&EstimateReportsCatalogue(), &MachineListCatalogue(), &MaterialListCatalogue()}) {
    const Labels got = CatalogueLabels(*spec);
    EXPECT_EQ(std::count(got.begin(), got.end(), "SY:COMPANYLOGO"), 2);
    EXPECT_EQ(std::count(got.begin(), got.end(), "SUSER_:SIGNATURE"), 2);
  }
}

// The estimate reports offer the tab slots by number, never the two whole
// columns the report composes for its own text controls.
TEST(MasterCatalogues, EstimateReportsOfferTabSlotsNotTheWholeColumns) {
  const Labels got = CatalogueLabels(EstimateReportsCatalogue());
  EXPECT_TRUE(Has(got, "TAB:TextValue01") && Has(got, "TAB:TextValue30"));
  EXPECT_TRUE(Has(got, "TAB:TextPrompt01") && Has(got, "TAB:TextPrompt30"));
  EXPECT_FALSE(Has(got, "LOC:TabText"));
  EXPECT_FALSE(Has(got, "LOC:TabPrompts"));
}

}  // namespace
}  // namespace tv::lib
