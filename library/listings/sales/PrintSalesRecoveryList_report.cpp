// The sales recovery list: the jobs of the sales recovery by job, each on a
// cost line and a sell line across the recovery categories; the total band
// sums every money column and shows the profit rate of the summed profit
// over the summed selling price, never an average of the jobs' rates.
#include "library/listings/sales/PrintSalesRecoveryList_report.h"

#include "library/framework/exports.h"
#include "library/listings/listing_rows.h"
#include "library/listings/sales/sales_recovery.h"
#include "modules/dictionary/gen/records.h"

namespace tv::lib {
namespace print_sales_recovery_list {

namespace dict = tv::dictionary;

enum Measure : std::size_t { kPrice, kProfit, kMeasures };

// The record step's invoice number and running rate.
const DeclaredReads kReads{"PrintSalesRecoveryList", {"ORD:InvoiceNo", "ORD:SellingPrice", "ORD:Profit"}};

ListingSpec ListSpec() {
  ListingSpec l = sales_recovery::Spec("PrintSalesRecoveryList");
  l.variables.push_back(ListingVariable::Money("LOC:TotalProfitRate", 15));
  l.frame.record_reads = kReads.Labels();
  return l;
}

class SalesRecoveryList final : public SalesRecoveryListing {
 public:
  SalesRecoveryList() : SalesRecoveryListing(ListSpec()) {}

 protected:
  void RunBegins() override {
    SalesRecoveryListing::RunBegins();
    run_.Start();
  }
  void JobStep() override {
    run_.Add({Decimal(dict::ORD.SellingPrice), Decimal(dict::ORD.Profit)});
    Local("LOC:TotalProfitRate").Set(Value(GroupRun::RateOf(run_.Run(), kProfit, kPrice)));
  }

 private:
  GroupRun run_{kMeasures};
};

}  // namespace print_sales_recovery_list

void PrintSalesRecoveryList() {
  print_sales_recovery_list::SalesRecoveryList frame;
  frame.Run();
}

namespace print_sales_recovery_list {
const ListingRows kRows{&ListSpec};
const Registration kRegistration = Exported<&PrintSalesRecoveryList>("PrintSalesRecoveryList");
}  // namespace print_sales_recovery_list

}  // namespace tv::lib
