#include "library/documents/document_row_cache.h"

#include <algorithm>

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
  if (wanted <= rows->Budget()) return;
  held_ = db;
  budget_ = rows->Budget();
  rows->SetBudget(wanted);
}

void RowCacheHold::Release() {
  if (!held_) return;
  if (data::FetchMemo* memo = held_->fetch_memo(); memo && memo_) memo->Release();
  if (data::RowCache* rows = held_->row_cache(); rows && !memo_) rows->SetBudget(budget_);
  memo_ = false;
  held_.reset();
}

void DocumentsAhead::Set(std::vector<std::int32_t> ids) {
  std::sort(ids.begin(), ids.end());
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  ids_ = std::move(ids);
  from_ = to_ = 0;
  reads_from_ = reads_to_ = 0;
  read_ = nullptr;
  held_.reset();
}

void DocumentsAhead::Before(classlib::FileManager& fm, int key, std::int32_t id,
                            const std::shared_ptr<const data::ReadSet>& read) {
  if (ids_.size() < 2 || key < 0) return;
  const auto at = std::lower_bound(ids_.begin(), ids_.end(), id);
  if (at == ids_.end() || *at != id) return;
  const auto i = static_cast<std::size_t>(at - ids_.begin());
  if (i >= from_ && i < to_ && read.get() == read_ && read == held_) return;
  const data::FetchMemo* memo = fm.File().database() ? fm.File().database()->fetch_memo() : nullptr;
  if (!memo || !memo->Enabled()) return;
  from_ = i;
  to_ = std::min(ids_.size(), i + kWindow);
  read_ = read.get();
  held_ = read;
  std::vector<std::vector<Value>> keys;
  keys.reserve(to_ - from_);
  for (std::size_t k = from_; k < to_; ++k) keys.push_back({Value(std::int64_t{ids_[k]})});
  // A window that could not be asked leaves each fetch to ask for itself.
  data::Status status;
  fm.File().Prefetch(key, keys, read, status);
  if (window_reads_ && (from_ != reads_from_ || to_ != reads_to_)) {
    reads_from_ = from_;
    reads_to_ = to_;
    window_reads_(std::span<const std::int32_t>(ids_).subspan(from_, to_ - from_));
  }
}

void WalksAhead(classlib::FileManager& fm, int key, std::span<const std::int32_t> ids, int unique_key) {
  if (ids.size() < 2 || key < 0) return;
  // The file joins the run's connection without counting as opened.
  if (fm.Connect(false) != 0) return;
  const data::FetchMemo* memo = fm.File().database() ? fm.File().database()->fetch_memo() : nullptr;
  if (!memo || !memo->Enabled()) return;
  std::vector<Value> leading;
  leading.reserve(ids.size());
  for (const std::int32_t id : ids) leading.push_back(Value(std::int64_t{id}));
  // A window that could not be asked leaves each walk to ask for itself.
  data::Status status;
  fm.File().PrefetchWalks(key, leading, nullptr, status, unique_key);
}

}  // namespace tv::lib
