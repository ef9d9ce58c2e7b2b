#pragma once
// The sales recovery list: each invoiced job's cost and sell per recovery
// category on two lines, with the run's totals and overall profit rate.
namespace tv::lib {

void PrintSalesRecoveryList();

}  // namespace tv::lib
