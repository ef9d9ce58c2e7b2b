/*
 * Hands a stored design to a report one control per call, from a reader kept per thread. A start
 * call finds the design by number or name, in the enclosing cache scope or else the thread's
 * database, and records the reason when it cannot. Begin then applies the report settings, and
 * each call for a band creates its next control and answers 1, until 0 says the band is used up.
 * Starting again or ending replaces the thread's state, so a thread loads one report at a time.
 */
#include "platform/designer/runtime.h"

#include <fmt/format.h>

#include <map>
#include <mutex>
#include <optional>
#include <tuple>

#include "platform/data/database.h"
#include "platform/designer/store.h"

namespace tv::designer {

DesignReader::DesignReader(Design d) : design_(std::make_shared<const Design>(std::move(d))) {
  auto bands = std::make_shared<BandIndex>();
  // Positions are filed in ascending order, which keeps each band's creation order. A header
  // control followed by two controls of detail 1 gives {5,0}: [0] and {7,1}: [1,2].
  for (std::size_t i = 0; i < design_->controls.size(); ++i) {
    const Control& c = design_->controls[i];
    (*bands)[{c.band, c.band == band::Detail ? c.detail : 0}].push_back(i);
  }
  bands_ = std::move(bands);
}

// Asking for another band restarts the count, so a band has to be read to its end before the next
// one; leaving it halfway and coming back gives its first control again.
const Control* DesignReader::Next(int band, int detail) {
  if (band != band::Detail) detail = 0;
  if (current_ != std::pair{band, detail}) {
    current_ = {band, detail};
    index_ = 0;
  }
  auto it = bands_->find(current_);
  if (it == bands_->end() || index_ >= it->second.size()) return nullptr;
  return &design_->controls[it->second[index_++]];
}

// No value means the design does not size the band, which is different from a height of 0.
std::optional<int> DesignReader::BandHeight(int band, int detail) const {
  if (band != band::Detail) detail = 0;
  for (const auto& b : design_->bands)
    if (b.band == band && b.detail == detail) return b.height;
  return std::nullopt;
}

namespace {

std::mutex provider_mutex;
DatabaseProvider& Provider() {
  static DatabaseProvider provider;
  return provider;
}
thread_local data::Database* bound_db = nullptr;

struct ThreadRuntime {
  std::optional<DesignReader> reader;
  RuntimeState state;
  std::pair<int, int> sized{-1, -1};  // the band whose height was last applied
};
thread_local ThreadRuntime runtime;
thread_local DesignCacheScope* cache_scope = nullptr;

}  // namespace

// The designs a scope kept: a reader at its start, the number found.
struct DesignCacheScope::Kept {
  struct Entry {
    DesignReader reader;
    int number = 0;
  };
  // By the database read, the type name, design name and number asked for.
  std::map<std::tuple<const data::Database*, std::string, std::string, int>, Entry> designs;
};

DesignCacheScope::DesignCacheScope() : previous_(cache_scope), kept_(std::make_unique<Kept>()) {
  // Scopes nest: the innermost one is used, and its end brings back the one before it.
  cache_scope = this;
}
DesignCacheScope::~DesignCacheScope() { cache_scope = previous_; }
DesignCacheScope::Kept* DesignCacheScope::Current() {
  return cache_scope ? cache_scope->kept_.get() : nullptr;
}

namespace {

void Start(std::string_view type_name, std::string_view design_name, int design_number) {
  // Cleared first, so a failed start cannot leave the previous report's reader in place.
  runtime = {};
  runtime.state.started = true;
  auto fail = [](std::string why) { runtime.state.problem = std::move(why); };
  data::Database* db = ThreadDatabase();
  if (!db) return fail("no database is open on this thread");
  DesignCacheScope::Kept* kept = DesignCacheScope::Current();
  const auto key = std::make_tuple(static_cast<const data::Database*>(db), std::string(type_name),
                                   std::string(design_name), design_number);
  if (kept) {
    if (auto it = kept->designs.find(key); it != kept->designs.end()) {
      runtime.reader.emplace(it->second.reader);
      runtime.state.design_number = it->second.number;
      return;
    }
  }
  data::Status st;
  auto type = FindType(*db, type_name, &st);
  if (!st.ok()) return fail(st.message);
  if (!type) return fail(fmt::format("Report type not found: {}", type_name));
  std::optional<DesignRecord> rec;
  if (design_number != 0) {
    rec = FindDesign(*db, design_number, &st);
    if (!st.ok()) return fail(st.message);
    // A design of another type never prints in this report, whatever the
    // buffer says: its use-names belong to another catalogue.
    if (rec && rec->type_number != type->number) rec.reset();
  }
  // Reached with number 0, and also when the number finds nothing or a design of another type:
  // number 12 belonging to type 3, asked for under type 5, falls back to the name within type 5.
  if (!rec) rec = FindDesignByName(*db, type->number, design_name, &st);
  if (!st.ok()) return fail(st.message);
  if (!rec) return fail(fmt::format("the report type \"{}\" has no design \"{}\"", type->name, design_name));
  Design d;
  if (st = LoadDesign(*db, rec->number, d); !st.ok()) return fail(st.message);
  runtime.reader.emplace(std::move(d));
  runtime.state.design_number = rec->number;
  // Copied before any control is read, so a later start from the cache begins at the first
  // control. Failed starts return earlier and are looked up afresh next time.
  if (kept) kept->designs.emplace(key, DesignCacheScope::Kept::Entry{*runtime.reader, rec->number});
}

}  // namespace

void SetDatabaseProvider(DatabaseProvider provider) {
  std::lock_guard lock(provider_mutex);
  Provider() = std::move(provider);
}

DatabaseScope::DatabaseScope(data::Database& db) : previous_(bound_db) { bound_db = &db; }
DatabaseScope::~DatabaseScope() { bound_db = previous_; }

data::Database* ThreadDatabase() {
  if (bound_db) return bound_db;
  DatabaseProvider provider;
  {
    std::lock_guard lock(provider_mutex);
    // Copied under the lock but called outside it, so a slow provider does not hold up other
    // threads.
    provider = Provider();
  }
  return provider ? provider() : nullptr;
}

void RDREPORTSTART(std::string_view type_name, std::string_view design_name) {
  Start(Clip(type_name), Clip(design_name), 0);
}

void RDREPORTSTART(std::string_view type_name, std::string_view design_name, int design_number) {
  Start(Clip(type_name), Clip(design_name), design_number);
}

int RDREADTOREPORT(ReportTarget& report, int kind, int detail, int band_feq, std::int32_t& created,
                   std::string& use_name) {
  created = 0;
  use_name.clear();
  // Without a design every band reads as empty: the shell prints bare rather
  // than the loader spinning on a runtime that has nothing to give.
  if (!runtime.reader) return 0;
  auto& reader = *runtime.reader;
  switch (kind) {
    case band::Begin:
      reader.Rewind();
      runtime.sized = {-1, -1};
      report.ApplySettings(reader.design().report);
      return 0;
    case band::End:
      reader.Rewind();
      return 0;
    case band::Form:
    case band::Header:
    case band::Footer:
    case band::Detail: {
      if (kind == band::Detail && (detail < 1 || detail > kMaxDetails)) return 0;
      int d = kind == band::Detail ? detail : 0;
      const auto& settings = reader.design().report;
      // Sized on the first call for a band only, because sizing a header inside margins also moves
      // the body down. With a top margin of 500 and a height of 300 the body starts at 800; sizing
      // again would put the header at 800 and the body at 1100.
      if (runtime.sized != std::pair{kind, d}) {
        runtime.sized = {kind, d};
        if (auto h = reader.BandHeight(kind, d)) report.SizeBand(band_feq, *h, settings);
      }
      // A control the report cannot make is passed over, so one bad control
      // does not end the band early for the controls after it.
      while (const Control* c = reader.Next(kind, d)) {
        int number = report.CreateControl(band_feq, *c, settings);
        if (number == 0) continue;
        created = number;
        use_name = c->use.substr(0, 32);
        return 1;
      }
      return 0;
    }
    default:
      return 0;
  }
}

int RDREADTOREPORT(ReportTarget& report, int kind, int detail, int band, std::int32_t& created,
                   FString<32>& use_name) {
  std::string name;
  int r = RDREADTOREPORT(report, kind, detail, band, created, name);
  use_name = name;
  return r;
}

void RDREPORTEND() { runtime = {}; }

RuntimeState CurrentRuntime() { return runtime.state; }

}  // namespace tv::designer
