// The production report over the demo data: a line per job section, the job's
// own cells on its first line only, the press and department criteria, and a
// category that names no department.
#include "library/listings/status/PrintProductionReport_report.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

class ProductionReportTest : public StockSalesTest {
 protected:
  ProductionReportTest() : StockSalesTest({"report$PrintProductionReport_report"}) {}
  // Runs over the jobs due in April to June 2025 with `more` window lines.
  int Run(const std::string& more, std::string* text) {
    return RunWith(
        Script("type LOC:Starting 01/04/2025\ntype LOC:Ending 30/06/2025\n" + more),
        [] { PrintProductionReport(); }, text);
  }
  std::string Shown() const {
    std::string all;
    for (const auto& l : session_->GetTranscript().Lines()) all += l + "\n";
    return all;
  }
};

TEST_F(ProductionReportTest, CriteriaNarrowTheSections) {
  struct Case {
    const char* name;
    const char* window;
    std::vector<const char*> listed, left_out;
  };
  const std::vector<Case> cases = {
      // Every section of the live jobs; a job without sections prints one line;
      // the second company's job and the job no longer active print none.
      {"all",
       "",
       {"Cover", "Text", "Insert", "Proof", "Brochure", "Sleeve", "Menu", "1,004"},
       {"RSWIDE", "INACTIVE JOB"}},
      // The press narrows the sections, and leaves out a job without any.
      {"press",
       "type LOC:Press SM52\n",
       {"Cover", "Text", "Brochure"},
       {"Insert", "Sleeve", "Menu", "1,004"}},
      // The category typed is matched, and narrows on its department's id.
      {"department", "type LOC:Dept Finishing\n", {"Menu"}, {"Cover", "Brochure", "1,004"}},
      {"client", "type LOC:Client CAFE\n", {"Menu"}, {"Cover", "Brochure"}},
      // A query on the sections narrows the view's lines; one on the client
      // is asked of each job through the child query.
      {"section query",
       "press 25\nchoose TC_QWIZARD \"LYR:Press = SM52\"\n",
       {"Cover", "Text", "Brochure"},
       {"Insert", "Sleeve", "Menu", "1,004"}},
      {"client query", "press 25\nchoose TC_QWIZARD \"CLI:Code = CAFE\"\n", {"Menu"}, {"Cover", "1,004"}},
  };
  for (const auto& c : cases) {
    std::string text;
    EXPECT_EQ(Run(c.window, &text), 1) << c.name;
    for (const char* t : c.listed) EXPECT_NE(LineWith(text, t), "") << c.name << ": " << t << "\n" << text;
    for (const char* t : c.left_out) EXPECT_EQ(LineWith(text, t), "") << c.name << ": " << t << "\n" << text;
  }
}

TEST_F(ProductionReportTest, AJobsOwnCellsPrintOnItsFirstLineOnly) {
  std::string text;
  ASSERT_EQ(Run("", &text), 1);
  const std::string cover = LineWith(text, "Cover"), section_two = LineWith(text, "Text");
  EXPECT_NE(cover.find("998"), std::string::npos) << text;
  EXPECT_NE(cover.find("Acme Widgets"), std::string::npos) << text;
  EXPECT_EQ(section_two.find("998"), std::string::npos) << text;
  EXPECT_EQ(section_two.find("Acme Widgets"), std::string::npos) << text;
  // Each section still shows its department and due date.
  EXPECT_NE(section_two.find("Litho press room"), std::string::npos) << text;
  EXPECT_NE(section_two.find("01/05/2025"), std::string::npos) << text;
}

TEST_F(ProductionReportTest, GroupsCountTheirLines) {
  std::string text;
  ASSERT_EQ(Run("pick LOC:SortBy 2\n", &text), 1);
  // The SM52 group: two sections of job 998 and one of job 999.
  const auto sm52 = text.find("\n      SM52");
  ASSERT_NE(sm52, std::string::npos) << text;
  EXPECT_NE(LineWith(text.substr(sm52), "Records:").find(" 3"), std::string::npos) << text;
  // The grand count is the view's: a line per section, one per job without any.
  const std::string lines =
      One("SELECT COUNT(*) FROM ORDERS o LEFT JOIN LAYERS l ON l.OrderID = o.OrderID WHERE o.Active = 1 AND "
          "o.CompanyNo IN (0, 1) AND o.Required BETWEEN '2025-04-01' AND '2025-06-30'");
  ASSERT_EQ(lines, "8");
  EXPECT_NE(LineWith(text, "Total records:").find(" " + lines), std::string::npos) << lines << "\n" << text;
}

TEST_F(ProductionReportTest, AnUnknownDepartmentRefusesTheStart) {
  // Job 1004 has no department: a category that names none must not list it
  // (nor anything), and the user is told why.
  std::string text;
  EXPECT_EQ(Run("type LOC:Dept NOSUCH\nchoose VIEWDEPTS cancel\n", &text), 2);
  EXPECT_EQ(text, "");
  EXPECT_NE(Shown().find("no department has the category NOSUCH"), std::string::npos) << Shown();
}

TEST_F(ProductionReportTest, AMachineCodeLongerThanAPressCodeIsRefusedNotCut) {
  // A section's press code holds 8 characters: cut, this machine's code
  // would narrow the run to a press nobody picked.
  dict::Access::MACHINE.Clear();
  dict::MC.MachineID = 15301;
  dict::MC.CompanyNo = 1;
  dict::MC.Code = "SM52LONGPRESS";
  dict::MC.Description = "Long-coded press";
  ASSERT_EQ(dict::Access::MACHINE.Insert(), 0);
  std::string text;
  EXPECT_EQ(Run("press 13\nchoose SELECTMACHINE SM52LONGPRESS\n", &text), 1);
  EXPECT_NE(Shown().find("the machine code SM52LONGPRESS is longer"), std::string::npos) << Shown();
  EXPECT_NE(LineWith(text, "Menu"), "") << text;
}

}  // namespace
}  // namespace tv::lib::testing
