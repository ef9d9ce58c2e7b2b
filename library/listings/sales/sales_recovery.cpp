/*
 * Supplies what the sales recovery reports have in common: the field names of the seven
 * categories, the listing of invoiced jobs with their estimates joined, and the record step. That
 * step sets the invoice number first and then calls the report's own JobStep, which can rely on
 * it.
 */
#include "library/listings/sales/sales_recovery.h"

#include <cctype>
#include <string_view>
#include <utility>

#include "library/listings/costing/costing_analyses.h"
#include "library/listings/enquiry_defaults.h"
#include "modules/dictionary/gen/records.h"
#include "platform/core/strfun.h"

namespace tv::lib::sales_recovery {

// Entries fill Category by position: label, sell, cost, markup, profit, rate. All are plain text,
// so a swapped pair would still compile and exchange the figures.
const std::array<Category, 7> kCategories = {{
    {"Material", "ORD:PaperSell", "ORD:PaperCost", "ORD:PaperMarkup", "LOC:PaperProfit",
     "LOC:PaperProfitRate"},
    {"Studio", "ORD:StudioSell", "ORD:StudioCost", "ORD:StudioMarkup", "LOC:StudioProfit",
     "LOC:StudioProfitRate"},
    {"Repro", "ORD:ReproSell", "ORD:ReproCost", "ORD:ReproMarkup", "LOC:ReproProfit", "LOC:ReproProfitRate"},
    {"Print", "ORD:PrintSell", "ORD:PrintCost", "ORD:PrintMarkup", "LOC:PrintProfit", "LOC:PrintProfitRate"},
    {"Finishing", "ORD:FinishSell", "ORD:FinishCost", "ORD:FinishMarkup", "LOC:FinishProfit",
     "LOC:FinishProfitRate"},
    {"Sundry", "ORD:SundrySell", "ORD:SundryCost", "ORD:SundryMarkup", "LOC:SundryProfit",
     "LOC:SundryProfitRate"},
    {"Outwork", "ORD:OutworkSell", "ORD:OutworkCost", "ORD:OutworkMarkup", "LOC:OutworkProfit",
     "LOC:OutworkProfitRate"},
}};

namespace {
enum Feq : int { kStarting = 10, kStartingCalendar, kEnding, kEndingCalendar, kStart = 30 };
}  // namespace

ListingSpec Spec(const std::string& procedure) {
  ListingSpec l;
  FrameSpec& s = l.frame =
      EnquiryDefaults(procedure, "ORDERS", "ORD", "Sales_recovery", {18, 0, 1, 132, 128, 115});
  // The criteria offer no orders of their own, so this key alone sets the sequence of the jobs.
  s.sort_key = "InvoiceDateKey";
  // Both reports keep one printer between them.
  s.previewer.report_title = "PrintSalesRecovery";
  // A job whose estimate is not on file is still listed, without an estimator.
  s.view.joins = {{"QUOTES", "QuoteIDKey", {"ORD:QuoteID"}}};
  CriteriaSpec c;
  c.start_button = kStart;
  c.DateRange(kStartingCalendar, kStarting, kEndingCalendar, kEnding, "ORD:InvoiceDate");
  // A negative actual cost passes as well; only a cost of exactly zero keeps a job out.
  c.fixed_filter = "ORD:ActualCost <> 0";
  c.total_band = 50;
  l.criteria = std::move(c);
  l.relate_files = {"QUOTES"};
  using V = ListingVariable;
  l.variables = {V::Date("LOC:Starting"), V::Date("LOC:Ending"), V::Long("LOC:InvoiceNumber")};
  return l;
}

}  // namespace tv::lib::sales_recovery

namespace tv::lib {

void SalesRecoveryListing::RecordStep() {
  // Only an invoice number of digits shows; anything else prints blank
  // rather than as a part of itself.
  const auto number = costing::InvoiceNumber(dictionary::ORD.InvoiceNo.view());
  // Zero stands for "no usable number" here, and it is set on every job so that the previous job's
  // number cannot remain.
  Local("LOC:InvoiceNumber").Set(Value(std::int64_t{number.value_or(0)}));
  JobStep();
}

}  // namespace tv::lib
