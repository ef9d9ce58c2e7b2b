#pragma once
// The cost-centre analysis: for the cost centres tagged in the window (every
// centre of the company when none is), the entries booked in a date range
// against the items linked to each centre (machines, departments, labour
// items, materials, outwork items, operators), each entry once however many
// links reach it, with code and centre subtotals, the centre's productivity
// and its variance against its budget, and the run's totals.
namespace tv::lib {

void PrintCentreAnalysis();

}  // namespace tv::lib
