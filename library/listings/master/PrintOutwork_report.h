#pragma once
// The outwork list: every outwork item of the company (or the ones tagged
// in set 11) in code order, through a user design of the report type
// "Outwork list".
namespace tv::lib {

void PrintOutwork();

}  // namespace tv::lib
