#pragma once
// The cost-centre list: every cost centre of the company in code order,
// through a user design of the report type "Cost centre list".
namespace tv::lib {

void PrintCostCentres();

}  // namespace tv::lib
