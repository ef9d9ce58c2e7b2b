// The estimate enquiry run as a user runs it, over the demo data's March
// estimates, read back from its text output: the seventeen sorts with their
// groups, the job-type button and the status boxes.
#include "library/listings/enquiries/PrintQuoteEnquiry_report.h"
#include "platform/ini/ini.h"
#include "tests/library/listings/labour_fixture.h"

namespace tv::lib::testing {
namespace {

class EnquiryTest : public LabourTest {
 protected:
  void SetUp() override {
    LabourTest::SetUp();
    RegisterLibraryResources({"report$PrintQuoteEnquiry_report"});
    dict::INI.DataFolder = dir_.string();
    dict::NEWTAG_PTRM(59);
  }
  void TearDown() override {
    dict::NEWTAG_PTRM(59);
    LabourTest::TearDown();
  }
  // March 2025, the steps given, then "&Print" and the text target.
  std::string Run(const std::vector<std::string>& steps) {
    std::string s =
        "window *\npress 11\nchoose SELECTDATE 2025-03-01\npress 13\nchoose SELECTDATE 2025-03-31\n";
    for (const auto& step : steps) s += step + "\n";
    s += "press \"&Print\"\nchoose RPM_REPORTPREVIEW \"save Text\"\nchoose RPM_REPORTPREVIEW close\n";
    std::string error;
    auto script = ui::Script::Parse(s, &error);
    EXPECT_TRUE(script) << error;
    session_ = std::make_unique<ui::Session>(std::move(*script));
    ui::Session::Scope scope(*session_);
    dict::GlobalRequest = 0;
    std::filesystem::remove(dir_ / "out.txt");
    PrintQuoteEnquiry();
    response_ = dict::GlobalResponse;
    return ReadText(dir_ / "out.txt");
  }
  int response_ = 0;
};

// Each estimate by a text only its line shows.
const std::map<int, std::string> kTitles = {{1001, "A5 leaflets"}, {1002, "A4 brochure"},
                                            {1004, "Menu cards"},  {1005, "Loyalty cards"},
                                            {1006, "Surf school"}, {1008, "Year-end"}};

std::vector<int> Order(const std::string& text) {
  std::vector<std::pair<std::size_t, int>> at;
  for (const auto& [n, title] : kTitles)
    if (auto p = text.find(title); p != std::string::npos) at.emplace_back(p, n);
  std::sort(at.begin(), at.end());
  std::vector<int> out;
  for (const auto& a : at) out.push_back(a.second);
  return out;
}

using tv::testing::Count;

TEST_F(EnquiryTest, SeventeenSortsOrderAndGroupTheMonth) {
  struct Case {
    const char* sort;
    std::vector<int> order;
    int groups;
    const char* label;  // a group header that must show ("" for none)
  };
  const Case cases[] = {
      {"Client", {1001, 1002, 1008, 1004, 1005, 1006}, 3, "Acme Widgets Ltd"},
      {"Number", {1001, 1002, 1004, 1005, 1006, 1008}, 0, ""},
      {"Date", {1001, 1002, 1004, 1005, 1006, 1008}, 6, "31/03/2025"},
      {"Rep", {1001, 1002, 1004, 1005, 1006, 1008}, 1, "JSR"},
      {"Estimator", {1001, 1002, 1004, 1005, 1006, 1008}, 1, "EST"},
      {"Contact", {1001, 1002, 1004, 1005, 1006, 1008}, 1, "Sam Buyer"},
      {"Job-type", {1002, 1008, 1001, 1004, 1006, 1005}, 3, "BROCHURE"},
      {"Title", {1002, 1001, 1005, 1004, 1006, 1008}, 6, ""},
      {"Status", {1006, 1005, 1004, 1002, 1008, 1001}, 5, "Incomplete"},
      {"Result-date", {1001, 1002, 1004, 1005, 1006, 1008}, 1, ""},
      {"Price (asc)", {1005, 1004, 1006, 1001, 1008, 1002}, 6, "1,890.00"},
      {"Price (desc)", {1002, 1008, 1001, 1006, 1004, 1005}, 6, "1,890.00"},
      {"Markup-profile", {1006, 1001, 1002, 1004, 1005, 1008}, 2, "EXPORT"},
      {"Town", {1006, 1001, 1002, 1004, 1005, 1008}, 2, "Galway"},
      {"County", {1006, 1001, 1002, 1004, 1005, 1008}, 2, "Connacht"},
      {"Postcode", {1006, 1001, 1002, 1008, 1004, 1005}, 3, "NG3 7LM"},
      {"Country", {1006, 1001, 1002, 1004, 1005, 1008}, 2, "Ireland"},
  };
  int row = 0;
  for (const auto& c : cases) {
    ++row;
    const std::string text = Run({"pick 24 " + std::to_string(row)});
    EXPECT_EQ(response_, 1) << c.sort;
    EXPECT_EQ(Order(text), c.order) << c.sort << "\n" << text;
    EXPECT_EQ(Count(text, "Records:"), c.groups + 1) << c.sort << "\n" << text;
    if (*c.label) {
      EXPECT_NE(text.find(c.label), std::string::npos) << c.sort << ": " << c.label;
    }
  }
}

TEST_F(EnquiryTest, JobTypeButtonKeepsTheTaggedTypes) {
  const std::string text = Run({"press 29", "choose SELECTJOBTYPE BROCHURE"});
  EXPECT_EQ(Order(text), (std::vector<int>{1002, 1008})) << text;
  // The tag set outlives the call; a cancelled list keeps its tags, and a run
  // whose button was not pressed filters nothing.
  EXPECT_EQ(Order(Run({"press 29", "choose SELECTJOBTYPE cancel"})), (std::vector<int>{1002, 1008}));
  EXPECT_EQ(Order(Run({"pick 24 2"})).size(), 6u);
}

TEST_F(EnquiryTest, StatusBoxesDropOnlyTheirOwnStatus) {
  struct Case {
    std::vector<std::string> steps;
    std::vector<int> order;
  };
  const Case cases[] = {
      {{"check 21 0"}, {1002, 1004, 1005, 1006, 1008}},    // Won off
      {{"check 20 0", "check 21 0"}, {1004, 1005, 1006}},  // Pending and Won off
      {{"check 20 0", "check 21 0", "check 22 0", "check 23 0"},
       {1001, 1002, 1004, 1005, 1006, 1008}},  // all off: none dropped
  };
  for (const auto& c : cases) {
    // Every run starts from the boxes all on.
    for (const char* key : {"Won", "Lost", "Pending", "Incomplete"})
      PutIni("PrintQuoteEnquiry", key, Value(1), dict::GLO::LocalINIFile.view());
    std::vector<std::string> steps = c.steps;
    steps.push_back("pick 24 2");
    EXPECT_EQ(Order(Run(steps)), c.order);
  }
}

TEST_F(EnquiryTest, EmptyRunAnswersCancelledWithoutAMessage) {
  const std::string text = Run({"type 14 BLUE"});  // company 2's client
  EXPECT_EQ(response_, 2);
  EXPECT_TRUE(text.empty());
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
}  // namespace tv::lib::testing
