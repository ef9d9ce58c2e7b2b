/*
 * Runs a report's database work as a chain of transactions. Init resolves the file names to
 * managers and decides whether the batch is idle; Begin opens a transaction, Printed closes and
 * reopens it at the batch size, and End, BeforePreview and Kill commit what is still open. Init
 * must come first, since idle_ starts true and Begin then does nothing. A failed commit is kept in
 * failed_ and cause_, and a conflict can be cleared by Again for another attempt.
 */
#include "library/framework/batch_transaction.h"

#include <chrono>
#include <cstdint>
#include <random>
#include <thread>

#include "modules/dictionary/registry.h"
#include "platform/classlib/error_class.h"
#include "platform/classlib/file_manager.h"
#include "platform/classlib/relation_manager.h"
#include "platform/core/codes.h"
#include "platform/data/database.h"
#include "platform/data/file.h"

namespace tv::lib {

namespace dict = tv::dictionary;

inline constexpr int kTransactionsOff = 29508;

BatchTransaction::BatchTransaction(std::vector<std::string> files, std::string procedure, ErrorClass* errors,
                                   int batch)
    : names_(std::move(files)),
      procedure_(std::move(procedure)),
      errors_(errors),
      batch_(batch > 0 ? batch : kBatch) {}

void BatchTransaction::Init() {
  files_.clear();
  relations_.clear();
  saved_flags_.clear();
  in_transaction_ = 0;
  counter_ = 0;
  failed_ = false;
  conflicted_ = false;
  attempts_ = 1;
  for (const auto& n : names_) {
    files_.push_back(dict::FindFileManager(n));
    relations_.push_back(dict::FindRelationManager(n));
  }
  // OnServerToo only lifts the driver property test; without a first file the batch is idle either
  // way.
  idle_ = files_.empty() || !files_.front() ||
          (!on_server_ && files_.front()->DriverProperty(kTransactionsOff) == "1");
  if (idle_) return;
  // A missing manager still takes a slot, with 0, so that saved_flags_[i] stays the flag of
  // relations_[i].
  for (auto* r : relations_) saved_flags_.push_back(r ? r->Flag() : 0);
}

void BatchTransaction::Begin() {
  if (idle_ || in_transaction_) return;
  // A transaction the batch did not open is not the batch's to end: it runs
  // without one rather than roll back another's writes.
  if (classlib::InTransaction()) return;
  // The flags stay 0 even when no transaction opens below; End or BeforePreview puts them back.
  for (auto* r : relations_)
    if (r) r->SetFlag(0);
  if (classlib::Logout(std::chrono::seconds(1), files_) != 0 || !LockNumberedFiles()) {
    // The report goes on without a transaction.
    in_transaction_ = 0;
    classlib::Rollback();
    return;
  }
  in_transaction_ = 1;
  ++starts_;
}

bool BatchTransaction::LockNumberedFiles() {
  std::vector<std::string> tables;
  data::Database* db = nullptr;
  // The outer loop runs over kNumberedFiles, so the batch's own order does not matter: names
  // CRMLINKS, TAGFILE_ still put the table of TAGFILE_ first.
  for (const std::string_view numbered : kNumberedFiles)
    for (std::size_t i = 0; i < names_.size() && i < files_.size(); ++i)
      if (files_[i] && names_[i] == numbered) {
        db = files_[i]->File().database();
        tables.push_back(files_[i]->File().schema().table);
      }
  if (tables.empty() || !db) return true;
  const data::Status st = db->LockTables(tables);
  if (!st.ok()) cause_ = st.message;
  return st.ok();
}

void BatchTransaction::Commit() {
  if (!in_transaction_) return;
  // Cleared before the result is known, so that End or Kill does not commit again after a failure.
  in_transaction_ = 0;
  if (classlib::Commit() != 0) {
    failed_ = true;
    cause_ = classlib::ErrorMessage();
    if (cause_.empty()) cause_ = classlib::ErrorText();
    // Failures 1 to 4 in a row can be conflicts; the fifth is an ordinary failure.
    conflicted_ = runs_again_ && classlib::ErrorAsksAgain() && attempts_ < kAttempts;
    if (errors_ && !caller_reports_ && !conflicted_)
      errors_->Throw(level::Program, procedure_ + ": the changes could not be committed: " + cause_);
    classlib::Rollback();
    return;
  }
  ++commits_;
  attempts_ = 1;
}

void BatchTransaction::Again() {
  if (!conflicted_) return;
  conflicted_ = false;
  failed_ = false;
  cause_.clear();
  // A few tens of milliseconds, more each time, and a share of chance.
  static thread_local std::minstd_rand chance(static_cast<unsigned>(
      std::chrono::steady_clock::now().time_since_epoch().count() ^ reinterpret_cast<std::uintptr_t>(this)));
  // The first pause is 10 to 29 ms, the fourth 40 to 59.
  const int ms = 10 * attempts_ + static_cast<int>(chance() % 20);
  ++attempts_;
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void BatchTransaction::RestoreFlags() {
  for (std::size_t i = 0; i < relations_.size() && i < saved_flags_.size(); ++i)
    if (relations_[i]) relations_[i]->SetFlag(saved_flags_[i]);
}

void BatchTransaction::End() {
  if (!idle_) {
    Commit();
    RestoreFlags();
  }
  counter_ = 0;
}

void BatchTransaction::Printed() {
  if (++counter_ < batch_ || !in_transaction_) return;
  End();
  if (!in_transaction_) Begin();
}

void BatchTransaction::BeforePreview() {
  if (idle_) return;
  Commit();
  RestoreFlags();
}

void BatchTransaction::Kill() {
  if (in_transaction_) End();
}

}  // namespace tv::lib
