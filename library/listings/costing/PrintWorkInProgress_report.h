#pragma once
// Work in progress at a cut-off: every live job entered by then and not yet
// invoiced by then, with what its posted direct entries dated up to the
// cut-off have cost (labour, wages and hours, materials, outwork), beside its
// estimated cost and value, with group and run totals.
namespace tv::lib {

void PrintWorkInProgress();

}  // namespace tv::lib
