#pragma once
// The job status report: the live jobs due in a range, narrowed by client,
// rep, department, owner, overdue and part-delivered rules, tagged job types
// and a query, in sixteen orders, optionally with subtotals. The window's
// answer (1 completed, 2 cancelled or nothing printed) is left in
// GlobalResponse.
#include <string>

namespace tv::lib {

void PrintStatusReport();

namespace print_status_report {
// The job fields the query wizard offers (shared with the production report).
std::string JobQueryDefinitions();
}  // namespace print_status_report

}  // namespace tv::lib
