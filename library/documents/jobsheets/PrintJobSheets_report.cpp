// The job ticket on the document frame: its DocumentSpec, its fetches, its
// design per job type, its bands (job, layer slots, outwork, item lines,
// delivery points) and the run's one mail. Everything else is the frame's.
#include "library/documents/jobsheets/PrintJobSheets_report.h"

#include <algorithm>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "library/documents/document_frame.h"
#include "library/documents/document_kind_rows.h"
#include "library/documents/document_member_reads.h"
#include "library/documents/document_records.h"
#include "library/documents/document_row_cache.h"
#include "library/documents/document_steps.h"
#include "library/documents/job_paperwork.h"
#include "library/framework/exports.h"
#include "library/framework/lifecycle.h"
#include "library/framework/record_fetches.h"
#include "library/framework/tag_sets.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/globals.h"
#include "modules/dictionary/mail.h"
#include "modules/dictionary/registry.h"
#include "platform/core/picture.h"
#include "platform/core/strfun.h"
#include "platform/ini/translator.h"
#include "platform/os/os.h"

namespace tv::lib {

std::int32_t JobTicketDesign(std::string_view job_type, std::int32_t type_design, std::int32_t saved,
                             std::int32_t in_use) {
  const std::int32_t wanted = !Trim(job_type).empty() && type_design != 0 ? type_design : saved;
  return wanted != 0 && wanted != in_use ? wanted : 0;
}

std::string TicketPackType(std::string_view material_pack, std::string_view point_pack,
                           std::string_view job_pack) {
  for (std::string_view p : {material_pack, point_pack, job_pack})
    if (!Clip(p).empty()) return std::string(Clip(p));
  return {};
}

std::string JobBarcode(std::int64_t number) {
  std::string code = "*";
  code += std::to_string(number);
  code += '*';
  return code;
}

const CatalogueSpec& JobSheetCatalogue() {
  static const CatalogueSpec spec = [] {
    CatalogueSpec c;
    c.leading = {"ORD:ImageFile", "LOC:TabText",   "SUser_:Signature", "SY:CompanyLogo",
                 "GLO:Date",      "GLO:Time",      "QTE:Estimator",    "QTE:Volume",
                 "LOC:Barcode",   "MTL:ImageFile", "LOC:TabPrompts"};
    for (int n = 1; n <= 30; ++n)
      c.leading.push_back(std::string(n < 10 ? "TAB:TextValue0" : "TAB:TextValue") + std::to_string(n));
    c.leading.insert(c.leading.end(), {"LOC:ImpositionFile", "CMPY:CompanyLogo"});
    for (const char* f : {"ORDERS",      "LAYERS",     "LABOUR",      "MATERIAL",   "OUTWORK",  "CONTACT",
                          "CLIENT",      "ORDERITEMS", "ORDERPOINTS", "SSEC::USER", "QUOTES",   "SECTIONS",
                          "CURRENCY",    "SPECTEXT",   "TABTEXT",     "PROJECTS",   "SUPPLIER", "OFFICE",
                          "OFFICEALIAS", "NOTES",      "COMPANY",     "PACKAGING"})
      c.blocks.push_back({f, std::string_view(f) == "TABTEXT" ? std::vector<std::string>{"TXT:TextValue"}
                                                              : std::vector<std::string>{}});
    return c;
  }();
  return spec;
}

namespace print_job_sheets {

namespace dict = tv::dictionary;

// The shell: page header 1 (the tab text, 2), the nine details in the
// design's order, page footer 12, form 13.
enum Band : int {
  kPageHeader = 1,
  kLayer = 3,
  kOutwork = 4,
  kJob = 5,
  kItemHeader = 6,
  kItem = 7,
  kItemFooter = 8,
  kPointHeader = 9,
  kPoint = 10,
  kPointFooter = 11,
  kPageFooter = 12,
  kPageForm = 13,
};

DocumentSpec JobSheetDocument() {
  return TwinSpec("PrintJobSheets",
                  {ShellBands{kPageForm, kPageHeader, kPageFooter, {3, 4, 5, 6, 7, 8, 9, 10, 11}}, kJob,
                   JobSheetCatalogue(), true});
}

std::string Translate(std::string_view text) { return ModuleTranslator().TranslateString(text); }

class JobSheet final : public JobPaperwork {
 public:
  JobSheet(const OutputRequest& request, const JobTicketOptions& options)
      : JobPaperwork(JobSheetDocument(), request, {options.pdfs, options.email}), options_(options) {}

 protected:
  // The standing list is printed with each job's files only when asked;
  // the request's own switch has no say here.
  std::uint8_t AttachmentsAsked(std::uint8_t) override { return options_.print_list == 1 ? 1 : 0; }
  // Beyond the kind's rows: the tab texts of the window's jobs, of every
  // tab, and each layer's item of its material, by what the rows walked.
  void ReadAheadBeyondRows(WindowReadRun& run) override {
    const std::span<const std::int32_t> ids = run.window().ids();
    tab_texts_.Ask(ids);
    // Each layer's item of its material: the job's items by job, layer and
    // material, and the layers without a material by job and layer.
    static constexpr std::string_view kItemKey[] = {"ORDI:OrderID", "ORDI:LayerID", "ORDI:MaterialID"};
    static constexpr std::string_view kLayerKey[] = {"LYR:OrderID", "LYR:LayerID"};
    std::vector<std::vector<std::int32_t>> items =
        WalkTuples(dict::Access::ORDERITEMS, dict::ORDI_OrderIDSequenceKey.index, ids, kItemKey);
    for (auto layer : WalkTuples(dict::Access::LAYERS, dict::LYR_OrderIDSeqKey.index, ids, kLayerKey)) {
      layer.push_back(0);
      items.push_back(std::move(layer));
    }
    // And the layers with a material by the material its code names (each
    // code fetched once a run, as the layer's own fetch then finds it).
    std::map<std::string, std::int32_t> materials;
    EachWalked(dict::Access::LAYERS, dict::LYR_OrderIDSeqKey.index, ids, [&](data::File& layer) {
      std::string code(Clip(layer.Field("LYR:Material").Get().ToString()));
      if (code.empty()) return;
      auto [it, fresh] = materials.try_emplace(code, 0);
      if (fresh)
        it->second = FetchedNumber(dict::Access::MATERIAL, dict::MTL_CodeKey.index, "MTL:Code", Value(code),
                                   "MTL:MaterialID");
      if (it->second != 0)
        items.push_back({static_cast<std::int32_t>(layer.Field("LYR:OrderID").Get().ToLong()),
                         static_cast<std::int32_t>(layer.Field("LYR:LayerID").Get().ToLong()), it->second});
    });
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    FetchesAhead(dict::Access::ORDERITEMS, dict::ORDI_OrderIDLayerIDMaterialIDKey.index, items);
  }

  // The job's estimate by its key alone: the ticket's code reads no field of
  // it, only its designs do.
  std::span<const std::string_view> MemberReads() const override {
    return DocumentMemberReadsWithEstimateKey();
  }

  void FetchRelated() override {
    const auto& o = dict::ORD;
    FetchJobRecords();
    LoadDocumentCurrency(o.Currency.view());
    if (Trim(o.JobType.view()).empty())
      dict::Access::JOBTYPE.Clear();
    else
      FetchOrClear(dict::Access::JOBTYPE, "TYP:JobTypeID", o.JobTypeID, dict::TYP_JobTypeIDKey);
    // The primary delivery point's pack type, which the ticket may take.
    point_pack_ = std::string(Clip(dict::ORDP.PackType.view()));
  }

  DocumentDesignChoice ChooseDocumentDesign() override {
    // Through the layout switch: a design that is gone, or of another
    // report type, falls back to the run's saved design and then to its
    // default, and whichever is found is the design that prints.
    return {.design = JobTicketDesign(dict::TYP.JobType.view(), dict::TYP.TicketLayout, Request().SAVEDLAYOUT,
                                      dict::R_D.DesignNumber)};
  }

  DocumentTexts ComputeTexts() override {
    const auto& o = dict::ORD;
    AssignJobTabs();
    // The job's own packaging, pictures and barcode; no layer's records yet.
    LoadPackaging(TicketPackType({}, point_pack_, o.PackType.view()));
    for (auto* fm :
         {&dict::Access::LAYERS, &dict::Access::NOTES, &dict::Access::MATERIAL, &dict::Access::SUPPLIER,
          &dict::Access::ORDERITEMS, &dict::Access::SECTIONS, &dict::Access::OUTWORK, &dict::Access::LABOUR})
      fm->Clear();
    // The job band shows the job's first imposition, when there is one.
    SetImposition(1);
    barcode_ = JobBarcode(o.Number);
    BindImages();
    return {};
  }

  void PrintBands() override {
    PrintBand(kJob);
    PrintLayers();
    PrintOutwork();
    if (options_.item_lines == 1) PrintItems();
    if (options_.points == 1) PrintPoints();
  }

  void JobMailTexts(dict::EMAILPARAMTYPE& send) override {
    // The subject and body name the run's first job.
    const auto& o = dict::ORD;
    send.SUBJECT = Translate("Job-ticket ref:") + " " + std::to_string(o.Number);
    const auto line = [](std::string_view label, std::string_view value) {
      return Translate(label) + " " + std::string(Clip(value));
    };
    send.MESSAGETEXT = Translate("See attached job-ticket(s) for your attention:") + "\r\n\r\n" +
                       line("Client:", o.Name.view()) + "\r\n" + line("Job-no:", std::to_string(o.Number)) +
                       "\r\n" + line("Order-no:", o.OrderNo.view()) + "\r\n" +
                       line("Quantity:", o.Quantity.view()) + "\r\n" + line("Title:", o.Title.view()) +
                       "\r\n" + line("Date-in:", Format(Value(std::int64_t{o.DateIn}), "@d6")) + "\r\n" +
                       line("Required:", Format(Value(std::int64_t{o.Required}), "@d6"));
  }

 private:
  void LoadPackaging(const std::string& pack) {
    dict::Access::PACKAGING.Clear();
    if (pack.empty()) return;
    FetchOrClear(dict::Access::PACKAGING, "PKG:PackType", pack, dict::PKG_PackTypeKey);
  }

  // The material of a layer or line: on file, with its supplier and its
  // stock picture; else both cleared, so nothing of another layer shows.
  void LoadMaterialSupplier(bool found) {
    if (!found) {
      dict::Access::MATERIAL.Clear();
      dict::Access::SUPPLIER.Clear();
      return;
    }
    FetchOrClear(dict::Access::SUPPLIER, "SUP:SupplierID", dict::MTL.SupplierID, dict::SUP_SupplierIDKey);
    dict::MTL.ImageFile = ImagePathUnder("stock", dict::MTL.ImageFile.view());
  }

  void PrintLayers() {
    const auto& o = dict::ORD;
    const int slots = static_cast<int>(dict::DEF.LayerSlots);
    auto& layers = dict::Access::LAYERS;
    layers.Clear();
    dict::LYR.OrderID = o.OrderID;
    const auto ids = Rows(
        layers, dict::LYR_OrderIDSeqKey, [&] { return dict::LYR.OrderID == o.OrderID; },
        [] { return +dict::LYR.LayerID; });
    const LayerSlotFill fill = FillLayerSlots(static_cast<int>(ids.size()), slots);
    for (int n = 0; n < fill.layers; ++n) {
      if (!FetchOrClear(layers, "LYR:LayerID", ids[static_cast<std::size_t>(n)], dict::LYR_LayerIDKey))
        continue;
      FetchOrClear(dict::Access::NOTES, "NTE:LayerID", dict::LYR.LayerID, dict::NTE_LayerIDKey);
      dict::Access::MATERIAL.Clear();
      dict::MTL.Code = Clip(dict::LYR.Material.view());
      const bool material =
          !Clip(dict::LYR.Material.view()).empty() && Fetched(dict::Access::MATERIAL, dict::MTL_CodeKey);
      LoadMaterialSupplier(material);
      SetImposition(dict::LYR.SectionNo);
      dict::Access::ORDERITEMS.Clear();
      dict::ORDI.OrderID = o.OrderID;
      dict::ORDI.LayerID = dict::LYR.LayerID;
      dict::ORDI.MaterialID = material ? +dict::MTL.MaterialID : 0;
      if (!Fetched(dict::Access::ORDERITEMS, dict::ORDI_OrderIDLayerIDMaterialIDKey))
        dict::Access::ORDERITEMS.Clear();
      LoadPackaging(TicketPackType(dict::MTL.SellPackType.view(), point_pack_, o.PackType.view()));
      FetchOrClear(dict::Access::SECTIONS, "QTS:SectionID", dict::LYR.SectionID, dict::QTS_SectionIDKey);
      BindImages();
      PrintBand(kLayer);
    }
    for (int n = 0; n < fill.blanks; ++n) {
      for (auto* fm : {&layers, &dict::Access::NOTES, &dict::Access::MATERIAL, &dict::Access::SUPPLIER,
                       &dict::Access::ORDERITEMS, &dict::Access::SECTIONS})
        fm->Clear();
      imposition_ = "";
      BindImages();
      PrintBand(kLayer);
    }
  }

  void PrintOutwork() {
    const auto& o = dict::ORD;
    auto& items = dict::Access::ORDERITEMS;
    items.Clear();
    dict::ORDI.OrderID = o.OrderID;
    dict::ORDI.Type = "O";
    const auto ids = Rows(
        items, dict::ORDI_OrderIDTypeCodeKey,
        [&] { return dict::ORDI.OrderID == o.OrderID && Clip(dict::ORDI.Type.view()) == "O"; },
        [] { return +dict::ORDI.ItemID; });
    for (std::int32_t id : ids) {
      if (!FetchOrClear(items, "ORDI:ItemID", id, dict::ORDI_ItemIDKey)) continue;
      // An item whose outwork is gone has nothing to show.
      if (!FetchOrClear(dict::Access::OUTWORK, "OW:OutworkID", dict::ORDI.OutworkID, dict::OW_OutworkIDKey))
        continue;
      FetchOrClear(dict::Access::SUPPLIER, "SUP:SupplierID", dict::ORDI.SupplierID, dict::SUP_SupplierIDKey);
      if (OutworkOnTicket(dict::OW.POrderReqd, dict::OW.ClickCharge)) PrintBand(kOutwork);
    }
  }

  void PrintItems() {
    const auto& o = dict::ORD;
    auto& items = dict::Access::ORDERITEMS;
    items.Clear();
    dict::ORDI.OrderID = o.OrderID;
    const auto ids = Rows(
        items, dict::ORDI_OrderIDSequenceKey, [&] { return dict::ORDI.OrderID == o.OrderID; },
        [] { return +dict::ORDI.ItemID; });
    const bool service = Clip(o.OrderType.view()) == "Service";
    bool header = false;
    for (std::int32_t id : ids) {
      if (!FetchOrClear(items, "ORDI:ItemID", id, dict::ORDI_ItemIDKey)) continue;
      if (service && dict::ORDI.DeptID != dict::DPT.DeptID)
        FetchOrClear(dict::Access::DEPT, "DPT:DeptID", dict::ORDI.DeptID, dict::DPT_DeptIDKey);
      for (auto* fm : {&dict::Access::LABOUR, &dict::Access::MATERIAL, &dict::Access::OUTWORK}) fm->Clear();
      FetchOrClear(dict::Access::LAYERS, "LYR:LayerID", dict::ORDI.LayerID, dict::LYR_LayerIDKey);
      const std::string type(Clip(dict::ORDI.Type.view()));
      bool found = false;
      if (type == "L") {
        found =
            FetchOrClear(dict::Access::LABOUR, "LBR:LabourID", dict::ORDI.LabourID, dict::LBR_LabourIDKey);
        dict::Access::PACKAGING.Clear();
      } else if (type == "M") {
        found = FetchOrClear(dict::Access::MATERIAL, "MTL:MaterialID", dict::ORDI.MaterialID,
                             dict::MTL_MaterialIDKey);
        if (found) {
          LoadMaterialSupplier(true);
          LoadPackaging(TicketPackType(dict::MTL.SellPackType.view(), point_pack_, o.PackType.view()));
        }
      } else if (type == "O") {
        found =
            FetchOrClear(dict::Access::OUTWORK, "OW:OutworkID", dict::ORDI.OutworkID, dict::OW_OutworkIDKey);
        if (found)
          FetchOrClear(dict::Access::SUPPLIER, "SUP:SupplierID", dict::ORDI.SupplierID,
                       dict::SUP_SupplierIDKey);
        dict::Access::PACKAGING.Clear();
      }
      if (!found) continue;
      BindImages();
      if (!header) PrintBand(kItemHeader);
      header = true;
      PrintBand(kItem);
    }
    if (header) PrintBand(kItemFooter);
  }

  void PrintPoints() {
    const auto& o = dict::ORD;
    auto& points = dict::Access::ORDERPOINTS;
    points.Clear();
    dict::ORDP.OrderID = o.OrderID;
    const auto ids = Rows(
        points, dict::ORDP_OrderIDRequiredKey, [&] { return dict::ORDP.OrderID == o.OrderID; },
        [] { return +dict::ORDP.OrderPointID; });
    bool header = false;
    for (std::int32_t id : ids) {
      if (!FetchOrClear(points, "ORDP:OrderPointID", id, dict::ORDP_OrderPointIDKey)) continue;
      if (!header) PrintBand(kPointHeader);
      header = true;
      PrintBand(kPoint);
    }
    if (header) PrintBand(kPointFooter);
  }

  JobTicketOptions options_;
  std::string point_pack_;
  TabTextsAhead tab_texts_;
};

}  // namespace print_job_sheets

void PrintJobSheets(const OutputRequest& request, std::uint8_t unused, std::uint8_t print_list,
                    std::uint8_t pdfs, std::uint8_t email, std::uint8_t item_lines, std::uint8_t points) {
  print_job_sheets::JobSheet frame(request, {unused, print_list, pdfs, email, item_lines, points});
  frame.Run();
}

namespace print_job_sheets {
const DocumentKindRegistration kKind = ExportedKind<&PrintJobSheets>("PrintJobSheets");
}  // namespace print_job_sheets

}  // namespace tv::lib
