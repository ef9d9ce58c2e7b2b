// The delivery note on the document frame: its two DocumentSpec rows, its fetches,
// its design choice and its lines. Everything else is the frame's.
#include "library/documents/deliveries/PrintDeliveryNotes_report.h"

#include <array>
#include <set>
#include <vector>

#include "library/documents/deliveries/delivery_catalogues.h"
#include "library/documents/document_frame.h"
#include "library/documents/document_kind_rows.h"
#include "library/documents/document_records.h"
#include "library/framework/exports.h"
#include "library/framework/kind_tools.h"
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
namespace lvl = tv::level;

// The shell's bands: page header 1, the item line, page footer 4, form 5;
// the line is band 2 in the PDF shell and 3 in the printed one.
constexpr int kPageHeader = 1, kPageFooter = 4, kPageForm = 5;

// What differs between the twins beyond the frame's own rows.
struct DeliveryTwin {
  DocumentTwin twin;
  std::string_view procedure, report_title, resource;
  int line_band;
  std::array<std::uint8_t, 6> previewer_options;
  // The printed twin reads a line's material and images only for the lines
  // it prints; the PDF twin for every delivery line. Both read every line's
  // job, tax rate and tab texts.
  bool look_up_printed_lines_only;
  // The printed twin sends its mail and notices only to a contact who asked
  // to be told of deliveries.
  bool notices_need_contact_flag;
};

constexpr DeliveryTwin kPdfTwin{DocumentTwin::Pdf,
                                "PDFDeliveryNotes",
                                "DeliveryNotes",
                                "report$PDFDeliveryNotes_report",
                                2,
                                {18, 0, 25, 132, 128, 123},
                                false,
                                false};
// The report title names the printer memory's section ("PrintDeliveryNotes15").
constexpr DeliveryTwin kPrintedTwin{DocumentTwin::Printed,
                                    "PrintDeliveryNotes",
                                    "PrintDeliveryNotes",
                                    "report$PrintDeliveryNotes_report",
                                    3,
                                    {18, 0, 25, 132, 128, 123},
                                    true,
                                    true};

DocumentSpec DeliveryDocument(const DeliveryTwin& t) {
  const bool pdf = t.twin == DocumentTwin::Pdf;
  DocumentSpec d;
  FrameSpec& s = d.frame;
  s.procedure = std::string(t.procedure);
  s.type_name = "Delivery notes";
  // Each twin remembers its design ("LayoutNo") in its own section.
  s.way = DesignWay::Remembered;
  s.bands = ShellBands{kPageForm, kPageHeader, kPageFooter, {t.line_band}};
  s.detail_band = t.line_band;
  s.resource = std::string(t.resource);
  s.previewer.report_title = std::string(t.report_title);
  s.previewer.options = t.previewer_options;
  s.catalogue = pdf ? PdfDeliveryNoteCatalogue() : PrintedDeliveryNoteCatalogue();
  ApplyDocumentRows(d, t.procedure);
  d.files = {"HEADER",   "ITEMS",       "ORDERS",   "SPECTEXT", "MATERIAL",    "TAXRATES",
             "CLIENT",   "CLIENTALIAS", "SUPPLIER", "CONTACT",  "ORDERPOINTS", "LAYOUTSET",
             "CURRENCY", "TABS",        "TABLINKS", "TABTEXT",  "ATTACHMENTS", "TAGFILE_",
             "DEFAULTS", "TOLVAN",      "COMPANY",  "WEBTASK"};
  d.design = pdf ? DocumentDesign::TwoStageDefault : DocumentDesign::CallersElseStandard;
  // The printed notes send only their notices, never the note itself.
  d.sends_document = pdf;
  return d;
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
  DeliveryNote(const DeliveryTwin& twin, const OutputRequest& request)
      : DocumentFrame(DeliveryDocument(twin), request), twin_(twin) {}

 protected:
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
    if (job != 0) FetchJob(job);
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
    if (request_.SAVEDLAYOUT != 0 && request_.SAVEDLAYOUT != loaded) return {request_.SAVEDLAYOUT, true};
    return {};
  }

  DocumentTexts ComputeTexts() override {
    // A note without any line is no note.
    if (!DocumentHasLines(dict::HDR.HeaderID)) return {.skip = true};
    // The printed twin tells only a contact who asked to hear of deliveries,
    // and prepares its mail only for the notices it sends: it never mails
    // the note itself.
    const bool notices = !twin_.notices_need_contact_flag || dict::CON.DeliveryNotify == 1;
    const bool asked = request_.EMAILNOTICE == 1 || request_.SMSNOTICE == 1;
    return {.email_notice = notices,
            .sms_notice = notices,
            .prepares_mail = !twin_.notices_need_contact_flag || (notices && asked)};
  }

  void PrintBands() override {
    last_job_created_ = dict::ORD.CreatedOn;
    ForEachDocumentLine(dict::HDR.HeaderID, LineKind{kDeliveryLines.type, false}, [&] {
      const bool prints = dict::ITM.PrintLine != 0;
      const bool looks_up = prints || !twin_.look_up_printed_lines_only;
      // The line's own job, tax rate and tab texts, never the line's before:
      // a line without a job has none of them.
      if (dict::ITM.OrderID != 0) {
        FetchJob(dict::ITM.OrderID);
      } else {
        dict::Access::ORDERS.Clear();
        dict::Access::SPECTEXT.Clear();
      }
      if (looks_up) {
        dict::Access::MATERIAL.Clear();
        if (dict::ITM.MaterialID != 0) {
          FetchOrClear(dict::Access::MATERIAL, "MTL:MaterialID", dict::ITM.MaterialID,
                       dict::MTL_MaterialIDKey);
        }
      }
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
      if (prints) PrintBand(twin_.line_band);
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

  std::vector<CatalogueLocal> CatalogueLocals() override { return tabs_.Locals(); }

 private:
  void FetchJob(std::int32_t job) {
    dict::Access::ORDERS.Clear();
    dict::Access::SPECTEXT.Clear();
    if (!FetchOrClear(dict::Access::ORDERS, "ORD:OrderID", job, dict::ORD_OrderIDKey)) return;
    FetchOrClear(dict::Access::SPECTEXT, "SPTXT:OrderID", job, dict::SPTXT_OrderIDKey);
  }

  void TabTexts() {
    AssignRecordTabs({.caller = spec_.procedure,
                      .kind = "ORD",
                      .record_id = dict::ORD.OrderID,
                      .title = Clip(dict::ORD.Title.view()),
                      .job_type_id = dict::ORD.JobTypeID,
                      .values = &tabs_.values,
                      .prompts = &tabs_.prompts});
  }

  const DeliveryTwin& twin_;
  DayNumber last_job_created_ = 0;
};

}  // namespace print_delivery_notes

std::string PDFDeliveryNotes(const OutputRequest& request) {
  print_delivery_notes::DeliveryNote frame(print_delivery_notes::kPdfTwin, request);
  return frame.RunDocument();
}

void PrintDeliveryNotes(const OutputRequest& request) {
  print_delivery_notes::DeliveryNote frame(print_delivery_notes::kPrintedTwin, request);
  frame.RunDocument();
}

namespace print_delivery_notes {
const Registration kPdf = ExportedTwin<&PDFDeliveryNotes>("PDFDeliveryNotes");
const Registration kPrinted = ExportedTwin<&PrintDeliveryNotes>("PrintDeliveryNotes");
}  // namespace print_delivery_notes

}  // namespace tv::lib
