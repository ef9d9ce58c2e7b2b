#pragma once
// The dictionary module's mail services: the e-mail dialog, the SMS sender,
// the buffer filler, the file-name parts and the thread's attachment queue.
//
// Headless, the dialog is a picker named EMAILDIALOG that the script answers
// ("send", "send to a@b.invalid", "cancel"; unanswered, nothing is sent).
// Every message is written as an RFC 5322 file into the outbox
// ("<data>/outbox/<name>-<n>.eml", 0600) and goes out over SMTP with TLS only
// when the module's mail settings ("<data>/mail.ini", section [Mail]) name a
// server, a user, a password file and the senders allowed; a sender outside
// that list is never used. The outbox's "mail.txt" keeps one line per
// message: what became of it, the file, the recipients (never a secret).
// SMS go into the outbox's "sms.txt", one line each.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "modules/dictionary/email_params.h"
#include "platform/core/fstring.h"
#include "platform/core/queue.h"

namespace tv::dictionary {

// GLO:ATTACHMENTQ: the files the e-mail dialog attaches, in order.
struct AttachmentRow {
  CString<257> FileName;  // name shown (name and extension)
  CString<513> FullPath;
};
namespace GLO {
extern thread_local Queue<AttachmentRow> ATTACHMENTQ;
}

// The module's mail settings. Complete only when all four are given; then
// messages are sent, else only written.
struct MailSettings {
  std::string server;  // smtps://host:465 or smtp://host:587 (STARTTLS required)
  std::string user;
  std::filesystem::path password_file;  // the user's own file, not readable by others
  std::vector<std::string> senders;     // addresses allowed as From, lower-cased
  // A server named in another scheme than those two: not used, and no
  // e-mail goes out (nor is written as if it would) while it stands.
  std::string unusable_server;
  bool Complete() const {
    return !server.empty() && !user.empty() && !password_file.empty() && !senders.empty();
  }
  bool AllowsSender(std::string_view address) const;
};
// "<data folder>/mail.ini" (DataFolder(): the host's --data, also when the
// database is a server).
std::filesystem::path MailSettingsPath();
MailSettings LoadMailSettings();

// What became of a message (the library itself examines no result).
enum class MailStatus { Cancelled, Refused, Written, Sent, SendFailed };
struct MailOutcome {
  MailStatus status = MailStatus::Cancelled;
  std::filesystem::path file;  // the .eml written, when one was
  std::string error;           // why it was refused or not sent
};

// EMAILDIALOG(parameter group, buffer). To, CC (with the rep's, manager's and
// owner's copies by user code) and BCC from the group, each "address" or
// "name <address>"; the body from the template file, else the message text;
// the attachments of GLO:ATTACHMENTQ, else SEND:ATTACHMENTNAME. Names and the
// subject go into the headers as encoded words. A line break in an address,
// the subject or a name, an address that is not plain ASCII or holds a blank
// or bracket (this one also listed in "mail.txt"), or an attachment that is
// not an existing regular file, refuses the message and nothing is written
// or sent. Every message not sent (refused, the dialog cancelled, the server
// not taking it) is a failure of the run, one message naming the document.
MailOutcome EMAILDIALOG(EMAILPARAMTYPE& send, EMAILBUFFERTYPE& buffer);

// SENDSMSTEXT(parameter group): appends the message for SEND:TOADDRESS to the
// outbox's "sms.txt", five tab-separated columns whatever the fields hold.
// 1 when recorded; 0 without a mobile number, and 0 with a failure of the run
// said for a mobile or country code that is no number, a line break in the
// name or subject, or an outbox that cannot be written.
std::uint8_t SENDSMSTEXT(EMAILPARAMTYPE& send);

// ASSIGNBUFFERS(buffer, 0): the ids of the records now in the thread's
// buffers (quote, order, spec, header, item, client, supplier, contact,
// office, activity, currency); state 1 where a record is loaded, else 0.
void ASSIGNBUFFERS(EMAILBUFFERTYPE& buffer, std::uint8_t mode);

// GETFILEPART(path, part): the parts of a path named by the bits of `part`:
// 1 drive, 2 folder (with its separator), 4 name, 8 extension (with its
// dot); 12 is the name and extension. "\" and "/" both separate.
std::string GETFILEPART(std::string_view path, int part);

// True when `text` holds CR, LF or NUL: such a text would start a header of
// its own and is never put into a message.
bool HasLineBreak(std::string_view text);

}  // namespace tv::dictionary
