// The estimate enquiry from its entry to a PDF, over 10,000 and 100,000
// estimates of one month (two in three of the current company), grouped by
// client with subtotals; once plainly and once with a query on contacts,
// which the enquiry answers with a child query per estimate. Reports records
// per second and the peak resident memory of the run, as the labour list's
// benchmark does (bench/library/labour_bench.cpp), against which it is read.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "bench/library/bench_run.h"
#include "library/listings/enquiries/PrintQuoteEnquiry_report.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/core/datetime.h"
#include "platform/core/decimal.h"
#include "platform/ui/script.h"
#include "platform/ui/session.h"

namespace {

namespace dict = tv::dictionary;

// `rows` estimates of March 2025 in place of the demo's, two in three of
// company 1, over the demo's clients.
tv::bench::Rows Estimates(int rows) {
  return {nullptr, [rows](tv::data::Database& db) {
            db.Exec("DELETE FROM QUOTES");
            auto& fm = dict::Access::QUOTES;
            fm.Open();
            const char* codes[] = {"ACME", "BLUE", "CAFE", "DUNE"};
            const char* names[] = {"Acme Widgets Ltd", "Bluebell Florists", "Cafe Lumiere", "Dune Surf Co"};
            const char* statuses[] = {"Won", "Lost", "Pending", "Incomplete"};
            for (int i = 0; i < rows; ++i) {
              fm.Clear();
              const int client = i % 4;
              dict::QTE.QuoteID = i + 1;
              dict::QTE.Number = 10000 + i;
              dict::QTE.QuoteType = "Quote";
              dict::QTE.CompanyNo = static_cast<std::uint8_t>(i % 3 == 0 ? 2 : 1);
              dict::QTE.ClientID = client + 1;
              dict::QTE.ContactID = client + 1;
              dict::QTE.Code = codes[client];
              dict::QTE.Name = names[client];
              dict::QTE.Title = "Estimate for the benchmark listing";
              dict::QTE.JobType = "LEAFLET";
              dict::QTE.JobTypeID = 1;
              dict::QTE.Estimator = "EST";
              dict::QTE.Rep = "JSR";
              dict::QTE.Status = statuses[i % 4];
              dict::QTE.Date = tv::DateFromYmd(2025, 3, 1 + i % 31);
              dict::QTE.Quantity1 = 1000 + i % 5000;
              dict::QTE.OverallCost1 = tv::Decimal::FromInt(100 + i % 900);
              dict::QTE.SellingPrice1 = tv::Decimal::FromInt(150 + i % 1200);
              fm.Insert();
            }
          }};
}

void BM_EnquiryToPdf(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  const bool child_query = state.range(1) != 0;
  tv::bench::RegisterSourceResources(
      {{"report$PrintQuoteEnquiry_report", "library/resources/report$PrintQuoteEnquiry_report.json"}});
  tv::bench::RunDatabase data("enquiry_bench", Estimates(rows), "enquiry.pdf");
  if (!data.ok) {
    state.SkipWithError("the benchmark database could not be built");
    return;
  }
  tv::bench::ResetPeak();
  for (auto _ : state) {
    std::string steps =
        "window *\npress 11\nchoose SELECTDATE 2025-03-01\npress 13\nchoose SELECTDATE 2025-03-31\n";
    if (child_query) steps += "press 28\nchoose TC_QWIZARD \"CON:Email = buyer@1.invalid\"\n";
    steps += "press \"&Print\"\nchoose RPM_REPORTPREVIEW \"save PDF\"\nchoose RPM_REPORTPREVIEW close\n";
    auto script = tv::ui::Script::Parse(steps);
    tv::ui::Session session(std::move(*script));
    tv::ui::Session::Scope scope(session);
    tv::lib::PrintQuoteEnquiry();
    if (dict::GlobalResponse != 1 || !std::filesystem::exists(data.output))
      state.SkipWithError("the enquiry did not write its PDF");
  }
  state.counters["records_per_s"] =
      benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["peak_MiB"] = tv::bench::PeakMiB();
  state.counters["pdf_KiB"] = static_cast<double>(std::filesystem::file_size(data.output)) / 1024.0;
}
}  // namespace

int main(int argc, char** argv) {
  for (int child : {0, 1})
    for (int rows : {10000, 100000})
      benchmark::RegisterBenchmark(child ? "BM_EnquiryToPdf/child_query" : "BM_EnquiryToPdf", BM_EnquiryToPdf)
          ->Args({rows, child})
          ->Unit(benchmark::kMillisecond)
          ->Iterations(1);
  return tv::bench::RunRegistered(argc, argv);
}
