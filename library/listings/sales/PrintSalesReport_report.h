#pragma once
// The sales report: the lines of the sales invoices dated in a range, for
// one client (and one of its sub-offices), one rep, a query and the lines
// tagged in its list, in one of twenty-one orders; groups end with their
// sums and line count, the run with its totals; the summary prints one line
// per group, naming it.
namespace tv::lib {

void PrintSalesReport();

}  // namespace tv::lib
