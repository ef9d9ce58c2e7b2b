#include "library/framework/EmailReport_report.h"

#include <filesystem>
#include <memory>
#include <string>

#include "library/framework/exports.h"
#include "library/framework/lifecycle.h"
#include "modules/dictionary/globals.h"
#include "platform/classlib/error_class.h"
#include "platform/classlib/window_manager.h"
#include "platform/os/kept_files.h"
#include "platform/os/os.h"
#include "platform/ui/session.h"

namespace tv::lib {

namespace dict = tv::dictionary;

namespace email_report {

constexpr std::string_view kProcedure = "EmailReport";
constexpr std::size_t kAttachmentMax = sizeof(dict::EMAILPARAMTYPE::ATTACHMENTNAME) - 1;  // 512

// Why the report is not offered: said, and the caller's reason for the
// cancelled run.
void Say(const std::string& text) {
  if (ErrorClass* errors = LibraryErrors())
    errors->Throw(level::Notify, std::string(kProcedure) + ": " + text);
  ui::Session::Current().Reason(std::string(kProcedure) + ": " + text);
}

// The procedure's own groups, one pair per thread (the parameter group is
// 219,319 bytes: never on a stack).
struct Groups {
  dict::EMAILPARAMTYPE send{};
  dict::EMAILBUFFERTYPE buffer{};
};
thread_local std::unique_ptr<Groups> groups;

// Both groups cleared: zero numbers, empty texts.
Groups& FreshGroups() {
  groups = std::make_unique<Groups>();
  return *groups;
}

}  // namespace email_report

bool EmailReport(std::string_view file, EmailReportCall* seen) {
  const std::string path(file);
  std::error_code ec;
  // The path is the report's text; the system names the file in UTF-8.
  if (path.empty() || !std::filesystem::is_regular_file(os::SystemPath(path), ec)) {
    email_report::Say("no report to e-mail: " + path);
    return false;
  }
  // The database, the settings and the password files never leave by mail.
  if (const std::filesystem::path which = os::KeptFileOf(os::SystemPath(path)); !which.empty()) {
    email_report::Say(path + " is " + which.string() + ", a file this system keeps: not e-mailed");
    return false;
  }
  if (path.size() > email_report::kAttachmentMax) {
    email_report::Say("the report's path is too long to attach: " + path);
    return false;
  }
  if (ui::Message("Would you like to email this report as an attachment?", "Email report?",
                  ui::icon::Exclamation, ui::button::Yes | ui::button::No, ui::button::No) != ui::button::Yes)
    return false;
  email_report::Groups& g = email_report::FreshGroups();
  g.send.DIALOG = 1;
  g.send.NOTIFY = 0;
  g.send.ATTACHMENTNAME = path;
  g.send.THREADNO = ThreadNumber();
  auto outcome = dict::EMAILDIALOG(g.send, g.buffer);
  if (seen != nullptr) *seen = {&g.send, &g.buffer, std::move(outcome)};
  return true;
}

namespace email_report {
// The caller learns what became of the message: written to the outbox or
// sent, with the message's file, is a completed run; a declined offer, a
// refused or unsent message is not. The answer is the host's to print, not
// part of the procedure's prototype, so the export is registered by hand.
void Offer(ProcedureCall& call) {
  using dict::MailStatus;
  EmailReportCall seen;
  const bool opened = EmailReport(call.args[0], &seen);
  const auto status = seen.outcome.status;
  if (opened && (status == MailStatus::Written || status == MailStatus::Sent)) {
    dict::GlobalResponse = classlib::response::Completed;
    call.result = (status == MailStatus::Sent ? "sent " : "written ") + seen.outcome.file.string();
  } else {
    dict::GlobalResponse = classlib::response::Cancelled;
    if (opened && !seen.outcome.error.empty())
      ui::Session::Current().Reason(std::string(email_report::kProcedure) +
                                    ": the message was not sent: " + seen.outcome.error);
  }
}

const Registration kRegistration{"EmailReport", "(STRING)", 1, &Offer, OwnFiles::None, "file"};
}  // namespace email_report

}  // namespace tv::lib
