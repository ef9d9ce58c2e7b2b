// The sales recovery by job: per job invoiced in the range with an actual
// cost, each recovery category's cost, sell and stored markup with the
// profit and its rate of the sell, then the job's own stored totals; the run
// ends with the count of jobs.
#include "library/listings/sales/PrintSalesRecoveryJob_report.h"

#include <string>

#include "library/framework/exports.h"
#include "library/listings/listing_rows.h"
#include "library/listings/sales/sales_recovery.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/registry.h"
#include "platform/core/strfun.h"

namespace tv::lib {
namespace print_sales_recovery_job {

namespace dict = tv::dictionary;

// The job step's estimate number and each category's sell and cost.
std::vector<std::string> JobReads() {
  std::vector<std::string> labels{"ORD:InvoiceNo", "ORD:Quote", "ORD:QuoteRevision"};
  for (const auto& c : sales_recovery::kCategories) labels.insert(labels.end(), {c.sell, c.cost});
  return labels;
}
const DeclaredReads kReads{"PrintSalesRecoveryJob", JobReads()};

ListingSpec JobSpec() {
  ListingSpec l = sales_recovery::Spec("PrintSalesRecoveryJob");
  // As wide as the widest sell less a cost, and its rate: a profit past
  // 9,999,999.99 keeps its size and its rate.
  for (const auto& c : sales_recovery::kCategories) {
    l.variables.push_back(ListingVariable::Money(c.profit, 16));
    l.variables.push_back(ListingVariable::Money(c.rate, 16));
  }
  l.variables.push_back(ListingVariable::Text("LOC:QuoteNumber", 10));
  l.frame.record_reads = kReads.Labels();
  return l;
}

class SalesRecoveryJob final : public SalesRecoveryListing {
 public:
  SalesRecoveryJob() : SalesRecoveryListing(JobSpec()) {}

 protected:
  void JobStep() override {
    Local("LOC:QuoteNumber")
        .Set(Value(std::to_string(+dict::ORD.Quote) + std::string(Clip(dict::ORD.QuoteRevision.view()))));
    for (const auto& c : sales_recovery::kCategories) {
      const Decimal sell = dict::FindFieldRef(c.sell).Get().ToDecimal();
      const Decimal profit = sell - dict::FindFieldRef(c.cost).Get().ToDecimal();
      Local(c.profit).Set(Value(profit));
      // A category with no sell shows a rate of 0 and the run goes on.
      Local(c.rate).Set(Value(Rate(Local(c.profit).Get().ToDecimal(), sell)));
    }
  }
};

}  // namespace print_sales_recovery_job

void PrintSalesRecoveryJob() {
  print_sales_recovery_job::SalesRecoveryJob frame;
  frame.Run();
}

namespace print_sales_recovery_job {
const ListingRows kRows{&JobSpec};
const Registration kRegistration = Exported<&PrintSalesRecoveryJob>("PrintSalesRecoveryJob");
}  // namespace print_sales_recovery_job

}  // namespace tv::lib
