#pragma once
// The invoices-pending report: the complete jobs waiting to be invoiced, with
// the quantity still to invoice and the approved price, in five orders,
// optionally with subtotals; narrowed to the jobs costing approved for
// invoicing and to part-delivered jobs. The window's answer (1 completed, 2
// cancelled or nothing printed) is left in GlobalResponse.

namespace tv::lib {

void PrintPendingReport();

}  // namespace tv::lib
