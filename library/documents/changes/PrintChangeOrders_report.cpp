// The change order on the document frame: its twins' shell (their
// catalogues are change_order_catalogues.cpp's), what it reads beside its
// header (the client, the contact, the layout set, its first item's job),
// its amounts in the client's currency and its item lines, each with its own
// job, material and tax rate. Its kind's and twins' rows are
// document_kinds.cpp's; everything else is the frame's.
#include "library/documents/changes/PrintChangeOrders_report.h"

#include <array>
#include <optional>
#include <string>

#include "library/documents/document_frame.h"
#include "library/documents/document_kind_rows.h"
#include "library/documents/document_member_reads.h"
#include "library/documents/document_records.h"
#include "library/documents/document_steps.h"
#include "library/framework/exports.h"
#include "library/framework/record_catalogue.h"
#include "library/framework/record_fetches.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/globals.h"
#include "modules/dictionary/registry.h"
#include "platform/core/strfun.h"

namespace tv::lib {
namespace print_change_orders {

namespace dict = tv::dictionary;

// The shell's bands, the same in both twins: page header 1 (its tab-text
// placeholder 2 goes with the design), the item line 3, page footer 4, form 5.
constexpr int kPageHeader = 1, kItemLine = 3, kPageFooter = 4, kPageForm = 5;

DocumentSpec ChangeOrderDocument(DocumentTwin twin) {
  const bool pdf = twin == DocumentTwin::Pdf;
  return TwinSpec(pdf ? "PDFChangeOrders" : "PrintChangeOrders",
                  {ShellBands{kPageForm, kPageHeader, kPageFooter, {kItemLine}}, kItemLine,
                   pdf ? PdfChangeOrderCatalogue() : PrintedChangeOrderCatalogue(), true});
}

// Every item of the document, printed or not, whatever its type: an item
// that prints no line still names a job whose tabs and pictures the next
// line must not show.
constexpr const LineKind& kAllItems = kEveryLine;

class ChangeOrder final : public DocumentFrame {
 public:
  ChangeOrder(DocumentTwin twin, const OutputRequest& request)
      : DocumentFrame(ChangeOrderDocument(twin), request) {}

 protected:
  // Beyond the kind's rows: the tab texts of the window's items' jobs, of every tab.
  void ReadAheadBeyondRows(WindowReadRun& run) override { tab_texts_.Ask(run.Values("ITM:OrderID")); }

  std::span<const std::string_view> MemberReads() const override { return DocumentMemberReads(); }

  void FetchRelated() override {
    // One change order's records only: nothing of the one before stays.
    FetchOrClear(dict::Access::CLIENT, "CLI:ClientID", dict::HDR.ClientID, dict::CLI_ClientIDKey);
    FetchOrClear(dict::Access::CONTACT, "CON:ContactID", dict::HDR.ContactID, dict::CON_ContactIDKey);
    // The client's layout set gives the mail its template; one that is gone
    // is none.
    LoadLayoutSet(dict::CLI.LayoutSetID);
    LoadSender();
    LoadDocumentCurrency(dict::HDR.Currency.view());
    // The page header shows the change order's own job: its first item's.
    std::int32_t job = 0;
    ForEachDocumentLine(dict::HDR.HeaderID, kAllItems, [&] {
      job = dict::ITM.OrderID;
      return job == 0;
    });
    FetchJob(job);
    dict::Access::MATERIAL.Clear();
  }

  DocumentTexts ComputeTexts() override {
    // A change order without any item is no change order.
    if (!DocumentHasLines(dict::HDR.HeaderID)) return {.skip = true};
    // The amounts print in the client's currency; the stored header keeps
    // its base amounts (the frame's stamp re-reads the header).
    std::string failure;
    const std::optional<Decimal> rate = HeaderRate(failure);
    if (rate && *rate != Decimal::FromInt(1)) failure = ConvertAmounts(kChangeOrderAmounts, *rate);
    if (!failure.empty()) {
      RefuseIssue("change order " + std::string(Clip(dict::HDR.Reference.view())), failure);
      return {.skip = true};
    }
    return {};
  }

  void PrintBands() override {
    ForEachDocumentLine(dict::HDR.HeaderID, kAllItems, [&] {
      // The item's own job, material and tax rate, never the item's before.
      FetchJob(dict::ITM.OrderID);
      dict::Access::MATERIAL.Clear();
      if (dict::ITM.MaterialID != 0) {
        dict::MTL.MaterialID = dict::ITM.MaterialID;
        if (Fetched(dict::Access::MATERIAL, dict::MTL_MaterialIDKey))
          dict::MTL.ImageFile = ImagePathUnder("stock", dict::MTL.ImageFile.view());
        else
          dict::Access::MATERIAL.Clear();
      }
      BindImages();
      FetchTaxRate(dict::ITM.TaxCode.view());
      AssignOrderTabs();
      if (dict::ITM.PrintLine != 0) PrintBand(kItemLine);
      return true;
    });
  }

  // The printed run prints a change order's files, its own and the standing
  // ones, only when the request asks for attachments.
  bool PrintsAttachments() override { return Request().ATTACHMENTS == 1; }

  std::vector<CatalogueLocal> CatalogueLocals() override { return TabLocals(); }

 private:
  TabTextsAhead tab_texts_;
  // The job with its specification, its pictures as full paths; cleared
  // when it is none or gone, a gone job keeping the line's id.
  void FetchJob(std::int32_t job) {
    if (!FetchDocumentJob(job)) {
      dict::ORD.OrderID = job;
      return;
    }
    dict::ORD.ImageFile = ImagePathUnder("orders", dict::ORD.ImageFile.view());
    dict::ORD.ProofFile = ImagePathUnder("proofs", dict::ORD.ProofFile.view());
  }
};

}  // namespace print_change_orders

std::string PDFChangeOrders(const OutputRequest& request) {
  print_change_orders::ChangeOrder frame(DocumentTwin::Pdf, request);
  return frame.Run();
}

void PrintChangeOrders(const OutputRequest& request) {
  print_change_orders::ChangeOrder frame(DocumentTwin::Printed, request);
  frame.Run();
}

namespace print_change_orders {
const DocumentKindRegistration kKind =
    ExportedKind<&PDFChangeOrders, &PrintChangeOrders>("PDFChangeOrders", "PrintChangeOrders");
}  // namespace print_change_orders

}  // namespace tv::lib
