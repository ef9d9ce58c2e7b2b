// The offer to e-mail a report's file: asked only for a file that exists and
// fits, No by default, and on Yes the e-mail dialog with fresh groups that
// name the file, read back from the message the dialog wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "library/framework/EmailReport_report.h"
#include "library/framework/lifecycle.h"
#include "platform/gen/shell_verbs.h"
#include "platform/ui/session.h"
#include "tests/modules/dictionary/demo_fixture.h"

namespace tv::lib {
namespace {

namespace fs = std::filesystem;
namespace dict = tv::dictionary;

constexpr const char* kQuestion = "Would you like to email this report as an attachment?";

class EmailReportTest : public dict::testing::DemoDb {
 protected:
  void SetUp() override {
    DemoDb::SetUp();
    gen::SetOutboxFolder(dir_ / "outbox");
    dict::GLO::ATTACHMENTQ.Free();
    Play("");
    report_ = dir_ / "labour.pdf";
    std::ofstream(report_) << "%PDF-1.4\n";
  }
  void TearDown() override {
    scope_.reset();
    gen::SetOutboxFolder({});
    DemoDb::TearDown();
  }
  void Play(std::string_view text) {
    scope_.reset();
    auto script = ui::Script::Parse(text);
    ASSERT_TRUE(script) << text;
    session_ = std::make_unique<ui::Session>(std::move(*script));
    scope_ = std::make_unique<ui::Session::Scope>(*session_);
  }
  const std::vector<ui::MessageRecord>& Shown() { return session_->GetTranscript().Messages(); }
  int Asked() {
    int n = 0;
    for (const auto& m : Shown()) n += m.text == kQuestion;
    return n;
  }
  bool Said(std::string_view what) {
    for (const auto& m : Shown())
      if (m.text.find(what) != std::string::npos) return true;
    return false;
  }
  fs::path report_;
  std::unique_ptr<ui::Session> session_;
  std::unique_ptr<ui::Session::Scope> scope_;
};

TEST_F(EmailReportTest, YesOpensTheDialogWithTheFileAttached) {
  Play("answer Yes\nchoose EMAILDIALOG \"send to buyer@1.invalid\"\n");
  EmailReportCall seen;
  ASSERT_TRUE(EmailReport(report_.string(), &seen));
  ASSERT_EQ(Shown().size(), 1u);
  const auto& q = Shown()[0];
  EXPECT_EQ(q.text, kQuestion);
  EXPECT_EQ(q.caption, "Email report?");
  EXPECT_EQ(q.icon, ui::icon::Exclamation);
  EXPECT_EQ(q.buttons, ui::button::Yes | ui::button::No);
  EXPECT_EQ(q.default_button, ui::button::No);
  // The four fields, and nothing the caller left anywhere else.
  ASSERT_NE(seen.send, nullptr);
  EXPECT_EQ(seen.send->DIALOG, 1);
  EXPECT_EQ(seen.send->NOTIFY, 0);
  EXPECT_EQ(seen.send->ATTACHMENTNAME.str(), report_.string());
  EXPECT_EQ(seen.send->THREADNO, ThreadNumber());
  EXPECT_EQ(seen.send->SUBJECT.str(), "");
  EXPECT_EQ(seen.send->OUTPUTTO.str(), "");
  EXPECT_EQ(seen.buffer->EMAILQUOTEID, 0);
  // The dialog wrote the message with the report attached.
  ASSERT_EQ(seen.outcome.status, dict::MailStatus::Written) << seen.outcome.error;
  std::ifstream in(seen.outcome.file, std::ios::binary);
  std::stringstream eml;
  eml << in.rdbuf();
  EXPECT_NE(eml.str().find("filename=\"labour.pdf\""), std::string::npos) << eml.str();
}

// The path is the report's text (Windows-1252); the file is found by the
// name the system gives it, and the message is signed by the logged-in user.
TEST_F(EmailReportTest, AFileNamedOutsideAsciiIsFoundAndSentByTheUser) {
  const fs::path named = dir_ /
                         "\xC3\x9C"
                         "berblick M\xC3\xA4rz.pdf";  // as the system names it
  std::ofstream(named) << "%PDF-1.4\n";
  const std::string login(dict::GLO::NONTHREADED.LoginUser.view());
  dict::GLO::NONTHREADED.LoginUser = "ADM";
  Play("answer Yes\nchoose EMAILDIALOG \"send to buyer@1.invalid\"\n");
  EmailReportCall seen;
  const bool asked = EmailReport((dir_ / "\xDC"
                                         "berblick M\xE4rz.pdf")
                                     .string(),
                                 &seen);
  dict::GLO::NONTHREADED.LoginUser = login;
  ASSERT_TRUE(asked);
  ASSERT_EQ(seen.outcome.status, dict::MailStatus::Written) << seen.outcome.error;
  std::ifstream in(seen.outcome.file, std::ios::binary);
  std::stringstream eml;
  eml << in.rdbuf();
  EXPECT_NE(eml.str().find("filename*=UTF-8''%C3%9Cberblick%20M%C3%A4rz.pdf"), std::string::npos)
      << eml.str();
  EXPECT_NE(eml.str().find("\r\nSubject: =?UTF-8?B?"), std::string::npos) << eml.str();
  EXPECT_EQ(eml.str().rfind("From: ADM@demo.invalid\r\n", 0), 0u) << eml.str();
}

TEST_F(EmailReportTest, NoOrTheDefaultOpensNothing) {
  for (const char* script : {"answer No\n", "# Enter takes the default\n"}) {
    SCOPED_TRACE(script);
    Play(script);
    EmailReportCall seen;
    EXPECT_FALSE(EmailReport(report_.string(), &seen));
    EXPECT_EQ(Asked(), 1);
    EXPECT_EQ(seen.send, nullptr);
    EXPECT_FALSE(fs::exists(dir_ / "outbox"));
  }
}

// A path that names no file, or one too long for the attachment name, is
// neither asked about nor attached cut short: it is said.
TEST_F(EmailReportTest, AMissingFileOrALongPathIsSaidNotOffered) {
  fs::path deep = dir_;
  for (char c : {'a', 'b', 'c'}) deep /= std::string(180, c);
  fs::create_directories(deep);
  const fs::path long_file = deep / "report.pdf";
  std::ofstream(long_file) << "%PDF-1.4\n";
  ASSERT_GT(long_file.string().size(), 512u);
  struct Case {
    std::string path, says;
  };
  const Case cases[] = {
      {(dir_ / "never-written.pdf").string(), "EmailReport: no report to e-mail"},
      {"", "EmailReport: no report to e-mail"},
      {dir_.string(), "EmailReport: no report to e-mail"},  // a folder
      {long_file.string(), "EmailReport: the report's path is too long to attach"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    Play("answer Yes\nchoose EMAILDIALOG \"send to buyer@1.invalid\"\n");
    EXPECT_FALSE(EmailReport(c.path));
    EXPECT_EQ(Asked(), 0);
    EXPECT_TRUE(Said(c.says));
    EXPECT_FALSE(fs::exists(dir_ / "outbox"));
  }
}

}  // namespace
}  // namespace tv::lib
