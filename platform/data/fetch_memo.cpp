#include "platform/data/fetch_memo.h"

#include <algorithm>
#include <iterator>

namespace tv::data {

namespace {
// What an answer costs besides its image: its strings and the maps' nodes.
constexpr std::size_t kOverhead = 160;
}  // namespace

void FetchMemo::Release() {
  if (holders_ > 0 && --holders_ == 0) Clear();
}

void FetchMemo::Sync(std::uint64_t changes) {
  if (changes == seen_) return;
  Clear();
  seen_ = changes;
}

void FetchMemo::Wrote(const std::string& table, std::uint64_t before, std::uint64_t after, std::int64_t row) {
  if (row == 0) {
    Wrote(table, before, after, std::span<const std::int64_t>());
    return;
  }
  const std::int64_t rows[] = {row};
  Wrote(table, before, after, rows);
}

void FetchMemo::Wrote(const std::string& table, std::uint64_t before, std::uint64_t after,
                      std::span<const std::int64_t> rows) {
  if (before != seen_) {
    Clear();
  } else if (const auto t = tables_.find(table); t != tables_.end()) {
    // The rows written may now answer a question that found none, or another
    // row first: of a write of some rows, only other rows' answers to unique
    // questions stay.
    std::vector<std::list<Entry>::iterator> gone;
    for (const auto& [question, it] : t->second) {
      const Answer& a = it->answer;
      if (rows.empty() || !a.unique || !a.found || std::find(rows.begin(), rows.end(), a.row) != rows.end())
        gone.push_back(it);
    }
    for (const auto& it : gone) Drop(it);
    if (!gone.empty()) ++losses_;
  }
  seen_ = after;
}

const FetchMemo::Answer* FetchMemo::Find(const std::string& table, const std::string& question) {
  const auto t = tables_.find(table);
  if (t == tables_.end()) return nullptr;
  const auto q = t->second.find(question);
  if (q == t->second.end()) return nullptr;
  lru_.splice(lru_.begin(), lru_, q->second);
  ++hits_;
  return &q->second->answer;
}

void FetchMemo::Keep(const std::string& table, const std::string& question, Answer answer) {
  auto& questions = tables_[table];
  if (const auto q = questions.find(question); q != questions.end()) Drop(q->second);
  std::size_t cost = answer.image.size() + question.size() + kOverhead;
  if (answer.walk)
    for (const WalkRow& r : *answer.walk) {
      cost += r.image.size() + kOverhead;
      for (const Cell& c : r.pos) cost += c.s.size() + sizeof(Cell);
    }
  answer.cost = cost;
  if (cost > kBudget) return;
  lru_.push_front({table, question, std::move(answer)});
  tables_[table][question] = lru_.begin();
  bytes_ += cost;
  if (bytes_ > kBudget) ++losses_;
  while (bytes_ > kBudget && !lru_.empty()) Drop(std::prev(lru_.end()));
}

void FetchMemo::Drop(std::list<Entry>::iterator it) {
  bytes_ -= it->answer.cost;
  if (const auto t = tables_.find(it->table); t != tables_.end()) {
    t->second.erase(it->question);
    if (t->second.empty()) tables_.erase(t);
  }
  lru_.erase(it);
}

void FetchMemo::Clear() {
  if (!lru_.empty()) ++losses_;
  lru_.clear();
  tables_.clear();
  bytes_ = 0;
}

}  // namespace tv::data
