#pragma once
// The estimate enquiry: a month's estimates by client, rep, estimator, status,
// job types and a query, in seventeen sorts with subtotals or as a summary.
// The answer (1 completed, 2 cancelled or empty) is left in GlobalResponse.
namespace tv::lib {

void PrintQuoteEnquiry();

}  // namespace tv::lib
