// The delivery note on the document frame: its two DocumentSpec rows, its fetches,
// its design choice and its lines. Everything else is the frame's.
#include "library/documents/deliveries/PrintDeliveryNotes_report.h"

#include <array>
#include <set>
#include <vector>

#include "library/documents/deliveries/delivery_catalogues.h"
#include "library/documents/document_frame.h"
#include "library/documents/document_kind_rows.h"
#include "library/documents/document_member_reads.h"
#include "library/documents/document_records.h"
#include "library/documents/document_steps.h"
#include "library/framework/exports.h"
#include "library/framework/record_fetches.h"
#include "library/framework/tab_spec.h"
#include "library/framework/tag_sets.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/globals.h"
#include "modules/dictionary/registry.h"
#include "modules/dictionary/tags.h"
#include "platform/core/strfun.h"

namespace tv::lib {
namespace print_delivery_notes {

namespace dict = tv::dictionary;

// The shell's bands: page header 1, the item line, page footer 4, form 5;
// the line is band 2 in the PDF shell and 3 in the printed one.
constexpr int kPageHeader = 1, kPageFooter = 4, kPageForm = 5;

DocumentSpec DeliveryDocument(DocumentTwin twin) {
  const bool pdf = twin == DocumentTwin::Pdf;
  const int line_band = pdf ? 2 : 3;
  return TwinSpec(pdf ? "PDFDeliveryNotes" : "PrintDeliveryNotes",
                  {ShellBands{kPageForm, kPageHeader, kPageFooter, {line_band}}, line_band,
                   pdf ? PdfDeliveryNoteCatalogue() : PrintedDeliveryNoteCatalogue()});
}

}  // namespace print_delivery_notes

int DeliveryNoteWebTasks(const std::vector<std::int32_t>& item_jobs) {
  std::set<std::int32_t> jobs(item_jobs.begin(), item_jobs.end());
  jobs.erase(0);
  return static_cast<int>(jobs.size());
}

std::string_view DeliveryImageFolder(std::string_view order_type) { return JobImageFolder(order_type); }

namespace print_delivery_notes {

class DeliveryNote final : public DocumentFrame {
 public:
  DeliveryNote(DocumentTwin twin, const OutputRequest& request)
      : DocumentFrame(DeliveryDocument(twin), request), printed_(twin == DocumentTwin::Printed) {}

 protected:
  // Beyond the kind's rows: the tab texts of the window's lines' jobs, of every tab.
  void ReadAheadBeyondRows(WindowReadRun& run) override { tab_texts_.Ask(run.Values("ITM:OrderID")); }

  std::span<const std::string_view> MemberReads() const override { return DocumentMemberReads(); }

  void FetchRelated() override {
    // One note's records only: nothing of the note before stays.
    FetchOrClear(dict::Access::CLIENT, "CLI:ClientID", dict::HDR.ClientID, dict::CLI_ClientIDKey);
    LoadSender();
    LoadAddressee();
    LoadDeliveryContact();
    LoadDeliveryPoint();
    LoadDocumentCurrency(dict::HDR.Currency.view());
    // The job buffer holds no other note's job: the note's first delivery
    // line names the job whose image the header shows.
    dict::Access::ORDERS.Clear();
    dict::Access::SPECTEXT.Clear();
    dict::Access::MATERIAL.Clear();
    std::int32_t job = 0;
    ForEachDocumentLine(dict::HDR.HeaderID, LineKind{kDeliveryLines.type, false}, [&] {
      job = dict::ITM.OrderID;
      return job == 0;
    });
    if (job != 0) FetchDocumentJob(job);
  }

  DocumentDesignChoice ChooseDocumentDesign() override {
    // The client's layout set; one that is gone is no layout set, and the
    // client's row is left as it is.
    const std::int32_t set = LoadLayoutSet(dict::CLI.LayoutSetID) ? dict::CLI.LayoutSetID : 0;
    const std::int32_t loaded = dict::R_D.DesignNumber;
    const std::int32_t design = set != 0 ? static_cast<std::int32_t>(dict::LYT.DeliveryLayout) : 0;
    if (design != 0 && design != loaded) return {design, false};
    if (set != 0) return {};
    // Without a layout set the note goes back to the run's own design.
    if (Request().SAVEDLAYOUT != 0 && Request().SAVEDLAYOUT != loaded) return {Request().SAVEDLAYOUT, true};
    return {};
  }

  DocumentTexts ComputeTexts() override {
    // A note without any line is no note.
    if (!DocumentHasLines(dict::HDR.HeaderID)) return {.skip = true};
    // The printed twin tells only a contact who asked to hear of deliveries,
    // and prepares its mail only for the notices it sends: it never mails
    // the note itself.
    const bool notices = !printed_ || dict::CON.DeliveryNotify == 1;
    const bool asked = Request().EMAILNOTICE == 1 || Request().SMSNOTICE == 1;
    return {.email_notice = notices, .sms_notice = notices, .prepares_mail = !printed_ || (notices && asked)};
  }

  void PrintBands() override {
    last_job_created_ = dict::ORD.CreatedOn;
    ForEachDocumentLine(dict::HDR.HeaderID, LineKind{kDeliveryLines.type, false}, [&] {
      const bool prints = dict::ITM.PrintLine != 0;
      const bool looks_up = prints || !printed_;
      // The line's own job, tax rate and tab texts, never the line's before:
      // a line without a job has none of them.
      FetchDocumentJob(dict::ITM.OrderID);
      if (looks_up)
        FetchOrClear(dict::Access::MATERIAL, "MTL:MaterialID", dict::ITM.MaterialID, dict::MTL_MaterialIDKey);
      FetchTaxRate(dict::ITM.TaxCode.view());
      if (dict::ORD.OrderID != 0) last_job_created_ = dict::ORD.CreatedOn;
      if (looks_up) {
        if (dict::ORD.OrderID != 0) {
          const std::string_view folder = DeliveryImageFolder(dict::ORD.OrderType.view());
          if (folder == "orders") dict::ORD.ImageFile = ImagePathUnder(folder, dict::ORD.ImageFile.view());
          if (folder == "stock") dict::MTL.ImageFile = ImagePathUnder(folder, dict::MTL.ImageFile.view());
        }
        BindImages();
      }
      TabTexts();
      if (prints) PrintBand(Document().frame.detail_band);
      return true;
    });
  }

  void FillRow(DocumentRow& row) override {
    row.date = last_job_created_;
    row.web_enabled = JobWebEnabled(dict::ORD.StockItemID, dict::ORD.StockCode.view(),
                                    dict::ORD.Status.view(), dict::CLI.WebEnable)
                          ? 1
                          : 0;
  }

  // A note the portal may show (its row's flag) has a task for each job its
  // items name.
  int WebTasks(const DocumentRow& row) override {
    return DeliveryNoteWebTasks(DocumentItemJobs(row.record_id));
  }

  std::vector<CatalogueLocal> CatalogueLocals() override { return TabLocals(); }

 private:
  TabTextsAhead tab_texts_;
  void TabTexts() {
    RecordTabs tabs = TabColumnsRequest();
    tabs.caller = Spec().procedure;
    tabs.kind = "ORD";
    tabs.record_id = dict::ORD.OrderID;
    tabs.title = Clip(dict::ORD.Title.view());
    tabs.job_type_id = dict::ORD.JobTypeID;
    AssignRecordTabs(tabs);
  }

  // The printed twin reads a line's material and images only for the lines
  // it prints (the PDF twin for every delivery line; both read every line's
  // job, tax rate and tab texts), and sends its mail and notices only to a
  // contact who asked to be told of deliveries.
  const bool printed_;
  DayNumber last_job_created_ = 0;
};

}  // namespace print_delivery_notes

std::string PDFDeliveryNotes(const OutputRequest& request) {
  print_delivery_notes::DeliveryNote frame(DocumentTwin::Pdf, request);
  return frame.Run();
}

void PrintDeliveryNotes(const OutputRequest& request) {
  print_delivery_notes::DeliveryNote frame(DocumentTwin::Printed, request);
  frame.Run();
}

namespace print_delivery_notes {
const DocumentKindRegistration kKind =
    ExportedKind<&PDFDeliveryNotes, &PrintDeliveryNotes>("PDFDeliveryNotes", "PrintDeliveryNotes");
}  // namespace print_delivery_notes

}  // namespace tv::lib
