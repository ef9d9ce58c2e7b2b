#pragma once
// The value-added report: the costed jobs invoiced in a range, each with its
// cost split into labour, materials and outwork, its value added and profit
// and their rates of the selling price. Groups and the run print the rates
// of their totals.
namespace tv::lib {

void PrintValueAdded();

}  // namespace tv::lib
