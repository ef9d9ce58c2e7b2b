// The invoice enquiry: the exported lines of sales invoices dated in a
// range, for one client and office or all, with net, tax and total. It reads
// as soon as its window runs; unattended it writes one PDF and answers its path.
#include "library/listings/enquiries/PrintInvoiceEnquiry_report.h"

#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "modules/dictionary/gen/records.h"
#include "platform/core/strfun.h"

namespace tv::lib {
namespace print_invoice_enquiry {

namespace dict = tv::dictionary;

enum Feq : int { kStarting = 10, kEnding, kClient, kOffice, kIdentifier };

// The record step's client identifier.
const DeclaredReads kReads{"PrintInvoiceEnquiry", {"CLI:Code", "CLI:Name"}};

ListingSpec EnquirySpec() {
  ListingSpec l;
  FrameSpec& s = l.frame;
  s = EnquiryDefaults("PrintInvoiceEnquiry", "ITEMS", "ITM", "", {2, 0, 24, 0, 128, 114}, 100);
  s.sort_key = "TypeDateKey";
  // Its own page texts, no printer memory.
  s.previewer.page_text = "Page ###of";
  s.previewer.connector_text = "of";
  s.previewer.restore_help = "Tolvan.hlp";
  s.printer_memory = false;
  s.output.pdf_title = "Invoice enquiry";
  s.output.pdf_keywords = "Invoice enquiry";
  CriteriaSpec c;
  c.starts_paused = false;
  // One group over the whole run: it breaks on a flag that never changes,
  // so its header prints before the first line and its total after the last.
  c.sorts = {GroupedSort("Date", "+ITM:Date,+ITM:Reference,+CLI:Code", "LOC:ReportTotal", "")};
  c.subtotals_use = "LOC:Subtotal";
  c.break_band = 40;
  c.group_label_use = "LOC:GroupHeader";
  c.total_band = 50;
  c.lookups = {
      ClientLookup(1, kClient, 0, filter_id::k2IfFilter, "HDR:Code = LOC:Client"),
      {2, kOffice, 0, "LOC:Office", "SELECTOFFICE", "OFFICE", "OfficeKey", "OFF:Office",
       filter_id::k3IfFilter, "HDR:Office = LOC:Office"},
  };
  c.starting_entry = kStarting;
  c.ending_entry = kEnding;
  c.range_field = "ITM:Date";
  c.range_from = "LOC:Starting";
  c.range_to = "LOC:Ending";
  c.fixed_filter = "ITM:Type = 'SI' AND ITM:Export = 1";
  l.criteria = std::move(c);
  UnattendedProfile u = EnquiryProfile("reports/invoices", "invoiceenquiry_");
  u.fixed = {{"LOC:ReportTotal", 0}};
  l.unattended = std::move(u);
  l.interactive_total = true;
  l.frame.view.joins = {{"HEADER", "HeaderIDKey"}, {"CLIENT", "ClientIDKey"}, {"ORDERS", "OrderIDKey"}};
  l.relate_files = {"CLIENT", "USERALIAS"};
  l.use_files = {"OFFICE", "HEADER", "ORDERS", "JOBTYPE"};
  l.choices = {{kIdentifier, {"Name", "Code", "Both"}}};
  using V = ListingVariable;
  l.variables = {V::Date("LOC:Starting"),
                 V::Date("LOC:Ending"),
                 V::Text("LOC:Client", 11),
                 V::Text("LOC:Office", 11),
                 V::Text("LOC:ClientIdentifier", 21, "Name"),
                 V::Byte("LOC:ReportTotal", "1")};
  l.frame.record_reads = kReads.Labels();
  return l;
}

// What the client column shows; only the buffer changes.
class InvoiceEnquiry final : public ListingFrame {
 public:
  explicit InvoiceEnquiry(std::string_view request) : ListingFrame(EnquirySpec(), request) {}

 protected:
  void RecordStep() override {
    const std::string how = Upper(Local("LOC:ClientIdentifier").Get().ToString());
    if (how == "CODE")
      dict::HDR.Name = dict::CLI.Code.clipped();
    else if (how == "BOTH")
      dict::HDR.Name = std::string(dict::CLI.Code.clipped()) + " - " + std::string(dict::CLI.Name.clipped());
    else
      dict::HDR.Name = dict::CLI.Name.clipped();
  }
};

}  // namespace print_invoice_enquiry

std::string PrintInvoiceEnquiry(std::string_view request) {
  print_invoice_enquiry::InvoiceEnquiry frame(request);
  return frame.Run();
}

namespace print_invoice_enquiry {
const ListingRows kRows{&EnquirySpec};
const Registration kRegistration = Exported<&PrintInvoiceEnquiry>("PrintInvoiceEnquiry");
}  // namespace print_invoice_enquiry

}  // namespace tv::lib
