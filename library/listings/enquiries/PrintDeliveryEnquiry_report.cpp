// The delivery enquiry: the delivery-note lines of a date range by client,
// with each client's count and value and a grand total; narrowed by one job,
// tagged clients, tagged job types and a query. Unattended it writes one PDF
// and answers its path; the client it is asked for is a filter of that run,
// not a tag that would outlive it.
#include "library/listings/enquiries/PrintDeliveryEnquiry_report.h"

#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
#include "library/framework/tag_sets.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "modules/dictionary/query_definitions.h"

namespace tv::lib {
namespace print_delivery_enquiry {

namespace dict = tv::dictionary;

enum Feq : int {
  kStarting = 10,
  kStartingCalendar,
  kEnding,
  kEndingCalendar,
  kJobRef,
  kJobLookup,
  kQuery,
  kResetQuery,
  kJobTypes,
  kStart,
  kClients,
};

std::string Definitions() {
  // The files the view holds: a query names nothing it cannot test.
  static const std::vector<dict::DefinitionFile> files = {
      {"ORDERS", {"ORD:JobTypeID", "ORD:CompanyNo", "ORD:ClientID", "ORD:QuoteID", "ORD:DeptID"}},
      {"HEADER", {"HDR:ClientID", "HDR:CompanyNo"}},
      {"CLIENT",
       {"CLI:CampaignID", "CLI:OfficeID", "CLI:LayoutSetID", "CLI:DomainID", "CLI:ContactID",
        "CLI:CompanyNo"}},
      {"ITEMS", {"ITM:HeaderID", "ITM:OrderID", "ITM:ClientID", "ITM:CompanyNo"}},
  };
  return dict::QueryDefinitions(files);
}

ListingSpec EnquirySpec() {
  ListingSpec l;
  FrameSpec& s = l.frame;
  s = EnquiryDefaults("PrintDeliveryEnquiry", "ITEMS", "ITM", "Deliveries_report", {18, 0, 25, 132, 128, 123},
                      200);
  s.sort_key = "TypeKey";
  // The PDF names the printer section.
  s.output.pdf_subject = "PrintDeliveries";
  s.output.pdf_keywords = "PrintDeliveries";
  CriteriaSpec c;
  c.start_button = kStart;
  // Groups break on the delivery note's client, the field the lines are sorted by.
  c.sorts = {GroupedSort("Client", "+HDR:Code,+HDR:Date,+HDR:Reference", "HDR:Code", "")};
  c.subtotals_use = "LOC:Subtotal";
  c.break_band = 40;
  c.total_band = 50;
  c.lookups = {JobLookup(1, kJobRef, kJobLookup, "LOC:JobRef", filter_id::k3JobFilter, "ITM:Order")};
  c.DateRange(kStartingCalendar, kStarting, kEndingCalendar, kEnding, "ITM:Date");
  c.fixed_filter = "ITM:Type = LOC:Type";
  c.JobTypes(kJobTypes, "ORD:JobTypeID", "LOC:JobTypeTags");
  c.query = EnquiryQuery("PRINTDELIVERIES", 513, &Definitions, kQuery, kResetQuery);
  l.criteria = std::move(c);
  l.filters = {{filter_id::k2ClientFilter, "CLI:Code = LOC:Client", "LOC:Client", "", ""}};
  // Clients tagged in the client list, now or earlier in the process, narrow the run.
  l.tag_tests = {{tagset::kClients, "CLI:ClientID", kClients, "SELECTCLIENT", false, ""}};
  l.unattended = EnquiryProfile("reports/deliveries", "deliveryenquiry_");
  l.ends_today = true;
  l.frame.view.joins = {
      {"ORDERS", "OrderIDKey"}, InnerJoin("CLIENT", "ClientIDKey"), InnerJoin("HEADER", "HeaderIDKey")};
  l.relate_files = {"CLIENT"};
  l.use_files = {"HEADER", "JOBTYPE", "ORDERS", "CONTACT"};
  using V = ListingVariable;
  l.variables = {V::Date("LOC:Starting"),    V::Date("LOC:Ending"),        V::Long("LOC:JobRef"),
                 V::Text("LOC:Client", 11),  V::Text("LOC:Rep", 4),        V::Text("LOC:Type", 3, "DN"),
                 V::Long("LOC:JobTypeTags"), V::Text("LOC:QueryName", 513)};
  l.query_use = "LOC:QueryName";
  return l;
}

}  // namespace print_delivery_enquiry

std::string PrintDeliveryEnquiry(std::string_view request) {
  ListingFrame frame(print_delivery_enquiry::EnquirySpec(), request);
  return frame.Run();
}

namespace print_delivery_enquiry {
const ListingRows kRows{&EnquirySpec};
const Registration kRegistration = Exported<&PrintDeliveryEnquiry>("PrintDeliveryEnquiry");
}  // namespace print_delivery_enquiry

}  // namespace tv::lib
