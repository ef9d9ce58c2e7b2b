#pragma once
// Costing lines of job 998 (order 13001) of the demo data, written by the
// tests that read a job's costing by department: two lines of the litho
// press room at one sequence, one of finishing, then the press room again,
// so that a department that recurs after another starts a run of its own.
// The demo database has no costing lines for this job: the costing wizards'
// tests list every line there is.
#include <string>

#include "modules/dictionary/demo/demo_writer.h"

namespace tv::testing {

inline bool WriteJobCostingLines(dictionary::demo::Writer& w) {
  using dictionary::demo::Dec;
  struct Line {
    int id, seq, dept;
    const char *code, *description, *category, *est_qty, *est_cost, *act_qty, *act_cost, *variance, *rate;
  };
  const Line lines[] = {
      {15251, 1, 3, "SM52", "Make-ready, two colour", "Printing", "1.00", "65.00", "1.50", "97.50", "-32.50",
       "-33.33"},
      {15252, 1, 3, "SM52", "Press run, two colour", "Printing", "2.00", "130.00", "2.00", "130.00", "0.00",
       "0.00"},
      {15253, 2, 5, "GUIL", "Guillotine to size", "Finishing", "0.50", "19.00", "0.25", "9.50", "9.50",
       "100.00"},
      {15254, 3, 3, "SM52", "Second pass for the spot colour", "Printing", "0.50", "32.50", "1.00", "65.00",
       "-32.50", "-50.00"},
  };
  for (const auto& l : lines)
    if (!w.Row("COSTING", {{"CostingID", Value(l.id)},
                           {"OrderID", Value(13001)},
                           {"DeptID", Value(l.dept)},
                           {"Sequence", Value(l.seq)},
                           {"Code", Value(l.code)},
                           {"Description", Value(l.description)},
                           {"Category", Value(l.category)},
                           {"EstimatedQty", Dec(l.est_qty)},
                           {"EstimatedRate", Value(Decimal::Parse(l.est_cost) / Decimal::Parse(l.est_qty))},
                           {"EstimatedCost", Dec(l.est_cost)},
                           {"ActualQty", Dec(l.act_qty)},
                           {"ActualCost", Dec(l.act_cost)},
                           {"CostVariance", Dec(l.variance)},
                           {"CostVarianceRate", Dec(l.rate)}}))
      return false;
  return true;
}

}  // namespace tv::testing
