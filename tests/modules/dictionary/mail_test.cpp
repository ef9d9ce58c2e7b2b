// The mail services: messages written to the outbox as RFC 5322 files, read
// back here; refusals of unsafe input; the dialog as the script answers it;
// SMS lines; the buffer filler and the file-name parts.
#include "modules/dictionary/mail.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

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
  std::string Header(std::string_view name) const {
    const std::string key = "\r\n" + std::string(name) + ": ";
    auto head = "\r\n" + text.substr(0, text.find("\r\n\r\n"));
    auto at = head.find(key);
    if (at == std::string::npos) return {};
    at += key.size();
    return head.substr(at, head.find("\r\n", at) - at);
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
      {"a server", "postgresql://ann@/shop?host=/run/postgresql", "/home/ann/data", "/home/ann/data/mail.ini"},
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
  if (env) setenv("TOLVAN_DATA", kept.c_str(), 1); else unsetenv("TOLVAN_DATA");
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

TEST_F(Mail, WithoutTemplateTheMessageTextAndTheNamedAttachmentAreUsed) {
  const auto report = File("labour.pdf", "%PDF");
  send().TOADDRESS = "a@b.invalid";
  send().MESSAGETEXT = "Caf\xE9 report";  // Windows-1252 in the group
  send().ATTACHMENTNAME = report.string();
  const auto out = EMAILDIALOG(send(), buffer_);
  ASSERT_EQ(out.status, MailStatus::Written) << out.error;
  const Eml m{Slurp(out.file)};
  EXPECT_NE(m.text.find("Caf\xC3\xA9 report"), std::string::npos);
  EXPECT_EQ(m.Header("Subject"), "labour");
  ASSERT_EQ(m.Attachments().size(), 1u);
  EXPECT_EQ(m.Attachments()[0].first, "labour.pdf");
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
  EXPECT_EQ(Outcome(), "");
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
  for (const char* server : {"http://mail.example.invalid", "ftp://mail.example.invalid", "mail.example.invalid"}) {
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
    EXPECT_NE(said.back().text.find(std::string("names the server ") + server), std::string::npos) << said.back().text;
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
