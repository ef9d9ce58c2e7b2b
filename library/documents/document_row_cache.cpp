#include "library/documents/document_row_cache.h"

#include <algorithm>

#include "platform/data/row_cache.h"

namespace tv::lib {

void RowCacheHold::Hold(classlib::FileManager& fm, std::size_t documents) {
  constexpr std::size_t kMostBytes = std::size_t{32} << 20;
  const std::shared_ptr<data::Database>& db = fm.File().shared_database();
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
  if (data::RowCache* rows = held_->row_cache()) rows->SetBudget(budget_);
  held_.reset();
}

}  // namespace tv::lib
