// The documents' design catalogues, block by block: which records each
// offers, in which order, how many names each block holds, which names (ids,
// links, company numbers) no block offers, and the order the names run in.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "library/documents/changes/PrintChangeOrders_report.h"
#include "library/documents/invoices/PrintInvoices_report.h"
#include "library/documents/jobsheets/PrintJobSheets_report.h"
#include "library/documents/proofs/PrintProofNotes_report.h"
#include "library/documents/proposals/PrintProposals_report.h"
#include "library/documents/purchase_orders/PrintPOrders_report.h"
#include "library/documents/quotes/PrintSummaryQuotes_report.h"
#include "library/framework/design_catalogue.h"
#include "library/framework/record_catalogue.h"
#include "modules/dictionary/registry.h"
#include "modules/dictionary/standard_designs.h"
#include "platform/core/layout.h"
#include "platform/core/strfun.h"
#include "platform/designer/store.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;
using Names = std::vector<std::string>;

// One block of one catalogue: its names, the names it never offers, and
// names it offers in this relative order.
struct BlockCase {
  const char* file;
  // The number of names BlockLabels returns for the file on its own. Adding or removing an offered
  // field of that record changes it.
  std::size_t count;
  // Checked against the whole catalogue, so no other block may offer these names either.
  Names absent;
  // Other names may stand between these; only their relative order is checked.
  Names in_order;
};

struct CatalogueCase {
  const char* name;
  const CatalogueSpec& spec;
  Names block_order;  // the records' blocks, once each, in order (empty: not checked)
  std::vector<BlockCase> blocks;
};

// Keeps the first appearance of each file, since a catalogue may have several blocks for one
// record: blocks A, B, A give A, B.
Names BlockOrder(const CatalogueSpec& spec) {
  Names out;
  for (const auto& b : spec.blocks)
    if (std::find(out.begin(), out.end(), b.file) == out.end()) out.push_back(b.file);
  return out;
}

// This and the following constants are shared by several catalogues, so a change in one record's
// names needs a new count in one place only.
const BlockCase kTaxRates{
    "TAXRATES", 34, {"TAX:TaxID"}, {"TAX:SLExternalRev", "TAX:TaxCode", "TAX:IsActive"}};
const BlockCase kCurrency{
    "CURRENCY",
    19,
    {"CUR:CurrencyID"},
    {"CUR:ExternalID", "CUR:ExternalRev", "CUR:ExternalRef", "CUR:Currency", "CUR:Symbol", "CUR:IsActive"}};
const BlockCase kOutwork{
    "OUTWORK", 111, {"OW:CompanyNo", "OW:OutworkID"}, {"OW:Notes", "OW:Code", "OW:Flag"}};
// The record's own NoteID is held back here, while a quote's NoteID is offered below. Whether an
// id is left out is settled record by record, not by the look of its name.
const BlockCase kNotes{
    "NOTES", 37, {"NTE:ItemID", "NTE:NoteID"}, {"NTE:Notes", "NTE:ParentType", "NTE:WebEnable"}};
// The links to client, contact, campaign and opportunity are left out, but NoteID and WebID are
// offered and come first in the order.
const BlockCase kQuotes{
    "QUOTES",
    460,
    {"QTE:QuoteID", "QTE:ClientID", "QTE:ContactID", "QTE:CampaignID", "QTE:OpportunityID"},
    {"QTE:NoteID", "QTE:WebID", "QTE:QuoteType", "QTE:Number", "QTE:ImageFile"}};
const BlockCase kCampaign{
    "CAMPAIGN", 30, {"CAM:CampaignID"}, {"CAM:Name", "CAM:Description", "CAM:ValueWon", "CAM:UpdatedBy"}};
const BlockCase kOpportunity{"OPPORTUNITY",
                             29,
                             {"OPP:OpportunityID", "OPP:ClientID"},
                             {"OPP:Notes", "OPP:Code", "OPP:Description", "OPP:ExpectedValue", "OPP:Status"}};
const BlockCase kWorkings{"WORKINGS",
                          162,
                          {"QTW:WorkingID", "QTW:QuoteID", "QTW:SectionID"},
                          {"QTW:Notes", "QTW:Sequence", "QTW:SectionNo", "QTW:Status"}};

// For each catalogue, checks the order of its blocks where one is given, then each listed block
// for size, forbidden names and order. The PDF and printed forms of a document have separate rows
// because their blocks can differ, as with the currency, listed here only for the PDF purchase
// order.
TEST(DocumentCatalogues, BlocksOfferTheNamesTheirRecordsListInOrder) {
  const CatalogueCase cases[] = {
      {"invoice",
       InvoiceCatalogue(),
       {"HEADER", "ITEMS", "ORDERS", "CLIENT", "CONTACT", "CURRENCY", "SSEC::USER", "TABTEXT", "SPECTEXT",
        "TAXRATES", "OFFICE", "OFFICEALIAS", "SYCONF", "COMPANY"},
       {kTaxRates,
        kCurrency,
        {"COMPANY", 39, {"CMPY:CompanyID"}, {"CMPY:Name", "CMPY:CompanyLogo", "CMPY:Active"}}}},
      {"PDF purchase order",
       POrderCatalogue(DocumentTwin::Pdf),
       {},
       {kOutwork, kTaxRates, kNotes, kCurrency}},
      {"printed purchase order", POrderCatalogue(DocumentTwin::Printed), {}, {kOutwork, kTaxRates, kNotes}},
      {"job ticket",
       JobSheetCatalogue(),
       {},
       {kOutwork,
        kNotes,
        kQuotes,
        {"PACKAGING", 38, {"PKG:PackagingID"}, {"PKG:CarrierID", "PKG:Notes", "PKG:HasLinks"}},
        {"ORDERITEMS",
         119,
         {"ORDI:OrderItemID", "ORDI:OrderID"},
         {"ORDI:Notes", "ORDI:Description", "ORDI:ItemID"}},
        {"LAYERS", 149, {"LYR:LayerID"}, {"LYR:SectionID", "LYR:Sequence", "LYR:Flag"}},
        {"LABOUR", 116, {"LBR:LabourID"}, {"LBR:Notes", "LBR:Code", "LBR:Flag"}},
        {"SECTIONS", 427, {"QTS:SectionID", "QTS:QuoteID"}, {"QTS:SectionNo", "QTS:Sequence", "QTS:Label"}},
        {"PROJECTS", 80, {"PRJ:ProjectID"}, {"PRJ:NoteID", "PRJ:ProjectRef", "PRJ:WebEnable"}},
        {"SSEC::USER",
         115,
         {"SUser_:No", "SUser_:GoogleNextSyncToken"},
         {"SUser_:User", "SUser_:VIZOperator"}}}},
      {"PDF change order", PdfChangeOrderCatalogue(), {}, {kTaxRates, kCurrency}},
      {"printed change order", PrintedChangeOrderCatalogue(), {}, {kTaxRates, kCurrency}},
      {"PDF summary quotation",
       SummaryQuoteCatalogue(true),
       {},
       {kQuotes, kWorkings, kCurrency, kCampaign, kOpportunity}},
      {"printed summary quotation",
       SummaryQuoteCatalogue(false),
       {},
       {kQuotes, kWorkings, kCampaign, kOpportunity}},
      {"PDF proposal", ProposalCatalogue(true), {}, {kQuotes, kCurrency, kCampaign, kOpportunity}},
      {"printed proposal", ProposalCatalogue(false), {}, {kQuotes, kCampaign, kOpportunity}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty list means the order is not checked for this catalogue, not that it should have no
    // blocks.
    if (!c.block_order.empty()) {
      EXPECT_EQ(BlockOrder(c.spec), c.block_order);
    }
    // These labels are in capitals, which is why the expected names go through Upper before each
    // comparison.
    const Names all = CatalogueLabels(c.spec);
    for (const auto& b : c.blocks) {
      SCOPED_TRACE(b.file);
      // Built from the file name alone, independent of the catalogue under test. The count could
      // therefore be right for a block the catalogue does not have, so its presence is checked
      // separately below.
      const Names block = BlockLabels({b.file, {}});
      EXPECT_EQ(block.size(), b.count);
      ASSERT_TRUE(std::any_of(c.spec.blocks.begin(), c.spec.blocks.end(),
                              [&](const CatalogueBlock& x) { return x.file == b.file; }));
      for (const auto& name : b.absent) {
        EXPECT_TRUE(std::find(all.begin(), all.end(), Upper(name)) == all.end()) << name << " offered";
      }
      auto at = block.begin();
      for (const auto& name : b.in_order) {
        // Each search starts where the last name was found, so a name that stands earlier is
        // reported as out of order. For TAXRATES, TAX:TaxCode is looked for only from
        // TAX:SLExternalRev onwards.
        auto found = std::find(at, block.end(), Upper(name));
        EXPECT_TRUE(found != block.end()) << name << " missing or out of order";
        // After a miss the position stays where it was, so the remaining names are still checked
        // and one missing name does not fail them all.
        if (found != block.end()) at = found;
      }
    }
  }
}

// A quote's campaign and opportunity print through the catalogue: their
// names bind the calling thread's buffers.
TEST(DocumentCatalogues, CampaignAndOpportunityFieldsBindTheirBuffers) {
  // The queue is filled before the buffers get their values. Reading those values back through the
  // queue proves that its entries refer to the buffers and did not copy them.
  DesignFieldQueue q;
  FillCatalogue(q, ProposalCatalogue(true));
  dict::FindFieldRef("CAM:Name").Set(Value("Spring mailing"));
  dict::FindFieldRef("OPP:Description").Set(Value("Catalogue reprint"));
  // The lookup ignores case, and its result is tested first because the next line dereferences it.
  ASSERT_TRUE(q.Lookup("cam:name").has_value());
  EXPECT_EQ(q.Lookup("cam:name")->Get().ToString(), "Spring mailing");
  ASSERT_TRUE(q.Lookup("OPP:Description").has_value());
  EXPECT_EQ(q.Lookup("OPP:Description")->Get().ToString(), "Catalogue reprint");
}

// The shipped document designs bind only record fields their kind's
// catalogue offers (globals and the procedures' own values aside).
TEST(DocumentCatalogues, ShippedDesignsBindOnlyOfferedRecordFields) {
  // Pairs each design file with the catalogue it is checked against; where a document has a PDF
  // and a printed form, the PDF one is used.
  const std::pair<const char*, const CatalogueSpec&> kinds[] = {
      {"invoices.json", InvoiceCatalogue()},
      {"purchase_orders.json", POrderCatalogue(DocumentTwin::Pdf)},
      {"job_sheets.json", JobSheetCatalogue()},
      {"proof_notes.json", PdfProofNoteCatalogue()},
      {"change_orders.json", PdfChangeOrderCatalogue()},
      {"estimates.json", SummaryQuoteCatalogue(true)},
      {"proposals.json", ProposalCatalogue(true)},
  };
  const auto files = tv::dictionary::StandardDesignFiles();
  for (const auto& [file, spec] : kinds) {
    SCOPED_TRACE(file);
    const Names offered = CatalogueLabels(spec);
    const std::set<std::string> names(offered.begin(), offered.end());
    auto it = std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.name == file; });
    // Stops the test when the file is not among the shipped designs, since its text is read
    // through this iterator below.
    ASSERT_NE(it, files.end());
    int checked = 0;
    // A std::function and not a plain lambda, because it calls itself for controls nested inside
    // others, such as the strings within a band.
    std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& controls) {
      for (const auto& c : controls) {
        if (c.contains("use")) {
          const std::string use = Upper(c["use"].get<std::string>());
          // Takes the part before the colon, "QTE" for "QTE:NUMBER". A name without a colon yields
          // itself whole, so it is treated as a record field and must be in the catalogue.
          const std::string prefix = use.substr(0, use.find(':'));
          // GLO, LOC and TAB names are not record fields, so they are neither looked up nor
          // counted.
          if (prefix != "GLO" && prefix != "LOC" && prefix != "TAB") {
            ++checked;
            EXPECT_TRUE(names.count(use)) << use;
          }
        }
        // Containers are searched whether or not they have a use name themselves.
        if (c.contains("controls")) walk(c["controls"]);
      }
    };
    walk(nlohmann::json::parse(std::string(it->text))["controls"]);
    // A design in which no record field was found would otherwise pass without a single name
    // having been compared.
    EXPECT_GT(checked, 0);
  }
}

}  // namespace
}  // namespace tv::lib
