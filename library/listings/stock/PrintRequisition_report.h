#pragma once
// The material requisition: material lines of active jobs in a date range,
// in six sorts with subtotals and a grand total. The answer (1 completed, 2
// cancelled or empty) is left in GlobalResponse.
#include <string>
#include <vector>

#include "library/framework/query_step.h"
#include "library/listings/criteria.h"

namespace tv::lib {

void PrintRequisition();

// The six sorts, in the order the window offers them.
std::vector<SortRow> RequisitionSorts();
// The query wizard's fields: materials, job items, jobs and suppliers.
std::string RequisitionDefinitions();
// The query step of its window: the caption shows the query's filter, a
// load error informs.
QuerySpec RequisitionQuery();

}  // namespace tv::lib
