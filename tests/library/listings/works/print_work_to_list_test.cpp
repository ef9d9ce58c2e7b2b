// The press work-to list run in the process over the demo data: active
// jobs' sections by press, required date and section, each press headed by
// its machine (blank for a press no machine has) and closed by its count
// and hours; the company rule; nothing of an inactive or section-less job.
#include <sstream>

#include "library/listings/works/PrintWorkToList_report.h"
#include "tests/library/listings/labour_fixture.h"

namespace tv::lib::testing {
namespace {

class WorkToListTest : public LabourTest {
 protected:
  void SetUp() override {
    LabourTest::SetUp();
    RegisterLibraryResources({"report$PrintWorkToList_report"});
  }
  std::string Run() {
    std::string error;
    auto script =
        ui::Script::Parse("choose RPM_REPORTPREVIEW \"save Text\"\nchoose RPM_REPORTPREVIEW close\n", &error);
    EXPECT_TRUE(script) << error;
    session_ = std::make_unique<ui::Session>(std::move(*script));
    ui::Session::Scope scope(*session_);
    dict::GlobalRequest = 0;
    std::filesystem::remove(dir_ / "out.txt");
    PrintWorkToList();
    EXPECT_EQ(dict::GlobalResponse, 1);
    return ReadText(dir_ / "out.txt");
  }
};

// The lines that hold one of `marks`, in order, each named by the mark.
std::vector<std::string> Marked(const std::string& text, const std::vector<std::string>& marks) {
  std::vector<std::string> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    for (const auto& m : marks)
      if (line.find(m) != std::string::npos) out.push_back(m);
  return out;
}

TEST_F(WorkToListTest, SectionsComeByPressThenDateThenSectionWithTheirPressTotals) {
  dict::SY.MultiSite = 1;
  dict::GLO::NONTHREADED.CompanyNo = 1;
  const std::string text = Run();
  EXPECT_NE(text.find("Press Work-to-List"), std::string::npos) << text;
  // The blank press first, then the codes in order; within SM52 the job due
  // first (998, sections Cover then Text) before the later one (999).
  const std::vector<std::string> marks = {
      "Proof",    "Insert", "Menu",     "Cover",         "Text ",
      "Brochure", "Sleeve", "Records:", "Digital press", "Two-colour litho"};
  EXPECT_EQ(Marked(text, marks),
            (std::vector<std::string>{"Proof", "Records:", "Digital press", "Insert", "Menu",
                                      "Records:", "Two-colour litho", "Cover", "Text ", "Brochure",
                                      "Records:", "Sleeve", "Records:"}))
      << text;
  // The inactive job's section, the section-less job and company 2's job never list.
  for (const char* absent : {"INACTIVE JOB", "Summer posters", "RIVERSIDE ONLY", "RSWIDE"})
    EXPECT_EQ(text.find(absent), std::string::npos) << absent;
  // Counts and hours per press: a job's two sections on SM52 count twice.
  EXPECT_NE(text.find("11.75hrs"), std::string::npos) << text;
  EXPECT_NE(text.find("1.20hrs"), std::string::npos) << text;
}

TEST_F(WorkToListTest, TheCompanyRuleKeepsSharedJobsAndDropsOtherCompanies) {
  struct Case {
    std::uint8_t multi_site;
    std::int32_t company;
    bool riverside;
  };
  for (const Case c : {Case{1, 1, false}, Case{1, 0, true}, Case{0, 1, true}}) {
    SCOPED_TRACE(::testing::Message() << int{c.multi_site} << "/" << c.company);
    dict::SY.MultiSite = c.multi_site;
    dict::GLO::NONTHREADED.CompanyNo = c.company;
    const std::string text = Run();
    EXPECT_EQ(text.find("RSWIDE") != std::string::npos, c.riverside) << text;
    EXPECT_NE(text.find("Spring catalogue"), std::string::npos);
  }
}

}  // namespace
}  // namespace tv::lib::testing
