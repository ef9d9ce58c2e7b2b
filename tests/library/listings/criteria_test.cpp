// The criteria layer's date range and the query step's child decision.
#include "library/listings/criteria.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "library/framework/query_step.h"
#include "library/listings/stock/PrintRequisition_report.h"
#include "platform/classlib/view_manager.h"
#include "platform/core/datetime.h"
#include "platform/ui/session.h"
#include "platform/ui/window.h"

namespace tv::lib {
namespace {

// Checks the month and range helpers on day numbers, then takes a QueryStep through its life.
// Start loads the definitions, Prepare sets up the window's buttons, Query and Reset change the
// query and the caption, and ApplyFilter hands the result to the view manager under "6 Query". A
// query naming a child file's label, or a step that failed to load, leaves that filter empty.
// Messages and scripted answers belong to the session in scope, so the tests that need them open a
// new one for each case.
TEST(CriteriaRange, MonthsEndOnTheirLastDayAcrossTheYear) {
  struct Case {
    int y, m, d;
    int last_y, last_m, last_d;
  };
  // December must end in its own year although the next month lies in another, and February has 28
  // days in 2025 but 29 in 2024.
  const Case cases[] = {{2026, 12, 13, 2026, 12, 31},
                        {2025, 2, 10, 2025, 2, 28},
                        {2024, 2, 29, 2024, 2, 29},
                        {2025, 3, 31, 2025, 3, 31},
                        {2025, 1, 1, 2025, 1, 31}};
  for (const auto& c : cases) {
    const auto day = DateFromYmd(c.y, c.m, c.d);
    EXPECT_EQ(FirstOfMonth(day), DateFromYmd(c.y, c.m, 1));
    EXPECT_EQ(LastOfMonth(day), DateFromYmd(c.last_y, c.last_m, c.last_d)) << c.y << "-" << c.m;
  }
  // Both end days are in: the upper bound is the day after, exclusive.
  const auto first = DateFromYmd(2025, 12, 1), last = DateFromYmd(2025, 12, 31);
  // The range ends on 31 December, so the exclusive bound is 1 January of the next year; on day
  // numbers that is simply one more.
  EXPECT_EQ(DateRangeFilter("QTE:Date", first, last),
            "QTE:Date => " + std::to_string(first) + " AND QTE:Date < " + std::to_string(last + 1));
}

// The child decision follows the labels the query names, in any case, not
// the letters of its text.
TEST(QueryStepChild, DecidedByTheLabelsNamed) {
  QuerySpec spec;
  spec.name = "QUOTEQUERY";
  spec.child_prefixes = {"QTEA", "CON", "QTW", "QTS", "SPTXT"};
  QueryStep step(spec, "PrintQuoteEnquiry", nullptr);
  // One step and one view manager serve all the cases, so a child query must also clear the filter
  // the case before it left.
  classlib::ViewManager process;
  struct Case {
    const char* query;
    bool child;
    const char* filter;  // "6 Query" as set
  };
  // In the first case CON:Email stands inside a quoted value and names no label. In the second the
  // lower-case con: still matches the prefix CON. CLI is not among the child prefixes, so its
  // query stays a plain filter.
  const Case cases[] = {
      {"QTE:Title = 'ICON: CON:Email'", false, "QTE:Title = 'ICON: CON:Email'"},
      {"con:email = 'x'", true, ""},
      {"QTE:Status = 'Won' AND SPTXT:Text = 'x'", true, ""},
      {"CLI:Town = 'North'", false, "CLI:Town = 'North'"},
      {"", false, ""},
  };
  for (const auto& c : cases) {
    step.SetQuery(c.query, "");
    step.ApplyFilter(process);
    EXPECT_EQ(step.IsChildQuery(), c.child) << c.query;
    EXPECT_EQ(process.GetFilter("6 Query"), c.filter) << c.query;
  }
}

// Definitions that cannot be loaded: said once with the icon the query's
// row names, the query buttons off, no query applied, and the run goes on.
TEST(QueryStepLoader, BadDefinitionsTurnTheQueryButtonsOff) {
  QuerySpec plain;
  plain.name = "QUOTEQUERY";
  plain.reset_button = 27;
  plain.query_button = 28;
  QuerySpec requisition = RequisitionQuery();
  requisition.reset_button = 27;
  requisition.query_button = 28;
  const std::pair<QuerySpec, const char*> cases[] = {
      {plain, ui::icon::Exclamation},
      {requisition, ui::icon::Asterisk},
  };
  // Each pair is copied, so the definitions can be spoilt without touching the const table.
  for (auto [spec, icon] : cases) {
    SCOPED_TRACE(spec.name);
    // The literal is split after \xA6 because a hex escape takes in every hex digit that follows,
    // and the 0 would become part of it.
    spec.definitions =
        "QTE:Title\xA6"
        "0\xA6QTE:Title\xAB";  // three cells
    ui::Session session;
    ui::Session::Scope scope(session);
    QueryStep step(spec, "PrintQuoteEnquiry", nullptr);
    step.Start();
    EXPECT_TRUE(step.Failed());
    const auto& messages = session.GetTranscript().Messages();
    // Exactly one message: the failure is reported by Start and not repeated.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "An error has prevented the Query Wizard from initializing.");
    EXPECT_EQ(messages[0].caption, "Query Wizard Error# 1");
    EXPECT_EQ(messages[0].icon, icon);
    if (spec.reset_button == 0) continue;
    ui::Window w("criteria");
    w.Add(27, 9);
    w.Add(28, 9);
    step.Prepare(w);
    EXPECT_FALSE(w.Enabled(27));
    EXPECT_FALSE(w.Enabled(28));
    classlib::ViewManager process;
    // Applying a failed step is still allowed and sets no filter, so the run goes on with every
    // record.
    step.ApplyFilter(process);
    EXPECT_EQ(process.GetFilter("6 Query"), "");
  }
}

// The caption shows the description, or where the query's row says so its
// filter under the row's caption; Reset puts the plain caption back.
TEST(QueryStepButtons, CaptionFollowsTheQuery) {
  QuerySpec plain;
  plain.name = "QUOTEQUERY";
  plain.definitions =
      "QTE:Title\xA6"
      "0\xA6QTE:Title\xA6@s20\xA6"
      "20\xA6"
      "1\xA6"
      "1\xA6\xA6\xA6\xAB";
  struct Case {
    QuerySpec spec;
    const char* caption;
    const char* answer;
    const char* queried;
  };
  // The plain query shows its description in brackets after the caption. The requisition shows the
  // filter built from the answer: ink becomes 'INK' and is compared with the upper-cased code.
  const Case cases[] = {
      {plain, "Estimate enquiry...", "QTE:Title contains leaflet",
       "Estimate enquiry... (QTE:Title contains leaflet)"},
      {RequisitionQuery(), "Material requisition...", "MTL:Code = ink",
       "Material requisition: ((UPPER(CLIP(MTL:Code)) = 'INK'))"},
  };
  // The process id keeps test processes running side by side out of each other's folder.
  const auto folder = std::filesystem::temp_directory_path() / ("tv_querystep_" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  querywizard::SetDataFolder(folder);
  struct Cleanup {
    std::filesystem::path p;
    // The data folder is a global setting; a destructor restores it even when an ASSERT leaves the
    // test early.
    ~Cleanup() {
      querywizard::SetDataFolder({});
      std::filesystem::remove_all(p);
    }
  } cleanup{folder};
  for (Case c : cases) {
    SCOPED_TRACE(c.caption);
    c.spec.reset_button = 27;
    c.spec.query_button = 28;
    ui::Script script;
    // Two answers for the two calls of Query below: the first sets a query, the second cancels the
    // wizard.
    script.Choose("TC_QWIZARD", c.answer).Choose("TC_QWIZARD", "cancel");
    ui::Session session(script);
    ui::Session::Scope scope(session);
    QueryStep step(c.spec, "PrintQuoteEnquiry", nullptr);
    step.Start();
    ASSERT_FALSE(step.Failed());
    ui::Window w("criteria");
    w.Add(27, 9);
    w.Add(28, 9);
    w.SetCaption(c.caption);
    step.Prepare(w);
    // With no query set there is nothing to reset, so button 27 is on only between Query and
    // Reset.
    EXPECT_FALSE(w.Enabled(27));
    EXPECT_TRUE(step.Query(w));
    EXPECT_TRUE(w.Enabled(27));
    EXPECT_EQ(w.Caption(), c.queried);
    EXPECT_FALSE(step.Query(w));  // cancelled: the query stays
    EXPECT_EQ(w.Caption(), c.queried);
    EXPECT_TRUE(step.Reset(w));
    EXPECT_EQ(w.Caption(), c.caption);
    EXPECT_FALSE(w.Enabled(27));
    EXPECT_EQ(step.Text(), "");
  }
}

}  // namespace
}  // namespace tv::lib
