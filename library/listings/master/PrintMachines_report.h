#pragma once
// The machine list: every machine of the company in code order, through a
// user design of the report type "Machine list".
namespace tv::lib {

void PrintMachines();

}  // namespace tv::lib
