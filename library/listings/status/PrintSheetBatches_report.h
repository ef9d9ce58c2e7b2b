#pragma once
// The time-sheet batch report: the batch headers tagged in set 42, each
// batch with its operator's line, its time entries, its totals and its
// productivity (direct hours over the batch's hours); at the end the run's
// totals and the productivity of those totals. Consecutive headers with the
// same batch number print as one batch. The window waits for "&Print",
// walks the tagged headers once without printing, then prints them; the
// tags are emptied once the run has started.
namespace tv::lib {

void PrintSheetBatches();

}  // namespace tv::lib
