// The parcel labels: per tagged delivery item a pallet series and a box
// series, each preceded by the design switch of its kind, each label
// carrying its own quantity, weight, value and number range.
#include "library/listings/works/PrintParcelLabels_report.h"

#include <vector>

#include "library/framework/exports.h"
#include "library/framework/record_fetches.h"
#include "library/framework/tag_sets.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "library/listings/works/label_catalogues.h"
#include "library/listings/works/label_sheets.h"
#include "library/listings/works/parcel_series.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/tags.h"
#include "platform/core/layout.h"

namespace tv::lib {
namespace print_parcel_labels {

namespace dict = tv::dictionary;
namespace lvl = tv::level;

// The record step's specification, material and packing; each series' item,
// header and numbering; its design by the client's layout set; the tabs
// (the job, its title and job type).
const DeclaredReads kReads{
    "PrintParcelLabels",
    {"ORD:OrderID",      "ORD:ImageFile",     "ORD:PackType",   "ORD:Title",        "ORD:JobTypeID",
     "ORD:NumberFrom",   "ORD:NumberTo",      "ORD:PadsOf",     "ITM:Subtype",      "ITM:MaterialID",
     "ITM:Quantity",     "ITM:PackQty",       "ITM:PackWeight", "ITM:PackValue",    "ITM:ItemWeight",
     "ITM:BoxWeight",    "ITM:IsPallet",      "ITM:PalletQty",  "ITM:PalletWeight", "ITM:NoBoxes",
     "ITM:NoPallets",    "HDR:CustomPacking", "HDR:PackType",   "HDR:IsPallet",     "HDR:PalletQty",
     "HDR:PalletWeight", "HDR:PackValue",     "HDR:Quantity",   "HDR:BoxWeight",    "HDR:NoBoxes",
     "HDR:NoPallets",    "CLI:LayoutSetID"}};

ListingSpec LabelSpec() {
  // Tag rows of items that are gone drop out; the item's header, client and
  // job come with it.
  ListingSpec l = JobLabelSheet("PrintParcelLabels", "Parcel labels", ParcelLabelsCatalogue(),
                                {InnerJoin("ITEMS", "ItemIDKey", {"TF_:Ptr"}),
                                 ViewJoin{"HEADER", "HeaderIDKey", {"ITM:HeaderID"}}.On(1).ToOne(),
                                 ViewJoin{"CLIENT", "ClientIDKey", {"HDR:ClientID"}}.On(2).ToOne(),
                                 ViewJoin{"ORDERS", "OrderIDKey", {"ITM:OrderID"}}.On(1).ToOne()},
                                "ParcelLabels");
  l.frame.word_target = true;
  l.relate_files = {"ITEMS", "HEADER", "CLIENT", "ORDERS"};
  l.use_files = {"PACKAGING", "SPECTEXT", "MATERIAL", "LAYOUTSET", "TABS", "TABTEXT", "TABLINKS"};
  // The user's selection goes to the disk set for the run and stays tagged in the host.
  l.tagged_selection = TaggedSelection{};
  l.frame.record_reads = kReads.Labels();
  return l;
}

class ParcelLabels final : public JobTabLabels {
 public:
  ParcelLabels(std::string_view request, std::string_view text, std::int32_t first, std::uint8_t boxes,
               std::uint8_t pallets)
      : JobTabLabels(LabelSpec()), boxes_(boxes == 1), pallets_(pallets == 1) {
    if (auto group = RequestFromBytes(request)) request_ = *group;
    label_text_ = text.substr(0, 255);
    StartLabelsAt(first);
  }

 protected:
  std::vector<CatalogueLocal> CatalogueLocals() override {
    std::vector<CatalogueLocal> locals = {{"LOC:LabelText", RefOf(label_text_)},
                                          {"LOC:LabelNo", RefOf(label_no_)},
                                          {"LOC:LabelQty", RefOf(label_qty_)}};
    for (CatalogueLocal& local : TabLocals()) locals.push_back(std::move(local));
    locals.insert(locals.end(), {{"LOC:Numbering", RefOf(numbering_)},
                                 {"LOC:NumberFrom", RefOf(number_from_)},
                                 {"LOC:NumberTo", RefOf(number_to_)},
                                 {"LOC:Quantity", RefOf(quantity_)}});
    return locals;
  }

  void RunStarts() override {
    // The run's own designs: the one chosen now, else the caller's default.
    // A series whose client names no design of its kind goes back to it.
    starting_design_ = dict::R_D.DesignNumber;
    request_.SAVEDLAYOUT = starting_design_ > 0 ? starting_design_ : request_.DEFAULTLAYOUT;
  }

  void RecordStep() override {
    FetchOrClear(dict::Access::SPECTEXT, "SPTXT:OrderID", dict::ORD.OrderID, dict::SPTXT_OrderIDKey);
    if (Clip(dict::ITM.Subtype.view()) == "M" && dict::ITM.MaterialID != 0)
      FetchOrClear(dict::Access::MATERIAL, "MTL:MaterialID", dict::ITM.MaterialID, dict::MTL_MaterialIDKey);
    else
      dict::Access::MATERIAL.Clear();
    // The header's custom packing, else the material's selling pack, else the job's.
    std::string pack;
    if (dict::HDR.CustomPacking == 1 && !Clip(dict::HDR.PackType.view()).empty())
      pack = Clip(dict::HDR.PackType.view());
    else if (!Clip(dict::MTL.SellPackType.view()).empty())
      pack = Clip(dict::MTL.SellPackType.view());
    else
      pack = Clip(dict::ORD.PackType.view());
    dict::Access::PACKAGING.Clear();
    if (!pack.empty()) {
      dict::PKG.PackType = pack;
      if (dict::Access::PACKAGING.TryFetch(dict::PKG_PackTypeKey) != lvl::Benign)
        dict::Access::PACKAGING.Clear();
    }
    dict::ORD.ImageFile = ImagePathUnder("orders", dict::ORD.ImageFile.view());
  }

  void PrintRecordBands() override {
    if (pallets_) Series(ParcelKind::Pallet);
    if (boxes_) Series(ParcelKind::Box);
  }

  void EndOfRecords() override {
    // The design remembered for the next run is the one this run chose,
    // not the last client's.
    if (starting_design_ != 0 && dict::R_D.DesignNumber != starting_design_) {
      dict::R_D.DesignNumber = starting_design_;
      dict::Access::R_DESIGN.TryFetch(dict::R_D_DesignNumberKey);
    }
    ListingFrame::EndOfRecords();
  }

 private:
  // The design of the series' kind: the client's layout set names it; a set
  // that names none, or a design that is gone, means the run's own design;
  // a client without a set takes the caller's default design.
  void SwitchDesign(ParcelKind kind) {
    std::int32_t design = 0;
    if (LoadLayoutSet(dict::CLI.LayoutSetID)) {
      design = kind == ParcelKind::Pallet ? dict::LYT.PalletLabelLayout : dict::LYT.BoxLabelLayout;
      if (design == 0) design = request_.SAVEDLAYOUT;
    } else {
      design = request_.DEFAULTLAYOUT != 0 ? request_.DEFAULTLAYOUT : request_.SAVEDLAYOUT;
    }
    RecordDesignChoice choice;
    choice.design = design;
    SwitchRecordDesign(choice, request_.SAVEDLAYOUT, request_.DEFAULTLAYOUT);
    CoverLoadedDesign();
    BindImages();
    AssignJobTabs();
  }

  void Series(ParcelKind kind) {
    SwitchDesign(kind);
    ParcelItem item;
    item.quantity = dict::ITM.Quantity;
    item.pack_qty = dict::ITM.PackQty;
    item.pack_weight = dict::ITM.PackWeight;
    item.pack_value = dict::ITM.PackValue;
    item.item_weight = dict::ITM.ItemWeight;
    item.box_weight = dict::ITM.BoxWeight;
    item.is_pallet = dict::ITM.IsPallet;
    item.pallet_qty = dict::ITM.PalletQty;
    item.pallet_weight = dict::ITM.PalletWeight;
    item.no_boxes = dict::ITM.NoBoxes;
    item.no_pallets = dict::ITM.NoPallets;
    ParcelHeader header;
    header.custom_packing = dict::HDR.CustomPacking;
    header.is_pallet = dict::HDR.IsPallet;
    header.pallet_qty = dict::HDR.PalletQty;
    header.pallet_weight = dict::HDR.PalletWeight;
    header.pack_value = dict::HDR.PackValue;
    header.quantity = dict::HDR.Quantity;
    header.box_weight = dict::HDR.BoxWeight;
    header.no_boxes = dict::HDR.NoBoxes;
    header.no_pallets = dict::HDR.NoPallets;
    ParcelNumbering numbering;
    numbering.from = std::string(dict::ORD.NumberFrom.view());
    numbering.to = std::string(dict::ORD.NumberTo.view());
    numbering.pads_of = dict::ORD.PadsOf;
    // The labels change the item's buffer label by label; the stored item
    // comes back for the next series.
    const auto buffer = dict::Access::ITEMS.Buffer();
    const std::vector<std::byte> stored(buffer.begin(), buffer.end());
    number_from_ = 0;
    number_to_ = 0;
    numbering_ = "";
    ParcelSeries(kind, item, header, numbering, [&](const ParcelLabel& label) {
      label_no_ = label.label_no;
      label_qty_ = label.label_qty;
      quantity_ = static_cast<std::int32_t>(label.quantity);
      // LOC:NumberFrom has moved past this label's range when its band
      // prints: a control bound to it shows the next label's first number.
      number_from_ = static_cast<std::int32_t>(label.numbering.empty() ? 0 : label.number_to + 1);
      number_to_ = static_cast<std::int32_t>(label.number_to);
      numbering_ = label.numbering;
      dict::ITM.Quantity = label.item.quantity;
      dict::ITM.PackQty = label.item.pack_qty;
      dict::ITM.PackWeight = label.item.pack_weight;
      dict::ITM.PackValue = label.item.pack_value;
      dict::ITM.PalletQty = label.item.pallet_qty;
      dict::ITM.PalletWeight = label.item.pallet_weight;
      dict::ITM.NoBoxes = label.item.no_boxes;
      dict::ITM.NoPallets = label.item.no_pallets;
      PrintBandTimes(Spec().detail_band, 1);
    });
    std::copy(stored.begin(), stored.end(), buffer.begin());
  }

  bool boxes_, pallets_;
  OutputRequest request_{};
  std::int32_t starting_design_ = 0;
  FString<255> label_text_;
  LeLong label_no_{}, label_qty_{}, number_from_{}, number_to_{}, quantity_{};
  CString<36> numbering_;
};

}  // namespace print_parcel_labels

void PrintParcelLabels(std::string request, std::string label_text, std::int32_t first_position,
                       std::uint8_t box_labels, std::uint8_t pallet_labels) {
  print_parcel_labels::ParcelLabels frame(request, label_text, first_position, box_labels, pallet_labels);
  frame.Run();
}

namespace print_parcel_labels {
const ListingRows kRows{&LabelSpec};
const Registration kRegistration = Exported<&PrintParcelLabels>("PrintParcelLabels");
}  // namespace print_parcel_labels

}  // namespace tv::lib
