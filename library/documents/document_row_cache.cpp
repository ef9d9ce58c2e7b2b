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

}  // namespace tv::lib
