#pragma once
// The detailed variance report: for each chosen job its estimated and actual
// cost class by class (material, studio, repro, print, finishing, sundry,
// outwork) with the variance, its rate and the price of each, the job's
// totals, profit, value added and contribution; on request the job's costing
// lines by department run with a subtotal each. The jobs are those tagged in
// the window's job list, or, with none tagged, the costed jobs from an
// estimate approved (or, with un-approved jobs, taken in) in the range whose
// variance rate passes the threshold.
#include <cstdint>
#include <vector>

#include "modules/dictionary/gen/records.h"

namespace tv::lib {

// `keep_tags` 0: the job selection is emptied when the window closes;
// otherwise it stays for the caller.
void PrintVarianceDetail(std::uint8_t keep_tags);

namespace print_variance_detail {

// A job's costing lines in costing order (sequence, then line): on a server
// through one statement with the job bound, on the file by the job's key
// walk; the same lines either way. False when the server refused the
// statement (it has said why).
bool CostingLines(std::int32_t job, std::vector<dictionary::COSTING_Record>& lines);

}  // namespace print_variance_detail
}  // namespace tv::lib
