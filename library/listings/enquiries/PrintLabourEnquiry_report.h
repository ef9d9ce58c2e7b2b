#pragma once
// The labour enquiry: the shop floor's labour entries of a date range in
// thirteen sorts with group totals and averages. The answer (1 completed,
// 2 cancelled or empty) is left in GlobalResponse.
namespace tv::lib {

void PrintLabourEnquiry();

}  // namespace tv::lib
