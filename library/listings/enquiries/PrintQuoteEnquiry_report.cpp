// The estimate enquiry: its tables on the listing frame; it has no record
// step of its own.
#include "library/listings/enquiries/PrintQuoteEnquiry_report.h"

#include <filesystem>
#include <string>

#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
#include "library/framework/tag_sets.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/query_definitions.h"
#include "platform/core/strfun.h"
#include "platform/os/kept_files.h"
#include "platform/os/os.h"

namespace tv::lib {
namespace print_quote_enquiry {

namespace dict = tv::dictionary;

// Control numbers of the criteria window.
enum Feq : int {
  // The numbers run on without a gap from 10 to kStart at 30. kResetQuery comes before kQuery
  // here, the reverse of the order in which EnquiryQuery() takes them.
  kStarting = 10,
  kStartingCalendar,
  kEnding,
  kEndingCalendar,
  kClient,
  kClientLookup,
  kRep,
  kRepLookup,
  kEst,
  kEstLookup,
  kPending,
  kWon,
  kLost,
  kIncomplete,
  kSortList,
  kSubtotals,
  kSummary,
  kResetQuery,
  kQuery,
  kJobTypes,
  kStart,
};

// The fields the query wizard offers: estimates, their clients and users,
// then the child files reached through the child query.
std::string Definitions() {
  // Built once, on the first call. The last five entries are the alias and the four child files
  // that Criteria() links to it, so a change to either list concerns both.
  static const std::vector<dict::DefinitionFile> files = {
      {"QUOTES",
       {"QTE:JobTypeID", "QTE:ProjectID", "QTE:CompanyNo", "QTE:ClientID", "QTE:ParentID", "QTE:OrderID",
        "QTE:OpportunityID", "QTE:CampaignID", "QTE:DomainID"}},
      {"CLIENT",
       {"CLI:CampaignID", "CLI:OfficeID", "CLI:LayoutSetID", "CLI:DomainID", "CLI:ContactID",
        "CLI:CompanyNo"}},
      {"SSEC::USER", {"SUser_:CompanyNo"}},
      {"QUOTEALIAS", {"QTEA:JobTypeID", "QTEA:ProjectID", "QTEA:CompanyNo", "QTEA:ClientID"}},
      {"CONTACT", {"CON:ClientID"}},
      {"WORKINGS", {"QTW:QuoteID"}},
      {"SECTIONS", {"QTS:QuoteID"}},
      {"SPECTEXT", {"SPTXT:QuoteID"}},
  };
  return dict::QueryDefinitions(files);
}

CriteriaSpec Criteria() {
  CriteriaSpec c;
  c.start_button = kStart;
  c.options = {{"Won", "LOC:Won", "WON"},
               {"Lost", "LOC:Lost", "LOST"},
               {"Pending", "LOC:Pending", "PENDING"},
               {"Incomplete", "LOC:Incomplete", "INCOMPLETE"}};
  c.option_field = "QTE:Status";
  // The shared tail of most sorts, which settles ties by estimate number and then by revision
  // regardless of case. "Price (desc)" thus becomes
  // "-QTE:SellingPrice1,+QTE:Number,+UPPER(QTE:Revision)".
  const std::string number = "+QTE:Number,+UPPER(QTE:Revision)";
  // "Number" has no break field and so no groups. "Result-date" breaks on the date alone but
  // orders by time within it, so estimates decided on one day follow each other by the hour. Both
  // price sorts break on the same field and differ in the sign that leads the order.
  c.sorts = {
      TextSort("Client", "QTE:Code", number, "QTE:Name"),
      {"Number", number, "", "", "", false},
      ValueSort("Date", "QTE:Date", number, "@D17"),
      TextSort("Rep", "QTE:Rep", number),
      TextSort("Estimator", "QTE:Estimator", number),
      TextSort("Contact", "QTE:Contact", number),
      TextSort("Job-type", "QTE:JobType", number),
      TextSort("Title", "QTE:Title", number),
      TextSort("Status", "QTE:Status", number),
      ValueSort("Result-date", "QTE:ResultDate", "+QTE:ResultTime," + number, "@D18"),
      ValueSort("Price (asc)", "QTE:SellingPrice1", number, "@n14.2"),
      {"Price (desc)", "-QTE:SellingPrice1," + number, "QTE:SellingPrice1", "QTE:SellingPrice1", "@n14.2"},
      TextSort("Markup-profile", "QTE:Markup", "+QTE:Date,+QTE:Time," + number),
      ValueSort("Town", "CLI:Town", "+QTE:Number,+QTE:Revision"),
      ValueSort("County", "CLI:County", "+QTE:Number,+QTE:Revision"),
      ValueSort("Postcode", "CLI:Postcode", "+QTE:Number,+QTE:Revision"),
      ValueSort("Country", "CLI:Country", "+QTE:Number,+QTE:Revision"),
  };
  // This window has its own names for the sort, subtotal and group label variables. They must
  // match the declarations in EnquirySpec().
  EnquirySorting(c, kSortList, kSubtotals, kSummary,
                 {.sort = "LOC:SortChoice", .subtotal = "LOC:Subtotals", .group_label = "LOC:GroupLabel"});
  c.lookups = {
      ClientLookup(1, kClient, kClientLookup, filter_id::k2IfFilter, "QTE:Code = LOC:Client"),
      UserLookup(2, kRep, kRepLookup, "LOC:Rep", filter_id::k3IfFilter, "QTE:Rep = LOC:Rep"),
      UserLookup(2, kEst, kEstLookup, "LOC:Est", filter_id::k4IfFilter, "QTE:Estimator = LOC:Est"),
  };
  c.DateRange(kStartingCalendar, kStarting, kEndingCalendar, kEnding, "QTE:Date");
  // Applies whatever the user picks: a record of another QuoteType is not listed even with all
  // four status boxes ticked.
  c.fixed_filter = "QTE:QuoteType = 'Quote'";
  c.JobTypes(kJobTypes, "QTE:JobTypeID", "LOC:JobTypeTags");
  // The 101 matches the length of LOC:QueryDescription, which this window uses for the query's
  // text.
  QuerySpec q = EnquiryQuery("QUOTEQUERY", 101, &Definitions, kQuery, kResetQuery);
  // Contacts are found by their own key, the other three files by the estimate's. None of them is
  // joined in the listing's view.
  q.ChildOf("QTE", "QuoteID", "QUOTEALIAS", "QTEA", {"CON", "QTW", "QTS", "SPTXT"},
            {{"CONTACT", "ContactIDKey", {}},
             {"WORKINGS", "QuoteIDKey", {}},
             {"SECTIONS", "QuoteIDKey", {}},
             {"SPECTEXT", "QuoteIDKey", {}}});
  c.query = std::move(q);
  return c;
}

ListingSpec EnquirySpec() {
  ListingSpec l;
  FrameSpec& s = l.frame;
  // Replaces the whole frame, so the previewer, PDF and join settings must follow it.
  s = EnquiryDefaults("PrintQuoteEnquiry", "QUOTES", "QTE", "Estimate_enquiry", {18, 0, 1, 132, 128, 115});
  s.previewer = CorrectedPreviewer(std::move(s.previewer));
  s.output.pdf_title = "Estimate enquiry";
  s.output.pdf_author = kPdfAuthor;  // not the enquiries' "report"
  s.output.pdf_keywords = "Estimate enquiry";
  l.criteria = Criteria();
  // The Town, County, Postcode and Country sorts read the client's record through this join.
  l.frame.view.joins = {{"CLIENT", "ClientIDKey"}};
  l.relate_files = {"CLIENT", "USERALIAS"};
  l.use_files = {"SPECTEXT", "JOBTYPE", "CONTACT", "SECTIONS", "WORKINGS", "QUOTEALIAS"};
  using V = ListingVariable;
  // The four status boxes and the subtotals box start at 1, so an untouched window admits all four
  // statuses and shows subtotals.
  l.variables = {
      V::Date("LOC:Starting"),
      V::Date("LOC:Ending"),
      V::Text("LOC:Client", 11),
      V::Text("LOC:Rep", 4),
      V::Text("LOC:Est", 4),
      V::Byte("LOC:Pending", "1"),
      V::Byte("LOC:Won", "1"),
      V::Byte("LOC:Lost", "1"),
      V::Byte("LOC:Incomplete", "1"),
      V::Long("LOC:JobTypeTags"),
      V::Padded("LOC:SortChoice", 100),
      V::Byte("LOC:Subtotals", "1"),
      V::Text("LOC:GroupLabel", 101),
      V::Text("LOC:QueryDescription", 101),
  };
  l.query_use = "LOC:QueryDescription";
  return l;
}

// A PDF left under the data folder's fixed name for this enquiry would pass
// for a run's output: each call removes it as it readies its own PDF target,
// which names no file of its own. Only that file goes: never a file a link
// there points at, nor anything outside the data folder or that it keeps.
void RemoveLastReleasesPdf() {
  namespace fs = std::filesystem;
  // A blank setting clips to nothing and ends the step before any path is built from it.
  const std::string folder(Clip(dict::INI.DataFolder.view()));
  if (folder.empty()) return;
  std::error_code ec;
  // The real path of the folder, with links resolved, is what the file's own real path is compared
  // with below. The calls that take ec report failure through it instead of throwing, so a missing
  // folder just ends the step.
  const fs::path base = fs::canonical(fs::path(os::NormalizePath(folder)), ec);
  if (ec) return;
  const fs::path named(os::Resolve((base / "Reports" / "pdf" / "QuoteEnquiry.pdf").string()));
  // symlink_status looks at the entry itself, so a link counts as a link and not as the regular
  // file behind it. A missing file ends here as well.
  if (!fs::is_regular_file(fs::symlink_status(named, ec))) return;
  // The check above covers the last name alone. Resolving the full path also shows where a linked
  // Reports or pdf folder really leads.
  const fs::path file = fs::canonical(named, ec);
  if (ec) return;
  // With base /data, a file in /data/Reports/pdf gives "Reports/pdf/QuoteEnquiry.pdf", while one
  // that resolves to /other gives "../other/QuoteEnquiry.pdf" and is refused by its leading dots.
  // Any text from KeptFileRefusal() also leaves the file in place.
  const fs::path rel = file.lexically_relative(base);
  if (rel.empty() || rel.native().starts_with("..") || !os::KeptFileRefusal(file.string()).empty()) return;
  // The result is not looked at: if the removal fails, the file stays and the enquiry still runs.
  fs::remove(file, ec);
}

}  // namespace print_quote_enquiry

void PrintQuoteEnquiry() {
  // Comes before the frame is built, so the old PDF is gone even when the user then cancels the
  // window.
  print_quote_enquiry::RemoveLastReleasesPdf();
  // A plain ListingFrame is enough, as no record step is overridden. The request is empty and the
  // spec sets no unattended profile.
  ListingFrame frame(print_quote_enquiry::EnquirySpec(), {});
  frame.Run();
}

namespace print_quote_enquiry {
// Holds the function, not a finished spec, so the rows and the frame above share one definition.
const ListingRows kRows{&EnquirySpec};
const Registration kRegistration = Exported<&PrintQuoteEnquiry>("PrintQuoteEnquiry");
}  // namespace print_quote_enquiry

}  // namespace tv::lib
