// Job tickets to PDF: PrintJobSheets over 500 tagged jobs of four layers and
// five item lines each, the item lines and delivery points printed, every
// ticket its own PDF under the documents folder, from the entry to the last
// PDF written. Reports jobs per second.
//
// The yardstick is the invoice batch of the same database: PrintInvoices
// over 500 tagged one-page invoices, a PDF each. `vs_invoice_pages` is our
// jobs per second over its pages per second: what a ticket, with its
// bands, layers and lines and its design's look-ups, costs against one plain
// document page.
//
// The database is built by a child process before the run; the tags live in
// this process's memory and are set here.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/library/bench_run.h"
#include "library/documents/invoices/PrintInvoices_report.h"
#include "library/documents/jobsheets/PrintJobSheets_report.h"
#include "library/framework/output_request.h"
#include "library/framework/tag_sets.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/tags.h"
#include "platform/core/decimal.h"
#include "platform/core/resource.h"
#include "platform/ui/script.h"
#include "platform/ui/session.h"

namespace {

namespace dict = tv::dictionary;
namespace fs = std::filesystem;

constexpr int kJobs = 500;
constexpr int kLayers = 4;
constexpr int kItems = 5;
constexpr int kFirstJob = 600000;
constexpr int kInvoices = 500;
constexpr int kFirstInvoice = 700000;

// The demo database with 500 more leaflet jobs for Acme (four layers on the
// demo's papers, five item lines, a primary delivery point) and 500 more
// one-page invoices.
void Fill(tv::data::Database&) {
  auto& jobs = dict::Access::ORDERS;
  auto& layers = dict::Access::LAYERS;
  auto& items = dict::Access::ORDERITEMS;
  auto& points = dict::Access::ORDERPOINTS;
  for (auto* fm : {&jobs, &layers, &items, &points}) fm->Open();
  for (int n = 0; n < kJobs; ++n) {
    const int id = kFirstJob + n;
    jobs.Clear();
    dict::ORD.OrderID = id;
    dict::ORD.Number = id;
    dict::ORD.ClientID = 1;
    dict::ORD.ContactID = 1;
    dict::ORD.CompanyNo = 1;
    dict::ORD.Code = "ACME";
    dict::ORD.OrderType = "Service";
    dict::ORD.JobType = "LEAFLET";
    dict::ORD.JobTypeID = 1;
    dict::ORD.Title = "Benchmark leaflets, job " + std::to_string(id);
    dict::ORD.Quantity = "5,000";
    dict::ORD.CheckedFlag = 1;
    jobs.Insert();
    for (int l = 0; l < kLayers; ++l) {
      layers.Clear();
      dict::LYR.LayerID = id * 10 + l;
      dict::LYR.OrderID = id;
      dict::LYR.Sequence = static_cast<decltype(dict::LYR.Sequence)>(l + 1);
      dict::LYR.SectionNo = l + 1;
      dict::LYR.Material = l % 2 ? "UNC100" : "SILK130";
      layers.Insert();
    }
    for (int i = 0; i < kItems; ++i) {
      items.Clear();
      dict::ORDI.ItemID = id * 10 + i;
      dict::ORDI.OrderItemID = tv::Decimal::FromInt(id * 10 + i);
      dict::ORDI.OrderID = id;
      dict::ORDI.Sequence = i + 1;
      dict::ORDI.Type = i % 2 ? "M" : "L";
      dict::ORDI.LabourID = i % 2 ? 0 : 1;
      dict::ORDI.MaterialID = i % 2 ? 101 : 0;
      dict::ORDI.Code = i % 2 ? "SILK130" : "ART";
      dict::ORDI.Description = "Benchmark item line " + std::to_string(i + 1);
      items.Insert();
    }
    points.Clear();
    dict::ORDP.OrderPointID = id;
    dict::ORDP.OrderID = id;
    dict::ORDP.Primary = 1;
    dict::ORDP.Name = "Acme goods entrance";
    points.Insert();
  }
  for (auto* fm : {&jobs, &layers, &items, &points}) fm->Close();

  auto& headers = dict::Access::HEADER;
  auto& lines = dict::Access::ITEMS;
  headers.Open();
  lines.Open();
  for (int n = 0; n < kInvoices; ++n) {
    const int id = kFirstInvoice + n;
    headers.Clear();
    dict::HDR.HeaderID = id;
    dict::HDR.Reference = std::to_string(id);
    dict::HDR.Type = "SI";
    dict::HDR.ClientID = 1;
    dict::HDR.ContactID = 1;
    dict::HDR.Code = "ACME";
    dict::HDR.Name = "Acme Widgets Ltd";
    dict::HDR.CompanyNo = 1;
    dict::HDR.User = "JSR";
    dict::HDR.Currency = "GBP";
    dict::HDR.CurrencyRate = tv::Decimal::FromInt(1);
    dict::HDR.Status = "Paid";
    headers.Insert();
    for (int l = 0; l < kItems; ++l) {
      lines.Clear();
      dict::ITM.ItemID = id * 10 + l;
      dict::ITM.HeaderID = id;
      dict::ITM.ItemNo = static_cast<decltype(dict::ITM.ItemNo)>(l + 1);
      dict::ITM.Type = "SI";
      dict::ITM.PrintLine = 1;
      dict::ITM.Description = "Invoice line " + std::to_string(l + 1);
      dict::ITM.TaxCode = "S";
      lines.Insert();
    }
  }
  lines.Close();
  headers.Close();
}

struct Database : tv::bench::RunDatabase {
  Database()
      : RunDatabase((tv::bench::RegisterLibraryResources(), "job_sheets_bench"), {nullptr, Fill},
                    "unused.pdf", {0, "JSR"}) {}
  fs::path Folder(const char* sub) const {
    return fs::path(std::string(dict::INI.DocumentsFolder.clipped())) / sub;
  }
};

int CountPdfs(const fs::path& folder, int first) {
  int n = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder, ec))
    if (e.path().extension() == ".pdf" && std::atoi(e.path().stem().c_str()) >= first) ++n;
  return n;
}

double PrintTickets() {
  dict::NEWTAG_PTRM(tv::lib::tagset::kJobs);
  for (int n = 0; n < kJobs; ++n) dict::SetTag_PtrM(tv::lib::tagset::kJobs, kFirstJob + n);
  tv::ui::Script script;
  script.Choose("RPM_REPORTPREVIEW", "close");
  tv::ui::Session session(std::move(script));
  tv::ui::Session::Scope in(session);
  const auto start = std::chrono::steady_clock::now();
  tv::lib::PrintJobSheets(tv::lib::OutputRequest{}, 0, 0, 1, 0, 1, 1);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  dict::NEWTAG_PTRM(tv::lib::tagset::kJobs);
  return took.count();
}

double PrintInvoices() {
  dict::NEWTAG_PTRM(tv::lib::tagset::kInvoices);
  for (int n = 0; n < kInvoices; ++n) dict::SetTag_PtrM(tv::lib::tagset::kInvoices, kFirstInvoice + n);
  tv::lib::OutputRequest request{};
  request.OUTPUTTO = "PDF";
  request.OVERWRITE = 1;
  tv::ui::Session session;
  tv::ui::Session::Scope in(session);
  const auto start = std::chrono::steady_clock::now();
  tv::lib::PrintInvoices(request);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  dict::NEWTAG_PTRM(tv::lib::tagset::kInvoices);
  return took.count();
}

void BM_PrintJobSheetsAPdfEach(benchmark::State& state) {
  Database data;
  if (!data.ok) {
    state.SkipWithError("the benchmark database could not be built");
    return;
  }
  double tickets = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove_all(data.Folder("jobsheets"));
    state.ResumeTiming();
    tickets += PrintTickets();
    state.PauseTiming();
    if (CountPdfs(data.Folder("jobsheets"), kFirstJob) != kJobs)
      state.SkipWithError("a run did not write every PDF");
    state.ResumeTiming();
  }
  const double run = tickets / static_cast<double>(state.iterations());
  state.counters["jobs_per_s"] = kJobs / run;
  const double invoices = PrintInvoices();
  if (CountPdfs(data.Folder("invoices"), kFirstInvoice) == kInvoices && invoices > 0) {
    state.counters["invoice_pages_per_s"] = kInvoices / invoices;
    state.counters["vs_invoice_pages"] = (kJobs / run) / (kInvoices / invoices);
  }
}

}  // namespace

BENCHMARK(BM_PrintJobSheetsAPdfEach)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_MAIN();
