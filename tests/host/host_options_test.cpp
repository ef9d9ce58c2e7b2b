// What the host leaves for a procedure before it calls it, seen from inside
// the procedure (the probe library's HostProbe), and the one-line refusal of
// each bad value.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/demo_data.h"
#include "tests/support/read_back.h"
#include "tests/support/run_host.h"

using tv::testing::CountLines;
using tv::testing::Has;

namespace {

namespace fs = std::filesystem;
using tv::testing::RunHost;
using tv::testing::TempDir;

class HostOptions : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path data() const { return dir.path() / "data"; }
  // Runs the probe library's procedures on the demo; a run refused before
  // anything is opened finds no data folder.
  tv::testing::HostResult Probe(std::vector<std::string> extra, bool with_data = true) {
    if (with_data && !fs::exists(data() / "tolvan.db")) {
      EXPECT_TRUE(tv::testing::CopyDemoData(data()));
    }
    std::vector<std::string> args{"--data", data().string(), "--library",
                                  (tv::testing::BuildBin() / "libtolvan_probe.so").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunHost(args);
  }
  // A refusal: exit 1, one line naming the fault, and no data folder made.
  void ExpectRefused(std::vector<std::string> args, const std::string& says) {
    SCOPED_TRACE(says);
    auto r = Probe(std::move(args), false);
    EXPECT_EQ(r.exit_code, 1) << r.out << r.err;
    EXPECT_TRUE(Has(r.err, says)) << r.err;
    EXPECT_EQ(CountLines(r.err), 1) << r.err;
    EXPECT_FALSE(fs::exists(data()));
  }
};

TEST_F(HostOptions, RequestGroupArrivesAsItsBytes) {
  auto r = Probe({"--request", "OUTPUTTO=email ;CLIENT_FILTER=ACME", "--request",
                  "starting=2026-01-31;AUTOMATED=1;DEFAULTLAYOUT=-3;FILENAME=a\\;b.pdf", "run", "HostProbe",
                  "@request"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(
      Has(r.out, "request method=EMAIL client=ACME automated=1 starting=2026-01-31 layout=-3 file=a;b.pdf"))
      << r.out;
  // Without @request an argument is its own text.
  r = Probe({"--request", "OUTPUTTO=PDF", "run", "HostProbe", "x"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "request bytes=1")) << r.out;
  // No --request: a blank group.
  r = Probe({"run", "HostProbe", "@request"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "request method= client= automated=0 starting= layout=0 file=\n")) << r.out;
}

TEST_F(HostOptions, BadRequestIsRefusedBeforeAnythingIsOpened) {
  const struct {
    std::string request, says;
  } cases[] = {
      {"NOSUCH=1", "no field NOSUCH"},
      {"OUTPUTTO", "needs FIELD=VALUE"},
      {"ORIGINATOR=12345678901", "ORIGINATOR holds at most 10"},
      {"AUTOMATED=2x", "AUTOMATED needs a whole number"},
      {"STARTING=2026-02-30", "STARTING needs a date as yyyy-mm-dd"},
      {"THRESHOLD=nan", "THRESHOLD needs a number"},
  };
  for (const auto& c : cases) ExpectRefused({"--request", c.request, "run", "HostProbe", "@request"}, c.says);
}

// The command line is UTF-8, the reports' text Windows-1252: each value is
// converted once on its way in, and the answer once on its way out.
TEST_F(HostOptions, TextIsConvertedOnceAtTheCommandLine) {
  auto r = Probe({"--request", "CLIENT_FILTER=Caf\xC3\xA9 \xE2\x82\xAC", "run", "HostProbe", "@request"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "client=Caf\xC3\xA9 \xE2\x82\xAC automated")) << r.out;
  // Five letters of which one is outside ASCII: five bytes in the report.
  r = Probe({"run", "HostProbe",
             "\xC3\x9C"
             "bung"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "request bytes=5\n")) << r.out;
}

// A character the reports cannot hold is refused, naming where it was given;
// nothing is opened.
TEST_F(HostOptions, TextTheReportsCannotHoldIsRefused) {
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--request",
        "DESCRIPTION=\xC5\x81\xC3\xB3"
        "d\xC5\xBA",
        "run", "HostProbe", "@request"},
       "--request: \"DESCRIPTION=\xC5\x81\xC3\xB3"
       "d\xC5\xBA\" holds \"\xC5\x81\""},
      {{"run", "HostProbe", "snow \xE2\x98\x83"}, "run: argument 1 of HostProbe"},
      {{"--handover-query", "CLI:Name = '\xE4\xB8\xAD'", "run", "HostProbe", "x"}, "--handover-query"},
      {{"--user", "AD\xC4\x9A", "run", "HostProbe", "x"}, "--user"},
      {{"run", "HostProbe", "Caf\xE9"}, "is not UTF-8 text"},
      // A value refused later quotes it as it was written.
      {{"--request", "NOSUCH\xC3\x89=1", "run", "HostProbe", "@request"}, "no field NOSUCH\xC3\x89"},
  };
  for (const auto& c : cases) ExpectRefused(c.args, c.says);
}

TEST_F(HostOptions, TagsAreTheUsersOnEveryThread) {
  auto r = Probe({"--tag", "7=5,3", "--tag", "7=9", "--tag=1=2", "run", "HostProbe", "x"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "tag 1=2\ntag 7=3,5,9\n")) << r.out;
}

TEST_F(HostOptions, BadTagIsRefusedBeforeAnythingIsOpened) {
  const struct {
    std::string tag, says;
  } cases[] = {
      {"7", "--tag needs SET=ID"},           {"x=1", "--tag needs SET=ID"},
      {"0=1", "--tag needs SET=ID"},         {"7=", "a record id is a number"},
      {"7=3,,4", "a record id is a number"}, {"7=-1", "a record id is a number"},
      {"7=3x", "a record id is a number"},   {"7=99999999999", "a record id is a number"},
  };
  for (const auto& c : cases) ExpectRefused({"--tag", c.tag, "run", "HostProbe", "x"}, c.says);
}

TEST_F(HostOptions, CurrentRecordsSwitchesAndQueryReachTheProcedure) {
  auto r = Probe({"--current", "labour=3", "--current", "DEPT=2", "--unattended", "--print-mode", "6",
                  "--handover-query", "UPPER(SUP:Code) = 'ACME'", "run", "HostProbe", "x"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "unattended=1 print-mode=6 query=UPPER(SUP:Code) = 'ACME'\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "current LABOUR=3\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "current DEPT=2\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "labour code=PLATE\n")) << r.out;
  // By prefix, and the longest query there is room for.
  r = Probe({"--current", "Lbr=12", "--handover-query", std::string(1024, 'q'), "run", "HostProbe", "x"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "labour code=LAM\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "query=" + std::string(1024, 'q') + "\n")) << r.out;
  // None of them given: the switches are off.
  r = Probe({"run", "HostProbe", "x"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Has(r.out, "unattended=0 print-mode=0 query=\n")) << r.out;
  EXPECT_FALSE(Has(r.out, "current LABOUR")) << r.out;
}

TEST_F(HostOptions, BadCurrentSwitchOrQueryIsRefused) {
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--current", "LABOUR"}, "--current needs FILE=ID"},
      {{"--current", "NOSUCHFILE=1"}, "no file named NOSUCHFILE"},
      {{"--current", "LABOUR=x"}, "a record id is a number"},
      {{"--current", "LABOUR=0"}, "a record id is a number"},
      {{"--print-mode", "256"}, "--print-mode needs a number from 0 to 255"},
      {{"--print-mode", "two"}, "--print-mode needs a number from 0 to 255"},
      {{"--handover-query", std::string(1025, 'q')}, "--handover-query holds at most 1024"},
  };
  for (const auto& c : cases) {
    auto args = c.args;
    args.insert(args.end(), {"run", "HostProbe", "x"});
    ExpectRefused(args, c.says);
  }
  // A record that is not there: found only once the database is open.
  auto r = Probe({"--current", "LABOUR=999", "run", "HostProbe", "x"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(Has(r.err, "no LABOUR record with LBR:LabourID 999")) << r.err;
  EXPECT_EQ(CountLines(r.err), 1) << r.err;
  EXPECT_TRUE(r.out.empty()) << r.out;
}

// Exit codes: 0 completed, 2 cancelled, 3 a failure the library reported
// (also one line on standard error), whatever the procedure answered.
TEST_F(HostOptions, LibraryFailuresExitThreeWithOneLine) {
  const struct {
    std::string how;
    int code;
    std::string says;
  } cases[] = {
      {"done", 0, ""},
      {"cancel", 2, "tolvan: HostProbeEnd was cancelled: nothing written\n"},
      {"notice", 0, ""},
      {"warning", 0, ""},
      {"user", 0, ""},
      {"stop", 3, "tolvan: Save: Cannot write the disk is full\n"},
      {"fatal", 3, "tolvan: HostProbeEnd: Layout not found/selected\n"},
      {"file", 3, "tolvan: HostProbeEnd: Access Denied File: LABOUR Error: 5\n"},
      {"silent", 3, "tolvan: HostProbeEnd: quiet failure\n"},
      {"twice", 3, "tolvan: HostProbeEnd: first (and 1 more)\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    auto r = Probe({"run", "HostProbeEnd", c.how});
    EXPECT_EQ(r.exit_code, c.code) << r.err;
    EXPECT_EQ(r.err, c.says);
  }
}

// tolvan demo runs the rows a library names besides the host's own: each row
// with its own arguments, current records, tag sets and request fields, a
// document shown at the path it wrote, a bad row said in one line.
TEST_F(HostOptions, DemoRowsCarryTheirHandOverAndShowTheDocumentsWritten) {
  auto r = Probe({"--tag", "59=8", "demo"});
  EXPECT_EQ(r.exit_code, 3) << r.out << r.err;
  // The host's own row still runs.
  EXPECT_TRUE(Has(r.out, (data() / "reports" / "labour.pdf").string())) << r.out;
  const fs::path documents = data() / "documents" / "probe";
  const fs::path answered = documents / "answered.txt", quiet = documents / "quiet.txt";
  EXPECT_TRUE(Has(r.out, "HostProbeDocument file  " + answered.string() + "\n")) << r.out;
  EXPECT_TRUE(Has(r.out, "HostProbeQuietDocument file  " + quiet.string() + "\n")) << r.out;
  std::ifstream in(answered);
  const std::string seen((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(Has(seen, "request method=PDF client=ACME")) << seen;
  EXPECT_TRUE(Has(seen, "current LABOUR=2\n")) << seen;
  EXPECT_TRUE(Has(seen, "tag 59=1,3\n")) << seen;  // the row's set stands in for the command line's
  // The next row finds the command line's tags again and none of the row's records.
  std::ifstream in2(quiet);
  const std::string plain((std::istreambuf_iterator<char>(in2)), std::istreambuf_iterator<char>());
  EXPECT_TRUE(Has(plain, "request bytes=5")) << plain;
  EXPECT_TRUE(Has(plain, "tag 59=8\n")) << plain;
  EXPECT_FALSE(Has(plain, "current LABOUR")) << plain;
  // Rows that cannot run are said, one line each.
  EXPECT_TRUE(Has(r.err, "tolvan: demo HostProbe: takes 1 arguments, the demo gives 0\n")) << r.err;
  EXPECT_TRUE(Has(r.err, "tolvan: demo HostProbe: --current: no file named NOSUCHFILE\n")) << r.err;
  // And the demo's own row that passes over an estimate says so.
  EXPECT_TRUE(Has(r.err, "tolvan: OutputQuotes: not written: quote 1005: ")) << r.err;
  EXPECT_EQ(CountLines(r.err), 3) << r.err;
}

}  // namespace
