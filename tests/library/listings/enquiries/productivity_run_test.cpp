// The running values of the department and operator enquiries, and the set-up
// the fixed enquiries share.
#include "library/listings/enquiries/productivity_run.h"

#include <gtest/gtest.h>

#include "library/listings/enquiry_defaults.h"

namespace tv::lib {
namespace {

Decimal D(const char* text) { return Decimal::Parse(text); }

// Entries in the order the enquiry reads them: each row is one entry and
// what the open group shows after it.
TEST(ProductivityRun, RestartsWithEachGroupAndShowsItsOwnValues) {
  struct Case {
    const char* key;
    const char* direct;
    const char* indirect;
    const char* hours;
    bool fresh;  // started a group
    const char* want_direct;
    const char* want_hours;
    const char* want_productivity;
  };
  const Case cases[] = {
      // Department A: direct 2 and 3 of hours 4 and 6.
      {"A", "2", "0", "4", true, "2", "4", "50.00"},
      {"A", "3", "0", "6", false, "5", "10", "50.00"},
      // Department B starts from its own entry, not A's. Its hours are held
      // to two places as they run: 1h20m booked direct twice is 2.66 hours,
      // all of them direct.
      {"B", "1.33", "0", "1.333333", true, "1.33", "1.33", "100.00"},
      {"B", "1.33", "0", "1.333333", false, "2.66", "2.66", "100.00"},
      {"B", "0", "0.5", "0.5", false, "2.66", "3.16", "84.18"},
      // C books no hours at all: 0, not a failed division.
      {"C", "0", "0", "0", true, "0", "0", "0"},
      // A again after another group is a new group.
      {"A", "1", "0", "3", true, "1", "3", "33.33"},
  };
  ProductivityRun run;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.hours);
    EXPECT_EQ(run.Take(c.key, D(c.direct), D(c.indirect), D(c.hours)), c.fresh);
    EXPECT_EQ(run.Direct(), D(c.want_direct));
    EXPECT_EQ(run.Hours(), D(c.want_hours));
    EXPECT_EQ(run.Productivity(), D(c.want_productivity));
  }
  // The run: total direct over total hours, not an average of the groups'.
  const GroupTotals total = run.Total();
  EXPECT_EQ(total.count, 7);
  EXPECT_EQ(total.sums[ProductivityRun::kDirect], D("8.66"));
  EXPECT_EQ(total.sums[ProductivityRun::kIndirect], D("0.5"));
  EXPECT_EQ(total.sums[ProductivityRun::kHours], D("16.16"));
  EXPECT_EQ(ProductivityRun::ProductivityOf(total), D("53.59"));

  run.Start();
  EXPECT_EQ(run.Total().count, 0);
  EXPECT_TRUE(run.Take("A", D("1"), D("0"), D("2")));
}

TEST(ProductivityRun, ARunWithoutHoursHasNoProductivity) {
  ProductivityRun run;
  EXPECT_EQ(ProductivityRun::ProductivityOf(run.Total()), D("0"));
  run.Take("X", D("0"), D("0"), D("0"));
  run.Take("Y", D("0"), D("1"), D("0"));
  EXPECT_EQ(run.Productivity(), D("0"));
  EXPECT_EQ(ProductivityRun::ProductivityOf(run.Total()), D("0"));
}

// What the fixed enquiries share, and what stays each one's own.
TEST(EnquiryDefaults, SharedTextsWithTheProceduresOwnNames) {
  const FrameSpec s = EnquiryDefaults("PrintOperatorEnquiry", "ENTRIES", "ENT", "Operator_enquiry",
                                      {18, 0, 1, 128, 128, 114}, 500);
  EXPECT_EQ(s.procedure, "PrintOperatorEnquiry");
  EXPECT_EQ(s.resource, "report$PrintOperatorEnquiry_report");
  EXPECT_FALSE(s.user_design);
  EXPECT_FALSE(s.run_messages);
  EXPECT_EQ(s.detail_band, 2);
  EXPECT_EQ(s.primary_file, "ENTRIES");
  EXPECT_EQ(s.company_prefix, "ENT");
  EXPECT_EQ(s.estimate, 500);
  EXPECT_EQ(s.previewer.procedure, "PrintOperatorEnquiry");
  EXPECT_EQ(s.previewer.page_text, "PageNumber##");
  EXPECT_EQ(s.previewer.connector_text, "");
  EXPECT_EQ(s.previewer.restore_help, "TOLVAN.HLP");
  EXPECT_EQ(s.previewer.options, (std::array<std::uint8_t, 6>{18, 0, 1, 128, 128, 114}));
  EXPECT_TRUE(s.printer_memory);
  EXPECT_EQ(s.output.pdf_title, "KQ Report");
  EXPECT_EQ(s.output.pdf_author, "report");
  EXPECT_EQ(s.output.pdf_subject, "PrintOperatorEnquiry");
  EXPECT_EQ(s.output.pdf_keywords, "PrintOperatorEnquiry");
  EXPECT_EQ(s.output.spreadsheet_stem, "Operator_enquiry");

  const QuerySpec q = EnquiryQuery("OPERATORQUERY", 151, "defs", 22, 23);
  EXPECT_EQ(q.name, "OPERATORQUERY");
  EXPECT_EQ(q.text_size, 4096u);
  EXPECT_EQ(q.description_size, 151u);
  EXPECT_EQ(q.definitions, "defs");
  EXPECT_EQ(q.query_button, 22);
  EXPECT_EQ(q.reset_button, 23);

  // The sort list and its boxes; no summary box leaves the summary unnamed.
  for (const int summary : {20, 0}) {
    CriteriaSpec c;
    EnquirySorting(c, 18, 19, summary);
    EXPECT_EQ(c.sort_list, 18);
    EXPECT_EQ(c.sort_use, "LOC:SortBy");
    EXPECT_EQ(c.subtotals_box, 19);
    EXPECT_EQ(c.subtotals_use, "LOC:Subtotal");
    EXPECT_EQ(c.summary_box, summary);
    EXPECT_EQ(c.summary_use, summary ? "LOC:Summary" : "");
    EXPECT_EQ(c.break_band, 40);
    EXPECT_EQ(c.group_label_use, "LOC:GroupHeader");
    EXPECT_EQ(c.total_band, 50);
  }
}

}  // namespace
}  // namespace tv::lib
