// Printer memory per report in the local INI file: what is applied, what
// leaves the printer alone, and what the printer button writes.
#include "library/framework/previewer_setup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ini/ini.h"
#include "platform/report/printer.h"
#include "platform/ui/script.h"
#include "platform/ui/session.h"

namespace tv::lib {
namespace {

// Printer::Default() is one object shared by the whole process, so the fixture saves its values,
// sets known ones and puts the old ones back after each test. Each test also starts without an INI
// file.
class PrinterMemoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process number keeps test processes that run at the same time from using one file.
    ini_ = (std::filesystem::temp_directory_path() / ("frame_prn_" + std::to_string(::getpid()) + ".ini"))
               .string();
    // A file left from an earlier run could supply values the test did not write, and would break
    // the check that a cancelled dialog creates none.
    std::filesystem::remove(ini_);
    PreviewerTexts t;
    t.procedure = "PrintAttendanceReport";
    FillPreviewerGroup(g_, t, ini_);
    auto& p = report::Printer::Default();
    saved_ = {p.device, p.port, p.copies, p.paper_source};
    p.device = "Default";
    p.port = "FILE:";
    p.copies = 1;
    p.paper_source = 0;
  }
  void TearDown() override {
    auto& p = report::Printer::Default();
    p.device = saved_.device;
    p.port = saved_.port;
    p.copies = saved_.copies;
    p.paper_source = saved_.source;
    std::filesystem::remove(ini_);
  }
  // The section must equal what PrinterMemorySection makes of the procedure set in SetUp, or the
  // stored values would not be found. A failed assertion here ends only this helper, not the test
  // that called it.
  void Put(std::string_view key, std::string_view value) {
    ASSERT_TRUE(PutIni("PrintAttendanceReport15", key, Value(value), ini_));
  }
  struct Saved {
    std::string device, port;
    int copies, source;
  } saved_;
  std::string ini_;
  previewer::PreviewerParams g_{};
};

TEST_F(PrinterMemoryTest, AppliesDeviceCopiesAndBin) {
  Put("PRN_Device", "Office laser");
  Put("PRN_Port", "LPT1:");
  Put("PRN_Copy", "2");
  Put("PRN_PaperBin", "3");
  ApplyPrinterMemory(g_, ini_);
  auto& p = report::Printer::Default();
  EXPECT_EQ(p.device, "Office laser");
  EXPECT_EQ(p.copies, 2);
  EXPECT_EQ(p.paper_source, 3);
}

// Device and port count as a pair. Without the port the whole section is passed over, so the 2
// copies are not applied either.
TEST_F(PrinterMemoryTest, DeviceWithoutPortChangesNothing) {
  Put("PRN_Device", "Office laser");
  Put("PRN_Copy", "2");
  ApplyPrinterMemory(g_, ini_);
  EXPECT_EQ(report::Printer::Default().device, "Default");
  EXPECT_EQ(report::Printer::Default().copies, 1);
}

TEST_F(PrinterMemoryTest, ZeroCopiesLeaveTheCopies) {
  // 4 differs from the 1 of SetUp, so the final check can tell a count left alone from one reset
  // to 1.
  report::Printer::Default().copies = 4;
  Put("PRN_Device", "Office laser");
  Put("PRN_Port", "LPT1:");
  Put("PRN_Copy", "0");
  ApplyPrinterMemory(g_, ini_);
  EXPECT_EQ(report::Printer::Default().device, "Office laser");
  EXPECT_EQ(report::Printer::Default().copies, 4);
}

TEST_F(PrinterMemoryTest, PrinterButtonWritesTheChoiceAndRestoresThePrinter) {
  ui::Script s;
  // The parts are device, port, copies and paper bin, so 2 ends up in PRN_Copy and 1 in
  // PRN_PaperBin.
  s.Choose("Select Printer", "Office laser|LPT1:|2|1");
  ui::Session session(std::move(s));
  ui::Session::Scope scope(session);
  EXPECT_TRUE(RememberPrinter(g_, ini_));
  EXPECT_EQ(GetIni("PrintAttendanceReport15", "PRN_Device", "", ini_), "Office laser");
  EXPECT_EQ(GetIni("PrintAttendanceReport15", "PRN_Port", "", ini_), "LPT1:");
  EXPECT_EQ(GetIniLong("PrintAttendanceReport15", "PRN_Copy", 0, ini_), 2);
  EXPECT_EQ(GetIniLong("PrintAttendanceReport15", "PRN_PaperBin", 0, ini_), 1);
  // The choice goes to the INI file alone; the printer is back at the values from SetUp.
  EXPECT_EQ(report::Printer::Default().device, "Default");
  EXPECT_EQ(report::Printer::Default().copies, 1);
}

TEST_F(PrinterMemoryTest, CancelledDialogWritesNothing) {
  // This session has no scripted answer for the printer dialog, which counts as cancelling it.
  ui::Session session;
  ui::Session::Scope scope(session);
  EXPECT_FALSE(RememberPrinter(g_, ini_));
  EXPECT_FALSE(std::filesystem::exists(ini_));
}

// The print-destination byte: the previewer's destination and whether the
// printer dialog comes first; any other byte is the previewer, mode 0.
TEST(PrintDestinationTable, EachModeItsDestinationAndDialog) {
  struct Case {
    std::uint8_t mode;
    std::int32_t dest;
    bool dialog;
    std::uint8_t kept;
  } cases[] = {{1, 2, true, 1},  {2, 2, false, 2}, {3, 3, true, 3},  {4, 3, false, 4}, {5, 1, true, 5},
               {6, 1, false, 6}, {7, 2, false, 7}, {0, 1, false, 0}, {8, 1, false, 0}, {200, 1, false, 0}};
  for (const auto& c : cases) {
    // The cast makes the trace print a number; a uint8_t would be printed as a character.
    SCOPED_TRACE(static_cast<int>(c.mode));
    const PrintDestination d = PrintDestinationOf(c.mode);
    EXPECT_EQ(d.dest, c.dest);
    EXPECT_EQ(d.dialog, c.dialog);
    // Modes 2 and 7 share destination 2 without a dialog and differ only in the mode kept, while 8
    // and 200 become 0.
    EXPECT_EQ(d.mode, c.kept);
  }
}

}  // namespace
}  // namespace tv::lib
