// A batch of 10,000 tagged delivery notes through the dispatcher with a
// document procedure that does nothing, against a plain walk of the same
// tag rows joined to their documents: what the batch itself costs per
// document (the tag copy, the re-reads, the progress window, the call by
// name). Reports documents per second for both and their ratio.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "library/documents/batch_dispatch.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/data/view.h"
#include "platform/ui/session.h"

namespace {

namespace dict = tv::dictionary;
namespace fs = std::filesystem;

constexpr int kRows = 10000;
constexpr int kSet = 22;  // delivery notes: the dispatcher leaves the in-memory set as it was

fs::path Build() {
  const fs::path dir = fs::temp_directory_path() / ("dispatch_bench_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  if (!dict::CreateDemoDatabase(dir / "tolvan.db").ok) std::abort();
  dict::SetDatabasePath(dir / "tolvan.db");
  dict::GLO::NONTHREADED.LoginUserNo = 17;
  tv::data::Status st;
  auto db = dict::ThreadDatabase(st);
  if (!db) std::abort();
  auto& fm = dict::Access::HEADER;
  fm.Open();
  db->Begin(std::chrono::milliseconds(5000));
  for (int id = 1; id <= kRows; ++id) {
    fm.Clear();
    dict::HDR.HeaderID = 100000 + id;
    dict::HDR.Type = "DN";
    dict::HDR.Reference = "DN" + std::to_string(id);
    dict::HDR.ClientID = 1 + id % 4;
    dict::HDR.ContactID = 1 + id % 4;
    dict::HDR.Order = 5001;
    fm.Insert();
    dict::SetTag_PtrM(kSet, 100000 + id);
  }
  if (!db->Commit().ok()) std::abort();
  fm.Close();
  return dir;
}

const fs::path& Database() {
  static const fs::path dir = Build();
  return dir;
}

void BM_DispatchNoOpDocuments(benchmark::State& state) {
  Database();
  int calls = 0;
  tv::lib::dispatch::StandIn noop("PDFDeliveryNotes", [&](tv::lib::ProcedureCall& c) {
    ++calls;
    c.result = "/nonexistent/written-nothing.pdf";  // nothing written: no stamp, no link, no error
  });
  tv::lib::OutputRequest group{};
  for (auto _ : state) {
    calls = 0;
    tv::ui::Session session;
    tv::ui::Session::Scope scope(session);
    tv::lib::dispatch::Output("OutputDeliveryNotes", {tv::lib::RequestBytes(group)});
    if (calls != kRows) state.SkipWithError("not every document was called");
  }
  state.counters["documents_per_s"] =
      benchmark::Counter(static_cast<double>(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}

void BM_PlainWalk(benchmark::State& state) {
  Database();
  dict::Relate::TAGFILE_.Open();
  dict::Relate::HEADER.Open();
  dict::Relate::CONTACT.Open();
  dict::Relate::CLIENT.Open();
  for (int id = 1; id <= kRows; ++id) dict::SetTag_(kSet, 100000 + id, 0);
  for (auto _ : state) {
    tv::data::View view(dict::Access::TAGFILE_.File());
    view.Join(dict::Access::HEADER.File(), "HeaderIDKey", {"Ptr"});
    view.Join(dict::Access::CONTACT.File(), "ContactIDKey", {}, false, 1);
    view.Join(dict::Access::CLIENT.File(), "ClientIDKey", {}, false, 1);
    view.SetFilter("TF_:Usr=" + std::to_string(dict::ST::GETTAGUSR()) +
                   " AND TF_:Tbl=" + std::to_string(kSet));
    int rows = 0;
    if (view.Open())
      while (view.Next()) ++rows;
    view.Close();
    if (rows != kRows)
      state.SkipWithError(("the walk saw " + std::to_string(rows) + " rows: " + view.LastError()).c_str());
  }
  dict::NEWTAG_(kSet);
  dict::Relate::CLIENT.Close();
  dict::Relate::CONTACT.Close();
  dict::Relate::HEADER.Close();
  dict::Relate::TAGFILE_.Close();
  state.counters["documents_per_s"] =
      benchmark::Counter(static_cast<double>(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_PlainWalk)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DispatchNoOpDocuments)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
BENCHMARK_MAIN();
