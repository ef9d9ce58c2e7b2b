// The job labels run in the process over the demo data: sets per job or per
// section, the blank positions before the first label, what a job lacks
// printing blank rather than the previous job's, and the host's tags
// emptied only by a run that starts.
#include <regex>

#include "library/framework/tag_sets.h"
#include "library/listings/works/PrintJobLabels_report.h"
#include "modules/dictionary/tags.h"
#include "tests/library/listings/labour_fixture.h"

namespace tv::lib::testing {
namespace {

// Prints labels for tagged jobs through a scripted previewer and counts captions and notes in the
// saved text. Run tags the jobs, prints, keeps the response and splits the text into pages, which
// All joins again for Count to search. The tag set lives outside the fixture and Run only adds to
// it, so it is emptied around each test, and a repeated Run depends on the set having been emptied
// since the last.
constexpr std::int32_t kJobs = tagset::kJobs;

class JobLabelsTest : public LabourTest {
 protected:
  void SetUp() override {
    LabourTest::SetUp();
    RegisterLibraryResources({"report$PrintJobLabels_report"});
    dict::NEWTAG_PTRM(kJobs);
    dict::GLO::THREADED.PrintMode = 0;
    // The design number in here is read by the run, so one left by an earlier test would change
    // which design is used.
    dict::R_D = {};
  }
  void TearDown() override {
    dict::NEWTAG_PTRM(kJobs);
    LabourTest::TearDown();
  }
  // The labels as text; the pages one string each.
  std::vector<std::string> Run(std::int16_t per_set, const std::string& text, std::int32_t first,
                               std::uint8_t per_section, std::initializer_list<std::int32_t> jobs) {
    for (std::int32_t id : jobs) dict::SetTag_PtrM(kJobs, id);
    std::string error;
    auto script =
        ui::Script::Parse("choose RPM_REPORTPREVIEW \"save Text\"\nchoose RPM_REPORTPREVIEW close\n", &error);
    EXPECT_TRUE(script) << error;
    session_ = std::make_unique<ui::Session>(std::move(*script));
    ui::Session::Scope scope(*session_);
    dict::GlobalRequest = 0;
    // Otherwise a run that prints nothing would be judged by the labels of the run before it.
    std::filesystem::remove(dir_ / "out.txt");
    PrintJobLabels(per_set, text, first, per_section);
    response_ = dict::GlobalResponse;
    std::vector<std::string> pages(1);
    std::istringstream lines(ReadText(dir_ / "out.txt"));
    for (std::string line; std::getline(lines, line);) {
      pages.back() += line + "\n";
      if (line.find("Page ") != std::string::npos) pages.emplace_back();
    }
    // A line with "Page " closes a page and opens the next, which leaves an empty one after the
    // last footer. Dropping it also makes a run without output answer no pages.
    if (pages.back().empty()) pages.pop_back();
    return pages;
  }
  static int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }
  static std::string All(const std::vector<std::string>& pages) {
    std::string all;
    for (const auto& p : pages) all += p;
    return all;
  }
  int response_ = 0;
};

TEST_F(JobLabelsTest, SetsPerJobOrPerSectionAfterTheBlankPositions) {
  struct Case {
    const char* name;
    std::int16_t per_set;
    std::int32_t first;
    std::uint8_t per_section;
    int labels;         // in all
    int on_first_page;  // five positions to a sheet
  };
  // Two jobs at three labels make 6: five on the first sheet and one on the next. Starting at
  // position 4 leaves only positions 4 and 5 there, hence 2. By section it is (4 + 2) * 2 = 12.
  const Case cases[] = {
      {"three per job", 3, 1, 0, 6, 5},
      {"three per job from position 4", 3, 4, 0, 6, 2},
      {"position 0 is the first", 3, 0, 0, 6, 5},
      {"negative position is the first", 3, -2, 0, 6, 5},
      {"two per section", 2, 1, 1, 12, 5},  // 998: four sections, 999: two
      {"none per set", 0, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto pages = Run(c.per_set, "FRAGILE", c.first, c.per_section, {13001, 13002});
    const std::string all = All(pages);
    EXPECT_EQ(Count(all, "Section:"), c.labels) << all;
    EXPECT_EQ(pages.empty() ? 0 : Count(pages[0], "Section:"), c.on_first_page) << all;
    // The response is 2 when no label was printed and 1 otherwise.
    EXPECT_EQ(response_, c.labels == 0 ? 2 : 1);
  }
}

TEST_F(JobLabelsTest, SectionsInNumberOrderEachWithItsOwnNote) {
  const std::string all = All(Run(1, "", 1, 1, {13001}));
  const std::regex section("Section: +(\\w+)");
  std::vector<std::string> order;
  for (std::sregex_iterator i(all.begin(), all.end(), section), end; i != end; ++i) order.push_back((*i)[1]);
  // The names are not in alphabetical order, so sorting by name instead of number would fail here.
  EXPECT_EQ(order, (std::vector<std::string>{"Cover", "Text", "Insert", "Proof"})) << all;
  EXPECT_EQ(Count(all, "Cover: check the varnish"), 1);
  EXPECT_EQ(Count(all, "Text: collate before binding"), 1);
}

TEST_F(JobLabelsTest, WhatAJobLacksPrintsBlankAfterAJobThatHasIt) {
  // 998 has a primary delivery point, packaging and section notes; 999 none.
  const std::string all = All(Run(1, "", 1, 0, {13001, 13002}));
  // The job that has these texts is printed first. A count of 2 would mean that they had stayed on
  // for 999's label.
  EXPECT_EQ(Count(all, "Acme goods entrance"), 1) << all;
  EXPECT_EQ(Count(all, "Boxes of 250"), 1) << all;
  EXPECT_EQ(Count(all, "Cover: check the varnish"), 1) << all;
}

TEST_F(JobLabelsTest, TheHostsTagsAreEmptiedOnlyByARunThatStarts) {
  struct Case {
    const char* name;
    std::int32_t preset_design;
    std::int32_t left;
  };
  // Design 999999 does not exist, so that run does not start and both jobs stay tagged.
  for (const Case& c : {Case{"standard design", 0, 0}, Case{"preset design gone", 999999, 2}}) {
    SCOPED_TRACE(c.name);
    dict::R_D = {};
    dict::R_D.DesignNumber = c.preset_design;
    Run(1, "", 1, 0, {13001, 13002});
    EXPECT_EQ(dict::CNTTAG_PTRM(kJobs), c.left);
    // The second case leaves its two tags behind, so the set is cleared here and not left to the
    // run.
    dict::NEWTAG_PTRM(kJobs);
  }
}

}  // namespace
}  // namespace tv::lib::testing
