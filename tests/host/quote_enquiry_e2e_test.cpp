// The estimate enquiry run through the host with a script, read back from
// the PDF it wrote, the transcript and the local INI file.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "tests/support/demo_data.h"
#include "tests/support/run_host.h"
#include "tests/support/read_back.h"

using tv::testing::Slurp;
using tv::testing::PdfText;
using tv::testing::Has;
using tv::testing::Count;

namespace {

namespace fs = std::filesystem;
using tv::testing::RunHost;
using tv::testing::TempDir;

// March 2025 through the calendar buttons.
constexpr const char* kMarch =
    "window *\n"
    "press 11\nchoose SELECTDATE 2025-03-01\n"
    "press 13\nchoose SELECTDATE 2025-03-31\n";

class EnquiryThroughHost : public ::testing::Test {
 protected:
  TempDir dir;
  void SetUp() override { ASSERT_TRUE(tv::testing::CopyDemoData(dir.path() / "data")); }
  fs::path pdf() const { return dir.path() / "q.pdf"; }
  tv::testing::HostResult Run(const std::string& steps) {
    const fs::path script = dir.path() / "script.txt";
    std::ofstream(script) << kMarch << steps;
    std::error_code ec;
    fs::remove(pdf(), ec);
    return RunHost({"--data", (dir.path() / "data").string(), "--company", "1", "--transcript",
                    (dir.path() / "transcript.txt").string(), "run", "PrintQuoteEnquiry", "--script",
                    script.string(), "--to", "pdf", "--out", pdf().string()});
  }
  std::string Transcript() const { return Slurp(dir.path() / "transcript.txt"); }
};

TEST_F(EnquiryThroughHost, MarchByClientWithFootersAndTotal) {
  auto r = Run("press \"&Print\"\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string text = PdfText(pdf());
  // Company 1's quotes of March, 31 March included; no RFQ, no April, no company 2.
  for (const char* title : {"A5 leaflets", "A4 brochure", "Year-end price list", "Menu cards", "Loyalty cards",
                            "Surf school flyers"})
    EXPECT_TRUE(Has(text, title)) << title << "\n" << text;
  for (const char* title : {"Catalogue", "Summer posters", "Business cards", "Wedding"})
    EXPECT_FALSE(Has(text, title)) << title;
  EXPECT_FALSE(Has(text, "BLUE"));
  // Groups labelled with the client's name, a footer each, then the total.
  EXPECT_TRUE(Has(text, "Acme Widgets Ltd"));
  EXPECT_EQ(Count(text, "Records:"), 4) << text;
  EXPECT_TRUE(Has(text, "\xC2\xA3" "2,412.50")) << text;  // ACME's cost
  EXPECT_TRUE(Has(text, "\xC2\xA3" "3,738.00")) << text;  // the total price
}

TEST_F(EnquiryThroughHost, SortByNumberHasNoGroupsAndSummaryOnlyFooters) {
  auto r = Run("pick 24 2\npress \"&Print\"\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string text = PdfText(pdf());
  EXPECT_EQ(Count(text, "Records:"), 1) << text;
  EXPECT_FALSE(Has(text, "Acme Widgets Ltd"));

  r = Run("check 26\npress \"&Print\"\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  text = PdfText(pdf());
  EXPECT_EQ(Count(text, "Records:"), 4) << text;
  EXPECT_FALSE(Has(text, "A5 leaflets")) << text;
  EXPECT_TRUE(Has(text, "\xC2\xA3" "3,738.00")) << text;
}

TEST_F(EnquiryThroughHost, QueryOnAChildFileKeepsTheMatchingClient) {
  auto r = Run("press 28\nchoose TC_QWIZARD \"CON:Email = buyer@1.invalid\"\npress \"&Print\"\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string text = PdfText(pdf());
  EXPECT_TRUE(Has(text, "A5 leaflets")) << text;
  EXPECT_FALSE(Has(text, "Menu cards")) << text;
  EXPECT_FALSE(Has(text, "Surf school")) << text;
  EXPECT_TRUE(Has(text, "CON:Email = buyer@1.invalid")) << text;
}

// What the window refuses (a condition the query wizard cannot take, a date
// that does not exist) ends the run with its reason; the report never runs
// over more than was asked for.
TEST_F(EnquiryThroughHost, RefusedConditionsAndDatesEndTheRunWithTheirReason) {
  struct Case {
    const char* steps;
    const char* says;
  } cases[] = {
      {"press 28\nchoose TC_QWIZARD \"QTE:Nuber > 1004\"\npress \"&Print\"\n", "\"QTE:Nuber\" is not a field offered here"},
      {"press 28\nchoose TC_QWIZARD \"CON:WebPassword = x\"\npress \"&Print\"\n", "\"CON:WebPassword\" is not a field offered here"},
      {"type 10 31/02/2025\npress \"&Print\"\n", "31/02/2025 is not a date"},
      {"type 12 13/13/2025\npress \"&Print\"\n", "13/13/2025 is not a date"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    auto r = Run(c.steps);
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_FALSE(fs::exists(pdf()));
    EXPECT_TRUE(Has(r.err, c.says)) << r.err;
    EXPECT_EQ(Count(r.err, "\n"), 1) << r.err;
  }
}

// Criteria that no estimate meets: the enquiry ends quietly, as it shows no
// message of its own, and its caller reads why nothing was written.
TEST_F(EnquiryThroughHost, NoEstimateMeetingTheCriteriaIsSaid) {
  auto r = Run("type 14 BLUE\npress \"&Print\"\n");  // company 2's client
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_EQ(r.err, "tolvan: PrintQuoteEnquiry: no record meets the criteria\n");
  EXPECT_FALSE(fs::exists(pdf()));
}

TEST_F(EnquiryThroughHost, AnUncheckedStatusStaysUncheckedNextRun) {
  auto r = Run("check 22 0\npress \"&Print\"\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(Has(PdfText(pdf()), "Menu cards"));
  EXPECT_TRUE(Has(Slurp(dir.path() / "data" / "local.ini"), "Lost=0"));
  r = Run("press \"&Print\"\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(Has(PdfText(pdf()), "Menu cards"));
  EXPECT_TRUE(Has(PdfText(pdf()), "Loyalty cards"));
}

TEST_F(EnquiryThroughHost, UnknownClientOpensTheListAndCancelStartsNothing) {
  // Closing the window cancels the call: the host answers the cancelled response.
  auto r = Run("type 14 NOPE\nchoose SELECTCLIENT cancel\nclose\n");
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_TRUE(Has(Transcript(), "choose SELECTCLIENT")) << Transcript();
  EXPECT_FALSE(fs::exists(pdf()));
  r = Run("type 14 NOPE\nchoose SELECTCLIENT CAFE\npress \"&Print\"\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string text = PdfText(pdf());
  EXPECT_TRUE(Has(text, "Menu cards")) << text;
  EXPECT_FALSE(Has(text, "A5 leaflets")) << text;
}

}  // namespace
