#pragma once
// What a run keeps of what it read, and how long it stands.
//
// The rule, for everything the data layer keeps of what it read (the fetch
// memo, a view's joined rows and sorted rows read ahead, records read ahead
// for a walk, a key walk's batches, prefetches, answers asked ahead,
// numbers carried from one insert to the next): what a run keeps of what it
// read stands until the run itself changes a row of a table it covers, or
// sends a write the layer cannot attribute to one table (raw SQL, a
// rollback or a refused commit, which undo changes), or the run ends. What
// other users change is seen as the run's snapshot allows (the run's reads
// outside its transactions share one snapshot on the server until it next
// writes or begins one: Database::HoldRun, Connection::HoldSnapshot):
// nothing kept is dropped for them. Settings and transaction control that
// change no row do not move it.
//
// A ReadMark is taken as something read is kept, naming the tables it
// covers (none: any table), and asked Stands() before it is used. The
// connection's ChangeLog is told of each command that may change rows and
// of each file's own write to one table; no cache counts for itself.
#include <cstdint>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tv::data::pg {

class ChangeLog;

class ReadMark {
 public:
  // Marks nothing read: it never stands.
  ReadMark() = default;
  // Whether this connection has changed no row of the mark's tables (of
  // any, where it names none) since the mark was taken.
  inline bool Stands() const;

 private:
  friend class ChangeLog;
  const ChangeLog* log_ = nullptr;
  std::uint64_t at_ = 0;
  std::vector<std::string> tables_;
  // The log's count when the mark was last found standing: while it is the
  // same, the mark stands without its tables being looked up again (a walk
  // asks at every row it hands out after a write to another table).
  mutable std::uint64_t stood_ = 0;
};

// The changes a connection sent, as its marks read them: cheap to ask, as a
// cache asks at every fetch it answers. A mark is valid while its log is.
class ChangeLog {
 public:
  // A mark of what is read now, covering `tables` (none: any table). A
  // table is named as a schema names it: its case does not matter, as the
  // server's names are in lower case.
  ReadMark Mark(std::vector<std::string> tables = {}) const {
    ReadMark m;
    m.log_ = this;
    m.at_ = m.stood_ = changes_;
    m.tables_ = std::move(tables);
    for (std::string& t : m.tables_) Fold(t);
    return m;
  }
  // A command that may have changed rows of any table.
  void Changed() { ++changes_; }
  // The changes since `before` (a mark of this log) were all one file's own
  // write to `table`.
  void Wrote(const std::string& table, const ReadMark& before) {
    if (before.log_ != this || before.at_ == changes_) return;
    if (before.at_ != told_) chain_from_ = before.at_;
    told_ = changes_;
    std::string folded = table;
    Fold(folded);
    table_changed_[std::move(folded)] = changes_;
  }

 private:
  friend class ReadMark;
  static void Fold(std::string& table) {
    for (char& c : table)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  bool Stands(std::uint64_t at, const std::vector<std::string>& tables) const {
    if (at == changes_) return true;
    // Every change since `at` was a write told to a table, none of them one
    // of the mark's.
    if (tables.empty() || told_ != changes_ || chain_from_ > at) return false;
    for (const std::string& t : tables)
      if (const auto c = table_changed_.find(t); c != table_changed_.end() && c->second > at) return false;
    return true;
  }
  std::uint64_t changes_ = 0;
  // From chain_from_ to told_ each change was a write told to its table (no
  // other change came between); each table's count after its last.
  std::uint64_t chain_from_ = 0, told_ = 0;
  std::unordered_map<std::string, std::uint64_t> table_changed_;
};

bool ReadMark::Stands() const {
  if (!log_) return false;
  if (stood_ == log_->changes_) return true;
  if (!log_->Stands(at_, tables_)) return false;
  stood_ = log_->changes_;
  return true;
}

}  // namespace tv::data::pg
