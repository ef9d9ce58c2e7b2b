#pragma once
// The estimate outcomes: the lost estimates of a date range with the reason
// each was lost, grouped, each group's share of every estimate listed.
namespace tv::lib {

void PrintOutcomes();

}  // namespace tv::lib
