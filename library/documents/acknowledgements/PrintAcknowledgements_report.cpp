// The job acknowledgement on the document frame: its DocumentSpec rows, its fetches,
// its design choice and its bands. Everything else is the frame's.
#include "library/documents/acknowledgements/PrintAcknowledgements_report.h"

#include <array>
#include <vector>

#include "library/documents/OrderPDFCRMLink_report.h"
#include "library/documents/document_frame.h"
#include "library/documents/document_kind_rows.h"
#include "library/documents/document_member_reads.h"
#include "library/documents/document_steps.h"
#include "library/framework/exports.h"
#include "library/framework/lifecycle.h"
#include "library/framework/record_catalogue.h"
#include "library/framework/record_fetches.h"
#include "library/framework/tab_spec.h"
#include "library/framework/tag_sets.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/globals.h"
#include "modules/dictionary/registry.h"
#include "modules/dictionary/tags.h"
#include "platform/core/strfun.h"
#include "platform/os/os.h"

namespace tv::lib {

bool IsProductJob(std::string_view order_type) { return Clip(order_type) == "Product"; }

AcknowledgementDesign ChooseAcknowledgementDesign(const AcknowledgementDesignInputs& in) {
  AcknowledgementDesign out;
  out.saved = in.product ? in.other_layout : in.default_layout;
  const std::int32_t wanted = in.layout_set ? (in.product ? in.product_design : in.ack_design)
                                            : (in.product ? in.other_layout : in.default_layout);
  if (wanted != 0 && wanted != in.in_use) out.wanted = wanted;
  return out;
}

std::string OrderImagePath(std::string_view images_root, std::string_view image_file) {
  if (Clip(image_file).empty()) return {};
  return Lower(os::JoinPath(os::JoinPath(Clip(images_root), "orders"), os::NormalizePath(Clip(image_file))));
}

std::string MaterialImagePath(std::string_view images_root, std::string_view image_file) {
  if (Clip(image_file).empty()) return {};
  return os::JoinPath(os::JoinPath(Clip(images_root), "stock"), os::NormalizePath(Clip(image_file)));
}

std::string ItemPackType(std::string_view material_pack, std::string_view job_pack) {
  return std::string(Clip(material_pack).empty() ? Clip(job_pack) : Clip(material_pack));
}

namespace print_acknowledgements {

namespace dict = tv::dictionary;
namespace lvl = tv::level;

// The shell: page header 1, the one detail 3, page footer 4, form 5.
enum Band : int { kPageHeader = 1, kDetail = 3, kPageFooter = 4, kPageForm = 5 };

std::vector<std::string> LeadingRows() {
  std::vector<std::string> rows{"GLO:Date",       "GLO:Time",      "GLO:LoginUser",    "SY:CompanyLogo",
                                "ORD:ImageFile",  "MTL:ImageFile", "SUser_:Signature", "QTE:Number",
                                "QTE:Revision",   "QTE:Date",      "QTE:Estimator",    "QTE:Title",
                                "LOC:TabPrompts", "LOC:TabText"};
  for (int n = 1; n <= 30; ++n)
    rows.push_back(std::string(n < 10 ? "TAB:TextValue0" : "TAB:TextValue") + std::to_string(n));
  rows.emplace_back("CMPY:CompanyLogo");
  return rows;
}

// The two twins' catalogues: the same 45 leading rows, then each twin's
// block order (a file listed again adds nothing).
const CatalogueSpec& AckCatalogue(DocumentTwin twin) {
  auto make = [](std::initializer_list<const char*> files) {
    CatalogueSpec c;
    c.leading = LeadingRows();
    for (const char* f : files) c.blocks.push_back({f, {}});
    return c;
  };
  static const CatalogueSpec pdf =
      make({"ORDERS", "CLIENT", "CONTACT", "SYCONF", "SSEC::USER", "QUOTES", "ORDERITEMS", "CURRENCY",
            "SPECTEXT", "TABTEXT", "OFFICE", "OFFICEALIAS", "SYCONF", "COMPANY", "PACKAGING"});
  static const CatalogueSpec printed =
      make({"SYCONF", "SSEC::USER", "ORDERS", "CONTACT", "CLIENT", "QUOTES", "ORDERITEMS", "CURRENCY",
            "SPECTEXT", "TABTEXT", "OFFICE", "OFFICEALIAS", "COMPANY", "PACKAGING"});
  return twin == DocumentTwin::Pdf ? pdf : printed;
}

DocumentSpec AckDocument(DocumentTwin twin) {
  return TwinSpec(
      twin == DocumentTwin::Pdf ? "PDFAcknowledgements" : "PrintAcknowledgements",
      {ShellBands{kPageForm, kPageHeader, kPageFooter, {kDetail}}, kDetail, AckCatalogue(twin), true});
}

class Acknowledgement final : public DocumentFrame {
 public:
  Acknowledgement(DocumentTwin twin, const OutputRequest& request)
      : DocumentFrame(AckDocument(twin), request) {}

 protected:
  // Beyond the kind's rows: the tab texts of the window's jobs, of every tab.
  void ReadAheadBeyondRows(WindowReadRun& run) override { tab_texts_.Ask(run.window().ids()); }

  std::span<const std::string_view> MemberReads() const override { return DocumentMemberReads(); }

  void FetchRelated() override {
    // One job's records only: nothing of the previous job stays.
    const auto& o = dict::ORD;
    FetchJobParties();
    FetchOrClear(dict::Access::SPECTEXT, "SPTXT:QuoteID", o.QuoteID, dict::SPTXT_QuoteIDKey);
    LoadDocumentCurrency(o.Currency.view());
    dict::CMPY.CompanyNo = o.CompanyNo;
    if (!Fetched(dict::Access::COMPANY, dict::CMPY_CompanyNoKey)) dict::Access::COMPANY.Clear();
    // The terms printed: the client's, else by its payment kind.
    ClientTermsOrDefault();
    // The owner signs: the job's, else the login user. The user stays loaded
    // for all of the job's bands; the frame brings the login user back.
    const std::string owner(Clip(o.Owner.view()));
    FetchOrClear(dict::Access::SSEC::USER, "SUser_:User",
                 owner.empty() ? Clip(dict::GLO::NONTHREADED.LoginUser.view()) : std::string_view(owner),
                 dict::SUser__UserKey);
    // The job's image, found whatever case it is stored in.
    const std::string image = OrderImagePath(dict::GLO::NONTHREADED.ImagesFolder.view(), o.ImageFile.view());
    dict::ORD.ImageFile = image.empty() ? std::string() : os::Resolve(image);
    dict::Access::ORDERITEMS.Clear();
    dict::Access::MATERIAL.Clear();
    dict::Access::PACKAGING.Clear();
  }

  DocumentDesignChoice ChooseDocumentDesign() override {
    // A client's layout set that is gone is no layout set: the client is
    // not written, so neither its terms nor a link reach it.
    const bool have = LoadLayoutSet(dict::CLI.LayoutSetID);
    AcknowledgementDesignInputs in;
    in.layout_set = have;
    in.product = IsProductJob(dict::ORD.OrderType.view());
    in.ack_design = dict::LYT.AckLayout;
    in.product_design = dict::LYT.ProductAckLayout;
    in.other_layout = Request().OTHERLAYOUT;
    in.default_layout = Request().DEFAULTLAYOUT;
    in.in_use = dict::R_D.DesignNumber;
    const AcknowledgementDesign d = ChooseAcknowledgementDesign(in);
    return {.design = d.wanted, .direct = false, .saved = d.saved};
  }

  DocumentTexts ComputeTexts() override {
    AssignOrderTabs();
    return {};
  }

  void PrintBands() override {
    if (!IsProductJob(dict::ORD.OrderType.view())) {
      PrintBand(kDetail);
      return;
    }
    // One detail per item; the tabs print with the first only. A product job
    // without items prints nothing and so gets no PDF.
    const std::int32_t job = dict::ORD.OrderID;
    std::vector<std::int32_t> items;
    auto& it = dict::Access::ORDERITEMS;
    it.Clear();
    dict::ORDI.OrderID = job;
    if (it.SetKeyFrom(dict::ORDI_OrderIDKey) == lvl::Benign)
      while (it.Next() == lvl::Benign && dict::ORDI.OrderID == job) items.push_back(+dict::ORDI.ItemID);
    bool first = true;
    for (std::int32_t item : items) {
      dict::ORDI.ItemID = item;
      if (!Fetched(it, dict::ORDI_ItemIDKey)) continue;
      if (Clip(dict::ORDI.Type.view()) == "M") {
        FetchOrClear(dict::Access::MATERIAL, "MTL:MaterialID", dict::ORDI.MaterialID,
                     dict::MTL_MaterialIDKey);
        const std::string image =
            MaterialImagePath(dict::GLO::NONTHREADED.ImagesFolder.view(), dict::MTL.ImageFile.view());
        if (!image.empty()) dict::MTL.ImageFile = os::Resolve(image);
      } else {
        dict::Access::MATERIAL.Clear();
      }
      const std::string pack = ItemPackType(dict::MTL.SellPackType.view(), dict::ORD.PackType.view());
      dict::Access::PACKAGING.Clear();
      if (!pack.empty()) FetchOrClear(dict::Access::PACKAGING, "PKG:PackType", pack, dict::PKG_PackTypeKey);
      if (!first) ClearTabs();
      first = false;
      BindImages();
      PrintBand(kDetail);
    }
  }

  void FillRow(DocumentRow& row) override {
    const auto& o = dict::ORD;
    row.web_enabled =
        JobWebEnabled(o.StockItemID, o.StockCode.view(), o.Status.view(), dict::CLI.WebEnable) ? 1 : 0;
  }

  void LinkDocument() override {
    if (dict::ORD.ActivityID != 0) OrderPDFCRMLink();
  }

  std::vector<CatalogueLocal> CatalogueLocals() override { return TabLocals(); }

 private:
  TabTextsAhead tab_texts_;
};

}  // namespace print_acknowledgements

std::string PDFAcknowledgements(const OutputRequest& request) {
  print_acknowledgements::Acknowledgement frame(DocumentTwin::Pdf, request);
  return frame.Run();
}

void PrintAcknowledgements(const OutputRequest& request) {
  print_acknowledgements::Acknowledgement frame(DocumentTwin::Printed, request);
  frame.Run();
}

namespace print_acknowledgements {
const DocumentKindRegistration kKind = ExportedKind<&PDFAcknowledgements, &PrintAcknowledgements>(
    "PDFAcknowledgements", "PrintAcknowledgements");
}  // namespace print_acknowledgements

}  // namespace tv::lib
