#include "platform/classlib/relation_manager.h"

#include <algorithm>

namespace tv::classlib {

void RelationManager::AddRelation(RelationManager& related) {
  if (&related == this) return;
  if (std::find(related_.begin(), related_.end(), &related) == related_.end()) related_.push_back(&related);
}

int RelationManager::Open() {
  if (depth_ > 0) return level::Benign;
  ++depth_;
  int result = file_.Open();
  if (result == level::Benign)
    for (auto* r : related_) {
      int l = r->Open();
      if (l != level::Benign) result = std::max(result, l);
    }
  --depth_;
  return result;
}

int RelationManager::Close() {
  if (depth_ > 0) return level::Benign;
  ++depth_;
  for (auto it = related_.rbegin(); it != related_.rend(); ++it) (*it)->Close();
  file_.Close();
  --depth_;
  return level::Benign;
}

void RelationManager::SetQuickScan(bool on, bool propagate) {
  if (depth_ > 0) return;
  ++depth_;
  file_.SetQuickScan(on);
  if (propagate)
    for (auto* r : related_) r->SetQuickScan(on, true);
  --depth_;
}

}  // namespace tv::classlib
