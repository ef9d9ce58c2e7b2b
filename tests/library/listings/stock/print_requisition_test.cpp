// The material requisition run as a user runs it, over the demo data's
// March material lines, read back from its text output: the six sorts and
// their groups, the filters of the window, and the query-wizard fields.
#include <algorithm>
#include <map>
#include <sstream>

#include "library/listings/stock/PrintRequisition_report.h"
#include "modules/dictionary/query_definitions.h"
#include "platform/core/datetime.h"
#include "platform/core/decimal.h"
#include "tests/library/listings/labour_fixture.h"

namespace tv::lib::testing {
namespace {

class RequisitionTest : public LabourTest {
 protected:
  void SetUp() override {
    LabourTest::SetUp();
    RegisterLibraryResources({"report$PrintRequisition_report"});
    dict::INI.DataFolder = dir_.string();
  }
  // March 2025 unless the steps say otherwise, then "&Print" and the text target.
  std::string Run(const std::vector<std::string>& steps, const char* from = "2025-03-01",
                  const char* to = "2025-03-31") {
    std::string s = std::string("window *\npress 11\nchoose SELECTDATE ") + from +
                    "\npress 13\nchoose SELECTDATE " + to + "\n";
    for (const auto& step : steps) s += step + "\n";
    s += "press \"&Print\"\nchoose RPM_REPORTPREVIEW \"save Text\"\nchoose RPM_REPORTPREVIEW close\n";
    std::string error;
    auto script = ui::Script::Parse(s, &error);
    EXPECT_TRUE(script) << error;
    session_ = std::make_unique<ui::Session>(std::move(*script));
    ui::Session::Scope scope(*session_);
    dict::GlobalRequest = 0;
    std::filesystem::remove(dir_ / "out.txt");
    PrintRequisition();
    response_ = dict::GlobalResponse;
    return ReadText(dir_ / "out.txt");
  }
  int response_ = 0;
};

// Each line by the quantity only it has.
const std::map<int, std::string> kLines = {{18001, "1,000.00"}, {18002, "2,500.00"}, {18003, "500.00"},
                                           {18004, "250.00"},   {18005, "4,000.00"}, {18006, "300.00"},
                                           {18008, "700.00"}};

// The detail lines' ids, in print order: each detail line carries the
// material's supplier reference, and its quantity names the line.
std::vector<int> Order(const std::string& text) {
  std::vector<int> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.find("PC-") == std::string::npos) continue;
    for (const auto& [n, qty] : kLines)
      if (line.find(" " + qty + " ") != std::string::npos) out.push_back(n);
  }
  return out;
}

using tv::testing::Count;

TEST_F(RequisitionTest, SixSortsOrderAndGroupTheActiveJobsLines) {
  struct Case {
    int row;
    std::vector<int> order;
    int groups;
    const char* label;
  };
  // Held job 999 (line 18005), the labour line and April's line never list;
  // company 2's job 1003 does (no company filter); the lower-case item type
  // of 18004 is a material line too.
  const Case cases[] = {
      {1, {18004, 18001, 18006, 18003, 18002}, 3, "MENUCARD"},
      {2, {18001, 18006, 18003, 18002, 18004}, 1, "Paper Company Ltd"},
      // Job 998 is id 13001, 1003 is 13006 and 1010 is 18001.
      {3, {18001, 18002, 18006, 18003, 18004}, 3, "1010"},
      {4, {18001, 18003, 18006, 18002, 18004}, 2, "Product"},
      {5, {18001, 18003, 18002, 18004, 18006}, 2, "ROP"},
      // 998 is required on 1 May, 1010 on 9 May, 1003 on 10 May.
      {6, {18001, 18002, 18003, 18004, 18006}, 3, "09/05/2025"},
  };
  for (const auto& c : cases) {
    const std::string text = Run({"pick 22 " + std::to_string(c.row)});
    EXPECT_EQ(response_, 1) << c.row;
    EXPECT_EQ(Order(text), c.order) << c.row << "\n" << text;
    EXPECT_EQ(Count(text, "Records:"), c.groups + 1) << c.row << "\n" << text;
    EXPECT_NE(text.find(c.label), std::string::npos) << c.row << ": " << c.label << "\n" << text;
    EXPECT_EQ(text.find("4,000.00"), std::string::npos) << "held job listed\n" << text;
  }
}

TEST_F(RequisitionTest, TotalsCountAndSumTheLines) {
  const std::string text = Run({"pick 22 3"});
  // 998: 1,000 + 2,500; 1003: 300; 1010: 500 + 250; the run 4,550.
  for (const char* total : {"3,500.00", "750.00", "4,550.00"})
    EXPECT_NE(text.find(total), std::string::npos) << total << "\n" << text;
  // Without subtotals no group prints, the grand total still does.
  const std::string plain = Run({"pick 22 3", "check 23 0"});
  EXPECT_EQ(Count(plain, "Records:"), 1) << plain;
  EXPECT_NE(plain.find("4,550.00"), std::string::npos) << plain;
}

TEST_F(RequisitionTest, WindowFiltersNarrowTheRun) {
  struct Case {
    std::vector<std::string> steps;
    std::vector<int> order;
  };
  const Case cases[] = {
      {{"type 16 BLUE"}, {18006}},                                                     // the job's client
      {{"type 16 NOSUCH", "choose SELECTCLIENT ACME"}, {18001, 18002, 18003, 18004}},  // picked from the list
      {{"type 18 ROP"}, {18006}},                                                      // the job's owner
      {{"type 20 PAPERCO"}, {18001, 18002, 18006, 18003, 18004}},                      // the line's supplier
      {{"press 15", "choose SELECTDATE 2025-05-05"}, {18001, 18002}},  // required by 5 May: 998 only
      {{"press 15", "choose SELECTDATE 2025-05-05", "type 14 0"},
       {18001, 18002, 18006, 18003, 18004}},  // 0: no limit
  };
  for (const auto& c : cases) {
    std::vector<std::string> steps = c.steps;
    steps.push_back("pick 22 3");
    EXPECT_EQ(Order(Run(steps)), c.order) << steps.front();
  }
}

// Jobs follow their ids as numbers: a job of id 9000 comes before 13001,
// as its number 900 comes before 998.
TEST_F(RequisitionTest, JobsSortByTheirIdsAsNumbers) {
  auto& jobs = dict::Access::ORDERS;
  auto& items = dict::Access::ORDERITEMS;
  ASSERT_EQ(jobs.Open(), 0);
  ASSERT_EQ(items.Open(), 0);
  jobs.Clear();
  dict::ORD.OrderID = 9000;
  dict::ORD.Number = 900;
  dict::ORD.Status = "Active";
  dict::ORD.Owner = "OPR";
  ASSERT_EQ(jobs.TryInsert(), 0);
  items.Clear();
  dict::ORDI.ItemID = 18090;
  dict::ORDI.OrderID = 9000;
  dict::ORDI.Type = "M";
  dict::ORDI.MaterialID = 101;
  dict::ORDI.Code = "SILK130";
  dict::ORDI.Date = DateFromYmd(2025, 3, 20);
  dict::ORDI.Quantity = Decimal::Parse("1234");
  ASSERT_EQ(items.TryInsert(), 0);
  items.Close();
  jobs.Close();
  const std::string text = Run({"pick 22 3"});
  const auto first = text.find("1,234.00");
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_LT(first, text.find("3,500.00")) << text;
}

TEST_F(RequisitionTest, EmptyRangeAnswersCancelledWithoutAMessage) {
  const std::string text = Run({}, "2024-01-01", "2024-01-31");
  EXPECT_EQ(response_, 2);
  EXPECT_TRUE(text.empty());
  EXPECT_TRUE(Messages().empty());
}

TEST(RequisitionDefinitions, FourBlocksOfTenCells) {
  const std::string text = RequisitionDefinitions();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\xAB');
  const auto labels = dict::DefinitionLabels(text);
  ASSERT_FALSE(labels.empty());
  EXPECT_EQ(labels.front(), "MTL:Notes");
  EXPECT_EQ(labels.back(), "SUP:Tag");
  // The blocks follow one another: materials, job items, jobs, suppliers.
  std::vector<std::string> prefixes;
  for (const auto& l : labels) {
    const std::string p = l.substr(0, l.find(':'));
    if (prefixes.empty() || prefixes.back() != p) prefixes.push_back(p);
  }
  EXPECT_EQ(prefixes, (std::vector<std::string>{"MTL", "ORDI", "ORD", "SUP"}));
  // Materials with their seven groups, the job sheet's job items, jobs with
  // their two groups, suppliers but for their transfer secret.
  std::map<std::string, int> counts;
  for (const auto& l : labels) ++counts[l.substr(0, l.find(':'))];
  EXPECT_EQ(counts["MTL"], 368);
  EXPECT_EQ(counts["ORDI"], 119);
  EXPECT_EQ(counts["ORD"], 310);
  EXPECT_EQ(counts["SUP"], 179);
  // A group comes just ahead of its first member.
  for (const auto& [group, member] : std::vector<std::pair<std::string, std::string>>{
           {"ORD:DAddressGroup", "ORD:DName"}, {"ORD:UserGroup", "ORD:UserRef1"}}) {
    const auto at = std::find(labels.begin(), labels.end(), group);
    ASSERT_NE(at, labels.end()) << group;
    ASSERT_NE(at + 1, labels.end());
    EXPECT_EQ(*(at + 1), member) << group;
  }
  // No secret is offered, and no label twice.
  EXPECT_EQ(std::find(labels.begin(), labels.end(), "SUP:TransferSecret"), labels.end());
  auto sorted = labels;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(std::adjacent_find(sorted.begin(), sorted.end()), sorted.end());
  // Every definition has ten cells; check boxes and lists carry their texts.
  struct Cell {
    const char* label;
    const char* control;
    const char* options;
  };
  const Cell cells[] = {{"ORDI:IsKit", "2", "Is Kit:"},
                        {"ORD:Status", "3", "Active|Held|Complete|Invoiced|Dead"},
                        {"SUP:IsPallet", "2", "Package is pallet"},
                        {"SUP:RespondBy", "3", "Email|Fax|Print"},
                        {"MTL:Code", "1", ""},
                        {"MTL:StockType", "3", "Material|Product"},
                        // The material's flags are check boxes with their texts.
                        {"MTL:CutOff", "2", "Use the default cut-off in calculation"},
                        {"MTL:Stock", "2", "Stock-control this item"},
                        {"MTL:Extra", "2", "Default to optional extra"},
                        {"MTL:Flag", "1", ""}};
  std::size_t start = 0;
  std::map<std::string, std::vector<std::string>> by_label;
  while (start < text.size()) {
    const auto end = text.find('\xAB', start);
    std::vector<std::string> parts;
    std::size_t a = start;
    for (auto b = text.find('\xA6', a); b != std::string::npos && b < end; b = text.find('\xA6', a)) {
      parts.push_back(text.substr(a, b - a));
      a = b + 1;
    }
    parts.push_back(text.substr(a, end - a));
    ASSERT_EQ(parts.size(), 10u) << parts.front();
    by_label[parts[2]] = parts;
    start = end + 1;
  }
  // Pictures and widths the types do not tell.
  EXPECT_EQ(by_label["ORD:UserGroup"][3], "@s255");
  EXPECT_EQ(by_label["ORD:UserGroup"][4], "358");
  EXPECT_EQ(by_label["ORD:DAddressGroup"][4], "607");
  EXPECT_EQ(by_label["ORDI:Sequence"][3], "@n_6");
  EXPECT_EQ(by_label["MTL:Notes"][3], "@s255");
  for (const auto& c : cells) {
    ASSERT_TRUE(by_label.count(c.label)) << c.label;
    EXPECT_EQ(by_label[c.label][6], c.control) << c.label;
    EXPECT_EQ(by_label[c.label][8], c.options) << c.label;
  }
}

}  // namespace
}  // namespace tv::lib::testing
