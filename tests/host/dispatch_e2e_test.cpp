// The batch dispatchers run through the host with tags and an output
// request, as the office's end-of-day run would: each document's procedure
// called by name, a procedure this library does not hold reported one line
// per document, the batch going on; an empty batch ends quietly.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/run_host.h"

namespace {

namespace fs = std::filesystem;
using tv::testing::RunHost;
using tv::testing::TempDir;

std::string Slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class DispatchThroughHost : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path data() const { return dir.path() / "data"; }
  fs::path transcript() const { return dir.path() / "transcript.txt"; }
  tv::testing::HostResult Quotes(std::vector<std::string> options) {
    std::vector<std::string> args{"--data", data().string(), "--transcript", transcript().string()};
    args.insert(args.end(), options.begin(), options.end());
    for (const char* a : {"run", "OutputQuotes", "@request", "0", "", "0", "0", ""}) args.emplace_back(a);
    return RunHost(args);
  }
};

TEST_F(DispatchThroughHost, EveryTaggedQuoteIsDispatchedAndTheIncompleteOneWarned) {
  auto r = Quotes({"--tag", "3=1,2,5", "--request", "OUTPUTTO=PDF"});
  const std::string said = Slurp(transcript());
  // Until the letters' procedures are in the library, each quote is one
  // line of error and the run is not a success.
  if (said.find("PDFSummaryQuotes is not available") != std::string::npos) {
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_NE(said.find("quote 1001: PDFSummaryQuotes is not available"), std::string::npos) << said;
    EXPECT_NE(said.find("quote 1002: PDFSummaryQuotes is not available"), std::string::npos) << said;
    EXPECT_NE(r.err.find("tolvan: OutputQuotes: quote 1001: PDFSummaryQuotes is not available (and 1 more)"),
              std::string::npos)
        << r.err;
  }
  EXPECT_NE(said.find("caption=\"Quote status warning\""), std::string::npos) << said;
  EXPECT_NE(said.find("quotation number 1005 is currently set to \"\"Incomplete\"\", this record has been ignored."),
            std::string::npos)
      << said;
  EXPECT_EQ(said.find("quote 1005:"), std::string::npos) << said;
}

// PDFQuotes settles the two default designs and runs the letters as PDF:
// the demo's quotes have no design of their client's, so the detailed
// standard design carries them to the detailed letter, one PDF each.
TEST_F(DispatchThroughHost, PDFQuotesWritesADetailedLetterPerQuote) {
  auto r = RunHost({"--data", data().string(), "--transcript", transcript().string(), "--tag", "3=1,2,5", "run",
                    "PDFQuotes", "@request", "0"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const fs::path quotes = data() / "documents" / "quotes";
  int pdfs = 0;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(quotes, ec)) {
    EXPECT_EQ(Slurp(e.path()).rfind("%PDF", 0), 0u) << e.path();
    EXPECT_EQ(e.path().filename().string().rfind("1005", 0), std::string::npos) << e.path();
    ++pdfs;
  }
  EXPECT_EQ(pdfs, 2);
  EXPECT_NE(Slurp(transcript()).find("caption=\"Quote status warning\""), std::string::npos);
}

TEST_F(DispatchThroughHost, NothingTaggedIsAQuietCompletedRun) {
  auto r = Quotes({"--request", "OUTPUTTO=WORD"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(fs::exists(data() / "Merge11.dbf"));
}

TEST_F(DispatchThroughHost, CancelEndsTheBatchCancelled) {
  const fs::path script = dir.path() / "script.txt";
  std::ofstream(script) << "window report$OutputQuotes_report\npress \"&Cancel\"\n";
  auto r = Quotes({"--tag", "3=1,2,4", "--script", script.string()});
  EXPECT_EQ(r.exit_code, 2) << r.err;
}

TEST_F(DispatchThroughHost, TheOtherDispatchersTakeTheirOwnArguments) {
  auto r = RunHost({"--data", data().string(), "--current", "ORDERS=5001", "run", "OutputAcknowledgements", "@request"});
  if (r.exit_code == 3)  // until the acknowledgement is in the library
    EXPECT_NE(r.err.find("Job-no 5001: PDFAcknowledgements is not available"), std::string::npos) << r.err;
  r = RunHost({"--data", data().string(), "run", "OutputProposals", "@request", "1", "text", "0", "more"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  r = RunHost({"--data", data().string(), "run", "OutputInvoices", "@request"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("OUTPUTINVOICES takes 2 arguments"), std::string::npos) << r.err;
}

}  // namespace
