// The invoice enquiry: the exported lines of sales invoices dated in a
// range, for one client and office or all, with net, tax and total. It reads
// as soon as its window runs; unattended it writes one PDF and answers its path.
#include "library/framework/exports.h"
#include "library/listings/listing_frame.h"
#include "modules/dictionary/gen/records.h"
#include "platform/core/layout.h"
#include "platform/core/strfun.h"
#include "platform/data/view.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;

// Runs a listing from a declarative spec and a small frame class. EnquirySpec names the files,
// sort, filters and bands; InvoiceEnquiry binds its own variables to the LOC: names which those
// strings use, supplies the joined view and adjusts each record before the base prints it. The
// exported function builds a new frame for each call and returns what RunListing gives, and the
// registration at the end makes it callable by name with one string. Spec and frame meet only
// through text, so a LOC: name must be spelled alike in both.
enum Feq : int { kStarting = 10, kEnding, kClient, kOffice, kIdentifier };

ListingSpec EnquirySpec() {
  ListingSpec l;
  FrameSpec& s = l.frame;
  s.procedure = "PrintInvoiceEnquiry";
  s.resource = "report$PrintInvoiceEnquiry_report";
  s.user_design = false;
  s.run_messages = false;
  s.detail_band = 2;
  s.primary_file = "ITEMS";
  s.company_prefix = "ITM";
  s.estimate = 100;
  s.sort_key = "TypeDateKey";
  s.previewer.procedure = "PrintInvoiceEnquiry";
  s.previewer.page_text = "Page ###of";
  s.previewer.connector_text = "of";
  s.previewer.restore_help = "Tolvan.hlp";
  s.previewer.options = {2, 0, 24, 0, 128, 114};
  s.output.pdf_title = "Invoice enquiry";
  s.output.pdf_author = "report";
  s.output.pdf_subject = "PrintInvoiceEnquiry";
  s.output.pdf_keywords = "Invoice enquiry";
  CriteriaSpec c;
  c.starts_paused = false;
  c.sorts = {{"Date", "+ITM:Date,+ITM:Reference,+CLI:Code", "", "", "", false}};
  c.total_band = 50;
  // Both filters test HDR: columns, so they depend on the HEADER join made in View, although the
  // client itself is looked up in CLIENT by CLI:Code.
  c.lookups = {
      {1, kClient, 0, "LOC:Client", "SELECTCLIENT", "CLIENT", "CodeKey", "CLI:Code", "2-IfFilter",
       "HDR:Code = LOC:Client"},
      {2, kOffice, 0, "LOC:Office", "SELECTOFFICE", "OFFICE", "OfficeKey", "OFF:Office", "3-IfFilter",
       "HDR:Office = LOC:Office"},
  };
  c.starting_entry = kStarting;
  c.ending_entry = kEnding;
  c.range_field = "ITM:Date";
  c.range_from = "LOC:Starting";
  c.range_to = "LOC:Ending";
  c.fixed_filter = "ITM:Type = 'SI' AND ITM:Export = 1";
  // c is moved from here, so criteria must be complete before this line; later changes go through
  // s.criteria.
  s.criteria = std::move(c);
  UnattendedProfile u;
  u.folder = "reports/invoices";
  u.stem = "invoiceenquiry_";
  // Each pair ties an outside name to the local it fills; the office has no pair.
  u.criteria = {{"STARTING", "LOC:Starting"}, {"ENDING", "LOC:Ending"}, {"CLIENT_FILTER", "LOC:Client"}};
  l.unattended = std::move(u);
  return l;
}

struct Locals {
  DateField Starting, Ending;
  CString<11> Client, Office;
  CString<21> ClientIdentifier;
  CString<101> GroupHeader;
  DateField PrintDate;
  TimeField PrintTime;
};

class InvoiceEnquiry final : public ListingFrame {
 public:
  explicit InvoiceEnquiry(std::string_view request) : ListingFrame(EnquirySpec(), request) {
    // The base is constructed before loc_ exists, so the locals can only be bound in this body.
    // The frame keeps references to them, and loc_ must live as long as it does.
    loc_.ClientIdentifier = "Name";
    AddLocal("LOC:Starting", RefOf(loc_.Starting));
    AddLocal("LOC:Ending", RefOf(loc_.Ending));
    AddLocal("LOC:Client", RefOf(loc_.Client));
    AddLocal("LOC:Office", RefOf(loc_.Office));
    AddLocal("LOC:ClientIdentifier", RefOf(loc_.ClientIdentifier));
    AddLocal("LOC:GroupHeader", RefOf(loc_.GroupHeader));
    AddLocal("LOC:PrintDate", RefOf(loc_.PrintDate));
    AddLocal("LOC:PrintTime", RefOf(loc_.PrintTime));
  }

 protected:
  void OpenFiles() override {
    dict::Relate::CLIENT.Open();
    dict::Relate::USERALIAS.Open();
    for (auto* fm : {&dict::Access::OFFICE, &dict::Access::HEADER, &dict::Access::ORDERS, &dict::Access::JOBTYPE})
      fm->UseFile();
  }
  void CloseFiles() override {
    dict::Relate::USERALIAS.Close();
    dict::Relate::CLIENT.Close();
  }
  void CriteriaReady() override {
    // The rows go in before the base step runs. There may be no progress window, hence the test.
    if (progress_) progress_->SetRows(kIdentifier, {"Name", "Code", "Both"});
    ListingFrame::CriteriaReady();
  }

  data::View& View() override {
    // Built on the first call and reused, so the joins are made once per frame.
    if (!view_) {
      view_ = std::make_unique<data::View>(dict::Access::ITEMS.File());
      view_->Join(dict::Access::HEADER.File(), "HeaderIDKey");
      view_->Join(dict::Access::CLIENT.File(), "ClientIDKey");
      view_->Join(dict::Access::ORDERS.File(), "OrderIDKey");
    }
    return *view_;
  }

  void PrintRecord() override {
    // Zero means not stamped yet: the first record sets date and time, and later ones keep them
    // even if the run passes midnight.
    if (loc_.PrintDate.get() == 0) {
      loc_.PrintDate = Today();
      loc_.PrintTime = Clock();
    }
    // What the client column shows; only the buffer changes.
    const std::string how = Upper(loc_.ClientIdentifier.clipped());
    // Compared in upper case, so the row "Code" matches. With code A12 and name Hill, "Both" gives
    // "A12 - Hill"; an unknown value falls back to the name. This must come before the base call,
    // which prints from the buffer.
    if (how == "CODE")
      dict::HDR.Name = dict::CLI.Code.clipped();
    else if (how == "BOTH")
      dict::HDR.Name = std::string(dict::CLI.Code.clipped()) + " - " + std::string(dict::CLI.Name.clipped());
    else
      dict::HDR.Name = dict::CLI.Name.clipped();
    ReportFrame::PrintRecord();
  }

 private:
  Locals loc_;
  std::unique_ptr<data::View> view_;
};

}  // namespace

std::string PrintInvoiceEnquiry(std::string_view request) {
  InvoiceEnquiry frame(request);
  return frame.RunListing();
}

}  // namespace tv::lib

namespace {
const tv::lib::Registration kRegistration{
    "PrintInvoiceEnquiry", "(STRING),STRING", 1,
    [](tv::lib::ProcedureCall& call) { call.result = tv::lib::PrintInvoiceEnquiry(call.args.at(0)); }};
}  // namespace
