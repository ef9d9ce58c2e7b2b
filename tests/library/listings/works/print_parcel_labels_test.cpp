// The parcel labels run in the process over the demo data: per item its
// pallets before its boxes, each series in the client's design of its kind
// (the run's own design where the client names none), the numbers and the
// part box, the host's tags kept and the run's own design remembered.
#include <regex>

#include "library/framework/tag_sets.h"
#include "library/listings/works/PrintParcelLabels_report.h"
#include "modules/dictionary/tags.h"
#include "platform/ini/ini.h"
#include "tests/library/listings/labour_fixture.h"

namespace tv::lib::testing {
namespace {

constexpr std::int32_t kItems = tagset::kDeliveryItems;

class ParcelLabelsTest : public LabourTest {
 protected:
  void SetUp() override {
    LabourTest::SetUp();
    RegisterLibraryResources({"report$PrintParcelLabels_report"});
    dict::NEWTAG_PTRM(kItems);
    dict::GLO::THREADED.PrintMode = 0;
    dict::R_D = {};
  }
  void TearDown() override {
    dict::NEWTAG_PTRM(kItems);
    LabourTest::TearDown();
  }
  std::string Run(std::uint8_t boxes, std::uint8_t pallets, std::int32_t first = 1,
                  std::initializer_list<std::int32_t> items = {24001, 24002, 24003}) {
    dict::NEWTAG_PTRM(kItems);
    for (std::int32_t id : items) dict::SetTag_PtrM(kItems, id);
    std::string error;
    auto script =
        ui::Script::Parse("choose RPM_REPORTPREVIEW \"save Text\"\nchoose RPM_REPORTPREVIEW close\n", &error);
    EXPECT_TRUE(script) << error;
    session_ = std::make_unique<ui::Session>(std::move(*script));
    ui::Session::Scope scope(*session_);
    dict::GlobalRequest = 0;
    std::filesystem::remove(dir_ / "out.txt");
    PrintParcelLabels("", "Handle with care", first, boxes, pallets);
    response_ = dict::GlobalResponse;
    return ReadText(dir_ / "out.txt");
  }
  // Each label as "<title> <job> <quantity> <numbers>".
  static std::vector<std::string> Labels(const std::string& text) {
    std::vector<std::string> out;
    const std::regex title(R"(\| (ACME PALLET|ACME BOX|Parcel label) )");
    const std::regex job(R"(Job: +(\d+))");
    const std::regex qty(R"(Quantity: +(\d+) +Numbers:(?: +(\S+ - \S+))?)");
    std::istringstream lines(text);
    std::smatch m;
    for (std::string line; std::getline(lines, line);) {
      if (std::regex_search(line, m, title))
        out.push_back(m[1]);
      else if (std::regex_search(line, m, job) && !out.empty())
        out.back() += " " + std::string(m[1]);
      else if (std::regex_search(line, m, qty) && !out.empty())
        out.back() += " " + std::string(m[1]) + (m[2].matched ? " " + std::string(m[2]) : std::string());
    }
    return out;
  }
  int response_ = 0;
};

TEST_F(ParcelLabelsTest, PalletsBeforeBoxesEachInTheClientsDesignOfItsKind) {
  const auto labels = Labels(Run(1, 1));
  std::vector<std::string> want;
  // 998: not on pallets; eleven boxes numbered from 0001, the last a part box.
  for (int b = 0; b < 10; ++b) {
    char range[32];
    std::snprintf(range, sizeof range, "%04d - %04d", b * 100 + 1, b * 100 + 100);
    want.push_back(std::string("ACME BOX 998 100 ") + range);
  }
  want.push_back("ACME BOX 998 50 1001 - 1050");
  // 999: three pallets of four boxes (the last 240 units), then ten boxes.
  for (const char* q : {"400", "400", "240"}) want.push_back(std::string("ACME PALLET 999 ") + q);
  for (int b = 0; b < 10; ++b) want.push_back("ACME BOX 999 100");
  // 1000: the Cafe's set names no label design: the run's own; the
  // header's packing gives three boxes of the header's 250 units.
  for (const char* q : {"100", "100", "50"}) want.push_back(std::string("Parcel label 1000 ") + q);
  EXPECT_EQ(labels, want);
  EXPECT_EQ(response_, 1);
}

TEST_F(ParcelLabelsTest, OnlyTheSeriesAskedFor) {
  struct Case {
    std::uint8_t boxes, pallets;
    std::size_t labels;
  };
  for (const Case c : {Case{0, 1, 3}, Case{1, 0, 24}, Case{0, 0, 0}, Case{2, 2, 0}}) {
    SCOPED_TRACE(::testing::Message() << int{c.boxes} << "/" << int{c.pallets});
    EXPECT_EQ(Labels(Run(c.boxes, c.pallets)).size(), c.labels);
    EXPECT_EQ(response_, c.labels == 0 ? 2 : 1);
  }
}

// A control bound to LOC:NumberFrom shows the next label's first number: the
// variable has moved past the label's range when its band prints.
TEST_F(ParcelLabelsTest, NumberFromShowsTheNextLabelsFirstNumber) {
  auto type = designer::FindType(*db_, "Parcel labels");
  ASSERT_TRUE(type);
  auto acme = designer::FindDesignByName(*db_, type->number, "Acme box label");
  ASSERT_TRUE(acme);
  designer::Design design;
  ASSERT_TRUE(designer::LoadDesign(*db_, acme->number, design).ok());
  designer::Control label, value;
  label.x = 100, label.y = 1880, label.width = 1300, label.height = 180;
  label.text = "Next no.:";
  value = label;
  value.text.clear();
  value.x = 1450;
  value.use = "LOC:NumberFrom";
  value.picture = "@n_8";
  design.controls.push_back(label);
  design.controls.push_back(value);
  designer::SaveOptions replace;
  replace.replace = true;
  ASSERT_TRUE(designer::SaveDesign(*db_, design, replace).ok());
  const std::string text = Run(1, 0, 1, {24001});
  std::vector<std::string> next;
  const std::regex shown(R"(Next no\.: +(\d+))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), shown); it != std::sregex_iterator(); ++it)
    next.push_back((*it)[1]);
  // 998: eleven boxes numbered from 0001, the last a part box of 50.
  std::vector<std::string> want;
  for (int b = 1; b <= 10; ++b) want.push_back(std::to_string(b * 100 + 1));
  want.push_back("1051");
  EXPECT_EQ(next, want) << text;
}

// The client's box design prints a field no step reads and the run's own
// design does not print: the labels in it show the field, read as its rows
// were read narrowed for the run's own design.
TEST_F(ParcelLabelsTest, AClientsDesignPrintsAFieldNoStepReads) {
  auto type = designer::FindType(*db_, "Parcel labels");
  ASSERT_TRUE(type);
  auto acme = designer::FindDesignByName(*db_, type->number, "Acme box label");
  ASSERT_TRUE(acme);
  designer::Design design;
  ASSERT_TRUE(designer::LoadDesign(*db_, acme->number, design).ok());
  designer::Control label, value;
  label.x = 100, label.y = 1880, label.width = 1300, label.height = 180;
  label.text = "Client:";
  value = label;
  value.text.clear();
  value.x = 1450;
  value.width = 3000;
  value.use = "HDR:Code";
  value.picture = "@s10";
  design.controls.push_back(label);
  design.controls.push_back(value);
  designer::SaveOptions replace;
  replace.replace = true;
  ASSERT_TRUE(designer::SaveDesign(*db_, design, replace).ok());
  const std::string text = Run(1, 0, 1, {24001});
  std::size_t shown = 0;
  const std::regex client(R"(Client: +(\w+))");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), client); it != std::sregex_iterator(); ++it) {
    EXPECT_EQ((*it)[1].str(), "ACME");
    ++shown;
  }
  // 998: eleven boxes.
  EXPECT_EQ(shown, 11u) << text;
}

TEST_F(ParcelLabelsTest, TheHostsTagsStayAndTheRunsOwnDesignIsRemembered) {
  auto type = designer::FindType(*db_, "Parcel labels");
  ASSERT_TRUE(type);
  auto standard = designer::FindDesignByName(*db_, type->number, "Standard");
  ASSERT_TRUE(standard);
  // The last item's client (the Cafe) names no design; 998's and 999's
  // client (Acme) names its own: a run of Acme's items only ends on them.
  Run(1, 1, 1, {24001, 24002});
  EXPECT_EQ(dict::CNTTAG_PTRM(kItems), 2);
  EXPECT_EQ(GetIniLong("PrintParcelLabels", "LayoutNo", 0, dict::GLO::LocalINIFile.view()), standard->number);
  EXPECT_EQ(dict::R_D.DesignNumber, standard->number);
}

}  // namespace
}  // namespace tv::lib::testing
