#include "modules/dictionary/tags.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "modules/dictionary/globals.h"
#include "modules/dictionary/registry.h"
#include "platform/core/strfun.h"
#include "platform/data/database.h"
#include "platform/data/file.h"

namespace tv::dictionary {
namespace {

struct MemorySet {
  std::set<std::int32_t> ids;
  std::int32_t last = 0;  // the id NXTTAG_PTRM returned last
  bool walking = false;
};
// The in-memory sets belong to the module for the life of the process, so a
// report run on another thread sees what the user tagged; one lock guards them.
std::mutex g_sets_lock;
std::map<std::int32_t, MemorySet> g_sets;

// The tag file through the thread's manager, by label, so that its layout is
// the schema's business. Tag functions report nothing to the library: a
// failure leaves the set as it was.
struct TagFile {
  classlib::FileManager* fm = nullptr;
  int usr = -1, tbl = -1, ptr = -1, text = -1;
  bool ok() const { return fm && usr >= 0 && tbl >= 0 && ptr >= 0; }
  data::ScanSpec Range(std::int32_t set) const {
    data::ScanSpec s;
    s.order = {data::KeyComponent{static_cast<std::uint16_t>(usr)},
               data::KeyComponent{static_cast<std::uint16_t>(tbl)}};
    s.low = s.high = {Value(ST::GETTAGUSR()), Value(set)};
    return s;
  }
};

TagFile Open() {
  TagFile t;
  t.fm = FindFileManager("TAGFILE_");
  if (!t.fm || t.fm->Connect(false) != classlib::level::Benign) return {};
  const auto& s = t.fm->Schema();
  t.usr = s.FindField("Usr");
  t.tbl = s.FindField("Tbl");
  t.ptr = s.FindField("Ptr");
  t.text = s.FindField("Text");
  return t;
}

// Keeps the caller's tag-file buffer as it was around our own use of it.
class SavedBuffer {
 public:
  explicit SavedBuffer(std::span<std::byte> b) : buf_(b), copy_(b.begin(), b.end()) {}
  ~SavedBuffer() { std::memcpy(buf_.data(), copy_.data(), copy_.size()); }

 private:
  std::span<std::byte> buf_;
  std::vector<std::byte> copy_;
};

}  // namespace

namespace {

thread_local std::int32_t t_run_key = 0;
thread_local std::string t_tag_error;

// Whether the last failure ended its transaction for a deadlock or a
// serialization failure (the server asks for it to be run again).
thread_local bool t_tag_again = false;

bool Written(const data::Status& st) {
  if (st.ok()) return true;
  t_tag_error = st.message;
  t_tag_again = st.again;
  return false;
}
std::function<void()> g_claim_sweep_hook;

std::string HostName() {
  char name[256] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

// Every row of one TF_:Usr, all sets.
data::ScanSpec RowsOf(const TagFile& t, std::int32_t usr) {
  data::ScanSpec s;
  s.order = {data::KeyComponent{static_cast<std::uint16_t>(t.usr)}};
  s.low = s.high = {Value(usr)};
  return s;
}

// A write transaction of the tag file's own, unless the caller holds one
// (then the caller's commit decides). Rolled back unless committed.
class OwnTransaction {
 public:
  explicit OwnTransaction(data::File& f) : db_(f.database()) {
    if (!db_) return;
    if (db_->InTransaction()) {
      begun_ = true;
      return;
    }
    own_ = begun_ = begun_owned_ = Written(db_->Begin(db_->BusyTimeout()));
    // The server's writers go one at a time here too, as the embedded
    // database's single writer does: the sweep reads what it removes.
    if (own_ && !Written(db_->LockTables({&f.schema().table, 1}))) begun_ = false;
  }
  ~OwnTransaction() {
    if (own_) db_->Rollback();
  }
  OwnTransaction(const OwnTransaction&) = delete;
  OwnTransaction& operator=(const OwnTransaction&) = delete;
  bool Begun() const { return begun_; }
  // The transaction was the tag file's own (not the caller's).
  bool Own() const { return begun_owned_; }
  bool Commit() {
    if (!own_) return begun_;
    own_ = false;
    if (Written(db_->Commit())) return true;
    db_->Rollback();
    return false;
  }

 private:
  data::Database* db_ = nullptr;
  bool begun_ = false;
  bool own_ = false;
  bool begun_owned_ = false;
};

// `work` (true when done) in a write transaction of the tag file's own,
// run again where the server ended it for a deadlock or a serialization
// failure (a few times, after a short pause); inside the caller's
// transaction, once (the caller's commit decides).
template <typename Work>
bool InOwnTransaction(data::File& f, Work&& work) {
  constexpr int kAttempts = 5;
  for (int attempt = 1;; ++attempt) {
    t_tag_again = false;
    bool own = false;
    {
      OwnTransaction tx(f);
      if (tx.Begun() && work() && tx.Commit()) return true;
      own = tx.Own();
    }
    if (!own || !t_tag_again || attempt == kAttempts) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10 * attempt + ::getpid() % 20));
  }
}

// The claims of this user's runs on this host whose process is gone, with
// their rows: what a killed run left. Read and removed in the caller's write
// transaction, so that what is removed is what was read.
bool RemoveDeadClaims(TagFile& t, const std::string& host) {
  auto& f = t.fm->File();
  const int id = f.FindField("TagID");
  if (id < 0 || t.text < 0) return true;
  data::ScanSpec claims;
  claims.order = {data::KeyComponent{static_cast<std::uint16_t>(t.usr)},
                  data::KeyComponent{static_cast<std::uint16_t>(t.tbl)}};
  claims.low = claims.high = {Value(GLO::NONTHREADED.LoginUserNo), Value(RunTagRows::kRunClaims)};
  std::vector<std::int32_t> dead;
  {
    auto scan = f.OpenScan(claims);
    while (scan.Next()) {
      const auto pid = static_cast<pid_t>(f.Field(t.ptr).Get().ToLong());
      if (Clip(f.Field(t.text).Get().ToString()) != host || pid <= 0) continue;
      if (::kill(pid, 0) != 0 && errno == ESRCH)
        dead.push_back(static_cast<std::int32_t>(f.Field(id).Get().ToLong()));
    }
    if (!Written(scan.status())) return false;
  }
  if (g_claim_sweep_hook) g_claim_sweep_hook();
  for (std::int32_t tag : dead) {
    if (!Written(f.DeleteRange(RowsOf(t, -tag)))) return false;
    data::ScanSpec claim;
    claim.order = {data::KeyComponent{static_cast<std::uint16_t>(id)}};
    claim.low = claim.high = {Value(tag)};
    if (!Written(f.DeleteRange(claim))) return false;
  }
  return true;
}

}  // namespace

void SetClaimSweepHook(std::function<void()> hook) { g_claim_sweep_hook = std::move(hook); }

std::int32_t ST::GETTAGUSR() { return t_run_key != 0 ? t_run_key : GLO::NONTHREADED.LoginUserNo; }

RunTagRows::RunTagRows() : previous_(t_run_key) {
  auto t = Open();
  if (!t.ok() || t.text < 0) {
    t_tag_error = "the tag file cannot be opened";
    return;
  }
  auto& f = t.fm->File();
  SavedBuffer keep(f.buffer());
  // The sweep of dead claims and the new claim go in under one write lock.
  // A claim's number is free again once its claim is gone, so a sweep that
  // decided from an earlier read would remove the claim (and the rows) of a
  // run that started meanwhile under the same number, and two live runs
  // would then share one key and print each other's documents.
  const std::string host = HostName();
  std::int64_t tag = 0;
  const bool claimed = InOwnTransaction(f, [&] {
    if (!RemoveDeadClaims(t, host)) return false;
    f.Clear();
    f.Field(t.usr).Set(Value(GLO::NONTHREADED.LoginUserNo));
    f.Field(t.tbl).Set(Value(kRunClaims));
    f.Field(t.ptr).Set(Value(static_cast<std::int64_t>(::getpid())));
    f.Field(t.text).Set(Value(host));
    if (!Written(f.Insert())) return false;
    tag = f.Field("TF_:TagID").Get().ToLong();
    return tag > 0;
  });
  if (!claimed) return;
  key_ = static_cast<std::int32_t>(-tag);
  t_run_key = key_;
}

RunTagRows::~RunTagRows() {
  if (key_ == 0) return;
  t_run_key = previous_;
  auto t = Open();
  if (!t.ok()) return;
  auto& f = t.fm->File();
  // The rows and the claim go together: a claim gone while its rows stay
  // would let its number, and so those rows, pass to a later run.
  const int id = f.FindField("TagID");
  if (id < 0) return;
  (void)InOwnTransaction(f, [&] {
    if (!Written(f.DeleteRange(RowsOf(t, key_)))) return false;
    data::ScanSpec claim;
    claim.order = {data::KeyComponent{static_cast<std::uint16_t>(id)}};
    claim.low = claim.high = {Value(-key_)};
    return Written(f.DeleteRange(claim));
  });
}

std::string TagError() { return t_tag_error; }

bool NEWTAG_(std::int32_t set) {
  auto t = Open();
  if (!t.ok()) {
    t_tag_error = "the tag file cannot be opened";
    return false;
  }
  return Written(t.fm->File().DeleteRange(t.Range(set)));
}

bool SetTag_(std::int32_t set, std::int32_t id, std::uint8_t, std::string_view text) {
  auto t = Open();
  if (!t.ok()) {
    t_tag_error = "the tag file cannot be opened";
    return false;
  }
  auto& f = t.fm->File();
  SavedBuffer keep(f.buffer());
  f.Clear();
  f.Field(t.usr).Set(Value(ST::GETTAGUSR()));
  f.Field(t.tbl).Set(Value(set));
  f.Field(t.ptr).Set(Value(id));
  if (t.text >= 0) f.Field(t.text).Set(Value(text));
  return Written(f.Insert());
}

bool SetTags_(std::int32_t set, std::span<const std::int32_t> ids, std::string_view text) {
  if (ids.empty()) return true;
  auto t = Open();
  if (!t.ok()) {
    t_tag_error = "the tag file cannot be opened";
    return false;
  }
  auto& f = t.fm->File();
  SavedBuffer keep(f.buffer());
  const std::int32_t usr = ST::GETTAGUSR();
  return Written(f.InsertMany(ids.size(), [&](std::size_t i) {
    f.Field(t.usr).Set(Value(usr));
    f.Field(t.tbl).Set(Value(set));
    f.Field(t.ptr).Set(Value(ids[i]));
    if (t.text >= 0) f.Field(t.text).Set(Value(text));
  }));
}

std::int32_t FstTag_(std::int32_t set) {
  auto t = Open();
  if (!t.ok()) return 0;
  auto& f = t.fm->File();
  SavedBuffer keep(f.buffer());
  auto scan = f.OpenScan(t.Range(set));
  if (!scan.Next()) return 0;
  return static_cast<std::int32_t>(f.Field(t.ptr).Get().ToLong());
}

std::vector<std::int32_t> TaggedIds_(std::int32_t set) {
  std::vector<std::int32_t> ids;
  auto t = Open();
  if (!t.ok()) return ids;
  auto& f = t.fm->File();
  SavedBuffer keep(f.buffer());
  auto scan = f.OpenScan(t.Range(set));
  while (scan.Next()) ids.push_back(static_cast<std::int32_t>(f.Field(t.ptr).Get().ToLong()));
  return ids;
}

std::int32_t CNTTAG_(std::int32_t set) {
  auto t = Open();
  if (!t.ok()) return 0;
  return static_cast<std::int32_t>(t.fm->File().Count(t.Range(set)));
}

void NEWTAG_PTRM(std::int32_t set) {
  std::lock_guard lock(g_sets_lock);
  g_sets.erase(set);
}

void SetTag_PtrM(std::int32_t set, std::int32_t id, std::uint8_t, std::string_view) {
  std::lock_guard lock(g_sets_lock);
  g_sets[set].ids.insert(id);
}

void ClrTag_PtrM(std::int32_t set, std::int32_t id) {
  std::lock_guard lock(g_sets_lock);
  auto it = g_sets.find(set);
  if (it != g_sets.end()) it->second.ids.erase(id);
}

void RvsTag_PtrM(std::int32_t set, std::int32_t id, std::uint8_t, std::string_view) {
  std::lock_guard lock(g_sets_lock);
  auto& s = g_sets[set];
  if (!s.ids.erase(id)) s.ids.insert(id);
}

std::uint8_t GetTag_PtrM(std::int32_t set, std::int32_t id) {
  std::lock_guard lock(g_sets_lock);
  auto it = g_sets.find(set);
  return it != g_sets.end() && it->second.ids.count(id) ? 1 : 0;
}

std::int32_t FstTag_PtrM(std::int32_t set) {
  std::lock_guard lock(g_sets_lock);
  auto it = g_sets.find(set);
  if (it == g_sets.end() || it->second.ids.empty()) return 0;
  it->second.last = *it->second.ids.begin();
  it->second.walking = true;
  return it->second.last;
}

std::int32_t NXTTAG_PTRM(std::int32_t set) {
  std::lock_guard lock(g_sets_lock);
  auto it = g_sets.find(set);
  if (it == g_sets.end()) return 0;
  auto& s = it->second;
  // Without a first call the walk starts at the first id. The id after the
  // last one returned is found by value, so ids added or removed meanwhile do
  // not upset the walk.
  auto next = s.walking ? s.ids.upper_bound(s.last) : s.ids.begin();
  if (next == s.ids.end()) {
    s.walking = false;
    return 0;
  }
  s.last = *next;
  s.walking = true;
  return s.last;
}

std::int32_t CNTTAG_PTRM(std::int32_t set) {
  std::lock_guard lock(g_sets_lock);
  auto it = g_sets.find(set);
  return it == g_sets.end() ? 0 : static_cast<std::int32_t>(it->second.ids.size());
}

}  // namespace tv::dictionary
