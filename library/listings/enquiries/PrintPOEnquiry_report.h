#pragma once
// The purchase-order enquiry: purchase-order lines of a period by status,
// supplier, owner, job and item type, in twelve sorts with subtotals. The
// answer (1 completed, 2 cancelled or empty) is left in GlobalResponse.
namespace tv::lib {

void PrintPOEnquiry();

}  // namespace tv::lib
