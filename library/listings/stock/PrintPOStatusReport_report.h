#pragma once
// The purchase-order status report: one line per purchase order dated in a
// range, narrowed by status, owner, job, tagged suppliers and a query that
// may test the orders' lines and the items behind them, in six sorts with
// subtotals and grand totals. The window's answer (1 completed, 2 cancelled
// or nothing printed) is left in GlobalResponse.
#include <string>

namespace tv::lib {

void PrintPOStatusReport();

namespace print_po_status_report {
// The fields the query wizard offers under "PORDERQUERY": the order, its
// lines, their supplier, material, labour and outwork, and the client.
std::string POQueryDefinitions();
}  // namespace print_po_status_report

}  // namespace tv::lib
