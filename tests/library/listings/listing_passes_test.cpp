// The listing frame's passes over the labour items of the demo data: the
// counting pass before the printing pass, the walk a criteria range bounds,
// and the step that follows a completed output and nothing else.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "library/framework/tag_sets.h"
#include "library/listings/listing_frame.h"
#include "platform/data/view.h"
#include "tests/library/listings/labour_fixture.h"

namespace tv::lib::testing {
namespace {

// The labour list, noting what the frame hands its steps.
class PassProbe final : public ListingFrame {
 public:
  explicit PassProbe(bool counting) : ListingFrame(Spec(counting), {}) {}
  explicit PassProbe(TaggedSelection selection) : ListingFrame(Tagged(selection), {}) {}
  // Unattended: hidden, straight into one PDF under the documents folder.
  PassProbe(std::string_view request, const UnattendedProfile& profile)
      : ListingFrame(Unattended(profile), request) {}

  std::int64_t count_steps = 0;
  std::vector<std::int64_t> total_at_print;  // Counted() as each record printed
  int after_output = 0;
  std::function<void()> on_after_output;

 protected:
  static ListingSpec Spec(bool counting) {
    ListingSpec l = LabourSpec();
    l.counting_pass = counting;
    return l;
  }
  static ListingSpec Tagged(TaggedSelection selection) {
    ListingSpec l = LabourSpec();
    l.tagged_selection = selection;
    return l;
  }
  static ListingSpec Unattended(const UnattendedProfile& profile) {
    ListingSpec l = LabourSpec();
    CriteriaSpec c;
    c.starts_paused = false;
    l.criteria = std::move(c);
    l.unattended = profile;
    return l;
  }
  void CountStep() override { ++count_steps; }
  void RecordStep() override { total_at_print.push_back(Counted()); }
  void OutputCompleted() override {
    ++after_output;
    if (on_after_output) on_after_output();
  }
};

class ListingPassesTest : public LabourTest {
 protected:
  int RunProbe(ListingFrame& frame, ui::Script script) {
    session_ = std::make_unique<ui::Session>(std::move(script));
    ui::Session::Scope scope(*session_);
    dict::GlobalRequest = 0;
    frame.Run();
    return dict::GlobalResponse;
  }
};

TEST_F(ListingPassesTest, TheCountingPassCountsWhatThePrintingPassPrintsBeforeItsFirstRecord) {
  // More items than one timer event reads, so both passes span several.
  AddLabour(120);
  struct Case {
    const char* what;
    std::vector<std::int32_t> tags;
  };
  const Case cases[] = {{"every item of the company", {}}, {"two tagged items", {11, 3}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string pages[2];
    std::int64_t printed[2] = {0, 0};
    for (const bool counting : {false, true}) {
      for (std::int32_t id : c.tags) dict::SetTag_PtrM(tagset::kLabour, id);
      std::filesystem::remove(dir_ / "out.txt");
      PassProbe frame(counting);
      ASSERT_EQ(RunProbe(frame, Pick({"save Text", "close"})), 1);
      pages[counting] = ReadText(dir_ / "out.txt");
      printed[counting] = static_cast<std::int64_t>(frame.total_at_print.size());
      if (!counting) {
        EXPECT_EQ(frame.count_steps, 0);
        continue;
      }
      EXPECT_EQ(frame.count_steps, printed[0]);
      // Every record, the first included, knows the run's total.
      EXPECT_EQ(frame.total_at_print,
                std::vector<std::int64_t>(static_cast<std::size_t>(printed[0]), printed[0]));
    }
    EXPECT_GT(printed[0], 0);
    EXPECT_EQ(printed[1], printed[0]);
    // The counting pass prints nothing of its own: the pages are the same.
    EXPECT_EQ(pages[1], pages[0]);
    EXPECT_FALSE(pages[0].empty());
  }
  EXPECT_EQ(PageFolders(), pages_before_);
}

TEST_F(ListingPassesTest, ATaggedSelectionWithoutATagCopyRuleIsRefusedNamingTheProcedure) {
  // The labour list tests its set in memory: it has no rule to copy a
  // selection to disk rows by, and says so rather than running.
  dict::SetTag_PtrM(tagset::kLabour, 3);
  std::filesystem::remove(dir_ / "out.txt");
  PassProbe frame(TaggedSelection{});
  EXPECT_EQ(RunProbe(frame, Pick({"save Text", "close"})), 2);
  const auto& messages = session_->GetTranscript().Messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back().text, "No tag-copy rule is stated for PrintLabour.");
  EXPECT_TRUE(messages.back().refusal);
  EXPECT_TRUE(frame.total_at_print.empty());
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.txt"));
  EXPECT_EQ(PageFolders(), pages_before_);
}

TEST_F(ListingPassesTest, CancellingTheCountingPassEndsTheRunWithNothingPrinted) {
  AddLabour(400);  // eight timer events of counting
  ui::Script s;
  s.Choose("SELECTDESIGN", std::to_string(design_));
  s.Window("P1$PROGRESSWINDOW").AfterTimers(2).Press(5);
  PassProbe frame(true);
  EXPECT_EQ(RunProbe(frame, std::move(s)), 2);
  EXPECT_GT(frame.count_steps, 0);
  EXPECT_LT(frame.count_steps, 400);
  EXPECT_TRUE(frame.total_at_print.empty());
  EXPECT_EQ(frame.after_output, 0);
  EXPECT_FALSE(Noted("previewer:"));
  EXPECT_EQ(PageFolders(), pages_before_);
}

TEST_F(ListingPassesTest, TheStepAfterOutputFollowsOnlyACompletedOutput) {
  struct Case {
    const char* what;
    std::vector<std::string> preview;
    std::vector<std::int32_t> tags;
    int response;
    int after_output;
  };
  const Case cases[] = {
      {"previewer closed", {"close"}, {}, 1, 1},    {"saved, then closed", {"save Text", "close"}, {}, 1, 1},
      {"previewer aborted", {"abort"}, {}, 2, 0},   {"saved, then aborted", {"save Text", "abort"}, {}, 2, 0},
      {"nothing to print", {"close"}, {999}, 2, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (std::int32_t id : c.tags) dict::SetTag_PtrM(tagset::kLabour, id);
    std::filesystem::remove(dir_ / "out.txt");
    PassProbe frame(false);
    bool written_before = false;
    frame.on_after_output = [&] { written_before = std::filesystem::exists(dir_ / "out.txt"); };
    EXPECT_EQ(RunProbe(frame, Pick(c.preview)), c.response);
    EXPECT_EQ(frame.after_output, c.after_output);
    // A saved output is on disk before the step that follows it runs.
    if (c.after_output && c.preview.size() == 2) {
      EXPECT_TRUE(written_before);
    }
  }
}

// The labour list with a criteria range on the items' ids, which a key other
// than the list's order leads with (as a date range on a file with a date
// key): the frame hands the range to the walk. Nothing goes to SQL as a
// condition here, so the rows the walk reads are the rows the database read.
class RangeProbe final : public ListingFrame {
 public:
  RangeProbe(std::int32_t from, std::int32_t to) : ListingFrame(Spec(), {}), from_(from), to_(to) {}

  std::vector<std::int64_t> printed;  // the ids, as they printed
  std::int64_t rows_read = -1;        // by the last record

 protected:
  static ListingSpec Spec() {
    ListingSpec l = LabourSpec();
    CriteriaSpec c;
    c.starts_paused = false;
    c.range_field = "LBR:LabourID";
    c.range_from = "LOC:From";
    c.range_to = "LOC:To";
    l.criteria = std::move(c);
    l.variables = {ListingVariable::Long("LOC:From"), ListingVariable::Long("LOC:To")};
    return l;
  }
  void CriteriaReady() override {
    Local("LOC:From").Set(Value(std::int64_t{from_}));
    Local("LOC:To").Set(Value(std::int64_t{to_}));
  }
  void ApplyOwnFilters(classlib::ProcessClass& process) override {
    ListingFrame::ApplyOwnFilters(process);
    process.View()->PushFilters(false);
  }
  void RecordStep() override {
    printed.push_back(dict::LBR.LabourID);
    rows_read = Process().View()->RowsRead();
  }

 private:
  std::int32_t from_, to_;
};

TEST_F(ListingPassesTest, ACriteriaRangeOnAKeysLeadingFieldReadsOnlyTheRangesRows) {
  AddLabour(120);  // ids 1000 ... 1119, in sequence order
  struct Case {
    std::int32_t from, to;
  };
  for (const Case c : {Case{1003, 1042}, Case{1100, 1100}, Case{1119, 5000}}) {
    SCOPED_TRACE(std::to_string(c.from) + "-" + std::to_string(c.to));
    RangeProbe frame(c.from, c.to);
    ASSERT_EQ(RunProbe(frame, Pick({"close"})), 1);
    std::vector<std::int64_t> want;
    for (std::int64_t id = c.from; id <= std::min(c.to, 1119); ++id) want.push_back(id);
    EXPECT_EQ(frame.printed, want);
    EXPECT_EQ(frame.rows_read, static_cast<std::int64_t>(want.size()));
  }
}

TEST_F(ListingPassesTest, AnUnattendedRunAnswersAndFollowsOnlyThePdfItWrote) {
  const std::filesystem::path docs = dir_ / "docs";
  dict::INI.DocumentsFolder = docs.string();
  std::filesystem::create_directories(docs / "taken.pdf");  // a folder where the PDF would go
  const UnattendedProfile profile{"reports", "labour_", {}, {}, ""};
  struct Case {
    const char* file;
    int after_output;
    const char* written;  // what the caller is answered: the file as written
  };
  for (const Case c :
       {Case{"labour.pdf", 1, "labour.pdf"}, Case{"labour", 1, "labour.pdf"}, Case{"taken.pdf", 0, ""}}) {
    SCOPED_TRACE(c.file);
    if (*c.written) std::filesystem::remove(docs / c.written);
    OutputRequest group{};
    std::string error;
    ASSERT_TRUE(SetRequestField(group, "AUTOMATED", "1", error)) << error;
    ASSERT_TRUE(SetRequestField(group, "FILENAME", c.file, error)) << error;
    ASSERT_TRUE(SetRequestField(group, "DESCRIPTION", "Labour for the auditors", error)) << error;
    PassProbe frame(RequestBytes(group), profile);
    bool written_before = false;
    frame.on_after_output = [&] { written_before = std::filesystem::is_regular_file(docs / c.written); };
    session_ = std::make_unique<ui::Session>(Pick({}));
    ui::Session::Scope scope(*session_);
    dict::GlobalRequest = 0;
    const std::string path = frame.Run();
    EXPECT_EQ(frame.after_output, c.after_output);
    if (!c.after_output) {
      EXPECT_EQ(path, "");
      continue;
    }
    EXPECT_TRUE(written_before);
    EXPECT_EQ(path, (docs / c.written).string());
    // The documents' preset, with the caller's description as the title.
    const std::string info = Capture("pdfinfo", docs / c.written);
    EXPECT_NE(info.find("Labour for the auditors"), std::string::npos) << info;
    EXPECT_NE(info.find("Report"), std::string::npos) << info;
    EXPECT_NE(info.find("Tolvan"), std::string::npos) << info;
  }
}

}  // namespace
}  // namespace tv::lib::testing
