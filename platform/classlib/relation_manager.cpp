/*
 * Opens and closes a file together with the files related to it, going down the relations depth
 * first. Relations may lead back to an object already in progress, so depth_ marks it busy and the
 * nested call returns at once. Related objects are held by pointer, not owned.
 */
#include "platform/classlib/relation_manager.h"

#include <algorithm>

#include "platform/data/database.h"

namespace tv::classlib {

void RelationManager::AddRelation(RelationManager& related) {
  if (&related == this) return;
  if (std::find(related_.begin(), related_.end(), &related) == related_.end()) related_.push_back(&related);
}

std::vector<const data::Schema*> RelationManager::SchemasToOpen(std::span<RelationManager* const> relations,
                                                                std::span<FileManager* const> files) {
  std::vector<const RelationManager*> reached(relations.begin(), relations.end());
  std::vector<FileManager*> opened(files.begin(), files.end());
  // Indexed because the loop appends to reached as it goes, which could invalidate iterators; a
  // relation already reached is not added again, so a cycle ends.
  for (std::size_t i = 0; i < reached.size(); ++i) {
    opened.push_back(&reached[i]->file_);
    for (const auto* r : reached[i]->related_)
      if (std::find(reached.begin(), reached.end(), r) == reached.end()) reached.push_back(r);
  }
  std::vector<const data::Schema*> schemas;
  for (FileManager* f : opened)
    if (!f->File().IsOpen() && !f->Schema().fields.empty()) schemas.push_back(&f->Schema());
  return schemas;
}

void RelationManager::CheckAhead(std::span<RelationManager* const> relations,
                                 std::span<FileManager* const> files) {
  const auto schemas = SchemasToOpen(relations, files);
  if (schemas.size() < 2) return;
  data::Status st;
  // Two or more schemas mean that relations is not empty when files is, so front() is valid.
  FileManager* first = files.empty() ? &relations.front()->file_ : files.front();
  if (auto db = first->Connection(st)) (void)db->CheckAhead(schemas);
}

int RelationManager::Open() {
  if (depth_ > 0) return level::Benign;
  RelationManager* self[] = {this};
  CheckAhead(self);
  ++depth_;
  int result = file_.Open();
  // Related files are opened only if this one did; one that fails does not stop the rest, and the
  // highest level is returned.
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
  // Runs in the reverse of the opening order, with this file last.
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
