#include "platform/classlib/report_manager.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/statfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <regex>

#include "platform/gen/pdf_generator.h"
#include "platform/report/printer.h"
#include "platform/ui/codes.h"
#include "platform/ui/window.h"
#include "tests/platform/wmf/test_support.h"

namespace tv::classlib {
namespace {

using wmf::testing::ScratchDir;

constexpr const char* kReport = R"({"kind": "report", "name": "P1$REPORT", "jobname": "Test run",
  "units": "thousandths", "paper": 9, "at": [1000, 1000, 6000, 9000],
  "controls": [{"no": 2, "type": "detail", "at": [0, 0, 6000, 300], "controls": [
    {"no": 10, "type": "string", "at": [0, 0, 3000, 200], "text": "Printed line"}]}]})";

// A report window as a procedure derives it, recording the calls it sees.
class TestWindow : public ReportManager {
 public:
  std::vector<std::string> calls;
  tv::report::Report report = tv::report::Report::FromJson(kReport);
  ui::Window window{"progress"};
  int lines = 3;
  int init_level = 0;
  std::vector<std::filesystem::path> pages_at_preview;

  int Init() override {
    calls.push_back("Init");
    int lvl = ReportManager::Init();
    if (lvl) return lvl;
    SetWindow(window);
    window.SetTimer(10);
    ReportManager::Init(nullptr, &report, nullptr);
    return init_level;
  }
  int Ask() override {
    calls.push_back("Ask");
    return ReportManager::Ask();
  }
  int OpenReport() override {
    calls.push_back("OpenReport");
    int lvl = ReportManager::OpenReport();
    for (int i = 0; lvl == 0 && i < lines; ++i) Print(2);
    return lvl;
  }
  int AskPreview() override {
    calls.push_back("AskPreview");
    // As the procedures' frame does: end the report, then look at the pages.
    if (Response == response::Completed && ReportOpen()) EndReport();
    pages_at_preview = PreviewQueue.Paths();
    return ReportManager::AskPreview();
  }
  int Kill() override {
    calls.push_back("Kill");
    return ReportManager::Kill();
  }
};

TEST(ReportManager, ARunOpensPrintsPreviewsAndKillsInOrder) {
  ScratchDir dir;
  tv::report::Printer::Default().SetSpoolRoot(dir / "spool");
  TestWindow w;
  w.SkipPreview = 1;  // straight to the printer
  int response = w.Run();
  EXPECT_EQ(response, response::Completed);
  EXPECT_EQ(w.calls, (std::vector<std::string>{"Init", "Ask", "OpenReport", "AskPreview", "Kill"}));
  ASSERT_EQ(w.pages_at_preview.size(), 1u);
  // The pages went to the printer's folder as one PDF and were then removed.
  EXPECT_FALSE(std::filesystem::exists(w.pages_at_preview[0]));
  ASSERT_EQ(w.OutputFiles().size(), 1u) << w.LastError();
  std::string text = wmf::testing::RunProgram({"pdftotext", w.OutputFiles()[0].string(), "-"}, dir.path());
  EXPECT_NE(text.find("Printed line"), std::string::npos);
  EXPECT_TRUE(w.PreviewQueue.empty());
}

TEST(ReportManager, AFatalInitSkipsAskButStillKills) {
  TestWindow w;
  w.init_level = 3;
  w.Run();
  EXPECT_EQ(w.calls, (std::vector<std::string>{"Init", "Kill"}));
}

TEST(ReportManager, ACompletedRunWithoutPagesEndsCancelled) {
  TestWindow w;
  w.lines = 0;
  w.SkipPreview = 1;
  EXPECT_EQ(w.Run(), response::Cancelled);
  EXPECT_TRUE(w.OutputFiles().empty());
}

TEST(ReportManager, PagesWaitInTheQueueForThePreviewerUntilFreed) {
  TestWindow w;
  w.Run();
  ASSERT_EQ(w.PreviewQueue.size(), 1u);
  EXPECT_TRUE(std::filesystem::exists(w.PreviewQueue[0]));
  auto page = w.PreviewQueue[0];
  w.FreePages();
  EXPECT_FALSE(std::filesystem::exists(page));
}

// A batch of documents keeps its pages on the memory file system when it
// has room, and so does a run that does not ask (its first pages, up to a
// budget); one asking for more room than there is, and one under a TMPDIR,
// keep them in the temporary folder. The pages are there for the previewer
// all the same, and go with the run.
TEST(ReportManager, ABatchOfDocumentsKeepsItsPagesInMemoryWhenThereIsRoom) {
  struct statfs fs {};
  if (::statfs("/dev/shm", &fs) != 0 || fs.f_type != 0x01021994 || ::access("/dev/shm", W_OK) != 0)
    GTEST_SKIP() << "no memory file system at /dev/shm";
  ScratchDir dir;
  const std::string tmpdir = (dir.path() / "tmp").string();
  std::filesystem::create_directories(tmpdir);
  struct Case {
    std::size_t documents;
    const char* tmpdir;
    std::string folder;  // where the pages are; empty: the temporary folder
  } cases[] = {
      {2, nullptr, "/dev/shm"},
      {0, nullptr, "/dev/shm"},
      {std::size_t{1} << 40, nullptr, ""},  // a megabyte a document: no room
      {2, tmpdir.c_str(), tmpdir},
  };
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* temp = std::getenv("TMPDIR");
  const std::string kept_runtime = runtime ? runtime : "", kept_temp = temp ? temp : "";
  ::unsetenv("XDG_RUNTIME_DIR");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.documents) + (c.tmpdir ? " under TMPDIR" : ""));
    if (c.tmpdir)
      ::setenv("TMPDIR", c.tmpdir, 1);
    else
      ::unsetenv("TMPDIR");
    TestWindow w;
    w.KeepPagesInMemory(c.documents);
    w.Run();
    ASSERT_EQ(w.pages_at_preview.size(), 1u);
    const auto page = w.pages_at_preview[0];
    const std::filesystem::path folder =
        c.folder.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(c.folder);
    EXPECT_EQ(page.parent_path().parent_path(), folder.lexically_normal());
    EXPECT_TRUE(std::filesystem::exists(page));
    w.FreePages();
    EXPECT_FALSE(std::filesystem::exists(page));
  }
  if (temp)
    ::setenv("TMPDIR", kept_temp.c_str(), 1);
  else
    ::unsetenv("TMPDIR");
  if (runtime) ::setenv("XDG_RUNTIME_DIR", kept_runtime.c_str(), 1);
}

// A run the user cancels once many pages are out, some perhaps still being
// written when the window gives them up.
class CancelledWindow : public TestWindow {
 public:
  std::filesystem::path folder;
  int AskPreview() override {
    if (Engine()) folder = Engine()->PageFile(1).parent_path();
    Response = response::Cancelled;
    return ReportManager::AskPreview();
  }
};

TEST(ReportManager, ACancelledRunLeavesNoPageFilesBehind) {
  CancelledWindow w;
  w.lines = 400;  // thirty lines a page
  w.Run();
  ASSERT_FALSE(w.folder.empty());
  EXPECT_TRUE(w.PreviewQueue.empty());
  EXPECT_TRUE(!std::filesystem::exists(w.folder) || std::filesystem::is_empty(w.folder));
}

// The PDF of a run begun as its report opens: the pages go into it as they
// are finished, a page that shows the page count only once the count is
// written into it, and the file is the one written whole after the run. A
// cancelled run, and one written through another target, leave neither the
// file begun nor any part of it.
constexpr const char* kCountedReport = R"({"kind": "report", "name": "P1$REPORT", "jobname": "Test run",
  "units": "thousandths", "paper": 9, "at": [1000, 1000, 6000, 9000],
  "controls": [{"no": 2, "type": "detail", "at": [0, 0, 6000, 300], "controls": [
    {"no": 10, "type": "string", "at": [0, 0, 3000, 200], "text": "Printed line"}]},
    {"no": 7, "type": "footer", "at": [1000, 10200, 6000, 300], "controls": [
      {"no": 71, "type": "string", "at": [0, 0, 2000, 200], "text": "Pages in all"},
      {"no": 72, "type": "string", "at": [3000, 0, 1000, 200], "special": "pagecount"}]}]})";

class AheadWindow : public TestWindow {
 public:
  gen::PDFReportGenerator pdf, other;
  bool ahead = false, cancel = false;
  std::filesystem::path file;
  int OpenReport() override {
    int lvl = ReportManager::OpenReport();
    if (lvl == 0 && ahead) BeginOutputAhead(pdf, file);
    for (int i = 0; lvl == 0 && i < lines; ++i) Print(2);
    return lvl;
  }
  int AskPreview() override {
    if (cancel) Response = response::Cancelled;
    return TestWindow::AskPreview();
  }
};

TEST(ReportManager, APdfBegunAsTheReportOpensIsTheOneWrittenAfterIt) {
  namespace fs = std::filesystem;
  ScratchDir dir;
  const fs::path out = dir / "out";
  fs::create_directories(out);
  const auto bytes = [](const fs::path& f) {
    std::ifstream in(f, std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return std::regex_replace(all, std::regex(R"(/CreationDate\(D:[0-9]+Z\))"), "");
  };
  const auto run = [&](const char* report, const fs::path& file, bool ahead, bool cancel,
                       const fs::path& other = {}) {
    AheadWindow w;
    w.report = tv::report::Report::FromJson(report);
    w.lines = 100;  // four pages
    w.SkipPreview = 1;
    w.pdf.Setup();
    EXPECT_TRUE(w.pdf.SetFileName(file.string()));
    EXPECT_TRUE(w.other.SetFileName(other.string()));
    w.SetReportTarget(other.empty() ? &w.pdf : &w.other);
    w.ahead = ahead;
    w.cancel = cancel;
    w.file = w.pdf.FileAnsweredAhead();
    return w.Run();
  };
  for (const char* report : {kReport, kCountedReport}) {
    SCOPED_TRACE(report == kReport ? "plain" : "with the page count");
    ASSERT_EQ(run(report, out / "whole.pdf", false, false), response::Completed);
    ASSERT_EQ(run(report, out / "ahead.pdf", true, false), response::Completed);
    EXPECT_EQ(bytes(out / "ahead.pdf"), bytes(out / "whole.pdf"));
    if (report == kCountedReport) {
      const std::string text =
          wmf::testing::RunProgram({"pdftotext", (out / "ahead.pdf").string(), "-"}, dir.path());
      std::size_t counts = 0;
      for (std::size_t at = 0; (at = text.find("Pages in all", at)) != std::string::npos; ++at) ++counts;
      EXPECT_EQ(counts, 4u);
      EXPECT_NE(text.find("\n4\n"), std::string::npos) << text;
    }
    EXPECT_EQ(run(report, out / "cancelled.pdf", true, true), response::Cancelled);
    ASSERT_EQ(run(report, out / "begun.pdf", true, false, out / "other.pdf"), response::Completed);
    EXPECT_EQ(bytes(out / "other.pdf"), bytes(out / "whole.pdf"));
    fs::remove(out / "other.pdf");
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(out)) left.push_back(e.path().filename().string());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"ahead.pdf", "whole.pdf"}));
  }
}

TEST(ReportManager, AReportThatCannotOpenCancelsTheRun) {
  TestWindow w;
  w.report.paper = 99;  // unknown paper falls back to A4; make the body not fit instead
  w.report.h = 999999;
  EXPECT_EQ(w.Run(), response::Cancelled);
  EXPECT_FALSE(w.LastError().empty());
  EXPECT_TRUE(w.PreviewQueue.empty());
}

}  // namespace
}  // namespace tv::classlib

namespace tv::classlib {
namespace {

// The disk goes away under a run: the page folder is removed once `after`
// lines are printed, so every page saved from then on fails to be written
// (as on a full disk), some perhaps on the page saver's thread after the
// last PRINT.
class LostDiskWindow : public TestWindow {
 public:
  int after = 0;
  std::filesystem::path folder;
  int print_failures = 0;
  int OpenReport() override {
    calls.push_back("OpenReport");
    int lvl = ReportManager::OpenReport();
    if (lvl) return lvl;
    folder = Engine()->PageFile(1).parent_path();
    for (int i = 0; i < lines; ++i) {
      if (i == after) {
        // The saver may add a page while the folder goes.
        std::error_code ec;
        while (std::filesystem::exists(folder)) std::filesystem::remove_all(folder, ec);
      }
      try {
        Print(2);
      } catch (const std::exception&) {
        ++print_failures;
      }
    }
    return lvl;
  }
};

struct LostDiskCase {
  int lines, after;
};

class ReportManagerLostDisk : public ::testing::TestWithParam<LostDiskCase> {};

TEST_P(ReportManagerLostDisk, IsReportedOnceAndEndsTheRunCancelledWithNothingLeft) {
  ScratchDir dir;
  tv::report::Printer::Default().SetSpoolRoot(dir / "spool");
  ErrorClass errors;
  errors.SetSilent(true);
  LostDiskWindow w;
  w.Errors = &errors;
  w.lines = GetParam().lines;
  w.after = GetParam().after;
  w.SkipPreview = 1;
  EXPECT_EQ(w.Run(), response::Cancelled);
  EXPECT_TRUE(w.Failed());
  EXPECT_NE(w.LastError().find("cannot write page file"), std::string::npos) << w.LastError();
  ASSERT_EQ(errors.History().size(), 1u);
  EXPECT_EQ(errors.History()[0].level, level::Program);
  EXPECT_TRUE(w.OutputFiles().empty());
  EXPECT_TRUE(w.PreviewQueue.empty());
  EXPECT_FALSE(std::filesystem::exists(w.folder)) << "nothing is left of the run";
}

INSTANTIATE_TEST_SUITE_P(Cases, ReportManagerLostDisk,
                         ::testing::Values(LostDiskCase{400, 100},  // early: later PRINTs fail
                                           LostDiskCase{400, 399},  // the last pages, seen at the end
                                           LostDiskCase{5, 4}));    // the only page, written at the end

}  // namespace
}  // namespace tv::classlib

namespace tv::classlib {
namespace {

// A run ended by SIGTERM while its pages are being written leaves no page
// folder; the page folders of runs killed outright go with the next run.
class TerminatedWindow : public TestWindow {
 public:
  int OpenReport() override {
    int lvl = ReportManager::OpenReport();
    for (int i = 0; lvl == 0 && i < 200; ++i) Print(2);
    ::raise(SIGTERM);
    return lvl;
  }
};

TEST(ReportManager, SigtermLeavesNoPagesAndTheNextRunSweepsKilledRuns) {
  ScratchDir dir;
  const std::string tmp = (dir.path() / "tmp").string();
  std::filesystem::create_directories(tmp);
  // What a run killed outright (SIGKILL) left: its pid is gone.
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) std::_Exit(0);
  ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
  const auto left = std::filesystem::path(tmp) / ("tolvan-pages-" + std::to_string(gone) + "-Xy12ab");
  std::filesystem::create_directories(left);
  std::ofstream(left / "page00001.wmf") << "page";

  std::fflush(nullptr);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("TMPDIR", tmp.c_str(), 1);
    TerminatedWindow w;
    w.Run();
    std::_Exit(0);  // not reached: SIGTERM ends the run
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

}  // namespace
}  // namespace tv::classlib
