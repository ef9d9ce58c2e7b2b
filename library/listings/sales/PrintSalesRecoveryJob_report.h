#pragma once
// The sales recovery by job: how far each invoiced job's sell recovers its
// cost in each recovery category.
namespace tv::lib {

void PrintSalesRecoveryJob();

}  // namespace tv::lib
