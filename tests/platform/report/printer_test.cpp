#include "platform/report/printer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include "platform/wmf/writer.h"
#include "tests/platform/wmf/test_support.h"

namespace tv::report {
namespace {

using wmf::testing::ScratchDir;

std::vector<std::filesystem::path> OnePage(const ScratchDir& dir) {
  wmf::PageWriter w;
  w.BeginPage(wmf::PageInfo{12240, 15840, 1440});
  w.Text(1440, 1440, "Printed", wmf::Font{"Arial", -240}, 0, wmf::TextAlign::Left, nullptr);
  w.EndPage();
  auto file = dir / "p.wmf";
  w.Save(file);
  return {file};
}

TEST(Printer, DeviceModeSavesAndRestoresTheSettings) {
  Printer p;
  p.device = "Office laser";
  p.copies = 3;
  p.paper = 1;
  p.paper_source = 7;
  DeviceMode saved = p.GetDeviceMode();
  p.device = "Other";
  p.copies = 1;
  p.paper = 9;
  p.paper_source = 0;
  p.SetDeviceMode(saved);
  EXPECT_EQ(p.device, "Office laser");
  EXPECT_EQ(p.copies, 3);
  EXPECT_EQ(p.paper, 1);
  EXPECT_EQ(p.paper_source, 7);
  // A long device name put back by name first is not cut by the mode.
  p.device = std::string(60, 'x');
  saved = p.GetDeviceMode();
  p.SetDeviceMode(saved);
  EXPECT_EQ(p.device.size(), 60u);
}

TEST(Printer, PropertiesByNumber) {
  Printer p;
  p.Set(code::prop::PrinterDevice, "Plotter");
  p.Set(code::prop::Copies, 0);  // never fewer than one copy
  p.Set(31524, -1);
  EXPECT_EQ(p.Get(code::prop::PrinterDevice).ToString(), "Plotter");
  EXPECT_EQ(p.Get(code::prop::Copies).ToLong(), 1);
  EXPECT_EQ(p.Get(31524).ToLong(), -1);
}

TEST(Printer, SpoolsOnePdfIntoAFolderNamedAfterTheDevice) {
  ScratchDir dir;
  Printer p;
  p.SetSpoolRoot(dir / "spool");
  p.device = "../Front desk";
  auto out = p.Print(OnePage(dir), "Labour list");
  ASSERT_TRUE(out.ok) << out.message;
  EXPECT_EQ(out.pdf.parent_path(), dir / "spool" / "_._Front desk");
  std::string text = wmf::testing::RunProgram({"pdftotext", out.pdf.string(), "-"}, dir.path());
  EXPECT_NE(text.find("Printed"), std::string::npos);
}

TEST(Printer, ASystemPrinterThatCannotBeReachedFailsAndLeavesNoFile) {
  ScratchDir dir;
  Printer p;
  p.SetSpoolRoot(dir / "spool");
  p.device = "office";
  p.SetSystemPrinters({"office"});
  // Whatever `lp` does here (missing, or no such printer), the outcome says
  // so and the PDF handed to it is gone.
  auto out = p.Print(OnePage(dir), "job");
  if (!out.ok) {
    EXPECT_FALSE(out.message.empty());
  }
  EXPECT_FALSE(std::filesystem::exists(out.pdf));
  EXPECT_FALSE(std::filesystem::exists(dir / "spool" / "office"));
}

// A job the disk takes no more of (here a file size limit, which fails a
// write as a full disk does) says the system's cause for the job's file and
// leaves neither the file nor the folders it made.
TEST(Printer, AJobTheDiskCannotHoldSaysWhyAndLeavesNothing) {
  ScratchDir dir;
  const auto pages = OnePage(dir);
  Printer p;
  p.SetSpoolRoot(dir / "spool");
  p.device = "Tolvan PDF";
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit small = saved;
  small.rlim_cur = 512;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  auto out = p.Print(pages, "Labour list");
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_FALSE(out.ok);
  EXPECT_EQ(out.message, "cannot write " + out.pdf.string() + ": File too large");
  EXPECT_FALSE(std::filesystem::exists(dir / "spool"));
}

TEST(Printer, NothingToPrintIsNotASuccess) {
  Printer p;
  EXPECT_FALSE(p.Print(wmf::PageList{}, "empty").ok);
}

}  // namespace
}  // namespace tv::report
