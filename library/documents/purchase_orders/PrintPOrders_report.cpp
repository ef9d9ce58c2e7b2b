// The purchase order on the document frame: its twins' shell and catalogues,
// the design its client's or supplier's layout set names (ChoosePOrderDesign),
// what it reads ahead for a window of orders and beside each header, its
// amounts in the order's currency and its lines. Its kind's and twins' rows
// are document_kinds.cpp's; everything else is the frame's.
#include "library/documents/purchase_orders/PrintPOrders_report.h"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <vector>

#include "library/documents/document_kind_rows.h"
#include "library/documents/document_member_reads.h"
#include "library/documents/document_records.h"
#include "library/documents/document_row_cache.h"
#include "library/documents/document_steps.h"
#include "library/framework/exports.h"
#include "library/framework/record_fetches.h"
#include "library/framework/tab_spec.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/globals.h"
#include "platform/core/layout.h"
#include "platform/core/strfun.h"

namespace tv::lib {

POrderDesign ChoosePOrderDesign(const POrderDesignInputs& in) {
  POrderDesign out;
  // The caller's design for this kind of order is the fall-back of a
  // design that cannot be fetched.
  out.saved = in.client ? in.other_layout : in.default_layout;
  std::int32_t wanted = in.layout_set && in.set_design != 0 ? in.set_design : out.saved;
  // With neither, the order prints in the run's own design, never in the
  // design another supplier's or client's layout set chose for an earlier
  // order of the run.
  if (wanted == 0) {
    wanted = in.run_design;
    out.direct = true;
  }
  if (wanted != 0 && wanted != in.in_use) out.wanted = wanted;
  return out;
}

namespace print_porders {

namespace dict = tv::dictionary;

// The shell: page header 1, the design's three details 3 to 5 (the lines
// are the second), page footer 6, form 7.
enum Band : int {
  kPageHeader = 1,
  kHeaderDetail = 3,
  kLines = 4,
  kFooterDetail = 5,
  kPageFooter = 6,
  kPageForm = 7
};

// The leading rows: the tab columns, the twin's own values, the logos.
std::vector<std::string> LeadingRows(bool money) {
  std::vector<std::string> rows = TabColumnRows();
  if (money)
    for (const char* m : {"LOC:Net", "LOC:Tax", "LOC:ItemTotal", "LOC:ItemNet", "LOC:Total", "LOC:ItemTax",
                          "LOC:DiscountAmt"})
      rows.emplace_back(m);
  for (const char* r : {"LOC:Signature", "SUser_:Signature", "SY:CompanyLogo", "LOC:TabPrompts",
                        "LOC:TabText", "CMPY:CompanyLogo"})
    rows.emplace_back(r);
  return rows;
}

}  // namespace print_porders

const CatalogueSpec& POrderCatalogue(DocumentTwin twin) {
  using print_porders::LeadingRows;
  // The PDF twin offers the amounts before and after conversion and the
  // job's tab text row besides what the printed twin offers.
  auto make = [](bool pdf) {
    CatalogueSpec c;
    c.leading = LeadingRows(pdf);
    for (const char* f : {"HEADER", "SUPPLIER", "ITEMS", "CONTACT", "ORDERS", "SSEC::USER", "MATERIAL",
                          "OUTWORK", "CURRENCY", "SPECTEXT"})
      c.blocks.push_back({f, {}});
    if (pdf) c.blocks.push_back({"TABTEXT", {"TXT:TextValue"}});
    for (const char* f : {"TAXRATES", "NOTES", "CLIENT", "SYCONF", "COMPANY"}) c.blocks.push_back({f, {}});
    return c;
  };
  static const CatalogueSpec pdf = make(true);
  static const CatalogueSpec printed = make(false);
  return twin == DocumentTwin::Pdf ? pdf : printed;
}

namespace print_porders {

DocumentSpec POrderDocument(DocumentTwin twin) {
  return TwinSpec(twin == DocumentTwin::Pdf ? "PDFPOrders" : "PrintPOrders",
                  {ShellBands{kPageForm, kPageHeader, kPageFooter, {kHeaderDetail, kLines, kFooterDetail}},
                   kLines, POrderCatalogue(twin), true});
}

class POrder final : public DocumentFrame {
 public:
  POrder(DocumentTwin twin, const OutputRequest& request)
      : DocumentFrame(POrderDocument(twin), request), printed_(twin == DocumentTwin::Printed) {}

 protected:
  // The tab texts of the window's lines' jobs, of every tab.
  void ReadAheadBeyondRows(WindowReadRun& run) override { tab_texts_.Ask(run.Values("ITM:OrderID")); }

  // The lines' estimates by their key alone: the order's code reads none of
  // their fields, its designs print some.
  std::span<const std::string_view> MemberReads() const override {
    return DocumentMemberReadsWithEstimateKey();
  }

  void FetchRelated() override {
    const auto& h = dict::HDR;
    // One order's records only: the client of an earlier order never shows
    // on an order raised for none.
    FetchOrClear(dict::Access::CLIENT, "CLI:ClientID", h.ClientID, dict::CLI_ClientIDKey);
    FetchOrClear(dict::Access::SUPPLIER, "SUP:SupplierID", h.SupplierID, dict::SUP_SupplierIDKey);
    FetchOrClear(dict::Access::CONTACT, "CON:ContactID", h.ContactID, dict::CON_ContactIDKey);
    LoadDocumentCurrency(h.Currency.view());
    FetchOrClear(dict::Access::COMPANY, "CMPY:CompanyNo", h.CompanyNo, dict::CMPY_CompanyNoKey);
    if (printed_) {
      if (Clip(dict::CON.Fax.view()).empty()) dict::CON.Fax = dict::SUP.Fax.view();
      if (Clip(dict::CON.Email.view()).empty()) dict::CON.Email = dict::SUP.Email.view();
    }
    // The order's user signs it; the frame brings the logged-in user back.
    if (!LoadSender() && printed_) {
      FetchOrClear(dict::Access::SSEC::USER, "SUser_:User", Clip(dict::GLO::NONTHREADED.LoginUser.view()),
                   dict::SUser__UserKey);
    }
    signature_ = printed_ ? std::string(Clip(dict::SUser_.Signature.view())).substr(0, 100) : std::string();
    for (auto* fm :
         {&dict::Access::NOTES, &dict::Access::MATERIAL, &dict::Access::OUTWORK, &dict::Access::TAXRATES,
          &dict::Access::ORDERS, &dict::Access::QUOTES, &dict::Access::SPECTEXT})
      fm->Clear();
  }

  DocumentDesignChoice ChooseDocumentDesign() override {
    // The client's layout set for a client's order, else the supplier's; a
    // set that is gone is none, and neither owner's record is written.
    const bool client = dict::HDR.ClientID != 0;
    const std::int32_t set = client ? dict::CLI.LayoutSetID : dict::SUP.LayoutSetID;
    POrderDesignInputs in;
    in.layout_set = LoadLayoutSet(set);
    in.client = client;
    in.set_design = in.layout_set ? (client ? dict::LYT.ClientPOrderLayout : dict::LYT.POrderLayout) : 0;
    in.default_layout = Request().DEFAULTLAYOUT;
    in.other_layout = Request().OTHERLAYOUT;
    in.in_use = dict::R_D.DesignNumber;
    in.run_design = StartingDesign();
    const POrderDesign d = ChoosePOrderDesign(in);
    return {.design = d.wanted, .direct = d.direct, .saved = d.saved};
  }

  DocumentTexts ComputeTexts() override {
    const auto& h = dict::HDR;
    // An order without lines is no order.
    if (!DocumentHasLines(h.HeaderID)) return {.skip = true};
    // The amounts print in the order's currency or not at all: an order
    // whose rate is unknown, or one of whose amounts its field cannot hold
    // once converted, is refused rather than printed with a wrong figure.
    const std::string reference(Clip(h.Reference.view()));
    std::string fault;
    rate_ = HeaderRate(fault);
    if (rate_) {
      ForEachDocumentLine(h.HeaderID, kEveryLine, [&] {
        fault = ConvertAmounts(kPOrderLineAmounts, *rate_);
        return fault.empty();
      });
      if (fault.empty()) fault = ConvertAmounts(kPOrderHeaderAmounts, *rate_);
    }
    if (!fault.empty()) {
      RefuseIssue("purchase order " + reference, fault);
      return {.skip = true};
    }
    net_ = h.Net.get();
    tax_ = h.Tax.get();
    total_ = h.Total.get();
    ClearTabs();
    return {};
  }

  void PrintBands() override {
    ForEachDocumentLine(dict::HDR.HeaderID, kEveryLine, [&] {
      const auto& i = dict::ITM;
      FetchOrClear(dict::Access::NOTES, "NTE:ItemID", i.ItemID, dict::NTE_ItemIDKey);
      // The material's picture is the file its record names, as stored.
      FetchOrClear(dict::Access::MATERIAL, "MTL:MaterialID", i.MaterialID, dict::MTL_MaterialIDKey);
      FetchOrClear(dict::Access::OUTWORK, "OW:OutworkID", i.OutworkID, dict::OW_OutworkIDKey);
      FetchTaxRate(i.TaxCode.view());
      // The line's own job with its estimate and specification, or none of
      // them: never the texts of the line before.
      if (FetchOrClear(dict::Access::ORDERS, "ORD:OrderID", i.OrderID, dict::ORD_OrderIDKey)) {
        FetchOrClear(dict::Access::QUOTES, "QTE:QuoteID", dict::ORD.QuoteID, dict::QTE_QuoteIDKey);
        FetchOrClear(dict::Access::SPECTEXT, "SPTXT:OrderID", dict::ORD.OrderID, dict::SPTXT_OrderIDKey);
      } else {
        dict::Access::QUOTES.Clear();
        dict::Access::SPECTEXT.Clear();
      }
      // The line's amounts as stored, then in the order's currency (the
      // order's were checked to fit before the first line printed).
      item_net_ = i.Net.get();
      item_tax_ = i.Tax.get();
      item_total_ = i.Total.get();
      discount_ = i.DiscountAmt.get();
      if (rate_) ConvertAmounts(kPOrderLineAmounts, *rate_);
      AssignOrderTabs({.blank_line = false, .grows = false});
      // The images show this line's material.
      BindImages();
      if (i.PrintLine != 0) PrintBand(kLines);
      return true;
    });
  }

  // Purchase orders go to suppliers: nothing of theirs is on the web portal
  // (the frame's FillRow leaves a document not web-enabled).

  std::vector<CatalogueLocal> CatalogueLocals() override {
    std::vector<CatalogueLocal> out = TabLocals();
    out.push_back({"LOC:Signature", RefOf(signature_)});
    out.push_back({"LOC:Net", RefOf(net_)});
    out.push_back({"LOC:Tax", RefOf(tax_)});
    out.push_back({"LOC:Total", RefOf(total_)});
    out.push_back({"LOC:ItemNet", RefOf(item_net_)});
    out.push_back({"LOC:ItemTax", RefOf(item_tax_)});
    out.push_back({"LOC:ItemTotal", RefOf(item_total_)});
    out.push_back({"LOC:DiscountAmt", RefOf(discount_)});
    return out;
  }

 private:
  TabTextsAhead tab_texts_;
  // The printed twin's order is signed (LOC:Signature holds the sender's
  // signature), shows the supplier's fax number or e-mail address for a
  // contact without one, and has a sender not on file give way to the
  // logged-in user.
  const bool printed_;
  std::optional<Decimal> rate_;
  // The money the design shows, each as wide as the field it is taken from.
  DecimalField<15, 2> net_, total_, item_total_;
  DecimalField<13, 2> tax_, item_net_, item_tax_, discount_;
  FString<100> signature_;
};

}  // namespace print_porders

FrameSpec POrderFrame(DocumentTwin twin) { return print_porders::POrderDocument(twin).frame; }

std::string PDFPOrders(const OutputRequest& request) {
  print_porders::POrder frame(DocumentTwin::Pdf, request);
  return frame.Run();
}

void PrintPOrders(const OutputRequest& request) {
  print_porders::POrder frame(DocumentTwin::Printed, request);
  frame.Run();
}

namespace print_porders {
const DocumentKindRegistration kKind = ExportedKind<&PDFPOrders, &PrintPOrders>("PDFPOrders", "PrintPOrders");
}  // namespace print_porders

}  // namespace tv::lib
