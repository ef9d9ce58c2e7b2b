/*
 * Checks a report written as a workbook and the hand-off of finished documents to the desktop. The
 * workbook test records the order of the office calls while a page goes through Output, and the
 * other reads the outbox's log file back.
 */
#include "modules/component/excel.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "modules/component/open_doc.h"
#include "platform/gen/page_source.h"
#include "platform/gen/shell_verbs.h"
#include "tests/support/read_back.h"

using tv::testing::Slurp;

namespace tv::component {
namespace {

// The process id keeps parallel runs apart, and the name does so for tests within one run.
// Leftovers are deleted first, so the folder starts empty.
std::filesystem::path Scratch(const char* name) {
  auto d =
      std::filesystem::temp_directory_path() / ("tolvan-component-" + std::to_string(getpid()) + "-" + name);
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d;
}

// The calls the report's spreadsheet kind makes, in its order.
class RecordingExcelOutput : public oiExcelRepGen {
 public:
  std::vector<std::string> calls;
  void InitOffice() override {
    calls.push_back("InitOffice");
    // The && chain stops at the first failure: no workbook without Init, no sheet selected without
    // a workbook.
    if (Excel && Excel->Init() && Excel->NewWorkBook()) Excel->SelectWorksheet(1);
    oiExcelRepGen::InitOffice();
  }
  void KillOffice() override {
    oiExcelRepGen::KillOffice();
    calls.push_back("KillOffice");
    // Looked up after the base KillOffice has returned, so "exists" means the workbook is on disk
    // by then.
    calls.push_back(std::filesystem::exists(EXCELFILENAME) ? "exists" : "missing");
  }
};

TEST(ComponentExcelTest, WritesTheWorkbookBetweenInitAndKillOffice) {
  const auto dir = Scratch("xlsx");
  gen::RecordedPages pages;
  wmf::Font f;
  f.face = "Arial";
  f.height = 200;
  pages.BeginPage({12240, 15840, 1440});
  pages.Text(720, 720, "L001", f, 0, wmf::TextAlign::Left, nullptr);
  pages.Text(4000, 720, "12.50", f, 0, wmf::TextAlign::Right, nullptr);
  pages.EndPage();
  oiExcel excel;
  RecordingExcelOutput out;
  out.Excel = &excel;
  out.INCLUDEHEADER = 0;
  out.INCLUDEFOOTER = 2;
  // The name is given without an extension; EXCELFILENAME is expected to end in .xlsx afterwards.
  ASSERT_TRUE(out.SetFileName((dir / "Labour_report").string()));
  const auto files = out.Output(pages);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(out.calls, (std::vector<std::string>{"InitOffice", "KillOffice", "exists"}));
  EXPECT_TRUE(excel.Started());
  EXPECT_EQ(excel.Workbooks(), 1);
  EXPECT_EQ(excel.Worksheet(), 1);
  EXPECT_EQ(out.EXCELFILENAME, (dir / "Labour_report.xlsx").string());
  std::filesystem::remove_all(dir);
}

TEST(ComponentOpenDocTest, RecordsExistingFilesOnlyInTheOutbox) {
  const auto dir = Scratch("open");
  gen::SetOutboxFolder(dir / "outbox");
  // The unnamed stream closes at the end of this statement, so the file is complete before it is
  // opened below.
  std::ofstream(dir / "report.xlsx") << "x";
  // Tests run without a desktop: nothing is started, the hand-off is recorded.
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  EXPECT_EQ(oi_OpenDoc((dir / "report.xlsx").string()), 0);
  EXPECT_EQ(oi_OpenDoc((dir / "missing.xlsx").string()), -1);
  EXPECT_EQ(oi_OpenDoc(dir.string()), -1);  // a folder is not a document
  EXPECT_TRUE(gen::ShellPrint(dir / "report.xlsx"));
  // Two lines for four calls: the missing file and the folder were refused and leave no entry.
  EXPECT_EQ(Slurp(dir / "outbox" / "shell.txt"),
            "open\t" + (dir / "report.xlsx").string() + "\nprint\t" + (dir / "report.xlsx").string() + "\n");
  // The outbox setting outlives this test, so it is cleared before its folder is deleted.
  gen::SetOutboxFolder({});
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tv::component
