// The work sheet on the document frame: its DocumentSpec, the job's
// companion records, its four walks over sections, departments, items and
// delivery points, and the run's one mail. Everything else is the frame's.
#include "library/documents/worksheets/PrintWorkSheets_report.h"

#include <filesystem>
#include <vector>

#include "library/documents/document_frame.h"
#include "library/documents/document_kind_rows.h"
#include "library/documents/document_mail.h"
#include "library/documents/document_member_reads.h"
#include "library/documents/document_records.h"
#include "library/documents/job_paperwork.h"
#include "library/framework/exports.h"
#include "library/framework/lifecycle.h"
#include "library/framework/record_fetches.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/globals.h"
#include "modules/dictionary/mail.h"
#include "platform/core/strfun.h"
#include "platform/ini/ini.h"
#include "platform/ini/translator.h"
#include "platform/os/os.h"

namespace tv::lib {

// Built once, on the first call, and then shared: the reference stays good for the rest of the
// program, and no caller can change the spec through it.
const CatalogueSpec& WorkSheetCatalogue() {
  static const CatalogueSpec spec = [] {
    CatalogueSpec c;
    c.leading = {"ORD:ImageFile", "MTL:ImageFile", "SUser_:Signature", "SY:CompanyLogo", "GLO:Date",
                 "GLO:Time",      "LOC:Barcode",   "LOC:TabText",      "LOC:TabPrompts"};
    // Numbers below 10 are padded to two digits: 9 gives "TAB:TextValue09" and 10 gives
    // "TAB:TextValue10".
    for (int n = 1; n <= 30; ++n)
      c.leading.push_back(std::string(n < 10 ? "TAB:TextValue0" : "TAB:TextValue") + std::to_string(n));
    c.leading.insert(c.leading.end(), {"LOC:ImpositionFile", "CMPY:CompanyLogo"});
    for (const char* f :
         {"ORDERS",      "LABOUR",     "MATERIAL",    "OUTWORK",  "DEPT",    "CONTACT",  "ORDERITEMS",
          "ORDERPOINTS", "SSEC::USER", "LAYERS",      "SPECTEXT", "TABTEXT", "PROJECTS", "SYCONF",
          "SUPPLIER",    "OFFICE",     "OFFICEALIAS", "NOTES",    "ITEMS",   "COMPANY",  "PACKAGING"})
      c.blocks.push_back({f, std::string_view(f) == "TABTEXT" ? std::vector<std::string>{"TXT:TextValue"}
                                                              : std::vector<std::string>{}});
    return c;
  }();
  return spec;
}

WorkSheetLayout WorkSheetLayoutOf(std::string_view order_type, std::string_view section_order, bool points,
                                  std::string_view delivery_points) {
  // The order type is tested first, so a service job keeps its department layout even when
  // delivery points are asked for; PrintBands adds their list after it. Case does not matter:
  // "Service" with "Section+Seq" gives SectionsThenDepartments.
  if (Upper(Clip(order_type)) == "SERVICE")
    return Upper(Trim(section_order)) == "SECTION+SEQ" ? WorkSheetLayout::SectionsThenDepartments
                                                       : WorkSheetLayout::Departments;
  // With points asked for, "Single" still falls through to Items, while a blank value gives
  // DeliveryItems.
  if (points && Upper(Clip(delivery_points)) != "SINGLE") return WorkSheetLayout::DeliveryItems;
  return WorkSheetLayout::Items;
}

std::string WorkSheetSectionOrder(std::string_view given, std::string_view ini_value) {
  // The result is never blank, which lets ComputeTexts take an empty section_order_ to mean that
  // the order has not been read yet.
  if (!Trim(given).empty()) return std::string(Trim(given));
  return Trim(ini_value).empty() ? std::string("Sequence") : std::string(Trim(ini_value));
}

namespace print_work_sheets {

namespace dict = tv::dictionary;

// The shell: page header 1 (the tab text, 2), the ten details in the
// design's order, page footer 13, form 14.
enum Band : int {
  kPageHeader = 1,
  kSubHeader = 3,
  kLabour = 4,
  kMaterial = 5,
  kOutwork = 6,
  kSubFooter = 7,
  kLayerHeader = 8,
  kLayerFooter = 9,
  kPointHeader = 10,
  kPoint = 11,
  kFooter = 12,
  kPageFooter = 13,
  kPageForm = 14,
};

DocumentSpec WorkSheetDocument() {
  // The numbers repeat the Band enum: form 14, page header 1, page footer 13 and details 3 to 12.
  // A band that is renumbered or added must be changed in both places, or the walks would print
  // another band than the one they name.
  return TwinSpec("PrintWorkSheets",
                  {ShellBands{kPageForm, kPageHeader, kPageFooter, {3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
                   kFooter, WorkSheetCatalogue(), true});
}

std::string Translate(std::string_view text) { return ModuleTranslator().TranslateString(text); }

struct Options {
  // The layout code takes `points` as on only when it is exactly 1; another value prints as if no
  // points were asked for.
  std::uint8_t pdfs = 0, email = 0, points = 0;
};

// One run of work sheets over the frame's overrides. The record buffers (ORD, ORDI, LYR and the
// rest) are shared by everything that prints, so each walk first collects ids and then fetches
// each record again just before its band. That way no walk is still under way when nested reads
// move the same buffers, and a record that has gone in the meantime is skipped.
class WorkSheet final : public JobPaperwork {
 public:
  WorkSheet(const OutputRequest& request, std::string section_order, const Options& options)
      : JobPaperwork(WorkSheetDocument(), request, {options.pdfs, options.email}),
        given_order_(std::move(section_order)),
        options_(options) {}

 protected:
  // Beyond the kind's rows: the tab texts of the window's jobs, of every tab.
  void ReadAheadBeyondRows(WindowReadRun& run) override { tab_texts_.Ask(run.window().ids()); }

  std::span<const std::string_view> MemberReads() const override { return DocumentMemberReads(); }

  void FetchRelated() override { FetchJobRecords(); }

  DocumentDesignChoice ChooseDocumentDesign() override { return {}; }

  DocumentTexts ComputeTexts() override {
    AssignJobTabs();
    // These buffers hold whatever the last job's walks left in them. Without the clear, a band
    // printed before the first item could show the earlier job's department, supplier or notes.
    for (auto* fm :
         {&dict::Access::DEPT, &dict::Access::LAYERS, &dict::Access::ORDERITEMS, &dict::Access::NOTES,
          &dict::Access::MATERIAL, &dict::Access::SUPPLIER, &dict::Access::LABOUR, &dict::Access::OUTWORK,
          &dict::Access::PACKAGING, &dict::Access::ITEMS})
      fm->Clear();
    imposition_ = "";
    // The section order is the run's own, read once: the caller's, else the
    // user's choice in the local INI file.
    if (section_order_.empty())
      section_order_ = WorkSheetSectionOrder(
          given_order_, GetIni("SelectWorkSheets", "SortOrder", "Sequence", dict::GLO::LocalINIFile.view()));
    // Comes after the clears and the emptied imposition_, so that the last item's pictures are not
    // bound for the new job.
    BindImages();
    return {};
  }

  void PrintBands() override {
    const auto& o = dict::ORD;
    // The section order passed here was settled in ComputeTexts, so that must have run before the
    // bands are printed.
    switch (WorkSheetLayoutOf(o.OrderType.view(), section_order_, options_.points == 1,
                              o.DeliveryPoints.view())) {
      case WorkSheetLayout::SectionsThenDepartments:
        SectionWalk();
        // True leaves out the items that belong to a section, which SectionWalk has just printed;
        // those with no section follow here by department.
        DepartmentWalk(true);
        if (options_.points == 1) PointList();
        break;
      case WorkSheetLayout::Departments:
        DepartmentWalk(false);
        if (options_.points == 1) PointList();
        break;
      case WorkSheetLayout::DeliveryItems:
        // Prints the points itself, each with its items, so no PointList follows.
        DeliveryItemWalk();
        break;
      case WorkSheetLayout::Items:
        for (std::int32_t id : JobItems()) {
          if (!FetchOrClear(dict::Access::ORDERITEMS, "ORDI:ItemID", id, dict::ORDI_ItemIDKey)) continue;
          PrintItemBand();
        }
        break;
    }
    // Printed once for a job whatever its layout, even when the job has no items.
    PrintBand(kFooter);
  }

  void JobMailTexts(dict::EMAILPARAMTYPE& send) override {
    send.SUBJECT = Translate("Work-sheet");
    send.MESSAGETEXT = Translate("See attached work-sheet(s) for your attention");
  }

 private:
  TabTextsAhead tab_texts_;
  void LoadPackaging(std::initializer_list<std::string_view> choices) {
    dict::Access::PACKAGING.Clear();
    for (std::string_view pack : choices) {
      // The first name that is not blank decides, found or not: {"", "Box"} fetches "Box", but
      // {"Crate", "Box"} with no "Crate" on file does not go on to "Box".
      if (Clip(pack).empty()) continue;
      FetchOrClear(dict::Access::PACKAGING, "PKG:PackType", Clip(pack), dict::PKG_PackTypeKey);
      return;
    }
  }

  std::vector<std::int32_t> JobItems() {
    const std::int32_t job = dict::ORD.OrderID;
    auto& items = dict::Access::ORDERITEMS;
    // The buffer is cleared before the job number is set, so the walk starts at the job's first
    // item in key order; the other way round the clear would wipe the number. The test on OrderID
    // ends the walk at the next job.
    items.Clear();
    dict::ORDI.OrderID = job;
    return Rows(
        items, dict::ORDI_OrderIDSequenceKey, [&] { return dict::ORDI.OrderID == job; },
        [] { return +dict::ORDI.ItemID; });
  }

  std::vector<std::int32_t> Departments() {
    auto& depts = dict::Access::DEPT;
    depts.Clear();
    dict::DPT.Sequence = 0;
    // The test is always true, so the walk runs on to the end of the file and takes in departments
    // this job has no items for.
    return Rows(
        depts, dict::DPT_SequenceKey, [] { return true; }, [] { return +dict::DPT.DeptID; });
  }

  // The imposition picture of the item's own section.
  void SetLayerImposition(std::int32_t layer) {
    // Stays 0 for an item without a layer and for a layer that cannot be fetched, so the picture
    // of the item before it is not carried over.
    std::int64_t section = 0;
    if (layer != 0) {
      dict::Access::LAYERS.Clear();
      dict::LYR.LayerID = layer;
      if (Fetched(dict::Access::LAYERS, dict::LYR_LayerIDKey)) section = dict::LYR.SectionNo;
      // Only the section number is wanted. DepartmentWalk prints with LAYERS empty, and a layer
      // left here would show beside its items.
      dict::Access::LAYERS.Clear();
    }
    SetImposition(section);
  }

  void SectionWalk() {
    const std::int32_t job = dict::ORD.OrderID;
    auto& layers = dict::Access::LAYERS;
    layers.Clear();
    dict::LYR.OrderID = job;
    const auto sections = Rows(
        layers, dict::LYR_OrderIDSeqKey, [&] { return dict::LYR.OrderID == job; },
        [] { return +dict::LYR.LayerID; });
    // Read once for all the sections, as the list does not depend on the section.
    const auto departments = Departments();
    for (std::int32_t section : sections) {
      // Counts each item once for every department tried, so it is no true total: 3 items and 4
      // departments bring it to 12. Only "first" and "more than none" are read from it.
      int section_items = 0;
      for (std::int32_t dept : departments) {
        if (!FetchOrClear(layers, "LYR:LayerID", section, dict::LYR_LayerIDKey)) break;
        FetchOrClear(dict::Access::DEPT, "DPT:DeptID", dept, dict::DPT_DeptIDKey);
        FetchOrClear(dict::Access::NOTES, "NTE:LayerID", section, dict::NTE_LayerIDKey);
        auto& items = dict::Access::ORDERITEMS;
        items.Clear();
        dict::ORDI.OrderID = job;
        dict::ORDI.LayerID = section;
        const auto ids = Rows(
            items, dict::ORDI_OrderIDLayerIDSeqKey,
            [&] { return dict::ORDI.OrderID == job && dict::ORDI.LayerID == section; },
            [] { return +dict::ORDI.ItemID; });
        int dept_items = 0;
        for (std::int32_t id : ids) {
          if (!FetchOrClear(items, "ORDI:ItemID", id, dict::ORDI_ItemIDKey)) continue;
          // Tested before the department, so the header comes ahead of the section's first
          // department heading even when the first item belongs to a later department.
          if (++section_items == 1) PrintBand(kLayerHeader);
          if (dict::ORDI.DeptID != dept) continue;
          if (++dept_items == 1) PrintBand(kSubHeader);
          PrintItemBand();
        }
      }
      // A section without items prints neither header nor footer. For the others the layer is
      // fetched again, so that the footer shows this section whatever the item bands have read
      // since.
      if (section_items > 0) {
        FetchOrClear(layers, "LYR:LayerID", section, dict::LYR_LayerIDKey);
        PrintBand(kLayerFooter);
      }
    }
    layers.Clear();
  }

  void DepartmentWalk(bool after_sections) {
    dict::Access::LAYERS.Clear();
    // One list serves all the departments, and each pass picks out its own items, so they keep the
    // job's sequence within a department.
    const auto items = JobItems();
    for (std::int32_t dept : Departments()) {
      FetchOrClear(dict::Access::DEPT, "DPT:DeptID", dept, dict::DPT_DeptIDKey);
      int dept_items = 0;
      for (std::int32_t id : items) {
        if (!FetchOrClear(dict::Access::ORDERITEMS, "ORDI:ItemID", id, dict::ORDI_ItemIDKey)) continue;
        if (dict::ORDI.DeptID != dept) continue;
        // The section walk has printed the items of the sections.
        if (after_sections && dict::ORDI.LayerID != 0) continue;
        if (++dept_items == 1) PrintBand(kSubHeader);
        // Must come before BindImages, which would otherwise bind the imposition of the item
        // before.
        SetLayerImposition(dict::ORDI.LayerID);
        BindImages();
        PrintItemBand();
      }
    }
  }

  std::vector<std::int32_t> JobPoints() {
    const std::int32_t job = dict::ORD.OrderID;
    auto& points = dict::Access::ORDERPOINTS;
    points.Clear();
    dict::ORDP.OrderID = job;
    return Rows(
        points, dict::ORDP_OrderIDRequiredKey, [&] { return dict::ORDP.OrderID == job; },
        [] { return +dict::ORDP.OrderPointID; });
  }

  void PointList() {
    bool header = false;
    for (std::int32_t id : JobPoints()) {
      if (!FetchOrClear(dict::Access::ORDERPOINTS, "ORDP:OrderPointID", id, dict::ORDP_OrderPointIDKey))
        continue;
      // The point's own pack type wins; the job's stands in only when the point's is blank.
      LoadPackaging({dict::ORDP.PackType.view(), dict::ORD.PackType.view()});
      // Waits for the first point that can be fetched, so a job without points gets no heading and
      // the heading band already has a point in the buffer.
      if (!header) PrintBand(kPointHeader);
      header = true;
      PrintBand(kPoint);
    }
  }

  void DeliveryItemWalk() {
    const std::int32_t job = dict::ORD.OrderID;
    bool header = false;
    for (std::int32_t point : JobPoints()) {
      if (!FetchOrClear(dict::Access::ORDERPOINTS, "ORDP:OrderPointID", point, dict::ORDP_OrderPointIDKey))
        continue;
      dict::Access::PACKAGING.Clear();
      if (!header) PrintBand(kPointHeader);
      header = true;
      PrintBand(kPoint);
      auto& rows = dict::Access::ITEMS;
      rows.Clear();
      dict::ITM.OrderID = job;
      // Rows of type "OP" tie an order item to a delivery point: OrderPointID names the point and
      // OrderItemID the item. An item with rows for two points is printed under both.
      dict::ITM.Type = "OP";
      // The key does not hold the point, so the job's "OP" rows are all read again for each point
      // and sorted out below: 3 points and 10 rows make 30 fetches.
      const auto ids = Rows(
          rows, dict::ITM_OrderIDTypeDateKey,
          [&] { return dict::ITM.OrderID == job && Clip(dict::ITM.Type.view()) == "OP"; },
          [] { return +dict::ITM.ItemID; });
      int count = 0;
      for (std::int32_t id : ids) {
        if (!FetchOrClear(rows, "ITM:ItemID", id, dict::ITM_ItemIDKey)) continue;
        if (dict::ITM.OrderPointID != point) continue;
        // Counted before the order item is fetched, so the heading and its footer come as a pair
        // even when the item itself cannot be found.
        if (++count == 1) PrintBand(kSubHeader);
        if (!FetchOrClear(dict::Access::ORDERITEMS, "ORDI:OrderItemID", dict::ITM.OrderItemID,
                          dict::ORDI_OrderItemIDKey))
          continue;
        BindImages();
        PrintItemBand();
      }
      if (count > 0) PrintBand(kSubFooter);
    }
    // The loop leaves the last point it read in the buffer; this has to run before the job's
    // footer band, which PrintBands prints next.
    LoadPrimaryPoint();
  }

  // The item in the buffer by its type, with only its own records: no
  // earlier item's material, supplier or packaging stays beside it.
  void PrintItemBand() {
    // The department, layer and notes are not cleared here: they belong to the walk that called,
    // and its later items still need them.
    for (auto* fm : {&dict::Access::LABOUR, &dict::Access::MATERIAL, &dict::Access::OUTWORK,
                     &dict::Access::SUPPLIER, &dict::Access::PACKAGING})
      fm->Clear();
    // Types other than "L", "M" and "O" print nothing, and the match is exact, so "m" is no
    // material. An item whose labour, material or outwork record is missing prints no band either.
    const std::string type(Clip(dict::ORDI.Type.view()));
    if (type == "L") {
      if (!FetchOrClear(dict::Access::LABOUR, "LBR:LabourID", dict::ORDI.LabourID, dict::LBR_LabourIDKey))
        return;
      BindImages();
      PrintBand(kLabour);
    } else if (type == "M") {
      if (!FetchOrClear(dict::Access::MATERIAL, "MTL:MaterialID", dict::ORDI.MaterialID,
                        dict::MTL_MaterialIDKey))
        return;
      // Changes the path in the record buffer itself, so it must follow the fetch, which would
      // overwrite it, and precede BindImages.
      dict::MTL.ImageFile = ImagePathUnder("stock", dict::MTL.ImageFile.view());
      FetchOrClear(dict::Access::SUPPLIER, "SUP:SupplierID", dict::MTL.SupplierID, dict::SUP_SupplierIDKey);
      // Tried in this order: the material's selling pack, the delivery point's, the job's. With
      // the first two blank and "Pallet" on the job, "Pallet" is fetched.
      LoadPackaging({dict::MTL.SellPackType.view(), dict::ORDP.PackType.view(), dict::ORD.PackType.view()});
      BindImages();
      PrintBand(kMaterial);
    } else if (type == "O") {
      if (!FetchOrClear(dict::Access::OUTWORK, "OW:OutworkID", dict::ORDI.OutworkID, dict::OW_OutworkIDKey))
        return;
      // Outwork takes its supplier from the order item, where a material takes it from the
      // material's own record.
      FetchOrClear(dict::Access::SUPPLIER, "SUP:SupplierID", dict::ORDI.SupplierID, dict::SUP_SupplierIDKey);
      BindImages();
      PrintBand(kOutwork);
    }
  }

  std::string given_order_;
  // Empty until the first ComputeTexts fills it, and then the same for every job of the run, even
  // if the INI file changes meanwhile.
  std::string section_order_;
  Options options_;
};

}  // namespace print_work_sheets

// The two unnamed parameters keep their places in the procedure's prototype and have no effect; a
// caller must still pass them, or the PDF, mail and points choices would shift.
void PrintWorkSheets(const OutputRequest& request, std::string section_order, std::uint8_t, std::uint8_t,
                     std::uint8_t pdfs, std::uint8_t email, std::uint8_t points) {
  print_work_sheets::WorkSheet frame(request, std::move(section_order), {pdfs, email, points});
  frame.Run();
}

namespace print_work_sheets {
// Creating this constant as the library loads registers the procedure under its name, so the text
// must match the one callers use.
const DocumentKindRegistration kKind = ExportedKind<&PrintWorkSheets>("PrintWorkSheets");
}  // namespace print_work_sheets

}  // namespace tv::lib
