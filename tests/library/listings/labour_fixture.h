#pragma once
// The demo database with the standard designs, the library's structures
// registered, the globals a host sets, and an interaction session; each
// test scripts what the user does and runs the labour list as the host would.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "library/listings/master/PrintLabour_report.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/standard_designs.h"
#include "platform/core/resource.h"
#include "platform/designer/runtime.h"
#include "platform/designer/store.h"
#include "platform/gen/report_generator.h"
#include "platform/previewer/previewer.h"
#include "platform/report/printer.h"
#include "platform/ui/script.h"
#include "platform/ui/session.h"
#include "tests/support/library_demo.h"
#include "tests/support/read_back.h"

namespace tv::lib::testing {

namespace dict = tv::dictionary;

inline std::string ReadText(const std::filesystem::path& p) { return tv::testing::Slurp(p); }

// What a poppler tool says about a file we wrote.
inline std::string Capture(const std::string& program, const std::filesystem::path& file) {
  std::vector<std::string> argv{program, file.string()};
  if (program == "pdftotext") argv.push_back("-");
  return tv::testing::RunTool(std::move(argv)).out;
}

// The page-file folders the report windows make in the temporary folder.
inline int PageFolders() {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::temp_directory_path()))
    if (e.path().filename().string().rfind("tolvan-pages-", 0) == 0) ++n;
  return n;
}

class LabourTest : public tv::testing::LibraryDemoTest {
 protected:
  LabourTest() : LibraryDemoTest({.prefix = "labour", .tag_sets = {7}}) {}
  void SetUp() override {
    RegisterLibraryResources({"P1$PROGRESSWINDOW", "P1$REPORT"});
    dict::GLO::NONTHREADED.Unattended = 0;
    LibraryDemoTest::SetUp();
    if (HasFatalFailure()) return;
    std::filesystem::create_directories(dir_ / "docs");
    std::filesystem::create_directories(dir_ / "tmp");
    // Page folders go to a temporary folder of this test's own, so that what
    // other tests running at the same time leave there is not counted here.
    saved_tmpdir_ = std::getenv("TMPDIR") ? std::optional<std::string>(std::getenv("TMPDIR")) : std::nullopt;
    ::setenv("TMPDIR", (dir_ / "tmp").c_str(), 1);
    tmpdir_moved_ = true;

    int installed = 0;
    ASSERT_TRUE(tv::dictionary::InstallStandardDesigns(*db_, &installed).ok());
    auto type = designer::FindType(*db_, "Labour list");
    ASSERT_TRUE(type);
    type_number_ = type->number;
    auto design = designer::FindDesignByName(*db_, type->number, "Standard");
    ASSERT_TRUE(design) << "the standard labour list design is installed";
    design_ = design->number;

    dict::SY.MultiSite = 1;
    dict::DEF.Units = "METRIC";
    dict::INI.RememberDesign = 1;

    printer_before_ = report::Printer::Default().GetDeviceMode();
    printer_saved_ = true;
    gen::SetFileNameAsker([this](const gen::ReportGenerator& g) {
      return (dir_ / ("out" + std::string(g.Extension()))).string();
    });
    pages_before_ = PageFolders();
  }

  void TearDown() override {
    gen::SetFileNameAsker(nullptr);
    LibraryDemoTest::TearDown();
    if (printer_saved_) report::Printer::Default().SetDeviceMode(printer_before_);
    if (tmpdir_moved_) {
      if (saved_tmpdir_)
        ::setenv("TMPDIR", saved_tmpdir_->c_str(), 1);
      else
        ::unsetenv("TMPDIR");
    }
  }
  std::optional<std::string> saved_tmpdir_;
  bool tmpdir_moved_ = false;

  // Runs the labour list with the script; answers GlobalResponse.
  int Run(ui::Script script) {
    session_ = std::make_unique<ui::Session>(std::move(script));
    ui::Session::Scope scope(*session_);
    dict::GlobalRequest = 0;
    PrintLabour();
    return dict::GlobalResponse;
  }
  // The usual script: pick the standard design, then the previewer actions.
  ui::Script Pick(std::vector<std::string> preview = {"close"}) {
    ui::Script s;
    s.Choose("SELECTDESIGN", std::to_string(design_));
    for (const auto& a : preview) s.Choose("RPM_REPORTPREVIEW", a);
    return s;
  }

  std::vector<ui::MessageRecord> Messages() const { return session_->GetTranscript().Messages(); }
  std::vector<std::string> MessageTexts() const {
    std::vector<std::string> out;
    for (const auto& m : Messages()) out.push_back(m.text);
    return out;
  }
  bool Noted(std::string_view what) const {
    for (const auto& l : session_->GetTranscript().Lines())
      if (l.find(what) != std::string::npos) return true;
    return false;
  }
  // Adds labour items of company 1 with codes X0001 ... in sequence order.
  void AddLabour(int count) {
    auto& fm = dict::Access::LABOUR;
    ASSERT_EQ(fm.Open(), 0);
    for (int i = 0; i < count; ++i) {
      fm.Clear();
      dict::LBR.LabourID = 1000 + i;
      dict::LBR.CompanyNo = 1;
      dict::LBR.DeptID = 1;
      dict::LBR.Sequence = 1000 + i;
      char code[16];
      std::snprintf(code, sizeof code, "X%04d", i + 1);
      dict::LBR.Code = code;
      dict::LBR.Description = "Extra labour item";
      ASSERT_EQ(fm.Insert(), 0);
    }
    fm.Close();
  }

  report::DeviceMode printer_before_{};
  bool printer_saved_ = false;
  int type_number_ = 0;
  int design_ = 0;
  int pages_before_ = 0;
};

}  // namespace tv::lib::testing
