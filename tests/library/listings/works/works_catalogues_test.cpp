// The catalogues of the works paperwork and the labels against what their
// report types offer a design: the leading rows, then each record's block with
// its names in their catalogue order, less the secrets no catalogue offers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "library/documents/worksheets/PrintWorkSheets_report.h"
#include "library/framework/record_catalogue.h"
#include "library/listings/works/label_catalogues.h"
#include "modules/dictionary/standard_designs.h"
#include "platform/core/strfun.h"
#include "platform/designer/store.h"

namespace tv::lib {
namespace {

using Labels = std::vector<std::string>;

// One record block as the report type lists it: its size, its first and last
// names, and how many of its names are secrets.
struct Block {
  // Handed to BlockLabels to get the block on its own, and shown in the trace when a check fails.
  const char* file;
  // Counts the secrets too, so the block must list names minus secrets: SUPPLIER has 180 names and
  // 1 secret and is expected to give 179 labels.
  std::size_t names;
  std::vector<const char*> first;  // its first names, in order
  // Null where the last name is not pinned down; the test then skips that check and relies on the
  // size and the first names.
  const char* last;
  std::size_t secrets = 0;
};

// The blocks named here are shared by several report types below, so a changed count or name
// shifts the expected total of each case that lists it. Blocks with a single use are written out
// in their case.
const Block kOrders{"ORDERS", 308, {"ORD:Spec", "ORD:UserNote1", "ORD:UserNote2"}, nullptr};
const Block kUser{"SSEC::USER", 116, {"SUser_:User", "SUser_:OutlookID", "SUser_:OfficeID"}, nullptr, 1};
const Block kSpecText{"SPECTEXT", 12, {"SPTXT:Size", "SPTXT:Brief"}, "SPTXT:Other"};
const Block kPackaging{"PACKAGING", 38, {"PKG:CarrierID", "PKG:Notes", "PKG:PackType"}, "PKG:HasLinks"};
const Block kSyconf{"SYCONF", 178, {"SY:Name", "SY:Address1"}, nullptr, 1};
const Block kMaterial{"MATERIAL", 361, {"MTL:Notes", "MTL:ClientID", "MTL:QuoteID"}, nullptr};
const Block kSupplier{"SUPPLIER", 180, {"SUP:NoteID", "SUP:ExternalRev", "SUP:Code"}, nullptr, 1};
const Block kStockBalance{"STOCKBALANCE", 45, {"STB:ItemRef", "STB:Description"}, "STB:BalanceSell"};
const Block kLayers{"LAYERS", 149, {"LYR:SectionID", "LYR:Sequence", "LYR:SectionNo"}, nullptr};
const Block kItems{"ITEMS", 154, {"ITM:Description", "ITM:Office", "ITM:DOffice"}, nullptr};

// Each block is checked by itself for size, first names and, where given, last name. The whole
// catalogue is then checked by its row count alone. For the stock labels that is 1 leading row +
// 361 + 45 + 25 + 179 + 38 = 649.
TEST(WorksCatalogues, EachBlockOffersItsReportTypesNamesInTheirOrder) {
  struct Case {
    const char* type;
    const CatalogueSpec& spec;
    // The report's own local names, passed to CatalogueLabels beside the spec; the stock label
    // types have none.
    std::vector<std::string_view> locals;
    // Covers each row that belongs to no block, so a new row outside the blocks has to be added
    // here or the total no longer agrees.
    std::size_t leading;
    std::vector<Block> blocks;
  };
  const Case cases[] = {
      {"Work sheets",
       WorkSheetCatalogue(),
       {"LOC:TabText", "LOC:TabPrompts", "LOC:Barcode", "LOC:ImpositionFile"},
       41,
       {kOrders,
        {"LABOUR", 116, {"LBR:Notes", "LBR:Code", "LBR:Description"}, "LBR:Flag"},
        kMaterial,
        {"OUTWORK", 111, {"OW:Notes", "OW:Code", "OW:Supplier"}, "OW:Flag"},
        {"DEPT", 31, {"DPT:Notes", "DPT:Code", "DPT:Name"}, "DPT:Kanban"},
        {"CONTACT", 105, {"CON:Notes", "CON:AccountID"}, "CON:Type", 2},
        {"ORDERITEMS", 119, {"ORDI:Notes", "ORDI:Description", "ORDI:ItemID"}, "ORDI:IsKit"},
        {"ORDERPOINTS", 108, {"ORDP:ExternalRef", "ORDP:Subref"}, "ORDP:Status"},
        kUser,
        kLayers,
        kSpecText,
        {"TABTEXT", 1, {"TXT:TextValue"}, "TXT:TextValue"},
        {"PROJECTS", 80, {"PRJ:NoteID", "PRJ:ProjectRef"}, "PRJ:WebEnable"},
        kSyconf,
        kSupplier,
        {"OFFICE", 86, {"OFF:AccountID", "OFF:Account"}, "OFF:WebEnable"},
        {"OFFICEALIAS", 86, {"OFFA:AccountID", "OFFA:Account"}, "OFFA:WebEnable"},
        {"NOTES", 37, {"NTE:Notes", "NTE:ParentType", "NTE:Subject"}, "NTE:WebEnable"},
        kItems,
        {"COMPANY", 39, {"CMPY:Name", "CMPY:Address1"}, "CMPY:Active"},
        kPackaging}},
      {"Job labels",
       JobLabelsCatalogue(),
       {"LOC:LabelText", "LOC:TabPrompts", "LOC:TabText"},
       10,
       {kOrders,
        kUser,
        kSpecText,
        {"ORDERPOINTS", 108, {"ORDP:ExternalRef"}, "ORDP:Status"},
        kPackaging,
        kLayers}},
      {"Parcel labels",
       ParcelLabelsCatalogue(),
       {"LOC:LabelText", "LOC:LabelNo", "LOC:LabelQty", "LOC:TabPrompts", "LOC:TabText", "LOC:Numbering",
        "LOC:NumberFrom", "LOC:NumberTo", "LOC:Quantity"},
       14,
       {kItems,
        kOrders,
        kSyconf,
        kUser,
        {"HEADER", 293, {"HDR:Notes", "HDR:NoteID", "HDR:ExternalID"}, nullptr},
        kSpecText,
        kPackaging}},
      {"Stock labels",
       StockLabelsCatalogue(),
       {},
       1,
       {kMaterial,
        kStockBalance,
        {"WAREHOUSE", 25, {"WH:Notes", "WH:Warehouse", "WH:Name"}, "WH:Default"},
        kSupplier,
        kPackaging}},
      {"Stock batch labels",
       StockBatchLabelsCatalogue(),
       {},
       1,
       {kMaterial,
        kSupplier,
        kStockBalance,
        {"STOCKACTIVITY", 103, {"STA:Description", "STA:POrderID", "STA:ParentID"}, nullptr},
        kOrders,
        kPackaging}},
  };
  for (const Case& c : cases) {
    // Two nested traces, the report type and then the file, tell which entry of the table a
    // failure belongs to, since the expectations are shared by all cases.
    SCOPED_TRACE(c.type);
    const Labels all = CatalogueLabels(c.spec, c.locals);
    std::size_t want = c.leading;
    for (const Block& b : c.blocks) {
      SCOPED_TRACE(b.file);
      // Built from the file name only, with the second part left empty, so the result does not
      // depend on the report type: kOrders gives the same labels in each case that lists it.
      const Labels got = BlockLabels({b.file, {}});
      EXPECT_EQ(got.size(), b.names - b.secrets);
      want += b.names - b.secrets;
      // Bounded by both lists, so a block that comes back too short fails on its size above
      // instead of being read past its end. The catalogue gives names in upper case, hence
      // ORD:Spec is compared as its Upper form.
      for (std::size_t i = 0; i < b.first.size() && i < got.size(); ++i) EXPECT_EQ(got[i], Upper(b.first[i]));
      // The empty check matters because back() on an empty vector is undefined; an empty block has
      // already failed on its size.
      if (b.last && !got.empty()) {
        EXPECT_EQ(got.back(), Upper(b.last));
      }
    }
    // Catches what the block checks cannot: a block left out of the spec, one added to it, or a
    // changed number of leading rows.
    EXPECT_EQ(all.size(), want);
  }
}

// The standard designs name only what their catalogues offer: a field the
// catalogue lacks (the login user) would print blank.
TEST(WorksCatalogues, StandardDesignsNameOnlyWhatTheirCataloguesOffer) {
  struct Case {
    const char* design;
    const CatalogueSpec& spec;
    std::vector<std::string_view> locals;
  };
  // The locals must match those of the same report type in the test above, since a design may use
  // them and they are offered only when passed in.
  const Case cases[] = {
      {"work_sheets.json",
       WorkSheetCatalogue(),
       {"LOC:TabText", "LOC:TabPrompts", "LOC:Barcode", "LOC:ImpositionFile"}},
      {"parcel_labels.json",
       ParcelLabelsCatalogue(),
       {"LOC:LabelText", "LOC:LabelNo", "LOC:LabelQty", "LOC:TabPrompts", "LOC:TabText", "LOC:Numbering",
        "LOC:NumberFrom", "LOC:NumberTo", "LOC:Quantity"}},
  };
  // Kept in a named variable because the iterator found below points into it and is used until the
  // end of the loop body.
  const auto files = tv::dictionary::StandardDesignFiles();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.design);
    const auto file =
        std::find_if(files.begin(), files.end(), [&](const auto& f) { return f.name == c.design; });
    // Fatal on purpose: file is dereferenced further down, which is not allowed for the end
    // iterator.
    ASSERT_NE(file, files.end());
    const Labels offered = CatalogueLabels(c.spec, c.locals);
    std::vector<std::string> uses;
    // A std::function rather than a plain lambda so that the body can call itself by name. It
    // gathers the "use" value of each object at whatever depth; is_structured() covers arrays and
    // objects, and scalars end the descent. A "use" that is not a string makes get throw, which
    // fails the test.
    const std::function<void(const nlohmann::json&)> walk = [&](const nlohmann::json& j) {
      if (j.is_object() && j.contains("use")) uses.push_back(j["use"].get<std::string>());
      if (j.is_structured())
        for (const auto& item : j) walk(item);
    };
    walk(nlohmann::json::parse(file->text));
    // Without this a design in which no "use" was found would pass, as the loop below would have
    // nothing to check.
    ASSERT_FALSE(uses.empty());
    for (const auto& use : uses)
      EXPECT_NE(std::find(offered.begin(), offered.end(), Upper(use)), offered.end()) << use;
  }
}

// Names the report types leave out of every block: record ids, links and
// groups, a department's own id among them.
TEST(WorksCatalogues, NoBlockOffersTheIdsAndGroupsTheTypesLeaveOut) {
  // No locals are passed, as the names looked for belong to record blocks. The work sheet
  // catalogue serves because its spec takes in the blocks of all the prefixes listed here.
  const Labels labels = CatalogueLabels(WorkSheetCatalogue(), {});
  for (const char* name :
       {"DPT:DeptID", "LBR:LabourID", "LBR:DeptID", "LBR:RunGroup", "OW:CompanyNo", "OW:OutworkID",
        "ORDI:OrderItemID", "LYR:LayerID", "PRJ:ProjectID", "NTE:ItemID", "SY:RDCDate", "PKG:PackagingID"})
    EXPECT_EQ(std::count(labels.begin(), labels.end(), Upper(name)), 0) << name;
}

}  // namespace
}  // namespace tv::lib
