#include "library/documents/document_row_cache.h"

#include <algorithm>

#include "modules/dictionary/gen/records.h"
#include "platform/data/convert.h"
#include "platform/data/fetch_memo.h"
#include "platform/data/row_cache.h"

namespace tv::lib {

void RowCacheHold::Hold(classlib::FileManager& fm, std::size_t documents) {
  constexpr std::size_t kMostBytes = std::size_t{32} << 20;
  const std::shared_ptr<data::Database>& db = fm.File().shared_database();
  if (data::FetchMemo* memo = db ? db->fetch_memo() : nullptr; memo && !held_) {
    // A server keeps what the run's fetches found instead.
    memo->Hold();
    held_ = db;
    memo_ = true;
    return;
  }
  data::RowCache* rows = db ? db->row_cache() : nullptr;
  if (!rows || !rows->Enabled() || held_) return;
  // Room for each document and as much again of the rows read with it
  // (its client, contact, texts), which come in between.
  const std::size_t wanted = std::min(kMostBytes, rows->Budget() + documents * 2 * fm.Schema().size);
  held_ = db;
  budget_ = rows->Budget();
  reads_over_ = rows->ReadsKeptOver();
  // The documents are read with their print reads, not whole: those are kept.
  rows->KeepReadsOver(data::RowCache::kFewColumns);
  if (wanted > budget_) rows->SetBudget(wanted);
}

void RowCacheHold::Release() {
  if (!held_) return;
  if (data::FetchMemo* memo = held_->fetch_memo(); memo && memo_) memo->Release();
  if (data::RowCache* rows = held_->row_cache(); rows && !memo_) {
    rows->SetBudget(budget_);
    rows->KeepReadsOver(reads_over_);
  }
  memo_ = false;
  held_.reset();
}

namespace {
// The run whose window's reads are being asked, on this thread.
thread_local DocumentsAhead* t_reading = nullptr;
// The next window's reads are being sent ahead, on this thread.
thread_local bool t_asking_ahead = false;
}  // namespace

bool DocumentsAhead::AskingAhead() { return t_asking_ahead; }

struct DocumentsAhead::ReadFile {
  std::vector<std::byte> buffer;
  std::unique_ptr<data::File> file;
};

DocumentsAhead::DocumentsAhead() = default;
DocumentsAhead::~DocumentsAhead() {
  for (auto& f : read_files_) f->file->Close();
}

data::File* DocumentsAhead::WindowFile(classlib::FileManager& fm) {
  data::File* file = t_reading ? t_reading->FileFor(fm.File()) : nullptr;
  // It reads what the run's own file of the records reads (a member
  // narrowed for the run), so that the run's fetches find what it read.
  if (file) file->SetRunRead(fm.File().RunRead());
  return file;
}

data::File* DocumentsAhead::FileFor(const data::File& run_file) {
  const std::shared_ptr<const data::Schema>& schema = run_file.schema_ptr();
  if (!window_db_ || !schema) return nullptr;
  for (auto& f : read_files_)
    if (&f->file->schema() == schema.get())
      return f->file->database() == window_db_.get() ? f->file.get() : nullptr;
  auto f = std::make_unique<ReadFile>();
  f->buffer.assign(schema->size, std::byte{0});
  f->file = std::make_unique<data::File>(schema, f->buffer);
  // The run's own file open on the connection found the table whole: the
  // window's is not checked again, a round trip each.
  const data::Status opened =
      run_file.database() == window_db_.get() ? f->file->OpenBeside(run_file) : f->file->Open(window_db_);
  if (!opened.ok()) return nullptr;
  read_files_.push_back(std::move(f));
  return read_files_.back()->file.get();
}

void DocumentsAhead::Set(std::vector<std::int32_t> ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  ids_ = std::move(ids);
  last_ = 0;
  in_order_ = true;
  from_ = to_ = 0;
  reads_from_ = reads_to_ = 0;
  asked_next_ = taken_next_ = 0;
  read_ = nullptr;
  held_.reset();
  read_windows_.clear();
}

bool DocumentsAhead::Walked(classlib::FileManager& fm, int key) {
  if (!t_asking_ahead) return true;
  if (!t_reading) return false;
  const auto& walked = t_reading->walked_;
  return std::find(walked.begin(), walked.end(), std::pair(&fm.Schema(), key)) != walked.end();
}

void DocumentsAhead::WalkAnswered(classlib::FileManager& fm, int key) {
  if (t_asking_ahead && t_reading) t_reading->walked_.emplace_back(&fm.Schema(), key);
}

void DocumentsAhead::Before(classlib::FileManager& fm, int key, std::int32_t id,
                            const std::shared_ptr<const data::ReadSet>& read) {
  if (ids_.size() < 2 || key < 0) return;
  const auto at = std::lower_bound(ids_.begin(), ids_.end(), id);
  if (at == ids_.end() || *at != id) return;
  const auto i = static_cast<std::size_t>(at - ids_.begin());
  if (i < last_) in_order_ = false;
  last_ = i;
  if (i >= from_ && i < to_ && read.get() == read_ && read == held_) {
    Ahead(fm, key, read, i);
    return;
  }
  const data::FetchMemo* memo = fm.File().database() ? fm.File().database()->fetch_memo() : nullptr;
  if (!memo || !memo->Enabled()) return;
  // A window read before in this run (for its pages, then for its sending
  // and its stamps) is not asked again while the memo has forgotten nothing
  // since: all it brought is there still. Else each window is asked anew.
  const std::uint64_t losses = memo->Losses();
  if (memo != read_memo_ || losses != read_losses_) read_windows_.clear();
  for (const ReadWindow& w : read_windows_)
    if (i >= w.from && i < w.to && w.read == read) {
      from_ = reads_from_ = w.from;
      to_ = reads_to_ = w.to;
      // Nor the window after it: it was read too, or is the run's last.
      asked_next_ = taken_next_ = to_;
      read_ = read.get();
      held_ = read;
      return;
    }
  // The run has settled into its windows (the reads no longer widen as its
  // first documents load their designs): the next one is asked ahead.
  const bool follows = to_ != 0 && i == to_;
  const bool asked_ahead = follows && asked_next_ == i;
  from_ = i;
  to_ = std::min(ids_.size(), i + kWindow);
  asked_next_ = taken_next_ = 0;
  // A window not asked ahead (the run's first; one whose reads widened) is
  // asked as the window after it would be, in a few exchanges: its
  // documents with what the kind reads of them by their ids alone, then
  // what those name, each step's statements sent together, so that the
  // server reads one while the run takes the last, rather than one
  // statement an exchange as the reads come to each.
  if (window_reads_ && !asked_ahead && !t_asking_ahead && in_order_) {
    window_db_ = fm.File().shared_database();
    AskWindow(fm, key, read, from_, to_);
    TakeWindow(fm, key, read, from_, to_);
  }
  read_ = read.get();
  held_ = read;
  const auto done = [&] {
    read_memo_ = memo;
    read_losses_ = memo->Losses();
    if (read_losses_ != losses)
      read_windows_.clear();
    else
      read_windows_.push_back({from_, to_, read});
  };
  // A window that could not be asked leaves each fetch to ask for itself.
  data::Status status;
  const bool asked = fm.File().Prefetch(key, Keys(from_, to_), read, status);
  // Nothing is asked ahead of a window not asked itself.
  if (!asked) asked_next_ = taken_next_ = to_;
  if (!window_reads_) {
    if (asked) {
      done();
      if (follows) AskNext(fm, key, read);
    }
    return;
  }
  if (from_ == reads_from_ && to_ == reads_to_) return;
  reads_from_ = from_;
  reads_to_ = to_;
  WindowDocuments window = Window(fm, from_, to_);
  // Each document as the window's statement brought it, from the memo:
  // read only where the memo holds them, else each would be a round trip.
  window_db_ = fm.File().shared_database();
  if (asked) WindowImages(fm, key, read, window);
  // The reads walk and look up through files of the run's own.
  DocumentsAhead* const outer = t_reading;
  t_reading = this;
  window_reads_(window);
  t_reading = outer;
  if (asked) {
    done();
    if (follows) AskNext(fm, key, read);
  }
}

bool DocumentsAhead::WindowImages(classlib::FileManager& fm, int key,
                                  const std::shared_ptr<const data::ReadSet>& read, WindowDocuments& window) {
  const std::shared_ptr<data::Database>& db = fm.File().shared_database();
  if (scratch_ && scratch_->database() != db.get()) scratch_.reset();
  if (!scratch_) {
    scratch_buffer_.assign(fm.File().schema().size, std::byte{0});
    scratch_ = std::make_unique<data::File>(fm.File().schema_ptr(), scratch_buffer_);
    if (!scratch_->Open(db).ok()) scratch_.reset();
  }
  window_db_ = db;
  if (!scratch_) return false;
  for (const std::int32_t id : window.ids()) {
    const Value value{std::int64_t{id}};
    if (scratch_->Fetch(key, {&value, 1}, read).ok()) window.Add(scratch_buffer_);
  }
  return true;
}

void DocumentsAhead::Ahead(classlib::FileManager& fm, int key,
                           const std::shared_ptr<const data::ReadSet>& read, std::size_t i) {
  if (!in_order_ || to_ >= ids_.size() || t_asking_ahead || i < from_) return;
  const std::size_t into = i - from_, size = to_ - from_;
  if (asked_next_ != to_) {
    if (into >= size / 4) AskNext(fm, key, read);
  } else if (taken_next_ != to_ && into >= size * 5 / 8) {
    TakeNext(fm, key, read);
  }
}

std::vector<std::vector<Value>> DocumentsAhead::Keys(std::size_t from, std::size_t to) const {
  std::vector<std::vector<Value>> keys;
  keys.reserve(to - from);
  for (std::size_t k = from; k < to; ++k) keys.push_back({Value(std::int64_t{ids_[k]})});
  return keys;
}

WindowDocuments DocumentsAhead::Window(classlib::FileManager& fm, std::size_t from, std::size_t to) const {
  return WindowDocuments(std::span<const std::int32_t>(ids_).subspan(from, to - from),
                         fm.File().schema_ptr());
}

void DocumentsAhead::ReadsAhead(const WindowDocuments& window) {
  data::PrefetchAhead ahead;
  t_asking_ahead = true;
  DocumentsAhead* const outer = t_reading;
  t_reading = this;
  walked_.clear();
  window_reads_(window);
  walked_.clear();
  t_reading = outer;
  t_asking_ahead = false;
}

void DocumentsAhead::AskNext(classlib::FileManager& fm, int key,
                             const std::shared_ptr<const data::ReadSet>& read) {
  if (!in_order_ || to_ >= ids_.size() || t_asking_ahead) return;
  asked_next_ = to_;
  AskWindow(fm, key, read, to_, std::min(ids_.size(), to_ + kWindow));
}

void DocumentsAhead::TakeNext(classlib::FileManager& fm, int key,
                              const std::shared_ptr<const data::ReadSet>& read) {
  taken_next_ = to_;
  TakeWindow(fm, key, read, to_, std::min(ids_.size(), to_ + kWindow));
}

void DocumentsAhead::AskWindow(classlib::FileManager& fm, int key,
                               const std::shared_ptr<const data::ReadSet>& read, std::size_t from,
                               std::size_t to) {
  {
    data::PrefetchAhead ahead;
    data::Status status;
    fm.File().Prefetch(key, Keys(from, to), read, status);
  }
  // Without the documents' records: what they name is asked when they are
  // taken (TakeWindow), or read with the window.
  if (window_reads_) ReadsAhead(Window(fm, from, to));
}

void DocumentsAhead::TakeWindow(classlib::FileManager& fm, int key,
                                const std::shared_ptr<const data::ReadSet>& read, std::size_t from,
                                std::size_t to) {
  if (!window_reads_) return;
  // The documents' answers, sent when the window was asked.
  data::Status status;
  if (!fm.File().Prefetch(key, Keys(from, to), read, status)) return;
  WindowDocuments next = Window(fm, from, to);
  // The reads by ids take their answers; what the documents and the walks
  // taken name is sent, as the window's own reads will ask it.
  if (WindowImages(fm, key, read, next)) ReadsAhead(next);
}

std::vector<std::int32_t> WindowDocuments::Numbers(std::string_view label) const {
  std::vector<std::int32_t> out;
  const int field = schema_->FindField(label);
  if (field < 0) return out;
  const data::FieldDef& f = schema_->fields[static_cast<std::size_t>(field)];
  if (f.storage != data::Storage::Integer) return out;
  for (const auto& image : images_)
    if (const data::Cell c = data::EncodeElement(f, image.data() + f.offset, true); c.i != 0)
      out.push_back(static_cast<std::int32_t>(c.i));
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

namespace {

// The prologue of the helpers that ask the connection's fetch memo or read
// from it: the file of the window whose reads are being asked
// (DocumentsAhead::WindowFile), else the run's own file of `fm`, which with
// `connect` first joins the run's connection without counting as opened;
// null where there is none, or where its connection holds no fetch memo
// that is on.
data::File* MemoFile(classlib::FileManager& fm, bool connect) {
  data::File* file = DocumentsAhead::WindowFile(fm);
  if (!file) {
    if (connect && fm.Connect(false) != 0) return nullptr;
    file = &fm.File();
  }
  const data::FetchMemo* memo = file->database() ? file->database()->fetch_memo() : nullptr;
  return memo && memo->Enabled() ? file : nullptr;
}

// What a helper reads the memo through, the run's buffers left as they are:
// the window's file, else a file of its own on the run's connection, opened
// by Open and closed with the reader. False where MemoFile finds none.
class MemoReader {
 public:
  explicit MemoReader(classlib::FileManager& fm) : fm_(fm), via_(MemoFile(fm, false)) {}
  MemoReader(const MemoReader&) = delete;
  MemoReader& operator=(const MemoReader&) = delete;
  ~MemoReader() {
    if (own_) own_->Close();
  }
  explicit operator bool() const { return via_ != nullptr; }
  // The file to read through; null where its own cannot be opened.
  data::File* Open() {
    if (via_ != &fm_.File()) return via_;
    const auto& schema = fm_.File().schema_ptr();
    buffer_.assign(schema->size, std::byte{0});
    own_ = std::make_unique<data::File>(schema, buffer_);
    if (own_->Open(fm_.File().shared_database()).ok()) return own_.get();
    own_.reset();
    return nullptr;
  }

 private:
  classlib::FileManager& fm_;
  data::File* const via_;
  std::vector<std::byte> buffer_;
  std::unique_ptr<data::File> own_;  // open while held
};

}  // namespace

void WalksAhead(classlib::FileManager& fm, int key, std::span<const std::int32_t> ids, int unique_key,
                std::span<const Value> then) {
  if (ids.size() < 2 || key < 0) return;
  data::File* const file = MemoFile(fm, true);
  if (!file) return;
  std::vector<Value> leading;
  leading.reserve(ids.size());
  for (const std::int32_t id : ids) leading.push_back(Value(std::int64_t{id}));
  // A window that could not be asked leaves each walk to ask for itself.
  data::Status status;
  if (file->PrefetchWalks(key, leading, nullptr, status, unique_key, then) && then.empty())
    DocumentsAhead::WalkAnswered(fm, key);
}

std::vector<std::int32_t> WalkNumbers(classlib::FileManager& fm, int key, std::span<const std::int32_t> ids,
                                      std::string_view label) {
  // The tuples of one field, sorted and each once: their numbers but 0.
  const std::string_view labels[] = {label};
  std::vector<std::int32_t> out;
  for (const auto& tuple : WalkTuples(fm, key, ids, labels))
    if (tuple.front() != 0) out.push_back(tuple.front());
  return out;
}

void EachWalked(classlib::FileManager& fm, int key, std::span<const std::int32_t> ids,
                const std::function<void(data::File&)>& each) {
  MemoReader reader(fm);
  if (key < 0 || ids.empty() || !reader || !DocumentsAhead::Walked(fm, key)) return;
  const auto& schema = fm.File().schema_ptr();
  if (static_cast<std::size_t>(key) >= schema->keys.size()) return;
  // A file of its own walks as the run's walks will, from the memo.
  data::File* const walk = reader.Open();
  if (!walk) return;
  const auto lead =
      walk->Field(static_cast<int>(schema->keys[static_cast<std::size_t>(key)].components[0].field));
  for (const std::int32_t id : ids) {
    walk->Clear();
    lead.Set(Value(std::int64_t{id}));
    if (!walk->SetFrom(key, fm.File().RunRead()).ok()) continue;
    while (walk->Next().ok() && lead.Get().ToLong() == id) each(*walk);
  }
}

std::vector<std::vector<std::int32_t>> WalkTuples(classlib::FileManager& fm, int key,
                                                  std::span<const std::int32_t> ids,
                                                  std::span<const std::string_view> labels) {
  std::vector<std::vector<std::int32_t>> out;
  const auto& schema = fm.File().schema_ptr();
  std::vector<int> fields;
  for (const std::string_view label : labels) {
    fields.push_back(schema->FindField(label));
    if (fields.back() < 0) return out;
  }
  if (fields.empty()) return out;
  EachWalked(fm, key, ids, [&](data::File& walk) {
    auto& tuple = out.emplace_back();
    for (const int f : fields) tuple.push_back(static_cast<std::int32_t>(walk.Field(f).Get().ToLong()));
  });
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

std::int32_t FetchedNumber(classlib::FileManager& fm, int key, std::string_view key_label, const Value& value,
                           std::string_view label) {
  MemoReader reader(fm);
  if (key < 0 || !reader || DocumentsAhead::AskingAhead()) return 0;
  const auto& schema = fm.File().schema_ptr();
  const int wanted = schema->FindField(label);
  if (wanted < 0 || schema->FindField(key_label) < 0) return 0;
  // A file of its own (the window's, opened once a run) fetches through the
  // run's read, as the run's own fetch asks.
  data::File* const file = reader.Open();
  if (!file) return 0;
  return file->Fetch(key, {&value, 1}, fm.File().RunRead()).ok()
             ? static_cast<std::int32_t>(file->Field(wanted).Get().ToLong())
             : 0;
}

std::vector<std::int32_t> AllNumbers(classlib::FileManager& fm, int key, std::string_view label) {
  std::vector<std::int32_t> out;
  if (key < 0 || DocumentsAhead::AskingAhead() || fm.Connect(false) != 0 || !fm.File().database()) return out;
  const data::FetchMemo* memo = fm.File().database()->fetch_memo();
  if (!memo || !memo->Enabled()) return out;
  const auto& schema = fm.File().schema_ptr();
  const int field = schema->FindField(label);
  if (field < 0 || static_cast<std::size_t>(key) >= schema->keys.size()) return out;
  std::vector<std::byte> buffer(schema->size, std::byte{0});
  data::File walk(schema, buffer);
  if (!walk.Open(fm.File().shared_database()).ok()) return out;
  const auto wanted = walk.Field(field);
  if (walk.Set(key, fm.File().RunRead()).ok())
    while (walk.Next().ok())
      if (const std::int64_t v = wanted.Get().ToLong(); v != 0) out.push_back(static_cast<std::int32_t>(v));
  walk.Close();
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

void TabTextsAhead::Ask(std::span<const std::int32_t> records) {
  namespace dict = tv::dictionary;
  if (records.empty() || (!tabs_read_ && DocumentsAhead::AskingAhead())) return;
  if (!tabs_read_) {
    tabs_ = AllNumbers(dict::Access::TABS, dict::TAB_TabIDKey.index, "TAB:TabID");
    tabs_read_ = true;
  }
  std::vector<std::vector<std::int32_t>> keys;
  keys.reserve(records.size() * tabs_.size());
  for (const std::int32_t record : records)
    if (record != 0)
      for (const std::int32_t tab : tabs_) keys.push_back({record, tab});
  FetchesAhead(dict::Access::TABTEXT,
               of_ == Of::Estimates ? dict::TXT_QuoteIDTabIDKey.index : dict::TXT_OrderIDTabIDKey.index,
               keys);
}

void FetchesAhead(classlib::FileManager& fm, int key, const std::vector<std::vector<std::int32_t>>& keys) {
  if (keys.size() < 2 || key < 0) return;
  data::File* const file = MemoFile(fm, true);
  if (!file) return;
  std::vector<std::vector<Value>> values;
  values.reserve(keys.size());
  for (const auto& k : keys) {
    auto& v = values.emplace_back();
    for (const std::int32_t n : k) v.emplace_back(std::int64_t{n});
  }
  // Keys not asked leave each fetch to ask for itself.
  data::Status status;
  file->Prefetch(key, values, nullptr, status);
}

void FetchesAhead(classlib::FileManager& fm, int key, std::span<const std::int32_t> values) {
  std::vector<std::vector<std::int32_t>> keys;
  keys.reserve(values.size());
  for (const std::int32_t v : values) keys.push_back({v});
  FetchesAhead(fm, key, keys);
}

}  // namespace tv::lib
