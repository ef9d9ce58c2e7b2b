// The estimate follow-up list: pending estimates of a client, due for a
// follow-up from the chosen date back over the defaults' look-back days, by
// default those the running user follows up; seven orders, six grouped, with
// the cost and price of the first quantity summed per group and for the run.
#include "library/listings/sales/PrintFollowups_report.h"

#include <string>
#include <vector>

#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/globals.h"
#include "platform/core/strfun.h"

namespace tv::lib {
namespace print_followups {

namespace dict = tv::dictionary;

enum Feq : int {
  kEnding = 10,
  kEndingCalendar,
  kClient,
  kClientLookup,
  kEst,
  kEstLookup,
  kRep,
  kRepLookup,
  kFollowupBy,
  kFollowupByLookup,
  kSortList,
  kSubtotals,
  kStart = 30,
};

std::vector<SortRow> Sorts() {
  const std::string then = ",+QTE:Number,+UPPER(QTE:Revision)";
  auto text = [&](const char* caption, const char* field, const char* label = nullptr) {
    const std::string f(field);
    return GroupedSort(caption, "+UPPER(" + f + ")" + then, f, label ? label : f);
  };
  return {text("Client", "QTE:Code", "QTE:Name"),
          UngroupedSort("Quote", "+QTE:Number,+UPPER(QTE:Revision)"),
          GroupedSort("Date", "+QTE:Date" + then, "QTE:Date", "QTE:Date", "@D17"),
          text("Sales-rep", "QTE:Rep"),
          text("Estimator", "QTE:Estimator"),
          text("Title", "QTE:Title"),
          text("Follow-up by", "QTE:FollowupBy")};
}

// The record step's contact and estimate number.
const DeclaredReads kReads{"PrintFollowups", {"QTE:ContactID", "QTE:Number", "QTE:Revision"}};

ListingSpec FollowupSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame =
      EnquiryDefaults("PrintFollowups", "QUOTES", "QTE", "Quote_followups", {18, 0, 1, 132, 128, 115});
  s.output.pdf_title = "Quote follow-ups";
  s.output.pdf_author = kPdfAuthor;  // not the enquiries' "report"
  s.output.pdf_keywords = "Quote follow-ups";
  CriteriaSpec c;
  c.start_button = kStart;
  c.sorts = Sorts();
  EnquirySorting(c, kSortList, kSubtotals);
  c.total_band = 50;
  c.calendars = {{kEndingCalendar, kEnding, "LOC:Ending"}};
  // The window of days: the look-back before the chosen date, to it.
  c.range_field = "QTE:FollowupDate";
  c.range_from = "LOC:Starting";
  c.range_to = "LOC:Ending";
  c.fixed_filter = "QTE:Status = 'Pending' AND QTE:ClientID <> 0";
  // Typed codes are compared as the variables they are, never as filter text.
  c.lookups = {
      ClientLookup(1, kClient, kClientLookup, std::string(filter_id::k2IfFilter), "QTE:Code = LOC:Client"),
      UserLookup(2, kEst, kEstLookup, "LOC:Est", std::string(filter_id::k3IfFilter),
                 "QTE:Estimator = LOC:Est"),
      UserLookup(2, kRep, kRepLookup, "LOC:Rep", std::string(filter_id::k4IfFilter), "QTE:Rep = LOC:Rep"),
      UserLookup(4, kFollowupBy, kFollowupByLookup, "LOC:FollowupBy", std::string(filter_id::k5IfFilter),
                 "QTE:FollowupBy = LOC:FollowupBy"),
  };
  l.criteria = std::move(c);
  l.relate_files = {"CLIENT", "USERALIAS"};
  l.use_files = {"JOBTYPE", "CONTACT", "DEFAULTS"};
  using V = ListingVariable;
  l.variables = {V::Date("LOC:Starting"),     V::Date("LOC:Ending"),    V::Text("LOC:Client", 11),
                 V::Text("LOC:Est", 4),       V::Text("LOC:Rep", 4),    V::Text("LOC:FollowupBy", 4),
                 V::Padded("LOC:SortBy", 21), V::Text("LOC:Number", 13)};
  l.frame.record_reads = kReads.Labels();
  return l;
}

class Followups final : public ListingFrame {
 public:
  Followups() : ListingFrame(FollowupSpec(), {}) {}

 protected:
  void CriteriaReady() override {
    Local("LOC:Ending").Set(Value(std::int64_t{Today()}));
    Local("LOC:FollowupBy")
        .Set(Value(std::string(Clip(dict::GLO::NONTHREADED.LoginUser.view())).substr(0, 3)));
    ListingFrame::CriteriaReady();
  }
  void RunBegins() override {
    // The first day always follows the last: the look-back before it.
    const std::int64_t last = Local("LOC:Ending").Get().ToLong();
    Local("LOC:Starting").Set(Value(last - static_cast<std::int64_t>(dict::DEF.FollowupDays)));
  }
  void RecordStep() override {
    dict::CON.ContactID = dict::QTE.ContactID;
    if (dict::QTE.ContactID == 0 || dict::Access::CONTACT.TryFetch(dict::CON_ContactIDKey) != 0)
      dict::Access::CONTACT.Clear();
    Local("LOC:Number")
        .Set(Value(std::to_string(+dict::QTE.Number) + std::string(Clip(dict::QTE.Revision.view()))));
  }
};

}  // namespace print_followups

void PrintFollowups() {
  print_followups::Followups frame;
  frame.Run();
}

namespace print_followups {
const ListingRows kRows{&FollowupSpec};
const Registration kRegistration = Exported<&PrintFollowups>("PrintFollowups");
}  // namespace print_followups

}  // namespace tv::lib
