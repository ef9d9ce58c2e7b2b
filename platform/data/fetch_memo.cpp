/*
 * Keeps the answers to keyed fetches in memory, within a byte budget. Each answer is an entry
 * owned by its table's hash array and also threaded on one list, across all tables, from newest to
 * oldest. The array serves look-ups and the list decides what goes first, so an entry must leave
 * both together, with the byte and entry counts adjusted. Callers run Sync before Find, since Find
 * itself does not check whether the answers still stand.
 */
#include "platform/data/fetch_memo.h"

#include <algorithm>
#include <vector>

namespace tv::data {

namespace {
// What an answer costs besides its image: its strings and the maps' nodes.
constexpr std::size_t kOverhead = 160;
}  // namespace

FetchMemo::Questions::~Questions() {
  for (Slot& s : slots_)
    if (s.entry && s.entry != Gone()) delete s.entry;
}

// Probes from the hash's home slot and wraps at the end. A freed slot is stepped over, because the
// question may have been placed beyond it; only a never-taken slot proves it absent.
FetchMemo::Entry* FetchMemo::Questions::Find(const std::string& question, std::size_t hash) const {
  if (slots_.empty()) return nullptr;
  for (std::size_t i = Home(hash);; i = (i + 1) & (slots_.size() - 1)) {
    const Slot& s = slots_[i];
    if (!s.entry) return nullptr;
    if (s.hash == hash && s.entry != Gone() && s.entry->question == question) return s.entry;
  }
}

FetchMemo::Entry& FetchMemo::Questions::Add(std::string question, std::size_t hash) {
  // At most half the slots taken, freed ones counted: a look-up then ends
  // at an empty slot within a few steps.
  if ((count_ + gone_ + 1) * 2 > slots_.size()) Grow();
  auto e = std::make_unique<Entry>();
  e->question = std::move(question);
  e->hash = hash;
  std::size_t i = Home(hash);
  while (slots_[i].entry && slots_[i].entry != Gone()) i = (i + 1) & (slots_.size() - 1);
  if (slots_[i].entry == Gone()) --gone_;
  slots_[i] = {hash, e.release()};
  ++count_;
  return *slots_[i].entry;
}

// Matches by address, not by question. The slot is marked freed rather than emptied: an empty slot
// would cut off entries that were placed past it.
void FetchMemo::Questions::Erase(Entry& e) {
  for (std::size_t i = Home(e.hash);; i = (i + 1) & (slots_.size() - 1)) {
    Slot& s = slots_[i];
    if (!s.entry) return;
    if (s.entry == &e) {
      delete s.entry;
      s.entry = Gone();
      --count_;
      ++gone_;
      return;
    }
  }
}

// Rebuilds the array without its freed slots, moving the entry pointers but not the entries, so
// list links stay valid. The size stays a power of two, as Home's mask needs. With 16 slots, 8
// live entries lead to 64 slots, while 3 live and 5 freed stay at 16 and only lose the freed
// marks.
void FetchMemo::Questions::Grow() {
  std::vector<Slot> old = std::move(slots_);
  std::size_t size = 16;
  while (size < (count_ + 1) * 4) size *= 2;
  slots_.assign(size, Slot{});
  gone_ = 0;
  for (const Slot& s : old) {
    if (!s.entry || s.entry == Gone()) continue;
    std::size_t i = Home(s.hash);
    while (slots_[i].entry) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = s;
  }
}

void FetchMemo::Release() {
  if (holders_ > 0 && --holders_ == 0) Clear();
}

void FetchMemo::Sync() {
  if (seen_.Stands()) return;
  Clear();
  seen_ = log_->Mark();
}

void FetchMemo::Wrote(const std::string& table, std::int64_t row) {
  // Row 0 becomes an empty span, which the other overload takes as any row.
  if (row == 0) {
    Wrote(table, std::span<const std::int64_t>());
    return;
  }
  const std::int64_t rows[] = {row};
  Wrote(table, rows);
}

void FetchMemo::Wrote(const std::string& table, std::span<const std::int64_t> rows) {
  if (const auto t = tables_.find(table); t != tables_.end()) {
    // The rows written may now answer a question that found none, or another
    // row first: of a write of some rows, only other rows' answers to unique
    // questions stay.
    std::vector<Entry*> gone;
    // Collected first and dropped afterwards: Drop changes the slots being walked, and frees the
    // whole array with the table's last entry.
    t->second.ForEach([&](Entry& e) {
      const Answer& a = e.answer;
      if (rows.empty() || !a.unique || !a.found || std::find(rows.begin(), rows.end(), a.row) != rows.end())
        gone.push_back(&e);
    });
    for (Entry* e : gone) Drop(*e);
    if (!gone.empty()) ++losses_;
  }
  // Marked again even if nothing was dropped, so that the next Sync does not take this write for
  // an unknown change and clear every table.
  seen_ = log_->Mark();
}

FetchMemo::Questions* FetchMemo::Table(const std::string& table) {
  if (last_ && table == last_table_) return last_;
  const auto t = tables_.find(table);
  if (t == tables_.end()) return nullptr;
  // The map's elements stay where they are as it grows.
  last_table_ = table;
  last_ = &t->second;
  return last_;
}

void FetchMemo::EraseTable(std::unordered_map<std::string, Questions>::iterator t) {
  // The remembered pointer would otherwise dangle into the erased element.
  if (last_ == &t->second) last_ = nullptr;
  tables_.erase(t);
}

const FetchMemo::Answer* FetchMemo::Find(const std::string& table, const std::string& question) {
  Questions* const questions = Table(table);
  if (!questions) return nullptr;
  Entry* e = questions->Find(question, std::hash<std::string>{}(question));
  if (!e) return nullptr;
  e->used = true;
  ++hits_;
  // Points into the entry, so it holds only until that entry is dropped.
  return &e->answer;
}

bool FetchMemo::HoldsWhole(const std::string& table) {
  const Questions* const questions = Table(table);
  return questions && questions->whole > 0;
}

void FetchMemo::Keep(const std::string& table, const std::string& question, Answer answer) {
  const std::size_t hash = std::hash<std::string>{}(question);
  if (Questions* const questions = Table(table))
    if (Entry* e = questions->Find(question, hash)) Drop(*e);
  std::size_t cost = answer.image.size() + question.size() + kOverhead;
  if (answer.walk)
    for (const WalkRow& r : *answer.walk) {
      cost += r.image.size() + kOverhead;
      for (const Cell& c : r.pos) cost += c.s.size() + sizeof(Cell);
    }
  answer.cost = cost;
  if (cost > kBudget) {
    if (const auto t = tables_.find(table); t != tables_.end() && t->second.empty()) EraseTable(t);
    return;
  }
  // Drop may have let go of the table's map: asked for again.
  Questions& questions = tables_[table];
  Entry& e = questions.Add(question, hash);
  e.answer = std::move(answer);
  if (!e.answer.read) ++questions.whole;
  e.table = table;
  // A new answer has its round before it may go.
  e.used = true;
  Link(e);
  ++count_;
  bytes_ += cost;
  if (bytes_ > kBudget) {
    ++losses_;
    Trim();
  }
}

// Drops from the oldest end until the budget is met. If A, B and C, oldest first, are all marked
// used, each is unmarked and moved to the newest end in turn; A is then oldest again and goes
// first.
void FetchMemo::Trim() {
  // Each answer is passed over once at most: the loop ends.
  std::size_t second_chances = count_;
  while (bytes_ > kBudget && oldest_) {
    Entry& e = *oldest_;
    if (e.used && second_chances > 0) {
      --second_chances;
      e.used = false;
      Unlink(e);
      Link(e);
      continue;
    }
    Drop(e);
  }
}

void FetchMemo::Link(Entry& e) {
  e.older = newest_;
  e.newer = nullptr;
  if (newest_) newest_->newer = &e;
  newest_ = &e;
  if (!oldest_) oldest_ = &e;
}

void FetchMemo::Unlink(Entry& e) {
  (e.newer ? e.newer->older : newest_) = e.older;
  (e.older ? e.older->newer : oldest_) = e.newer;
  e.newer = e.older = nullptr;
}

void FetchMemo::Drop(Entry& e) {
  Unlink(e);
  bytes_ -= e.answer.cost;
  --count_;
  const auto t = tables_.find(e.table);
  if (t == tables_.end()) return;
  // The answer and table name are read before Erase, which frees the entry.
  if (!e.answer.read) --t->second.whole;
  t->second.Erase(e);
  if (t->second.empty()) EraseTable(t);
}

void FetchMemo::Clear() {
  if (count_ > 0) ++losses_;
  last_ = nullptr;
  // Frees every entry through its table's destructor, so the list ends are reset without unlinking
  // one by one.
  tables_.clear();
  newest_ = oldest_ = nullptr;
  count_ = 0;
  bytes_ = 0;
}

}  // namespace tv::data
