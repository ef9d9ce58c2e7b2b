#pragma once
// The production report: the works' schedule of the live jobs due in a
// range, a line per job section, narrowed by client, press, department,
// owner, tagged job types and a job query, in eleven orders, optionally
// grouped with line counts. The window's answer (1 completed, 2 cancelled
// or nothing printed) is left in GlobalResponse.

namespace tv::lib {

void PrintProductionReport();

}  // namespace tv::lib
