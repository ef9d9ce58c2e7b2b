// The cost-centre analysis from its criteria window to a PDF written through
// the output selector: 100 centres, each with six links (three labour items,
// a material, an outwork item and an operator who booked the labour items'
// entries again), over 2,000 entries of March 2025. Every centre reaches
// every entry, the operator's once only. Reports entry lines per second and
// the peak resident memory, and reads them against the labour list over as
// many labour records in the same process: `vs_labour_list` is the
// analysis's wall rate over the labour list's (above 1: faster).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "bench/library/bench_run.h"
#include "bench/library/labour_yardstick.h"
#include "library/listings/costing/PrintCentreAnalysis_report.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/standard_designs.h"
#include "platform/core/datetime.h"
#include "platform/core/decimal.h"
#include "platform/designer/runtime.h"
#include "platform/designer/store.h"
#include "platform/ui/script.h"
#include "platform/ui/session.h"

namespace {

namespace dict = tv::dictionary;

// Multiplies the work: `lines` is this times the entry count, so changing it changes the size of
// the report as well as the rates.
constexpr int kCentres = 100;

// `entries` is captured by value because the fill runs after this function has returned, inside
// the child that BuildApart forks.
tv::bench::Rows CentresAndEntries(int entries) {
  return {[](tv::data::Database& db) { tv::dictionary::InstallStandardDesigns(db); },
          [entries](tv::data::Database& db) {
            tv::designer::DatabaseScope scope(db);
            // The demo's own rows go first, so that ids can start at 1 and the reported line count
            // rests on the rows written below alone.
            for (const char* table : {"ENTRIES", "CENTRE", "CENTRELINKS", "LABOUR"})
              db.Exec(std::string("DELETE FROM ") + table);
            auto& centres = dict::Access::CENTRE;
            auto& links = dict::Access::CENTRELINKS;
            centres.Open();
            links.Open();
            // Runs on across the centres to keep link ids unique: centre 1 gets 1 to 6, centre 2
            // gets 7 to 12, centre 100 ends at 600.
            std::int32_t link = 0;
            for (int c = 1; c <= kCentres; ++c) {
              centres.Clear();
              dict::CTR.CentreID = c;
              char code[16];
              std::snprintf(code, sizeof code, "C%05d", c);
              dict::CTR.Code = code;
              dict::CTR.Description = "Benchmark centre";
              dict::CTR.Budget = tv::Decimal::FromInt(100);
              centres.Insert();
              // The first five links together match every entry written below, each entry by one
              // link. The operator link then matches all of them a second time, so each centre
              // puts the listing's handling of duplicates to work.
              const struct {
                const char* type;
                std::int32_t labour, material, outwork;
                const char* op;
              } kinds[] = {{"L", 1, 0, 0, ""}, {"L", 2, 0, 0, ""}, {"L", 3, 0, 0, ""},
                           {"M", 0, 1, 0, ""}, {"O", 0, 0, 1, ""}, {"U", 0, 0, 0, "OPR"}};
              for (const auto& k : kinds) {
                links.Clear();
                dict::CCL.CentreLinkID = ++link;
                dict::CCL.CentreID = c;
                dict::CCL.Type = k.type;
                dict::CCL.LabourID = k.labour;
                dict::CCL.MaterialID = k.material;
                dict::CCL.OutworkID = k.outwork;
                dict::CCL.Operator = k.op;
                links.Insert();
              }
            }
            links.Close();
            centres.Close();
            auto& fm = dict::Access::ENTRIES;
            fm.Open();
            for (int i = 0; i < entries; ++i) {
              fm.Clear();
              dict::ENT.EntryID = i + 1;
              // Types rotate L, M, O. The labour item comes from i / 3, since i % 3 is 0 for every
              // L entry: i = 0, 3, 6, 9 give items 1, 2, 3, 1.
              const int kind = i % 3;
              dict::ENT.Type = kind == 0 ? "L" : kind == 1 ? "M" : "O";
              dict::ENT.LabourID = kind == 0 ? 1 + (i / 3) % 3 : 0;
              dict::ENT.MaterialID = kind == 1 ? 1 : 0;
              dict::ENT.OutworkID = kind == 2 ? 1 : 0;
              dict::ENT.Operator = "OPR";
              char code[16];
              // Fifty entries in a row share a code, so 2,000 entries give E000 to E039. The
              // remainder holds the number to three digits; codes repeat from entry 50,000 on.
              std::snprintf(code, sizeof code, "E%03d", (i / 50) % 1000);
              dict::ENT.Code = code;
              dict::ENT.Description = "Benchmark entry";
              // Days cycle from 1 to 31, so no entry falls outside the dates the script picks.
              dict::ENT.StartDate = tv::DateFromYmd(2025, 3, 1 + i % 31);
              dict::ENT.Date = dict::ENT.StartDate;
              dict::ENT.StandardQty = tv::Decimal::Parse("1.5");
              dict::ENT.Quantity = tv::Decimal::Parse("1.5");
              dict::ENT.Direct = tv::Decimal::Parse("1.25");
              dict::ENT.Cost = tv::Decimal::Parse("42.50");
              fm.Insert();
            }
            fm.Close();
            // Gives the yardstick as many labour records as there are entries, all of company 1.
            // Ids from 1 also supply the labour items 1 to 3 that the links name.
            tv::bench::InsertLabourRows(entries);
          }};
}

void BM_CentreAnalysisToPdf(benchmark::State& state) {
  const int entries = static_cast<int>(state.range(0));
  // Registered before the database is made, so the forked child inherits the structures too.
  tv::bench::RegisterSourceResources(
      {{"report$PrintCentreAnalysis_report", "library/resources/report$PrintCentreAnalysis_report.json"},
       {"P1$PROGRESSWINDOW", "library/resources/P1$PROGRESSWINDOW.json"},
       {"P1$REPORT", "library/resources/P1$REPORT.json"}});
  tv::bench::RunDatabase data("centre_analysis_bench", CentresAndEntries(entries), "centres.pdf");
  // SkipWithError only marks the state, so the return is what keeps the listing from running.
  if (tv::bench::LabourListDesign(data) == 0) {
    state.SkipWithError("the benchmark database could not be built");
    return;
  }
  // Each centre prints each entry once, despite the operator link: 100 × 2,000 = 200,000 lines.
  const double lines = static_cast<double>(kCentres) * entries;
  // The answers must end in a newline, because the previewer's commands are appended straight
  // after them.
  const tv::bench::RunClock clock = tv::bench::TimeListingToPdf(
      state, data, lines,
      "window *\npress 11\nchoose SELECTDATE 2025-03-01\npress 13\nchoose SELECTDATE 2025-03-31\n"
      "press \"&Print\"\n",
      [] { tv::lib::PrintCentreAnalysis(); }, "the analysis did not write its PDF", "lines_per_s");

  // Runs after the analysis's peak memory has been read, so the labour list cannot raise that
  // figure.
  tv::bench::CompareWithLabourList(state, data, lines, clock.WallSeconds(), entries);
}

}  // namespace

// The clock adds up all iterations while `lines` counts one run; a single iteration keeps the two
// in step.
BENCHMARK(BM_CentreAnalysisToPdf)->Arg(2000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
