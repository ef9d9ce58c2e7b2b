// Invoices to PDF: PrintInvoices over 1,000 tagged one-page invoices, every
// invoice its own PDF under the documents folder, from the entry to the last
// PDF written. Reports invoices per second, and two yardsticks measured in
// the same run:
//
// - `vs_pages_once`: our time over the time the document PDF writer takes
//   for the same run's pages written once, as one PDF (what the previewer's
//   PDF target writes for `--to pdf`): what cutting the run into a PDF per
//   invoice costs on top of the pages.
// - `vs_reportlab`: our time over bench/library/output/invoices_reportlab.py
//   (Debian's python3-reportlab) writing as many comparable one-page
//   invoices, as a process of its own; the aim is half its time (0.5). Left
//   out when /usr/bin/python3 or ReportLab is missing.
//
// The database is built by a child process before the run; the tags live in
// this process's memory and are set here.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/library/bench_run.h"
#include "library/documents/invoices/PrintInvoices_report.h"
#include "library/framework/output_request.h"
#include "library/framework/tag_sets.h"
#include "library/output/pdf_writer.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/tags.h"
#include "platform/core/decimal.h"
#include "platform/core/resource.h"
#include "platform/previewer/previewer.h"
#include "platform/ui/session.h"

extern char** environ;

namespace {

namespace dict = tv::dictionary;
namespace fs = std::filesystem;

constexpr int kInvoices = 1000;
constexpr int kLinesPerInvoice = 5;
constexpr int kFirstInvoice = 300000;

// The demo database with 1,000 more invoices, alternating between Acme
// (its own invoice design) and Bluebell (the standard one), so that the run
// switches designs as a real batch does; five lines each.
void Fill(tv::data::Database&) {
  auto& headers = dict::Access::HEADER;
  auto& items = dict::Access::ITEMS;
  headers.Open();
  items.Open();
  for (int n = 0; n < kInvoices; ++n) {
    const int id = kFirstInvoice + n;
    const bool acme = n % 2 == 0;
    headers.Clear();
    dict::HDR.HeaderID = id;
    dict::HDR.Reference = std::to_string(id);
    dict::HDR.Type = "SI";
    dict::HDR.ClientID = acme ? 1 : 2;
    dict::HDR.ContactID = acme ? 1 : 2;
    dict::HDR.Code = acme ? "ACME" : "BLUE";
    dict::HDR.Name = acme ? "Acme Widgets Ltd" : "Bluebell Florists";
    dict::HDR.CompanyNo = acme ? 1 : 2;
    dict::HDR.User = "JSR";
    dict::HDR.Currency = "GBP";
    dict::HDR.CurrencyRate = tv::Decimal::FromInt(1);
    dict::HDR.Net = tv::Decimal::Parse("500.00");
    dict::HDR.Tax = tv::Decimal::Parse("100.00");
    dict::HDR.Total = tv::Decimal::Parse("600.00");
    dict::HDR.Status = "Paid";
    headers.Insert();
    for (int l = 0; l < kLinesPerInvoice; ++l) {
      items.Clear();
      dict::ITM.ItemID = id * 10 + l;
      dict::ITM.HeaderID = id;
      dict::ITM.ItemNo = static_cast<decltype(dict::ITM.ItemNo)>(l + 1);
      dict::ITM.Type = "SI";
      dict::ITM.PrintLine = 1;
      dict::ITM.Description = "A5 leaflets, 4 colour, part " + std::to_string(l + 1);
      dict::ITM.Quantity = tv::Decimal::FromInt(500 * (l + 1));
      dict::ITM.Net = tv::Decimal::Parse("100.00");
      dict::ITM.Tax = tv::Decimal::Parse("20.00");
      dict::ITM.Total = tv::Decimal::Parse("120.00");
      dict::ITM.TaxCode = "S";
      items.Insert();
    }
  }
  items.Close();
  headers.Close();
}

struct Database : tv::bench::RunDatabase {
  Database()
      : RunDatabase((tv::bench::RegisterLibraryResources(), "invoices_bench"), {nullptr, Fill}, "unused.pdf",
                    {0, "JSR"}) {}
  fs::path Invoices() const {
    return fs::path(std::string(dict::INI.DocumentsFolder.clipped())) / "invoices";
  }
};

void PrintTagged() {
  dict::NEWTAG_(tv::lib::tagset::kInvoices);
  for (int n = 0; n < kInvoices; ++n) dict::SetTag_PtrM(tv::lib::tagset::kInvoices, kFirstInvoice + n);
  tv::lib::OutputRequest request{};
  request.OUTPUTTO = "PDF";
  request.OVERWRITE = 1;
  tv::ui::Session session;
  tv::ui::Session::Scope in(session);
  tv::lib::PrintInvoices(request);
  dict::NEWTAG_PTRM(tv::lib::tagset::kInvoices);
}

int CountPdfs(const fs::path& folder) {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().extension() == ".pdf" && std::atoi(e.path().stem().c_str()) >= kFirstInvoice) ++n;
  return n;
}

// Seconds the ReportLab yardstick takes for `count` invoices, as a process
// of its own; negative when it cannot run here.
double ReportLabSeconds(const fs::path& out, int count) {
  std::string script = std::string(TOLVAN_SOURCE_DIR) + "/bench/library/output/invoices_reportlab.py";
  std::string n = std::to_string(count), folder = out.string();
  const char* python = "/usr/bin/python3";
  if (::access(python, X_OK) != 0) return -1;
  std::vector<char*> argv{const_cast<char*>(python), script.data(), n.data(), folder.data(), nullptr};
  std::fflush(nullptr);
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (::posix_spawn(&pid, python, nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  fs::remove_all(out);
  return took.count();
}

void BM_PrintInvoicesAPdfEach(benchmark::State& state) {
  Database data;
  if (!data.ok) {
    state.SkipWithError("the benchmark database could not be built");
    return;
  }
  // A first run keeps its page files for the yardstick (and warms up).
  const fs::path pages = data.dir / "pages";
  tv::previewer::KeepPagesIn(pages.string());
  PrintTagged();
  tv::previewer::KeepPagesIn("");
  if (const int written = CountPdfs(data.Invoices()); written != kInvoices) {
    state.SkipWithError(("the run wrote " + std::to_string(written) + " PDFs").c_str());
    return;
  }
  std::vector<std::string> page_files;
  for (const auto& e : fs::directory_iterator(pages)) page_files.push_back(e.path().string());
  std::sort(page_files.begin(), page_files.end());

  double ours = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(data.Invoices());
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    PrintTagged();
    ours += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    if (CountPdfs(data.Invoices()) != kInvoices) state.SkipWithError("a run did not write every PDF");
    state.ResumeTiming();
  }
  const double run = ours / static_cast<double>(state.iterations());

  // The same pages written once, as one PDF.
  const fs::path once = data.dir / "once";
  fs::create_directories(once);
  const auto start = std::chrono::steady_clock::now();
  tv::lib::output::ReportPdfWriter writer;
  writer.MakeDocumentPDF(false, once.string() + "/", "run");
  writer.ApplyDocumentPreset({"Invoice", "Invoice", {}});
  if (writer.GeneratePDF(page_files, false, 0, 0) != 1) state.SkipWithError(writer.LastFailure().c_str());
  const double pages_once = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  state.counters["invoices_per_s"] = kInvoices / run;
  state.counters["pages_per_invoice"] = static_cast<double>(page_files.size()) / kInvoices;
  if (pages_once > 0) state.counters["vs_pages_once"] = run / pages_once;
  if (const double reportlab = ReportLabSeconds(data.dir / "reportlab", kInvoices); reportlab > 0) {
    state.counters["reportlab_invoices_per_s"] = kInvoices / reportlab;
    state.counters["vs_reportlab"] = run / reportlab;
  }
}

}  // namespace

BENCHMARK(BM_PrintInvoicesAPdfEach)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_MAIN();
