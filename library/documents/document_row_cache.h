#pragma once
// The room a document run takes in its connection's row cache: each document
// is read (with its print reads) to print it and again once its PDF is written
// (its stamp, task and link), and the cache keeps the run's documents between
// the two rather than reading and decoding each twice. On a server, the run holds its
// connection's fetch memo instead (fetch_memo.h): what a fetch by key found
// answers the same fetch again, for the run's documents and the records each
// reads (a currency, a sender, a client, read for document after document).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/classlib/file_manager.h"
#include "platform/data/database.h"
#include "platform/data/file.h"

namespace tv::lib {

class RowCacheHold {
 public:
  RowCacheHold() = default;
  RowCacheHold(const RowCacheHold&) = delete;
  RowCacheHold& operator=(const RowCacheHold&) = delete;
  ~RowCacheHold() { Release(); }
  // Grows the budget of the file's connection for `documents` of its
  // records, up to a bound; a cache that is off, or held already, is left.
  // On a server, holds the connection's fetch memo.
  void Hold(classlib::FileManager& fm, std::size_t documents);
  // The budget the connection had before.
  void Release();

 private:
  std::shared_ptr<data::Database> held_;
  std::size_t budget_ = 0;
  bool memo_ = false;           // the fetch memo is held, not the row cache
  std::size_t reads_over_ = 0;  // the narrowed reads the row cache kept before
};

// A window of the run's documents as the connection's fetch memo keeps them
// (DocumentsAhead), for what the run looks up by their fields: each read
// through a file of its own, the run's buffers left as they are.
class WindowDocuments {
 public:
  WindowDocuments(std::span<const std::int32_t> ids, std::shared_ptr<const data::Schema> schema)
      : ids_(ids), schema_(std::move(schema)) {}
  std::span<const std::int32_t> ids() const { return ids_; }
  // The whole numbers the field of `label` holds in the window's documents,
  // each once, no zero.
  std::vector<std::int32_t> Numbers(std::string_view label) const;
  void Add(std::vector<std::byte> image) { images_.push_back(std::move(image)); }

 private:
  std::span<const std::int32_t> ids_;
  std::shared_ptr<const data::Schema> schema_;
  std::vector<std::vector<std::byte>> images_;  // each document's record, unpacked
};

// The run's documents read ahead a window at a time: before a document is
// fetched, the documents that follow it in the run are asked of the server
// in one statement (File::Prefetch), through the same read, so that their
// own fetches are answered from the connection's fetch memo. Nothing is
// asked where the memo is not held (the database file, a run of one).
class DocumentsAhead {
 public:
  static constexpr std::size_t kWindow = 250;
  // The run's document ids, in any order.
  void Set(std::vector<std::int32_t> ids);
  // Before `id` is fetched by `key` through `read` (null: whole).
  void Before(classlib::FileManager& fm, int key, std::int32_t id,
              const std::shared_ptr<const data::ReadSet>& read);
  // What the run reads of each document besides it (its lines, its
  // attachments: WalksAhead), asked for a window's documents as the window
  // is read ahead, once a window.
  using WindowReads = std::function<void(const WindowDocuments& window)>;
  void SetWindowReads(WindowReads reads) { window_reads_ = std::move(reads); }
  DocumentsAhead();
  ~DocumentsAhead();
  DocumentsAhead(const DocumentsAhead&) = delete;
  DocumentsAhead& operator=(const DocumentsAhead&) = delete;

  // While a window's reads are asked: the run's file of `fm`'s schema on the
  // run's connection, opened once a run (a file opened anew is checked
  // against the server's catalogue, a round trip each time), with `fm`'s run
  // read; null when no window is being read.
  static data::File* WindowFile(classlib::FileManager& fm);

  // While the next window is asked ahead: a read that would wait on the
  // server for what that window's documents name reads nothing.
  static bool AskingAhead();
  // While the next window is asked ahead, its walks along `key` of `fm`'s
  // records are in the fetch memo (their answers taken in this pass), so
  // that walking them waits on nothing: what they name is asked too.
  static bool Walked(classlib::FileManager& fm, int key);
  // A walk of the window being asked is answered (WalksAhead).
  static void WalkAnswered(classlib::FileManager& fm, int key);

  // The window's other reads are asked again before the next document
  // (the fields they read changed).
  void AskWindowAgain() {
    reads_from_ = reads_to_ = 0;
    from_ = to_ = 0;
    asked_next_ = taken_next_ = 0;
    read_windows_.clear();
  }

 private:
  struct ReadFile;
  data::File* FileFor(const data::File& run_file);
  // The window after the one just read, its documents and what the kind
  // reads of them by their ids alone, sent to the server at once
  // (data::PrefetchAhead): the server reads them while the run prints this
  // window, and the next window's reads take the answers. Only while the
  // run goes through its documents in order.
  void AskNext(classlib::FileManager& fm, int key, const std::shared_ptr<const data::ReadSet>& read);
  // Further into this window, the next window's documents' answers are
  // taken and what they name (their parties, their lines' materials) is
  // sent to the server in turn: the next window then starts with all it
  // reads asked, and waits on none of it.
  void TakeNext(classlib::FileManager& fm, int key, const std::shared_ptr<const data::ReadSet>& read);
  // The same of the run's documents [from, to): asked (their reads by ids
  // sent), then taken (what they name sent).
  void AskWindow(classlib::FileManager& fm, int key, const std::shared_ptr<const data::ReadSet>& read,
                 std::size_t from, std::size_t to);
  void TakeWindow(classlib::FileManager& fm, int key, const std::shared_ptr<const data::ReadSet>& read,
                  std::size_t from, std::size_t to);
  // Before the `i`th document of the window being printed: the next window
  // asked (a quarter through the run's first window, once its designs have
  // widened its reads; at once for the windows after it) and then taken
  // (five eighths through).
  void Ahead(classlib::FileManager& fm, int key, const std::shared_ptr<const data::ReadSet>& read,
             std::size_t i);
  // The documents of `window` from the memo, each through `read`, as their
  // window's statement brought them; false where the scratch file cannot be
  // opened.
  bool WindowImages(classlib::FileManager& fm, int key, const std::shared_ptr<const data::ReadSet>& read,
                    WindowDocuments& window);
  // The keys of the run's documents [from, to), and those documents as a
  // window of `fm`'s records (none read yet).
  std::vector<std::vector<Value>> Keys(std::size_t from, std::size_t to) const;
  WindowDocuments Window(classlib::FileManager& fm, std::size_t from, std::size_t to) const;
  // The kind's reads of `window` sent to the server at once (AskingAhead).
  void ReadsAhead(const WindowDocuments& window);
  std::size_t last_ = 0;                       // the index of the document fetched last
  bool in_order_ = true;                       // the run's documents came in their order so far
  std::shared_ptr<data::Database> window_db_;  // the connection of the window being read
  std::vector<std::unique_ptr<ReadFile>> read_files_;
  std::vector<std::int32_t> ids_;  // sorted, each once
  // The window asked last: [from_, to_) of ids_, through the read of that serial.
  std::size_t from_ = 0, to_ = 0;
  const data::ReadSet* read_ = nullptr;
  std::shared_ptr<const data::ReadSet> held_;  // keeps read_ from naming another set
  WindowReads window_reads_;
  // The run's documents' file of the window's reads, opened on the run's connection once.
  std::vector<std::byte> scratch_buffer_;
  std::unique_ptr<data::File> scratch_;
  std::size_t reads_from_ = 0, reads_to_ = 0;  // the window whose other reads were asked
  // The window after this one asked, then taken: this window's end (to_)
  // when it was, else 0.
  std::size_t asked_next_ = 0, taken_next_ = 0;
  // While the next window is taken: the walks of its reads answered so far,
  // by their records' schema and key.
  std::vector<std::pair<const data::Schema*, int>> walked_;
  // The windows asked whole in this run, through their reads, while the memo
  // of `read_memo_` had forgotten nothing since its count of `read_losses_`.
  struct ReadWindow {
    std::size_t from = 0, to = 0;
    std::shared_ptr<const data::ReadSet> read;
  };
  std::vector<ReadWindow> read_windows_;
  const data::FetchMemo* read_memo_ = nullptr;
  std::uint64_t read_losses_ = 0;
};

// The walks of `fm` along `key` from each of `ids` in its first component
// (a document's lines, its attachments: a walk from a blank record holding
// the document's id) asked of the server at once, so that each document's
// walk reads its rows from the connection's fetch memo (File::PrefetchWalks).
// Nothing is asked where the memo is not held. With `unique_key`, each
// record read also answers its fetch by that key. With `then`, each walk
// starts at the id and those values of the key's next components (a job's
// items of one type: the job and the type).
void WalksAhead(classlib::FileManager& fm, int key, std::span<const std::int32_t> ids, int unique_key = -1,
                std::span<const Value> then = {});

// The whole numbers the field of `label` holds in the records of those walks
// (WalksAhead's, from the memo), each once, no zero: what the run looks up
// by the documents' lines (a line's job).
std::vector<std::int32_t> WalkNumbers(classlib::FileManager& fm, int key, std::span<const std::int32_t> ids,
                                      std::string_view label);

// The same, a tuple of the fields of `labels` a record, each tuple once
// (zeros kept): the keys the run looks up by several of a line's numbers.
std::vector<std::vector<std::int32_t>> WalkTuples(classlib::FileManager& fm, int key,
                                                  std::span<const std::int32_t> ids,
                                                  std::span<const std::string_view> labels);

// Each record of those walks (WalksAhead's, from the memo) in a file of its
// own, the run's buffers left as they are: what the run looks up by a line's
// texts. Nothing where the memo is not held.
void EachWalked(classlib::FileManager& fm, int key, std::span<const std::int32_t> ids,
                const std::function<void(data::File&)>& each);

// The whole number the field of `label` holds in the record of `fm` by
// `key` from a blank record holding `value` in the field of `key_label`,
// fetched as the run's own fetch from its buffer asks (its read), so that the
// memo answers that fetch after it; 0 when there is none, and where the memo
// is not held.
std::int32_t FetchedNumber(classlib::FileManager& fm, int key, std::string_view key_label, const Value& value,
                           std::string_view label);

// The whole numbers the field of `label` holds in every record of `fm`,
// each once, no zero, read in one walk of `key` on a file of its own (the
// caller's buffer and walk stay as they were): a short table whose ids the
// run's look-ups pair with each document's (every tab, for a job's tab
// texts). Nothing is read where the memo is not held.
std::vector<std::int32_t> AllNumbers(classlib::FileManager& fm, int key, std::string_view label);

// The tab texts of a window's jobs (or estimates), of every tab (the tabs
// read with the run's first window), asked at once: each record's tab walk
// then finds its texts answered, whichever tabs its type links. Nothing is
// asked where the memo is not held.
class TabTextsAhead {
 public:
  enum class Of { Jobs, Estimates };
  explicit TabTextsAhead(Of of = Of::Jobs) : of_(of) {}
  void Ask(std::span<const std::int32_t> records);

 private:
  Of of_;
  std::vector<std::int32_t> tabs_;
  bool tabs_read_ = false;
};

// The records of `fm` by `key` (all of its components whole numbers) for
// each of `keys`, asked of the server at once and kept in the memo
// (File::Prefetch): the look-ups the window's documents will make, one by one.
void FetchesAhead(classlib::FileManager& fm, int key, const std::vector<std::vector<std::int32_t>>& keys);
// The same for a key of one component.
void FetchesAhead(classlib::FileManager& fm, int key, std::span<const std::int32_t> values);

}  // namespace tv::lib
