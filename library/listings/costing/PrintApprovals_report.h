#pragma once
// The costing approvals list: the jobs with actual costs booked that are
// neither approved for invoicing nor invoiced, with their costs, profit and
// prices, and the profit rate of the whole list; optionally only the
// complete jobs (a choice kept in the local INI file). The window's answer
// (1 completed, 2 cancelled or nothing printed) is left in GlobalResponse.

namespace tv::lib {

void PrintApprovals();

}  // namespace tv::lib
