// The estimate library report run in the process over the demo data: the
// user's selection in set 25 is consumed only by a run whose design is
// settled, and the print-destination byte decides whether the printer dialog
// comes first.
#include "library/framework/tag_sets.h"
#include "library/listings/sales/PrintLibrary_report.h"
#include "modules/dictionary/globals.h"
#include "modules/dictionary/tags.h"
#include "tests/library/listings/labour_fixture.h"

namespace tv::lib::testing {
namespace {

constexpr std::int32_t kSet = tagset::kLibraryEstimates;

class PrintLibraryTest : public LabourTest {
 protected:
  void SetUp() override {
    LabourTest::SetUp();
    dict::NEWTAG_PTRM(kSet);
    dict::GLO::THREADED.PrintMode = 0;
  }
  void TearDown() override {
    dict::NEWTAG_PTRM(kSet);
    dict::GLO::THREADED.PrintMode = 0;
    LabourTest::TearDown();
  }
  int RunLibrary(const std::string& steps) {
    std::string error;
    auto script = ui::Script::Parse(steps, &error);
    EXPECT_TRUE(script) << error;
    session_ = std::make_unique<ui::Session>(std::move(*script));
    ui::Session::Scope scope(*session_);
    dict::GlobalRequest = 0;
    PrintLibrary();
    return dict::GlobalResponse;
  }
  std::string Shown() const {
    std::string all;
    for (const auto& l : session_->GetTranscript().Lines()) all += l + "\n";
    return all;
  }
};

TEST_F(PrintLibraryTest, TheSelectionIsConsumedOnlyOnceTheDesignIsSettled) {
  struct Case {
    const char* name;
    std::int32_t preset_design;  // a design left in the buffer by the caller
    bool consumed;
  };
  const Case cases[] = {
      {"standard design", 0, true},
      {"preset design gone", 999999, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dict::NEWTAG_PTRM(kSet);
    for (std::int32_t id : {1, 2}) dict::SetTag_PtrM(kSet, id);
    dict::R_D = {};
    dict::R_D.DesignNumber = c.preset_design;
    RunLibrary("choose RPM_REPORTPREVIEW close\n");
    EXPECT_EQ(dict::CNTTAG_PTRM(kSet), c.consumed ? 0 : 2);
    if (!c.consumed) {
      EXPECT_TRUE(Shown().find("Layout not found/selected") != std::string::npos) << Shown();
    }
  }
}

TEST_F(PrintLibraryTest, PrintModesAskForAPrinterFirstOrNot) {
  struct Case {
    std::uint8_t mode;
    bool dialog;
  };
  const Case cases[] = {{0, false}, {1, true},  {2, false}, {3, true}, {4, false},
                        {5, true},  {6, false}, {7, false}, {8, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.mode});
    dict::SetTag_PtrM(kSet, 1);
    dict::R_D = {};
    dict::GLO::THREADED.PrintMode = c.mode;
    // The dialog, when it comes, is cancelled: the report does not run.
    const int response = RunLibrary("choose \"Select Printer\" cancel\nchoose RPM_REPORTPREVIEW close\n");
    const std::string shown = Shown();
    EXPECT_EQ(shown.find("Select Printer") != std::string::npos, c.dialog) << shown;
    EXPECT_EQ(shown.find("RPM_REPORTPREVIEW") != std::string::npos, !c.dialog) << shown;
    if (c.dialog) {
      EXPECT_EQ(response, 2);
    }
    // Neither notice of an empty or cancelled run.
    EXPECT_EQ(shown.find("Report was canceled"), std::string::npos) << shown;
    EXPECT_EQ(shown.find("Report is empty"), std::string::npos) << shown;
  }
}

}  // namespace
}  // namespace tv::lib::testing
