#pragma once
// What a server connection's fetches by key (and its key walks' batches)
// found during one run that asks for it (a run of documents): the record by the key's values, or that none
// has them, so that a fetch the run makes again (the same currency, sender,
// company and client for document after document; each document again after
// its pages for its sending and stamp) is answered without a round trip to
// the server. The embedded database has its row cache instead (row_cache.h).
//
// An answer is the answer to one exact question: the same file's table, key,
// number of key values, read set and values. It never answers another key's
// question, so one customer's record never stands in for another's.
//
// The answers stand by the rule of pg/read_mark.h, the memo's mark covering
// every table; within it, a file's own write drops only its table's answers
// (an update of one row those that may name it).
// Memory is bounded: the answers used least lately go first (each answer
// used since the oldest were last looked at is kept for another round),
// packed.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/data/driver.h"
#include "platform/data/pg/read_mark.h"
#include "platform/data/switched_off.h"

namespace tv::data {

class ReadSet;

// The rows one batch of a key walk brought (File::Next on a server): each
// row's buffer (packed), its id and the key's values it leaves the walk at.
struct WalkRow {
  std::vector<std::byte> image;
  std::int64_t row = 0;
  std::vector<Cell> pos;
};

class FetchMemo {
 public:
  static constexpr std::size_t kBudget = std::size_t{32} << 20;

  // The answers stand by `log`, the connection's.
  explicit FetchMemo(const pg::ChangeLog& log) : log_(&log), seen_(log.Mark()) {}

  // What a look-up asks of an answer first (its read, whether a record was
  // found) comes first, next to the entry's question.
  struct Answer {
    std::shared_ptr<const ReadSet> read;
    bool found = false;
    // The question named every value of a unique key: no other row answers
    // it while this one stands.
    bool unique = false;
    // The walk's rows are the first of its batch, not all: past them the
    // walk asks the server (a batch kept ahead of the walk, as far as known).
    bool more = false;
    std::int64_t row = 0;
    // A walk's batch: its rows from one position (a walk repeated per
    // document, over a table the run does not change, asks once).
    std::shared_ptr<const std::vector<WalkRow>> walk;
    std::vector<std::byte> image;  // packed (packed_image.h)
    std::size_t cost = 0;          // the bytes it holds, as the budget counts them
  };

  // While any holder holds it, fetches consult the memo; the last release
  // forgets every answer.
  void Hold() { ++holders_; }
  void Release();
  bool Enabled() const { return holders_ > 0 && !SwitchedOff(Device::kMemo); }

  // Brings the memo up to date with the log: the answers go where the mark
  // they were kept under no longer stands.
  void Sync();
  // Whether nothing changed rows since the memo last looked (Sync, Wrote):
  // what was read since may be kept.
  bool Stands() const { return seen_.Stands(); }
  // A file's own write to `table`, the memo synced as it began (MemoWrite):
  // only that table's answers go. A write of one row (`row`, its id; 0: any
  // rows) leaves the answers of other rows to unique questions.
  void Wrote(const std::string& table, std::int64_t row = 0);
  // The same for one write of several rows (their ids, none 0).
  void Wrote(const std::string& table, std::span<const std::int64_t> rows);

  const Answer* Find(const std::string& table, const std::string& question);
  // Whether any answer of `table` was read whole (no read set): a narrowed
  // question's whole form (the same row read whole) is asked only then.
  bool HoldsWhole(const std::string& table);
  void Keep(const std::string& table, const std::string& question, Answer answer);
  void Clear();

  std::size_t Answers() const { return count_; }
  // How many times answers were forgotten (the budget, a write, a change
  // the memo was not told of, the last release) since the connection
  // opened: while it stays the same, every answer kept since is kept still.
  // An answer replaced by a new one for its question is not forgotten.
  std::uint64_t Losses() const { return losses_; }
  // Fetches answered from the memo since the connection opened.
  std::uint64_t Hits() const { return hits_; }

 private:
  // An answer where its table's map keeps it, on the list of answers from
  // the newest kept to the oldest. A look-up that finds it reads its
  // question, its mark and its answer's first fields: they come first, next
  // to each other, since the entries are many and scattered in memory and
  // each cache line read is a miss.
  struct Entry {
    std::string question;
    bool used = false;  // kept or found since the oldest answers were last looked at
    Answer answer;
    std::size_t hash = 0;  // the question's
    Entry* newer = nullptr;
    Entry* older = nullptr;
    std::string table;
  };
  // One table's answers by their questions: a run asks the memo hundreds of
  // thousands of times, so a question is looked up by its hash in one array
  // (open addressing), its text compared only where the hash is the same,
  // rather than through a list of nodes scattered in memory.
  class Questions {
   public:
    Questions() = default;
    Questions(const Questions&) = delete;
    Questions& operator=(const Questions&) = delete;
    ~Questions();
    Entry* Find(const std::string& question, std::size_t hash) const;
    // A new entry for a question it holds no answer to.
    Entry& Add(std::string question, std::size_t hash);
    // The entry goes, and is freed.
    void Erase(Entry& e);
    bool empty() const { return count_ == 0; }
    std::size_t whole = 0;  // entries whose answer was read whole
    template <typename F>
    void ForEach(F&& f) const {
      for (const Slot& s : slots_)
        if (s.entry && s.entry != Gone()) f(*s.entry);
    }

   private:
    struct Slot {
      std::size_t hash = 0;
      Entry* entry = nullptr;  // null: never taken; Gone(): taken, then freed
    };
    static Entry* Gone() { return reinterpret_cast<Entry*>(alignof(Entry)); }
    std::size_t Home(std::size_t hash) const { return hash & (slots_.size() - 1); }
    void Grow();
    std::vector<Slot> slots_;
    std::size_t count_ = 0, gone_ = 0;
  };
  void Link(Entry& e);
  void Unlink(Entry& e);
  void Drop(Entry& e);
  // Over the budget: the oldest answers go, each one found since it was
  // last looked at moved to the newest end once instead.
  void Trim();

  int holders_ = 0;
  const pg::ChangeLog* log_;
  pg::ReadMark seen_;  // of every table, taken as the memo last looked
  std::size_t bytes_ = 0;
  std::uint64_t hits_ = 0;
  std::uint64_t losses_ = 0;
  std::size_t count_ = 0;
  Entry* newest_ = nullptr;
  Entry* oldest_ = nullptr;
  // By table, its answers by question.
  std::unordered_map<std::string, Questions> tables_;
  // The table asked for last and its answers (null: none kept): a window's
  // questions come of one table after another, found by comparing the
  // name rather than hashing it. Forgotten as a table's answers go.
  Questions* Table(const std::string& table);
  std::string last_table_;
  Questions* last_ = nullptr;
  // The table's entry goes from the map (it holds no answer).
  void EraseTable(std::unordered_map<std::string, Questions>::iterator t);
};

}  // namespace tv::data
