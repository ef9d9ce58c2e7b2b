/*
 * Runs a record process over the standard quotes and checks which records it takes, in what order,
 * and what progress it shows. Start applies the filter, then Run reads a limited number of records
 * per call and passes them to ValidateRecord, and on to TakeRecord when they are accepted. The
 * derived process logs these calls, and the tests compare the log. A test that starts the process
 * repeatedly calls Reset between runs.
 */
#include "platform/classlib/process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/expr/quote.h"
#include "tests/platform/data/view/view_fixture.h"

namespace tv::classlib {
namespace {

using data::viewtest::Db;

// A record process as the report frame derives it: the company filter in
// ApplyFilter, a tagged-only test in ValidateRecord, and a log of the calls.
class RecordProcess : public ProcessClass {
 public:
  std::vector<std::string> calls;
  int multi_site = 1;
  int company = 0;
  std::vector<int> tagged;  // empty: every record

  void ApplyFilter() override {
    calls.push_back("ApplyFilter");
    // Both branches write under the same id, so the empty text takes the place of a company filter
    // set at an earlier start. The filter itself also lets through records that have no company
    // number.
    if (multi_site == 1 && company != 0)
      SetFilter(*expr::FillValues("NOT QTE:CompanyNo OR QTE:CompanyNo = ?", {Value(std::to_string(company))}),
                "1 CompanyNoFilter");
    else
      SetFilter("", "1 CompanyNoFilter");
    ProcessClass::ApplyFilter();
  }
  int ValidateRecord() override {
    int id = static_cast<int>(View()->Member(0).Field("QuoteID").Get().ToLong());
    // Logged before the tagged test, so that rejected records show up in the call order too.
    calls.push_back("ValidateRecord " + std::to_string(id));
    if (!tagged.empty() && std::find(tagged.begin(), tagged.end(), id) == tagged.end())
      return record::Filtered;
    return ProcessClass::ValidateRecord();
  }
  int TakeRecord() override {
    int level = ProcessClass::TakeRecord();
    calls.push_back("TakeRecord " + View()->Member(0).Field("QuoteID").Get().ToString());
    return level;
  }

  // The prefix with its blank is 11 characters long, so substr(11) leaves the bare QuoteID;
  // matching at position 0 skips the other logged calls.
  std::vector<std::string> Taken() const {
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c.rfind("TakeRecord ", 0) == 0) out.push_back(c.substr(11));
    return out;
  }
  // Runs to the end as timer events would, a few records at a time.
  State RunAll() {
    State s;
    // Two records a call means the five quotes need several calls. Done and Failed both end the
    // loop, so the caller has to look at the state returned.
    do s = Run(2);
    while (s == State::More);
    return s;
  }
};

class ProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data::viewtest::FillStandard(d);
    // Silent, so that the error the invalid filter raises is recorded without opening a message
    // box.
    errors.SetSilent(true);
    errors.SetProcedureName("PrintQuoteEnquiry");
    process.Errors = &errors;
    // The 4 is the control number that comes back to the percent sink, hence texts such as "4 100%
    // Completed".
    process.Init(&view, nullptr, 4, &thermometer, 500);
    process.AddSortOrder("QTE:QuoteIDKey");
    process.SetPercentSink([&](int control, std::string_view text) {
      texts.push_back(std::to_string(control) + " " + std::string(text));
    });
  }
  // Takes back the name pushed in SetUp, which keeps the stack of procedure names balanced.
  void TearDown() override { errors.SetProcedureName(); }

  // The view is built on d.quotes, so d has to be declared first.
  Db d;
  data::View view{*d.quotes};
  tv::ErrorClass errors;
  RecordProcess process;
  std::uint8_t thermometer = 0;
  std::vector<std::string> texts;
};

TEST_F(ProcessTest, CallOrderAndVerdicts) {
  process.tagged = {2, 5};
  ASSERT_EQ(process.Start(), 0);
  EXPECT_EQ(process.RunAll(), ProcessClass::State::Done);
  EXPECT_EQ(process.calls, (std::vector<std::string>{"ApplyFilter", "ValidateRecord 1", "ValidateRecord 2",
                                                     "TakeRecord 2", "ValidateRecord 3", "ValidateRecord 4",
                                                     "ValidateRecord 5", "TakeRecord 5"}));
  // Filtered records count as processed: all five were read, but only 2 and 5 were taken.
  EXPECT_EQ(process.RecordsProcessed(), 5);
  EXPECT_EQ(process.RecordsTaken(), 2);
}

TEST_F(ProcessTest, ApplyFilterPicksUpChangedCompanyAtNextStart) {
  struct Case {
    int multi_site, company;
    std::vector<std::string> taken;
  };
  // Quote 1 is taken for company 2 as well as company 3 because it passes the filter's "no company
  // number" part. Quote 2 is taken only when no filter applies, that is with company 0 or with
  // multi_site 0.
  const Case cases[] = {
      {1, 2, {"1", "3", "4"}},
      {1, 0, {"1", "2", "3", "4", "5"}},
      {0, 2, {"1", "2", "3", "4", "5"}},
      {1, 3, {"1", "5"}},
  };
  for (const auto& c : cases) {
    // Taken reads the whole log, so the calls of the previous case must go first.
    process.calls.clear();
    process.multi_site = c.multi_site;
    process.company = c.company;
    ASSERT_EQ(process.Start(), 0);
    process.RunAll();
    EXPECT_EQ(process.Taken(), c.taken) << c.multi_site << "/" << c.company;
    process.Reset();
  }
}

TEST_F(ProcessTest, IdLessFilterAndAppendedOrder) {
  // Given without an id, this filter stays in force although ApplyFilter sets an empty one under
  // its own id. The result 1, 5, 3 is not in QuoteID order, which shows the appended order taking
  // effect.
  process.SetFilter("QTE:Status = 'Won'");
  process.AppendOrder("-QTE:Number");
  ASSERT_EQ(process.Start(), 0);
  process.RunAll();
  EXPECT_EQ(process.Taken(), (std::vector<std::string>{"1", "5", "3"}));
}

TEST_F(ProcessTest, RangeOnTheCurrentDocument) {
  d.quotes->Field("QuoteID").Set(Value(4));  // the document in the buffer on entry
  // No value is passed: the range uses what the record buffer holds, so the field is set before
  // this call.
  process.AddRange("QTE:QuoteID");
  ASSERT_EQ(process.Start(), 0);
  process.RunAll();
  EXPECT_EQ(process.Taken(), (std::vector<std::string>{"4"}));
}

TEST_F(ProcessTest, InvalidFilterIsReportedWithTheProcedureAndTakesNothing) {
  process.SetFilter("QTE:Status = 'Won' OR QTE:Colour = 'red'", "6 Query");
  EXPECT_EQ(process.Start(), 3);
  // Running after a failed Start reads no records and answers Failed instead of Done.
  EXPECT_EQ(process.Run(10), ProcessClass::State::Failed);
  EXPECT_TRUE(process.Taken().empty());
  ASSERT_TRUE(errors.Last());
  EXPECT_EQ(errors.Last()->procedure, "PrintQuoteEnquiry");
  EXPECT_NE(errors.Last()->message.find("Unknown name 'QTE:Colour'"), std::string::npos)
      << errors.Last()->message;
  // The filter's id is part of the message, which tells the reader which of several filters is at
  // fault.
  EXPECT_NE(errors.Last()->message.find("6 Query"), std::string::npos);
}

TEST_F(ProcessTest, PercentageReachesHundredOnlyAtTheEnd) {
  ASSERT_EQ(process.Start(), 0);
  process.Run(4);
  EXPECT_EQ(process.Percent(), 80);  // 4 of the file's 5 rows
  EXPECT_EQ(thermometer, 80);
  process.RunAll();
  EXPECT_EQ(process.Percent(), 100);
  EXPECT_EQ(thermometer, 100);
  EXPECT_EQ(texts.back(), "4 100% Completed");
  EXPECT_EQ(texts.front(), "4 0% Completed");
}

// The total is the rows the run will take as the database counts them (the
// company filter is decided there), not the file's rows.
TEST_F(ProcessTest, PercentageCountsTheRowsTheFiltersKeep) {
  struct Case {
    int company;
    int read;
    int percent;
  };
  // Company 2 keeps 3 of the file's 5 rows, company 3 keeps 2.
  for (const Case c : {Case{2, 1, 33}, Case{2, 2, 66}, Case{2, 3, 99}, Case{3, 1, 50}, Case{0, 4, 80}}) {
    process.company = c.company;
    ASSERT_EQ(process.Start(), 0);
    process.Run(c.read);
    // Fractions are cut off: 1 of 3 gives 33 and 2 of 3 gives 66. Even 3 of 3 gives 99, since
    // Run(3) stops before the end is met and 100 is kept for a finished run.
    EXPECT_EQ(process.Percent(), c.percent) << c.company << " after " << c.read;
    process.Reset();
  }
}

TEST_F(ProcessTest, ProgressLimitsReplaceTheCount) {
  process.SetProgressLimits(1, 10);
  ASSERT_EQ(process.Start(), 0);
  // Five records measured against an upper limit of 10 give 50, although they are all the rows of
  // the file.
  process.Run(5);
  EXPECT_EQ(process.Percent(), 50);
}

}  // namespace
}  // namespace tv::classlib
