#pragma once
// RelationManager: a file manager with the files related to it. Opening and
// closing carry over to the related files; quick scanning can be passed on.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/classlib/file_manager.h"

namespace tv::classlib {

class RelationManager {
 public:
  explicit RelationManager(FileManager& file) : file_(file) {}
  RelationManager(RelationManager&&) = delete;

  FileManager& Me() const { return file_; }
  // Related files are opened and closed with this one.
  void AddRelation(RelationManager& related);
  const std::vector<RelationManager*>& Relations() const { return related_; }

  // Opens this file and its relations; on a server those not open yet are
  // checked first in one question rather than one each.
  int Open();
  // Asks ahead (data::Database::CheckAhead), in one question on a server,
  // for the checks of the files not open yet that opening these relations
  // (with theirs) and these files will open: a caller opening several asks
  // once for all of them. A question that fails costs only time, as each
  // file is checked again as it opens.
  static void CheckAhead(std::span<RelationManager* const> relations,
                         std::span<FileManager* const> files = {});
  // The schemas of the files not open yet that opening these relations
  // (with theirs) and these files will open.
  static std::vector<const data::Schema*> SchemasToOpen(std::span<RelationManager* const> relations,
                                                        std::span<FileManager* const> files = {});
  int Close();
  void SetErrors(ErrorClass* errors) { file_.SetErrors(errors); }
  void SetQuickScan(bool on, bool propagate = true);

  // A flag that batched transactions save, clear while they run and restore.
  std::uint8_t Flag() const { return flag_; }
  void SetFlag(std::uint8_t v) { flag_ = v; }

 private:
  FileManager& file_;
  std::vector<RelationManager*> related_;
  std::uint8_t flag_ = 1;
  int depth_ = 0;  // guards against a relation that leads back to this file
};

}  // namespace tv::classlib
