#pragma once
// The department and the operator enquiry: the shop floor's labour,
// material and outwork entries of a period, for tagged departments or
// operators, grouped by department or operator with running direct and
// indirect hours and productivity. The answer (1 completed, 2 cancelled or
// empty) is left in GlobalResponse.
namespace tv::lib {

void PrintDepartmentEnquiry();
void PrintOperatorEnquiry();

}  // namespace tv::lib
