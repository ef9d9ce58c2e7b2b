/*
 * Keeps a stack of procedure names per thread and carries every raised error along one path:
 * Throw, ThrowFile and Message build a record that ends in Raise. There a hold of the calling
 * thread may keep the record back; otherwise it goes to the history, then the sink, then a message
 * box or, unattended, a transcript note. The mutex covers the names and the history's growth,
 * while the chain of holds is thread-local and needs no lock.
 */
#include "platform/classlib/error_class.h"

#include <atomic>

#include "platform/ui/codes.h"
#include "platform/ui/session.h"

namespace tv {

namespace {
std::atomic<bool (*)()> g_unattended{nullptr};

bool Unattended() {
  // The pointer is loaded once, so the null check and the call use the same function even if
  // another thread swaps it in between.
  bool (*test)() = g_unattended.load(std::memory_order_acquire);
  return test != nullptr && test();
}
}  // namespace

namespace {
thread_local ErrorClass::Held* t_held = nullptr;
}  // namespace

ErrorClass::Held::Held(ErrorClass& errors) : errors_(errors), outer_(t_held) { t_held = this; }

ErrorClass::Held::~Held() {
  if (on_) t_held = outer_;
}

void ErrorClass::Held::Release() {
  if (!on_) return;
  on_ = false;
  // The hold leaves the chain before anything is raised, or Raise would find it again and keep the
  // records once more. An outer hold on the same manager still catches them.
  t_held = outer_;
  std::vector<ErrorRecord> records;
  records.swap(records_);
  for (ErrorRecord& r : records) errors_.Raise(std::move(r));
}

void ErrorClass::SetUnattendedTest(bool (*test)()) { g_unattended.store(test, std::memory_order_release); }

void ErrorClass::SetProcedureName(std::string_view name) {
  std::lock_guard lock(mu_);
  names_[std::this_thread::get_id()].emplace_back(name);
}

void ErrorClass::SetProcedureName() {
  std::lock_guard lock(mu_);
  auto it = names_.find(std::this_thread::get_id());
  if (it == names_.end() || it->second.empty()) return;  // an unmatched pop must not hurt the caller
  it->second.pop_back();
  // An empty stack is erased, so a thread that popped all its names leaves no entry behind.
  if (it->second.empty()) names_.erase(it);
}

std::string ErrorClass::GetProcedureName() const {
  std::lock_guard lock(mu_);
  auto it = names_.find(std::this_thread::get_id());
  return it == names_.end() || it->second.empty() ? std::string() : it->second.back();
}

std::size_t ErrorClass::ProcedureDepth() const {
  std::lock_guard lock(mu_);
  auto it = names_.find(std::this_thread::get_id());
  return it == names_.end() ? 0 : it->second.size();
}

int ErrorClass::Throw(int lvl, std::string_view message) {
  ErrorRecord r;
  r.level = lvl;
  r.message = message;
  return Raise(std::move(r));
}

int ErrorClass::ThrowFile(int lvl, std::string_view file, int code, std::string_view message) {
  ErrorRecord r;
  r.level = lvl;
  r.file = file;
  r.code = code;
  r.message = message;
  // Filled before Raise, so a held or silent error sets the status too.
  if (status_) {
    status_->code = code;
    status_->file = r.file;
    status_->message = r.message;
  }
  return Raise(std::move(r));
}

int ErrorClass::Message(std::string_view text) { return Throw(level::Notify, text); }

int ErrorClass::Raise(ErrorRecord r) {
  r.procedure = GetProcedureName();
  // The innermost hold on this manager takes the record; holds on other managers are passed over.
  for (Held* held = t_held; held; held = held->outer_)
    if (&held->errors_ == this) {
      const int answer = r.level == level::User ? level::User : r.level;
      held->records_.push_back(std::move(r));
      return answer;
    }
  {
    // The lock ends before the sink and the box run, so a sink may call GetProcedureName without
    // deadlocking on this non-recursive mutex.
    std::lock_guard lock(mu_);
    history_.push_back(r);
  }
  if (sink_) sink_->Report(r);
  if (r.level == level::Benign || silent_) return r.level;

  std::string text = r.message;
  if (!r.file.empty()) text += "|File: " + r.file + "|Error: " + std::to_string(r.code);
  const std::string caption = r.procedure.empty() ? std::string("Error") : r.procedure;
  if (Unattended()) {
    // No one is there to answer: the default button's answer, and the
    // transcript keeps what the box would have said, its caption once (a
    // frame's message names its procedure already).
    const std::string captioned = caption + ": ";
    ui::Session::Current().Note("not shown, unattended: " +
                                (text.rfind(captioned, 0) == 0 ? text : captioned + text));
    return r.level == level::User ? level::User : r.level;
  }
  switch (r.level) {
    case level::User: {
      // The user may choose to go on past a user-level error.
      int answer = ui::Message(text + "||Do you want to continue?", caption, ui::icon::Question,
                               ui::button::Yes | ui::button::No, ui::button::No);
      return answer == ui::button::Yes ? level::Benign : level::User;
    }
    case level::Notify:
      ui::Message(text, caption, ui::icon::Asterisk, ui::button::Ok);
      return r.level;
    default:
      ui::Message(text, caption, ui::icon::Hand, ui::button::Ok);
      return r.level;
  }
}

}  // namespace tv
