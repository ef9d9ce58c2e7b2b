// The printed acknowledgements run in the process on the demo database: the
// Pause button stops the record process until Restart, which brings the
// timer's interval back; the user's job tags are done with once a run
// started and kept when it never started. Both twins' output: the preview,
// the attachments printed or mailed, the previewer's PDF target and the
// web-portal task.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "library/documents/acknowledgements/PrintAcknowledgements_report.h"
#include "library/documents/document_member_reads.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/tags.h"
#include "platform/core/resource.h"
#include "platform/data/file.h"
#include "platform/designer/runtime.h"
#include "platform/gen/report_generator.h"
#include "platform/gen/shell_verbs.h"
#include "platform/ini/ini.h"
#include "platform/ui/script.h"
#include "platform/ui/session.h"
#include "tests/support/library_demo.h"
#include "tests/support/read_back.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;
namespace fs = std::filesystem;

constexpr std::int32_t kJobs = 4;  // the job tag set

class PrintedAcknowledgements : public tv::testing::LibraryDemoTest {
 protected:
  PrintedAcknowledgements() : LibraryDemoTest({.prefix = "ackrun", .tag_sets = {kJobs}}) {}
  void SetUp() override {
    RegisterLibraryResources({"report$PrintAcknowledgements_report"});
    dict::GLO::THREADED.PrintMode = 0;
    LibraryDemoTest::SetUp();
  }
  void TearDown() override {
    dict::GLO::THREADED.PrintMode = 0;
    dict::GLO::NONTHREADED.AttachmentsFolder = "";
    gen::SetOutboxFolder({});
    gen::SetFileNameAsker(nullptr);
    LibraryDemoTest::TearDown();
  }

  // Tags the jobs and runs the printed twin to PDF with the script.
  int Run(const std::vector<std::int32_t>& jobs, const std::string& steps) {
    OutputRequest request{};
    request.OUTPUTTO = "PDF";
    return Run(jobs, steps, request);
  }
  int Run(const std::vector<std::int32_t>& jobs, const std::string& steps, const OutputRequest& request) {
    for (auto id : jobs) dict::SetTag_PtrM(kJobs, id);
    auto script = ui::Script::Parse(steps);
    EXPECT_TRUE(script) << steps;
    session_ = std::make_unique<ui::Session>(std::move(*script));
    ui::Session::Scope in(*session_);
    PrintAcknowledgements(request);
    return dict::GlobalResponse;
  }
  // The job's own attachment, asking first, in the attachments folder; a
  // standing one in the INI list; the hand-offs go to the test's outbox.
  void Attachments() {
    dict::GLO::NONTHREADED.AttachmentsFolder = (dir_ / "attachments").string();
    fs::create_directories(dir_ / "attachments" / "orders");
    std::ofstream(dir_ / "attachments" / "orders" / "proof-sheet.pdf") << "%PDF-1.4 proof\n";
    std::ofstream(dir_ / "standing-terms.pdf") << "%PDF-1.4 terms\n";
    PutIni("SelectAcknowledgements", "Attachment1", Value((dir_ / "standing-terms.pdf").string()),
           dict::GLO::LocalINIFile.view());
    auto& att = dict::Access::ATTACHMENTS;
    ASSERT_EQ(att.Open(), 0);
    att.Clear();
    dict::ATT.AttachmentID = 5901;
    dict::ATT.OrderID = 5001;
    dict::ATT.FileName = "proof-sheet.pdf";
    dict::ATT.Output = 1;
    dict::ATT.Prompt = 1;
    ASSERT_EQ(att.Insert(), 0);
    att.Close();
    gen::SetOutboxFolder(dir_ / "outbox");
  }
  std::string Outbox(std::string_view name) const {
    const fs::path file = dir_ / "outbox" / name;
    return fs::exists(file) ? tv::testing::Slurp(file) : std::string();
  }
  std::string Mails() const {
    std::string all;
    if (fs::is_directory(dir_ / "outbox"))
      for (const auto& e : fs::directory_iterator(dir_ / "outbox"))
        if (e.path().extension() == ".eml") all += tv::testing::Slurp(e.path());
    return all;
  }
  bool Written(int job) const {
    return fs::exists(dir_ / "documents" / "orders" / (std::to_string(job) + ".pdf"));
  }
  std::string Transcript() const {
    std::string all;
    for (const auto& l : session_->GetTranscript().Lines()) all += l + "\n";
    return all;
  }
};

TEST_F(PrintedAcknowledgements, PauseHoldsTheJobsUntilRestart) {
  // Paused before the first timer: nothing is read until the restart, and
  // the run then completes with every job.
  EXPECT_EQ(Run({5001, 5009}, "window P1$PROGRESSWINDOW\npress Pause\npress Restart\n"), 1);
  EXPECT_TRUE(Written(5001));
  EXPECT_TRUE(Written(5009));
  const std::string t = Transcript();
  EXPECT_NE(t.find("6 \"Pause\""), std::string::npos) << t;
  EXPECT_NE(t.find("6 \"&Restart\""), std::string::npos) << t;
}

TEST_F(PrintedAcknowledgements, PausedThenCancelledPrintsNothing) {
  EXPECT_EQ(Run({5001}, "window P1$PROGRESSWINDOW\npress Pause\npress Cancel\n"), 2);
  EXPECT_FALSE(Written(5001));
}

TEST_F(PrintedAcknowledgements, ARunThatStartedIsDoneWithTheTagsOneThatDidNotKeepsThem) {
  // The printer dialog cancelled: the run never starts and the tags stay.
  dict::GLO::THREADED.PrintMode = 1;
  EXPECT_EQ(Run({5001, 5009}, ""), 2);
  EXPECT_FALSE(Written(5001));
  EXPECT_EQ(dict::CNTTAG_PTRM(kJobs), 2);
  // A run that went on: the tags were printed.
  dict::GLO::THREADED.PrintMode = 0;
  EXPECT_EQ(Run({}, ""), 1);
  EXPECT_TRUE(Written(5001));
  EXPECT_TRUE(Written(5009));
  EXPECT_EQ(dict::CNTTAG_PTRM(kJobs), 0);
}

// The printed twin previews whatever the output method, asks for no
// hardcopy and mails nothing of the job; once the preview completed it
// prints the job's own attachments, asking as an attachment that asks first
// says, and the standing list only when the request asks for it.
TEST_F(PrintedAcknowledgements, PreviewedWhateverTheMethodThenTheAttachmentsPrinted) {
  Attachments();
  struct Case {
    const char* method;
    const char* preview;  // how the user leaves the previewer
    int attachments;      // the request's ATTACHMENTS
    bool printed;         // the attachments went to the printer
  } cases[] = {
      {"PRINT", "close", 0, true}, {"PDF", "close", 0, true},  {"EMAIL", "close", 1, true},
      {"FAX", "close", 0, true},   {"PDF", "abort", 1, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.method) + " " + c.preview);
    fs::remove_all(dir_ / "outbox");
    fs::remove_all(dir_ / "documents");
    OutputRequest request{};
    request.OUTPUTTO = c.method;
    request.HARDCOPY = 1;
    request.ATTACHMENTS = static_cast<std::uint8_t>(c.attachments);
    Run({5001}, std::string("choose RPM_REPORTPREVIEW ") + c.preview + "\n", request);
    const std::string t = Transcript();
    EXPECT_TRUE(tv::testing::Has(t, "preview of PrintAcknowledgements")) << t;
    // The PDF is there whatever became of the preview.
    EXPECT_TRUE(Written(5001));
    int hardcopy = 0, asked = 0;
    for (const auto& m : session_->GetTranscript().Messages()) {
      hardcopy += m.caption == "Print hardcopy";
      if (m.caption == "Print attachment?") {
        ++asked;
        EXPECT_EQ(m.text, "Do you want to this print the following attachment?\r\n\r\nproof-sheet.pdf");
      }
    }
    EXPECT_EQ(hardcopy, 0);
    EXPECT_EQ(asked, c.printed ? 1 : 0);
    const std::string shell = Outbox("shell.txt");
    EXPECT_EQ(tv::testing::Has(shell, "proof-sheet.pdf"), c.printed) << shell;
    EXPECT_EQ(tv::testing::Has(shell, "standing-terms.pdf"), c.printed && c.attachments == 1) << shell;
    EXPECT_EQ(Mails(), "");
  }
}

// The previewer's PDF target describes a plain report of the procedure.
TEST_F(PrintedAcknowledgements, ThePreviewersPdfTargetNamesTheProcedure) {
  gen::SetFileNameAsker([this](const gen::ReportGenerator& g) {
    return (dir_ / ("saved" + std::string(g.Extension()))).string();
  });
  OutputRequest request{};
  request.OUTPUTTO = "PRINT";
  EXPECT_EQ(Run({5001}, "choose RPM_REPORTPREVIEW \"save PDF\"\nchoose RPM_REPORTPREVIEW close\n", request),
            1);
  ASSERT_TRUE(fs::exists(dir_ / "saved.pdf")) << Transcript();
  const std::string info = "\n" + tv::testing::RunTool({"pdfinfo", (dir_ / "saved.pdf").string()}).out;
  auto field = [&info](const std::string& name) {
    auto at = info.find("\n" + name + ":");
    if (at == std::string::npos) return std::string();
    at = info.find_first_not_of(' ', at + name.size() + 2);
    return info.substr(at, info.find('\n', at) - at);
  };
  EXPECT_EQ(field("Title"), "KQ Report") << info;
  EXPECT_EQ(field("Author"), "report");
  EXPECT_EQ(field("Subject"), "PrintAcknowledgements");
  EXPECT_EQ(field("Keywords"), "PrintAcknowledgements");
}

// The PDF twin mails the job's own attachments whatever ATTACHMENTS says
// (it governs the standing list alone), and the written PDF's web-portal
// task is an order's of subtype "Order".
TEST_F(PrintedAcknowledgements, ThePdfTwinMailsTheJobsAttachmentsAndLogsAnOrderTask) {
  Attachments();
  for (const int asked : {0, 1}) {
    SCOPED_TRACE(asked);
    fs::remove_all(dir_ / "outbox");
    dict::ORD.OrderID = 5001;
    OutputRequest request{};
    request.OUTPUTTO = "EMAIL";
    request.INCLUDEDOC = 1;
    request.OVERWRITE = 1;
    request.SENDDIALOG = 1;
    request.ATTACHMENTS = static_cast<std::uint8_t>(asked);
    auto script = ui::Script::Parse("choose EMAILDIALOG \"send to buyer@1.invalid\"\n");
    ASSERT_TRUE(script);
    session_ = std::make_unique<ui::Session>(std::move(*script));
    ui::Session::Scope in(*session_);
    const std::string path = PDFAcknowledgements(request);
    ASSERT_FALSE(path.empty()) << Transcript();
    const std::string mails = Mails();
    ASSERT_FALSE(mails.empty()) << Transcript();
    EXPECT_TRUE(tv::testing::Has(mails, "5001.pdf"));
    EXPECT_TRUE(tv::testing::Has(mails, "proof-sheet.pdf"));
    EXPECT_EQ(tv::testing::Has(mails, "standing-terms.pdf"), asked == 1);
  }
  auto& tasks = dict::Access::WEBTASK;
  ASSERT_EQ(tasks.Open(), 0);
  tasks.Clear();
  int found = 0;
  if (tasks.SetKeyFrom(dict::WTSK_TaskIDKey) == 0)
    while (tasks.Next() == 0) {
      if (dict::WTSK.RecordID != 5001) continue;
      ++found;
      EXPECT_EQ(std::string(dict::WTSK.TaskType.clipped()), "Order");
      EXPECT_EQ(std::string(dict::WTSK.SubType.clipped()), "Order");
    }
  tasks.Close();
  EXPECT_EQ(found, 2);
}

// A default design the report type names but the database lacks ends the
// PDF twin with "Layout not found/selected": no list of designs is offered
// and nothing is written.
TEST_F(PrintedAcknowledgements, ADefaultDesignThatIsGoneOpensNoPicker) {
  ASSERT_TRUE(db_->Exec("UPDATE R_TYPES SET StandardDesign=987654 WHERE TypeName='Acknowledgements'").ok());
  auto& jobs = dict::Access::ORDERS;
  ASSERT_EQ(jobs.Open(), 0);
  jobs.Clear();
  dict::ORD.OrderID = 5001;
  ASSERT_EQ(jobs.TryFetch(dict::ORD_OrderIDKey), 0);
  session_ = std::make_unique<ui::Session>();
  {
    ui::Session::Scope in(*session_);
    OutputRequest request{};
    request.OUTPUTTO = "PDF";
    PDFAcknowledgements(request);
  }
  jobs.Close();
  EXPECT_NE(dict::GlobalResponse, 1);
  EXPECT_FALSE(Written(5001));
  const std::string t = Transcript();
  EXPECT_TRUE(t.find("Layout not found/selected") != std::string::npos) << t;
  EXPECT_EQ(t.find("SELECTDESIGN"), std::string::npos) << t;
}

// The fields an acknowledgement's design prints of its job and its client,
// and no step of the kind reads, come with those records read narrowed all
// the same: the acknowledgement prints as it does read whole.
TEST_F(PrintedAcknowledgements, FieldsOnlyTheDesignPrintsComeWithTheNarrowedReads) {
  const auto reads = DocumentMemberReads();
  ASSERT_EQ(std::find(reads.begin(), reads.end(), std::string_view("CLI:Name")), reads.end());
  ASSERT_TRUE(db_->Exec("UPDATE ORDERS SET DTown = 'Narrowtown' WHERE OrderID = 5001").ok());
  ASSERT_TRUE(db_->Exec("UPDATE CLIENT SET Name = 'Narrowly Read Client' WHERE ClientID = "
                        "(SELECT ClientID FROM ORDERS WHERE OrderID = 5001)")
                  .ok());
  std::string texts[2];
  for (const bool whole : {false, true}) {
    data::ForceWholeReads(whole);
    fs::remove_all(dir_ / "documents" / "orders");
    Run({5001}, "");
    data::ForceWholeReads(false);
    texts[whole ? 1 : 0] = tv::testing::RunTool({"pdftotext", "-layout",
                                                 (dir_ / "documents" / "orders" / "5001.pdf").string(), "-"})
                               .out;
  }
  for (const char* printed : {"Narrowtown", "Narrowly Read Client"})
    EXPECT_TRUE(tv::testing::Has(texts[0], printed)) << printed << "\n" << texts[0];
  EXPECT_EQ(texts[0], texts[1]);
}

}  // namespace
}  // namespace tv::lib
