/*
 * Builds the listing that the estimate analyses share and keeps their totals while the records
 * pass. Spec sets up the window, range, look-ups and variables, and takes its orders from the
 * caller, who can build them with Sorts. During a run RunBegins must come first, as it clears the
 * totals and finds the group field. RecordStep then moves the chosen column into place, adds what
 * the derived class returns from Figures, and hands both totals to its ShowRates.
 */
#include "library/listings/sales/estimate_listings.h"

#include <utility>

#include "library/framework/filter_ids.h"
#include "library/listings/enquiry_defaults.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/registry.h"
#include "platform/core/strfun.h"

namespace tv::lib::estimate_listings {

// Number and revision close every order, so estimates with the same leading key still come in a
// fixed sequence. The client order, for one, sorts on the code but labels its groups with the
// name.
std::vector<SortRow> Sorts(const std::string& suffix, bool result_date) {
  const std::string then = ",+QTE:Number,+UPPER(QTE:Revision)";
  auto text = [&](const char* caption, const char* field, const char* label = nullptr) {
    const std::string f(field);
    return GroupedSort(caption + suffix, "+UPPER(" + f + ")" + then, f, label ? label : f);
  };
  std::vector<SortRow> rows = {
      text("Client", "QTE:Code", "QTE:Name"),
      UngroupedSort("Number" + suffix, "+QTE:Number,+UPPER(QTE:Revision)"),
      GroupedSort("Date" + suffix, "+QTE:Date" + then, "QTE:Date", "QTE:Date", "@D17"),
      text("Rep", "QTE:Rep"),
      GroupedSort("A/C Manager", "+UPPER(CLI:Manager)" + then, "CLI:Manager", "CLI:Manager"),
      text("Estimator", "QTE:Estimator"),
      text("Job-type", "QTE:JobType"),
      text("Title", "QTE:Title"),
      text("Status", "QTE:Status"),
  };
  // Groups break on the date alone; the time only orders the estimates within one day.
  if (result_date)
    rows.push_back(GroupedSort("Result-date" + suffix, "+QTE:ResultDate,+QTE:ResultTime" + then,
                               "QTE:ResultDate", "QTE:ResultDate", "@D18"));
  return rows;
}

// Two figures give 1 index field, 2 x 5 columns and 2 number fields, 13 labels, before those of
// `own`. A label repeated in `own` is not removed.
std::vector<std::string> Reads(const std::vector<std::string>& chosen, std::vector<std::string> own) {
  std::vector<std::string> labels = ChosenColumn::Reads("QTE:JobIndex", chosen);
  labels.insert(labels.end(), {"QTE:Number", "QTE:Revision"});
  labels.insert(labels.end(), own.begin(), own.end());
  return labels;
}

ListingSpec Spec(const std::string& procedure, const std::string& spreadsheet_stem,
                 std::array<std::uint8_t, 6> previewer_options, std::vector<SortRow> sorts) {
  ListingSpec l;
  FrameSpec& s = l.frame = EnquiryDefaults(procedure, "QUOTES", "QTE", spreadsheet_stem, previewer_options);
  s.output.pdf_author = kPdfAuthor;  // not the enquiries' "report"
  // An estimate without its client record is still listed.
  s.view.joins = {{"CLIENT", "ClientIDKey", {"QTE:ClientID"}}};
  CriteriaSpec c;
  c.start_button = kStart;
  c.sorts = std::move(sorts);
  EnquirySorting(c, kSortList, kSubtotals);
  c.DateRange(kStartingCalendar, kStarting, kEndingCalendar, kEnding, "QTE:Date");
  // A caller may assign its own filter over this one, as the win rate does; the assignment
  // replaces the whole text, so the type condition has to be repeated there.
  c.fixed_filter = "QTE:QuoteType = 'Quote'";
  // Typed codes are compared as the variables they are, never as filter text.
  c.lookups = {
      ClientLookup(1, kClient, kClientLookup, std::string(filter_id::k2IfFilter), "QTE:Code = LOC:Client"),
      UserLookup(2, kRep, kRepLookup, "LOC:Rep", std::string(filter_id::k3IfFilter), "QTE:Rep = LOC:Rep"),
      UserLookup(2, kEst, kEstLookup, "LOC:Est", std::string(filter_id::k4IfFilter),
                 "QTE:Estimator = LOC:Est"),
      JobTypeLookup(4, kJobType, kJobTypeLookup, std::string(filter_id::k5IfFilter),
                    "QTE:JobType = LOC:JobType"),
  };
  l.criteria = std::move(c);
  l.relate_files = {"CLIENT", "USERALIAS"};
  l.use_files = {"JOBTYPE", "ORDERS"};
  using V = ListingVariable;
  l.variables = {V::Date("LOC:Starting"),     V::Date("LOC:Ending"),    V::Text("LOC:Client", 11),
                 V::Text("LOC:Rep", 4),       V::Text("LOC:Est", 4),    V::Text("LOC:JobType", 21),
                 V::Padded("LOC:SortBy", 21), V::Text("LOC:Number", 13)};
  return l;
}

}  // namespace tv::lib::estimate_listings

namespace tv::lib {

namespace dict = tv::dictionary;

EstimateListing::EstimateListing(ListingSpec spec, std::size_t measures,
                                 std::vector<std::string> chosen_fields)
    : ListingFrame(std::move(spec), {}), chosen_("QTE:JobIndex", std::move(chosen_fields)), run_(measures) {}

void EstimateListing::RunBegins() {
  run_.Start();
  const SortRow* sort = ChosenSort();
  // Subtotals need both the box ticked and an order that has a group field. In number order the
  // whole run is one group even with the box on.
  subtotals_ = Local("LOC:Subtotal").Get().ToLong() != 0 && sort && !sort->group_field.empty();
  group_field_ = subtotals_ ? dict::FindFieldRef(sort->group_field) : FieldRef{};
  started_ = false;
  previous_.clear();
}

void EstimateListing::RecordStep() {
  // This has to precede Figures, which reads the column 1 fields and would otherwise add up the
  // first quantity instead of the chosen one.
  chosen_.Apply();
  Local("LOC:Number")
      .Set(Value(std::to_string(+dict::QTE.Number) + std::string(Clip(dict::QTE.Revision.view()))));
  // A new group starts at zero; the footer that closes the old one has
  // printed by now, with the old group's figures and rates.
  const std::string value = group_field_.valid() ? group_field_.Get().ToString() : std::string();
  // The first record must not break: previous_ is still empty then, and any group value would look
  // like a change.
  if (started_ && subtotals_ && value != previous_) run_.Break();
  const std::vector<Decimal> figures = Figures();
  run_.Add(std::span<const Decimal>(figures));
  // Both sets of rates are worked out again on each record, because the last one of a group is
  // only known when the next arrives.
  ShowRates(run_.Group(), false);
  ShowRates(run_.Run(), true);
  previous_ = value;
  started_ = true;
}

}  // namespace tv::lib
