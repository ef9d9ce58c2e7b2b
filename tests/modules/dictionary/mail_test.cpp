// The mail services: messages written to the outbox as RFC 5322 files, read
// back here; refusals of unsafe input; the dialog as the script answers it;
// SMS lines; the buffer filler and the file-name parts.
#include "modules/dictionary/mail.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "demo_fixture.h"
#include "modules/dictionary/gen/records.h"
#include "platform/gen/shell_verbs.h"
#include "platform/ui/session.h"
#include "tests/support/read_back.h"

using tv::testing::Slurp;

namespace tv::dictionary {
namespace {
namespace fs = std::filesystem;

std::string DecodeBase64(std::string_view text) {
  std::string out;
  unsigned v = 0;
  int bits = 0;
  for (char c : text) {
    int d = c >= 'A' && c <= 'Z'   ? c - 'A'
            : c >= 'a' && c <= 'z' ? c - 'a' + 26
            : c >= '0' && c <= '9' ? c - '0' + 52
            : c == '+'             ? 62
            : c == '/'             ? 63
                                   : -1;
    if (d < 0) continue;
    v = (v << 6) | static_cast<unsigned>(d);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((v >> bits) & 0xFF);
    }
  }
  return out;
}

// A message read back: its headers and its parts.
struct Eml {
  std::string text;
  // A header's value as written, its folded lines joined again.
  std::string Header(std::string_view name) const {
    const std::string key = "\r\n" + std::string(name) + ": ";
    auto head = "\r\n" + text.substr(0, text.find("\r\n\r\n")) + "\r\n";
    auto at = head.find(key);
    if (at == std::string::npos) return {};
    at += key.size();
    auto end = head.find("\r\n", at);
    while (end + 2 < head.size() && (head[end + 2] == ' ' || head[end + 2] == '\t'))
      end = head.find("\r\n", end + 2);
    std::string value = head.substr(at, end - at);
    for (auto fold = value.find("\r\n"); fold != std::string::npos; fold = value.find("\r\n"))
      value.erase(fold, 2);
    return value;
  }
  // Each attachment's file name and decoded contents, in order.
  std::vector<std::pair<std::string, std::string>> Attachments() const {
    std::vector<std::pair<std::string, std::string>> out;
    for (auto at = text.find("filename=\""); at != std::string::npos; at = text.find("filename=\"", at + 1)) {
      const auto name_end = text.find('"', at + 10);
      const auto body = text.find("\r\n\r\n", at) + 4;
      const auto end = text.find("\r\n--", body);
      out.emplace_back(text.substr(at + 10, name_end - at - 10), DecodeBase64(text.substr(body, end - body)));
    }
    return out;
  }
};

// A header value as a reader shows it: encoded words decoded (the blanks
// between two of them dropped), UTF-8.
std::string Decoded(std::string_view value) {
  std::string out;
  bool last_encoded = false;
  std::string pending_blank;
  while (!value.empty()) {
    if (value.substr(0, 10) == "=?UTF-8?B?") {
      const auto end = value.find("?=", 10);
      if (!last_encoded) out += pending_blank;
      out += DecodeBase64(value.substr(10, end - 10));
      value.remove_prefix(end + 2);
      last_encoded = true;
      pending_blank.clear();
    } else if (value.front() == ' ') {
      pending_blank += ' ';
      value.remove_prefix(1);
    } else {
      out += pending_blank;
      pending_blank.clear();
      out += value.front();
      value.remove_prefix(1);
      last_encoded = false;
    }
  }
  return out + pending_blank;
}

class Mail : public testing::DemoDb {
 protected:
  void SetUp() override {
    DemoDb::SetUp();
    outbox_ = dir_ / "outbox";
    gen::SetOutboxFolder(outbox_);
    GLO::ATTACHMENTQ.Free();
    send_ = std::make_unique<EMAILPARAMTYPE>();
    session_ = std::make_unique<ui::Session>();
    scope_ = std::make_unique<ui::Session::Scope>(*session_);
  }
  void TearDown() override {
    scope_.reset();
    GLO::ATTACHMENTQ.Free();
    gen::SetOutboxFolder({});
    DemoDb::TearDown();
  }
  void Script(ui::Script s) {
    scope_.reset();
    session_ = std::make_unique<ui::Session>(std::move(s));
    scope_ = std::make_unique<ui::Session::Scope>(*session_);
  }
  fs::path File(std::string_view name, std::string_view contents) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << contents;
    return p;
  }
  void Attach(const fs::path& p) {
    GLO::ATTACHMENTQ.buffer.FileName = p.filename().string();
    GLO::ATTACHMENTQ.buffer.FullPath = p.string();
    GLO::ATTACHMENTQ.Add();
  }
  std::vector<fs::path> Messages() const {
    std::vector<fs::path> out;
    if (!fs::exists(outbox_)) return out;
    for (const auto& e : fs::directory_iterator(outbox_))
      if (e.path().extension() == ".eml") out.push_back(e.path());
    return out;
  }
  std::string Outcome() const { return fs::exists(outbox_ / "mail.txt") ? Slurp(outbox_ / "mail.txt") : ""; }
  void Settings(std::string_view text) { std::ofstream(dir_ / "mail.ini") << text; }

  EMAILPARAMTYPE& send() { return *send_; }
  fs::path outbox_;
  std::unique_ptr<EMAILPARAMTYPE> send_;  // 219,319 bytes: not on the stack
  EMAILBUFFERTYPE buffer_{};
  std::unique_ptr<ui::Session> session_;
  std::unique_ptr<ui::Session::Scope> scope_;
};

// The mail settings are the data folder's, also when the database is a
// server or a file elsewhere.
TEST(MailSettingsFile, LivesInTheDataFolderWhereverTheDatabaseIs) {
  const fs::path saved_db = DatabasePath();
  struct Case {
    const char* what;
    fs::path database;
    fs::path folder;  // the host's data folder; empty: none set
    fs::path expected;
  };
  const Case cases[] = {
      {"a file, no folder set", "/srv/shop/tolvan.db", {}, "/srv/shop/mail.ini"},
      {"a file elsewhere", "/srv/elsewhere/shop.db", "/home/ann/data", "/home/ann/data/mail.ini"},
      {"a server", "postgresql://ann@/shop?host=/run/postgresql", "/home/ann/data",
       "/home/ann/data/mail.ini"},
  };
  for (const auto& c : cases) {
    SetDatabasePath(c.database);
    SetDataFolder(c.folder);
    EXPECT_EQ(MailSettingsPath(), c.expected) << c.what;
  }
  // A server and no folder set: the data folder the environment names, never
  // a folder made of the server's address.
  SetDatabasePath("postgresql://ann@/shop?host=/run/postgresql");
  SetDataFolder({});
  const char* env = std::getenv("TOLVAN_DATA");
  const std::string kept = env ? env : "";
  setenv("TOLVAN_DATA", "/var/lib/tolvan", 1);
  EXPECT_EQ(MailSettingsPath(), fs::path("/var/lib/tolvan/mail.ini"));
  if (env)
    setenv("TOLVAN_DATA", kept.c_str(), 1);
  else
    unsetenv("TOLVAN_DATA");
  SetDatabasePath(saved_db);
}

TEST_F(Mail, MessageHoldsRecipientsCopiesBodyAndAttachmentsInOrder) {
  const auto pdf = File("1001.pdf", std::string("%PDF-1.4\n\x00\xff binary", 19));
  const auto terms = File("terms.txt", "Terms of trade");
  const auto tmpl = File("quote.txt", "Dear Sam,\nplease find our quotation attached.\n");
  Attach(pdf);
  Attach(terms);
  send().OUTPUTTO = "Email";
  send().TOADDRESS = "buyer@1.invalid";
  send().CCOTHERADDRESS = "office@1.invalid; buyer@1.invalid";
  send().BCCOTHERADDRESS = "archive@demo.invalid";
  send().CCREP = 1;
  send().REPUSER = "JSR";
  send().CCMGR = 1;
  send().MGRUSER = "";  // no manager: no copy
  send().OWNERUSER = "EST";
  send().SUBJECT = "Quotation 1001";
  send().TEMPLATE = tmpl.string();
  send().MESSAGETEXT = "not used when a template is read";
  send().PASSWORD = "never-read";

  const auto out = EMAILDIALOG(send(), buffer_);
  ASSERT_EQ(out.status, MailStatus::Written) << out.error;
  ASSERT_EQ(Messages().size(), 1u);
  EXPECT_EQ(out.file.filename(), "1001-1.eml");
  const Eml m{Slurp(out.file)};
  EXPECT_EQ(m.Header("To"), "buyer@1.invalid");
  EXPECT_EQ(m.Header("Cc"), "office@1.invalid, buyer@1.invalid, JSR@demo.invalid");
  EXPECT_EQ(m.Header("Bcc"), "archive@demo.invalid");
  EXPECT_EQ(m.Header("From"), "EST@demo.invalid");  // the owner, no settings to restrict it
  EXPECT_EQ(m.Header("Subject"), "Quotation 1001");
  EXPECT_NE(m.text.find("Dear Sam,\r\nplease find our quotation attached.\r\n"), std::string::npos);
  EXPECT_EQ(m.text.find("not used"), std::string::npos);
  EXPECT_EQ(m.text.find("never-read"), std::string::npos);
  const auto parts = m.Attachments();
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[0].first, "1001.pdf");
  EXPECT_EQ(parts[0].second, Slurp(pdf));
  EXPECT_EQ(parts[1].first, "terms.txt");
  EXPECT_EQ(parts[1].second, "Terms of trade");
  EXPECT_EQ(Outcome(), "written\t1001-1.eml\tbuyer@1.invalid\n");
}

// Without a template the group's text is the message's first part, before
// the named attachment; a message of the attachment alone (a report mailed
// with nothing typed) has no text part at all.
TEST_F(Mail, WithoutTemplateTheMessageTextAndTheNamedAttachmentAreUsed) {
  const auto report = File("labour.pdf", "%PDF");
  const struct {
    const char* text;
    const char* first_part;
  } cases[] = {
      {"Caf\xE9 report", "Content-Type: text/plain; charset=utf-8\r\n"},  // Windows-1252 in the group
      {"", "Content-Type: application/pdf\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    send_ = std::make_unique<EMAILPARAMTYPE>();
    send().TOADDRESS = "a@b.invalid";
    send().MESSAGETEXT = c.text;
    send().ATTACHMENTNAME = report.string();
    const auto out = EMAILDIALOG(send(), buffer_);
    ASSERT_EQ(out.status, MailStatus::Written) << out.error;
    const Eml m{Slurp(out.file)};
    EXPECT_EQ(m.text.find("Caf=C3=A9 report") != std::string::npos, *c.text != '\0') << m.text;
    EXPECT_EQ(m.Header("Subject"), "labour");
    ASSERT_EQ(m.Attachments().size(), 1u);
    EXPECT_EQ(m.Attachments()[0].first, "labour.pdf");
    // The parts: the text (when there is one), then the attachment.
    const std::string boundary = "\r\n--=_tolvan_";
    const auto first = m.text.find(boundary);
    ASSERT_NE(first, std::string::npos) << m.text;
    EXPECT_EQ(m.text.find(c.first_part, first), m.text.find("\r\n", first + 2) + 2) << m.text;
    EXPECT_EQ(m.text.find("text/plain") != std::string::npos, *c.text != '\0') << m.text;
  }
}

TEST_F(Mail, LineBreaksInHeadersRefuseTheMessage) {
  struct Case {
    const char* what;
    void (*set)(EMAILPARAMTYPE&);
  };
  const Case cases[] = {
      {"recipient", [](EMAILPARAMTYPE& s) { s.TOADDRESS = "a@b.invalid\r\nBcc: victim@x.invalid"; }},
      {"subject", [](EMAILPARAMTYPE& s) { s.SUBJECT = "Hi\nBcc: victim@x.invalid"; }},
      {"copy", [](EMAILPARAMTYPE& s) { s.CCOTHERADDRESS = "c@d.invalid\rX: y"; }},
      {"blind copy", [](EMAILPARAMTYPE& s) { s.BCCOTHERADDRESS = "c@d.invalid\nX: y"; }},
      {"sender", [](EMAILPARAMTYPE& s) { s.FROMADDRESS = "me@x.invalid\nX: y"; }},
  };
  for (const auto& c : cases) {
    send() = EMAILPARAMTYPE{};
    send().TOADDRESS = "a@b.invalid";
    c.set(send());
    const auto out = EMAILDIALOG(send(), buffer_);
    EXPECT_EQ(out.status, MailStatus::Refused) << c.what;
    EXPECT_NE(out.error.find("line break"), std::string::npos) << c.what;
  }
  EXPECT_TRUE(Messages().empty());
  // Each refusal is in the outbox's list, one line each, its fields safe.
  EXPECT_EQ(Outcome(),
            "refused\t-\ta@b.invalid  Bcc: victim@x.invalid\tThe recipient holds a line break.\n"
            "refused\t-\ta@b.invalid\tThe subject holds a line break.\n"
            "refused\t-\ta@b.invalid\tThe copy address holds a line break.\n"
            "refused\t-\ta@b.invalid\tThe blind copy address holds a line break.\n"
            "refused\t-\ta@b.invalid\tThe sender holds a line break.\n");
}

TEST_F(Mail, AttachmentsThatAreNotRegularFilesRefuseTheMessage) {
  fs::create_directories(dir_ / "folder.pdf");
  for (const fs::path& p : {dir_ / "missing.pdf", dir_ / "folder.pdf", fs::path("/dev/zero")}) {
    GLO::ATTACHMENTQ.Free();
    Attach(File("ok.pdf", "%PDF"));
    Attach(p);
    send().TOADDRESS = "a@b.invalid";
    const auto out = EMAILDIALOG(send(), buffer_);
    EXPECT_EQ(out.status, MailStatus::Refused) << p;
    EXPECT_NE(out.error.find(p.string()), std::string::npos) << out.error;
  }
  EXPECT_TRUE(Messages().empty());
}

TEST_F(Mail, TheDialogSendsReaddressesOrCancels) {
  struct Case {
    std::string script;  // as a script file has it
    bool written;
    std::string to;
  };
  const Case cases[] = {
      {"choose EMAILDIALOG send\n", true, "buyer@1.invalid"},
      {"choose EMAILDIALOG \"send to a@b.invalid\"\n", true, "a@b.invalid"},
      {"choose EMAILDIALOG cancel\n", false, ""},
      {"# unanswered\n", false, ""},
  };
  for (const auto& c : cases) {
    auto s = ui::Script::Parse(c.script);
    ASSERT_TRUE(s) << c.script;
    Script(std::move(*s));
    fs::remove_all(outbox_);
    send() = EMAILPARAMTYPE{};
    send().TOADDRESS = "buyer@1.invalid";
    send().DIALOG = 1;
    const auto out = EMAILDIALOG(send(), buffer_);
    ASSERT_EQ(Messages().size(), c.written ? 1u : 0u) << c.script;
    EXPECT_EQ(out.status, c.written ? MailStatus::Written : MailStatus::Cancelled);
    if (c.written) {
      EXPECT_EQ(Eml{Slurp(Messages()[0])}.Header("To"), c.to);
    }
  }
}

TEST_F(Mail, NoRecipientAfterTheDialogSendsNothing) {
  const auto out = EMAILDIALOG(send(), buffer_);
  EXPECT_EQ(out.status, MailStatus::Refused);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(Mail, FaxGoesToTheGatewayNeverToTheMailServer) {
  send().OUTPUTTO = "FAX";
  send().TOADDRESS = "+44 1632 960001";
  const auto out = EMAILDIALOG(send(), buffer_);
  ASSERT_EQ(out.status, MailStatus::Written) << out.error;
  const Eml m{Slurp(out.file)};
  EXPECT_EQ(m.Header("To"), "");
  EXPECT_EQ(m.Header("X-Fax-Number"), "+44 1632 960001");
}

TEST_F(Mail, SettingsDecideTheSenderAndWhetherTheMessageGoesOut) {
  const auto password = File("mail.secret", "s3cret-pass\n");
  fs::permissions(password, fs::perms::owner_read | fs::perms::owner_write);
  // Incomplete settings: written only; the sender must still be allowed.
  Settings("[Mail]\nSenders=sales@demo.invalid\n");
  send().TOADDRESS = "buyer@1.invalid";
  send().FROMADDRESS = "someone@else.invalid";
  auto out = EMAILDIALOG(send(), buffer_);
  ASSERT_EQ(out.status, MailStatus::Written);
  EXPECT_EQ(Eml{Slurp(out.file)}.Header("From"), "sales@demo.invalid");

  // Complete settings: sent over SMTP. Nothing listens here, so it fails,
  // is said so, and no secret shows anywhere.
  Settings("[Mail]\nServer=smtp://127.0.0.1:9\nUser=sales\nPasswordFile=" + password.string() +
           "\nSenders=Sales@demo.invalid\n");
  send().FROMADDRESS = "sales@demo.invalid";
  out = EMAILDIALOG(send(), buffer_);
  EXPECT_EQ(out.status, MailStatus::SendFailed);
  EXPECT_FALSE(out.file.empty());
  EXPECT_NE(Outcome().find("failed\t"), std::string::npos);
  std::string everything = Outcome() + out.error;
  for (const auto& m : session_->GetTranscript().Messages()) everything += m.text;
  for (const auto& l : session_->GetTranscript().Lines()) everything += l;
  for (const auto& f : Messages()) everything += Slurp(f);
  EXPECT_EQ(everything.find("s3cret"), std::string::npos);

  // A password file others may read is not used.
  fs::permissions(password, fs::perms::others_read, fs::perm_options::add);
  out = EMAILDIALOG(send(), buffer_);
  EXPECT_EQ(out.status, MailStatus::SendFailed);
  EXPECT_NE(out.error.find("readable by nobody else"), std::string::npos);
}

// A server the settings name in a scheme that is never used is not passed
// over in silence: no message goes out or is written as if it would, and the
// failure names the file and the server.
TEST_F(Mail, AServerOfAnotherSchemeRefusesTheMessageAloud) {
  for (const char* server :
       {"http://mail.example.invalid", "ftp://mail.example.invalid", "mail.example.invalid"}) {
    SCOPED_TRACE(server);
    Settings(std::string("[Mail]\nServer=") + server + "\nUser=sales\nSenders=sales@demo.invalid\n");
    send().TOADDRESS = "buyer@1.invalid";
    const std::size_t before = session_->GetTranscript().Messages().size();
    const auto out = EMAILDIALOG(send(), buffer_);
    EXPECT_EQ(out.status, MailStatus::Refused);
    EXPECT_TRUE(Messages().empty());
    const auto& said = session_->GetTranscript().Messages();
    ASSERT_EQ(said.size(), before + 1);
    EXPECT_TRUE(said.back().failure);
    EXPECT_NE(said.back().text.find(std::string("names the server ") + server), std::string::npos)
        << said.back().text;
    EXPECT_NE(said.back().text.find("mail.ini"), std::string::npos) << said.back().text;
  }
}

TEST_F(Mail, SmsIsOneLineInTheOutbox) {
  EXPECT_EQ(SENDSMSTEXT(send()), 0);  // no mobile
  EXPECT_FALSE(fs::exists(outbox_ / "sms.txt"));
  const auto tmpl = File("ready.txt", "Your job is ready.\nCollect at\tdesk");
  send().TOADDRESS = "07700 900123";
  send().COUNTRYCODE = "44";
  send().DISPLAYNAME = "Sam Buyer";
  send().SUBJECT = "SMS Message";
  send().TEMPLATE = tmpl.string();
  EXPECT_EQ(SENDSMSTEXT(send()), 1);
  send().DISPLAYNAME = "Sam\nBuyer";
  EXPECT_EQ(SENDSMSTEXT(send()), 0);
  EXPECT_EQ(Slurp(outbox_ / "sms.txt"),
            "07700 900123\t44\tSam Buyer\tSMS Message\tYour job is ready.\\nCollect at\\tdesk\n");
}

// A template's first line may give the subject, the run's subject (the
// document's name) standing in for "{subject}"; the line is not sent.
TEST_F(Mail, ATemplateGivesTheSubjectNamingTheDocument) {
  const struct {
    const char* what;
    std::string tmpl, subject, body;
  } cases[] = {
      {"a subject line", "Subject: Purchase order {subject}\n\nDear supplier,\nplease deliver.\n",
       "Purchase order 3001", "Dear supplier,\r\nplease deliver.\r\n"},
      {"any case, no blank line", "SUBJECT:Proof {subject} for approval\r\nPlease approve.\r\n",
       "Proof 3001 for approval", "Please approve.\r\n"},
      {"no subject line", "Dear supplier,\n", "3001", "Dear supplier,\r\n"},
  };
  for (const auto& c : cases) {
    fs::remove_all(outbox_);
    send() = EMAILPARAMTYPE{};
    send().TOADDRESS = "a@1.invalid";
    send().SUBJECT = "3001";
    send().TEMPLATE = File("porder.txt", c.tmpl).string();
    const auto out = EMAILDIALOG(send(), buffer_);
    ASSERT_EQ(out.status, MailStatus::Written) << c.what << ": " << out.error;
    const Eml m{Slurp(out.file)};
    EXPECT_EQ(m.Header("Subject"), c.subject) << c.what;
    EXPECT_NE(m.text.find("\r\n\r\n" + c.body), std::string::npos) << c.what << "\n" << m.text;
    EXPECT_EQ(m.text.find("ubject: P", m.text.find("\r\n\r\n")), std::string::npos) << c.what;
  }
}

// A text that ends with a line break sends the text, not an empty last line;
// line breaks inside it stay escaped.
TEST_F(Mail, SmsTextDropsTheTemplatesLastLineBreak) {
  send().TOADDRESS = "07700 900123";
  send().TEMPLATE = File("sms.txt", "Your order is on its way.\nCall us\n").string();
  EXPECT_EQ(SENDSMSTEXT(send()), 1);
  EXPECT_EQ(Slurp(outbox_ / "sms.txt"), "07700 900123\t\t\t\tYour order is on its way.\\nCall us\n");
}

// An attachment named outside ASCII reaches every reader under its own name:
// the extended parameter, an ASCII name for readers without it, header lines
// of at most 78; the message file keeps the name's letters.
TEST_F(Mail, AttachmentNamesOutsideAsciiReachEveryReader) {
  struct Case {
    const char* what;
    std::string cp1252;  // the name as the queue holds it
    std::string utf8;    // as a reader shows it
    std::string ascii;   // the plain parameter
    std::string stem;    // the message file's name before "-1.eml"
  };
  const Case cases[] = {
      {"accented letters",
       "\xDC"
       "berblick M\xE4rz Entwurf.pdf",
       "\xC3\x9C"
       "berblick M\xC3\xA4rz Entwurf.pdf",
       "Uberblick Marz Entwurf.pdf",
       "\xC3\x9C"
       "berblickM\xC3\xA4rzEntwurf"},
      {"a name longer than a line",
       "Angebot f\xFCr die Faltbl\xE4tter des Caf\xE9s \xD8"
       "deg\xE5rd, zweite \xDC"
       "berarbeitung \x80 M\xE4rz.pdf",
       "Angebot f\xC3\xBCr die Faltbl\xC3\xA4tter des Caf\xC3\xA9s \xC3\x98"
       "deg\xC3\xA5rd, zweite \xC3\x9C"
       "berarbeitung \xE2\x82\xAC M\xC3\xA4rz.pdf",
       "Angebot fur die Faltblatter des Cafes Odegard, zweite Uberarbeitung _ Marz.pdf",
       "Angebotf\xC3\xBCrdieFaltbl\xC3\xA4tterdesCaf\xC3\xA9s\xC3\x98"
       "deg\xC3\xA5rdzweite\xC3\x9C"
       "berarbei"},
  };
  for (const auto& c : cases) {
    fs::remove_all(outbox_);
    GLO::ATTACHMENTQ.Free();
    const fs::path file = File(c.utf8, "%PDF-1.4\n");
    GLO::ATTACHMENTQ.buffer.FileName = c.cp1252;
    GLO::ATTACHMENTQ.buffer.FullPath = (dir_ / "").string() + c.cp1252;
    GLO::ATTACHMENTQ.Add();
    send() = EMAILPARAMTYPE{};
    send().TOADDRESS = "a@1.invalid";
    const auto out = EMAILDIALOG(send(), buffer_);
    ASSERT_EQ(out.status, MailStatus::Written) << c.what << ": " << out.error;
    EXPECT_EQ(out.file.filename().string(), c.stem + "-1.eml") << c.what;
    const std::string text = Slurp(out.file);
    // The plain name, folded before a blank where its line would pass 78,
    // unfolds to the name whole.
    const auto plain = text.find(";\r\n filename=\"");
    ASSERT_NE(plain, std::string::npos) << c.what << "\n" << text;
    std::string unfolded = text.substr(plain + 14, text.find('"', plain + 14) - plain - 14);
    for (auto fold = unfolded.find("\r\n"); fold != std::string::npos; fold = unfolded.find("\r\n"))
      unfolded.erase(fold, 2);
    EXPECT_EQ(unfolded, c.ascii) << c.what;
    for (std::size_t from = 0, to; (to = text.find("\r\n", from)) != std::string::npos; from = to + 2)
      EXPECT_LE(to - from, 78u) << c.what << ": " << text.substr(from, to - from);
    const char* script =
        "import email, sys\n"
        "from email import policy\n"
        "m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=policy.default)\n"
        "for p in m.iter_attachments(): sys.stdout.write(p.get_filename() + '|' + str(len(p.defects)) + "
        "'\\n')\n"
        "sys.stdout.write(str(len(m.defects)))\n";
    EXPECT_EQ(tv::testing::RunTool({"/usr/bin/python3", "-c", script, out.file.string()}).out,
              c.utf8 + "|0\n0")
        << c.what;
  }
}

// A text outside ASCII goes quoted-printable: every line of the message
// ASCII and at most 76 long, and a reader gets the text back as written
// (an "=", a blank ending a line, a line longer than 76); an ASCII text
// stays 7bit.
TEST_F(Mail, TextsOutsideAsciiGoQuotedPrintable) {
  const struct {
    const char* what;
    std::string cp1252;  // the group's text
    std::string utf8;    // as a reader shows it
    const char* encoding;
  } cases[] = {
      {"accented letters", "Caf\xE9 au lait = 2 \r\nNext line \x80",
       "Caf\xC3\xA9 au lait = 2 \nNext line \xE2\x82\xAC", "quoted-printable"},
      {"a long line", std::string(70, 'x') + " M\xE4rz " + std::string(70, 'y'),
       std::string(70, 'x') + " M\xC3\xA4rz " + std::string(70, 'y'), "quoted-printable"},
      {"plain ASCII", "Ready", "Ready", "7bit"},
  };
  for (const auto& c : cases) {
    send() = EMAILPARAMTYPE{};
    send().TOADDRESS = "a@b.invalid";
    send().SUBJECT = "Text";
    send().MESSAGETEXT = c.cp1252;
    const auto out = EMAILDIALOG(send(), buffer_);
    ASSERT_EQ(out.status, MailStatus::Written) << c.what << ": " << out.error;
    const std::string text = Slurp(out.file);
    EXPECT_NE(text.find(std::string("Content-Transfer-Encoding: ") + c.encoding + "\r\n"), std::string::npos)
        << c.what << "\n"
        << text;
    for (std::size_t from = 0, to; (to = text.find("\r\n", from)) != std::string::npos; from = to + 2) {
      EXPECT_LE(to - from, 76u) << c.what << ": " << text.substr(from, to - from);
      for (std::size_t i = from; i < to; ++i) EXPECT_LT(static_cast<unsigned char>(text[i]), 0x80) << c.what;
    }
    const char* script =
        "import email, sys\n"
        "from email import policy\n"
        "m = email.message_from_binary_file(open(sys.argv[1], 'rb'), policy=policy.default)\n"
        "sys.stdout.write(m.get_body().get_content().rstrip('\\n'))\n";
    EXPECT_EQ(tv::testing::RunTool({"/usr/bin/python3", "-c", script, out.file.string()}).out, c.utf8)
        << c.what;
  }
}

// Names and subjects outside ASCII reach every reader as the same letters:
// encoded words of at most 75 characters on lines of at most 76.
TEST_F(Mail, NamesAndSubjectsOutsideAsciiAreEncodedWords) {
  struct Case {
    const char* what;
    std::string to;             // the group's Windows-1252
    std::string subject;        // the group's Windows-1252
    std::string to_shown;       // UTF-8, decoded
    std::string subject_shown;  // UTF-8, decoded
  };
  const std::string long_subject =
      "Faltbl\xE4tter f\xFCr Caf\xE9 \xD8"
      "deg\xE5rd \x96 Angebot 1001, Auflage 5000, zweiseitig, "
      "gefalzt, mit \x80 Preisen und Lieferung bis M\xE4rz";
  const Case cases[] = {
      {"a name outside ASCII", "J\xFCrgen M\xFCller <j@1.invalid>", "Quotation 1001",
       "J\xC3\xBCrgen M\xC3\xBCller <j@1.invalid>", "Quotation 1001"},
      {"a name with a comma", "\"Buyer, Sam\" <sam@1.invalid>", "Caf\xE9", "\"Buyer, Sam\" <sam@1.invalid>",
       "Caf\xC3\xA9"},
      {"a long subject", "a@1.invalid", long_subject, "a@1.invalid",
       "Faltbl\xC3\xA4tter f\xC3\xBCr Caf\xC3\xA9 \xC3\x98"
       "deg\xC3\xA5rd \xE2\x80\x93 Angebot 1001, Auflage 5000, "
       "zweiseitig, gefalzt, mit \xE2\x82\xAC Preisen und Lieferung bis M\xC3\xA4rz"},
      {"a subject that looks encoded", "a@1.invalid", "=?UTF-8?B?SGk=?=", "a@1.invalid", "=?UTF-8?B?SGk=?="},
  };
  for (const auto& c : cases) {
    send() = EMAILPARAMTYPE{};
    send().TOADDRESS = c.to;
    send().SUBJECT = c.subject;
    const auto out = EMAILDIALOG(send(), buffer_);
    ASSERT_EQ(out.status, MailStatus::Written) << c.what << ": " << out.error;
    const Eml m{Slurp(out.file)};
    EXPECT_EQ(Decoded(m.Header("To")), c.to_shown) << c.what;
    EXPECT_EQ(Decoded(m.Header("Subject")), c.subject_shown) << c.what;
    const std::string head = m.text.substr(0, m.text.find("\r\n\r\n") + 2);
    for (std::size_t from = 0, to; from < head.size(); from = to + 2) {
      to = head.find("\r\n", from);
      const std::string line = head.substr(from, to - from);
      EXPECT_LE(line.size(), 76u) << c.what << ": " << line;
      for (char ch : line) EXPECT_LT(static_cast<unsigned char>(ch), 0x80) << c.what << ": " << line;
      for (auto w = line.find("=?"); w != std::string::npos; w = line.find("=?", w + 2)) {
        const auto end = line.find("?=", w + 10);
        if (line.compare(w, 10, "=?UTF-8?B?") == 0) {
          EXPECT_LE(end + 2 - w, 75u) << line;
        }
      }
    }
  }
}

// An address that a header or a server would misread refuses its message:
// nothing is written, the outbox's list says why, the run learns of it.
TEST_F(Mail, AddressesThatCannotBeCarriedRefuseTheMessage) {
  struct Case {
    const char* what;
    void (*set)(EMAILPARAMTYPE&);
    const char* why;
  };
  const Case cases[] = {
      {"a local part outside ASCII", [](EMAILPARAMTYPE& s) { s.TOADDRESS = "j\xFCrgen@1.invalid"; },
       "outside ASCII before the @"},
      {"a blank in the address", [](EMAILPARAMTYPE& s) { s.TOADDRESS = "sam buyer@1.invalid"; }, "blank"},
      {"a closing bracket", [](EMAILPARAMTYPE& s) { s.TOADDRESS = "sam@1.invalid>"; }, "blank or one of"},
      {"text after the bracket", [](EMAILPARAMTYPE& s) { s.TOADDRESS = "Sam <sam@1.invalid> x@y.invalid"; },
       "name <address>"},
      {"a tab in a copy", [](EMAILPARAMTYPE& s) { s.CCOTHERADDRESS = "c\t@1.invalid"; }, "blank"},
      {"no @ in a blind copy", [](EMAILPARAMTYPE& s) { s.BCCOTHERADDRESS = "archive"; },
       "not an e-mail address"},
  };
  for (const auto& c : cases) {
    fs::remove_all(outbox_);
    send() = EMAILPARAMTYPE{};
    send().TOADDRESS = "a@b.invalid";
    c.set(send());
    const auto messages = session_->GetTranscript().Messages().size();
    const auto out = EMAILDIALOG(send(), buffer_);
    EXPECT_EQ(out.status, MailStatus::Refused) << c.what;
    EXPECT_NE(out.error.find(c.why), std::string::npos) << c.what << ": " << out.error;
    EXPECT_TRUE(Messages().empty()) << c.what;
    const std::string list = Outcome();
    EXPECT_EQ(list.rfind("refused\t-\t", 0), 0u) << c.what << ": " << list;
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 1) << c.what;
    EXPECT_EQ(std::count(list.begin(), list.end(), '\t'), 3) << c.what << ": " << list;
    ASSERT_GT(session_->GetTranscript().Messages().size(), messages) << c.what;
    EXPECT_TRUE(session_->GetTranscript().Messages().back().failure) << c.what;
  }
}

// Every message that was not sent is a failure of the run, naming the
// document it carries.
TEST_F(Mail, MessagesNotSentAreFailuresNamingTheirDocument) {
  const auto password = File("mail.secret", "pw\n");
  fs::permissions(password, fs::perms::owner_read | fs::perms::owner_write);
  struct Case {
    const char* what;
    std::string script;
    std::string settings;
    MailStatus status;
  };
  const Case cases[] = {
      {"cancelled dialog", "choose EMAILDIALOG cancel\n", "", MailStatus::Cancelled},
      {"unanswered dialog", "# none\n", "", MailStatus::Cancelled},
      {"unreachable server", "choose EMAILDIALOG send\n",
       "[Mail]\nServer=smtp://127.0.0.1:9\nUser=u\nPasswordFile=" + password.string() +
           "\nSenders=s@demo.invalid\n",
       MailStatus::SendFailed},
      {"a line break", "choose EMAILDIALOG send\n", "", MailStatus::Refused},
  };
  for (const auto& c : cases) {
    auto script = ui::Script::Parse(c.script);
    ASSERT_TRUE(script);
    Script(std::move(*script));
    Settings(c.settings);
    GLO::ATTACHMENTQ.Free();
    Attach(File("1001.pdf", "%PDF"));
    send() = EMAILPARAMTYPE{};
    send().TOADDRESS = "buyer@1.invalid";
    send().FROMADDRESS = "s@demo.invalid";
    send().DIALOG = 1;
    if (c.status == MailStatus::Refused) send().CCOTHERADDRESS = "a@b.invalid\nBcc: x@y.invalid";
    const auto out = EMAILDIALOG(send(), buffer_);
    EXPECT_EQ(out.status, c.status) << c.what;
    const auto& shown = session_->GetTranscript().Messages();
    ASSERT_FALSE(shown.empty()) << c.what;
    EXPECT_TRUE(shown.back().failure) << c.what;
    EXPECT_EQ(shown.back().caption, "E-mail not sent") << c.what;
    EXPECT_NE(shown.back().text.find("|1001.pdf: "), std::string::npos)
        << c.what << ": " << shown.back().text;
  }
  // A subject the procedure gave names the document, whatever goes with it.
  Script({});
  GLO::ATTACHMENTQ.Free();
  Attach(File("Invoice_INV-9001.pdf", "%PDF"));
  send() = EMAILPARAMTYPE{};
  send().SUBJECT = "5007";
  EXPECT_EQ(EMAILDIALOG(send(), buffer_).status, MailStatus::Refused);  // no recipient
  EXPECT_EQ(session_->GetTranscript().Messages().back().text.rfind("|5007: ", 0), 0u)
      << session_->GetTranscript().Messages().back().text;
  Settings("");
}

// Without an address of its own, the message is signed by the logged-in user.
TEST_F(Mail, TheLoggedInUserSignsBeforeTheFallback) {
  const std::string login(GLO::NONTHREADED.LoginUser.view());
  GLO::NONTHREADED.LoginUser = "ADM";
  send().TOADDRESS = "a@b.invalid";
  const auto out = EMAILDIALOG(send(), buffer_);
  GLO::NONTHREADED.LoginUser = login;
  ASSERT_EQ(out.status, MailStatus::Written) << out.error;
  EXPECT_EQ(Eml{Slurp(out.file)}.Header("From"), "ADM@demo.invalid");
}

// sms.txt keeps five columns whatever the fields hold; a mobile number must
// be one.
TEST_F(Mail, SmsFieldsNeverShiftTheColumns) {
  struct Case {
    const char* what;
    std::string mobile, name;
    bool recorded;
    std::string line;
  };
  const Case cases[] = {
      {"a tab in the name", "07700 900123", "Sam\tBuyer", true,
       "07700 900123\t44\tSam\\tBuyer\tSMS Message\tReady\n"},
      {"a backslash in the name", "+44 (0)7700-900123", "Sam\\Buyer", true,
       "+44 (0)7700-900123\t44\tSam\\\\Buyer\tSMS Message\tReady\n"},
      {"a tab in the mobile", "07700\t900123", "Sam", false, ""},
      {"a mobile of plain text", "call reception", "Sam", false, ""},
      {"a line break in the mobile", "07700\r\n900123", "Sam", false, ""},
  };
  for (const auto& c : cases) {
    fs::remove_all(outbox_);
    send() = EMAILPARAMTYPE{};
    send().TOADDRESS = c.mobile;
    send().COUNTRYCODE = "44";
    send().DISPLAYNAME = c.name;
    send().SUBJECT = "SMS Message";
    send().MESSAGETEXT = "Ready";
    EXPECT_EQ(SENDSMSTEXT(send()), c.recorded ? 1 : 0) << c.what;
    EXPECT_EQ(fs::exists(outbox_ / "sms.txt") ? Slurp(outbox_ / "sms.txt") : "", c.line) << c.what;
    if (!c.recorded) {
      ASSERT_FALSE(session_->GetTranscript().Messages().empty()) << c.what;
      EXPECT_TRUE(session_->GetTranscript().Messages().back().failure) << c.what;
    }
  }
}

TEST_F(Mail, AssignBuffersTakesTheIdsOfTheLoadedRecords) {
  QTE.QuoteID = 7;
  CLI.ClientID = 3;
  CON.ContactID = 0;
  ASSIGNBUFFERS(buffer_, 0);
  EXPECT_EQ(buffer_.EMAILQUOTEID.get(), 7);
  EXPECT_EQ(buffer_.EMAILQUOTESTATE.get(), 1);
  EXPECT_EQ(buffer_.EMAILCLIENTID.get(), 3);
  EXPECT_EQ(buffer_.EMAILCONTACTSTATE.get(), 0);
}

TEST(MailParts, FilePartsByBits) {
  struct Case {
    const char* path;
    int part;
    const char* want;
  };
  const Case cases[] = {
      {"C:\\Docs\\quotes\\10011.pdf", 12, "10011.pdf"},
      {"/data/quotes/10011.pdf", 12, "10011.pdf"},
      {"/data/quotes/10011.pdf", 4, "10011"},
      {"/data/quotes/10011.pdf", 8, ".pdf"},
      {"/data/quotes/10011.pdf", 2, "/data/quotes/"},
      {"C:\\Docs\\a.b.txt", 15, "C:\\Docs\\a.b.txt"},
      {"plain", 12, "plain"},
      {"folder/", 12, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(GETFILEPART(c.path, c.part), c.want) << c.path << " " << c.part;
}

}  // namespace
}  // namespace tv::dictionary
