// The batch dispatchers run through the host with tags and an output
// request, as the office's end-of-day run would: each document's procedure
// called by name, a procedure this library does not hold reported one line
// per document, the batch going on; an empty batch ends quietly.
#include <gtest/gtest.h>
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/demo_data.h"
#include "tests/support/read_back.h"
#include "tests/support/run_host.h"

namespace {

namespace fs = std::filesystem;
using tv::testing::RunHost;
using tv::testing::Slurp;
using tv::testing::TempDir;

class DispatchThroughHost : public ::testing::Test {
 protected:
  TempDir dir;
  void SetUp() override { ASSERT_TRUE(tv::testing::CopyDemoData(data())); }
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
  EXPECT_NE(
      said.find(
          "quotation number 1005 is currently set to \"\"Incomplete\"\", this record has been ignored."),
      std::string::npos)
      << said;
  // Ignored, not failed: the run's one line names it as not written, and no
  // failure of the transcript names it.
  const std::string line =
      "OutputQuotes: not written: quote 1005: WARNING: The status for quotation number 1005 is currently set "
      "to "
      "\"Incomplete\", this record has been ignored.";
  EXPECT_NE(r.err.find("tolvan: " + line + "\n"), std::string::npos) << r.err;
  EXPECT_EQ(said.find("quote 1005:"), said.find("reason " + line) + 7 + line.find("quote 1005:")) << said;
  EXPECT_EQ(said.find("quote 1005:", said.find("quote 1005:") + 1), std::string::npos) << said;
}

// PDFQuotes settles the two default designs and runs the letters as PDF:
// the demo's quotes have no design of their client's, so the detailed
// standard design carries them to the detailed letter, one PDF each.
TEST_F(DispatchThroughHost, PDFQuotesWritesADetailedLetterPerQuote) {
  auto r = RunHost({"--data", data().string(), "--transcript", transcript().string(), "--tag", "3=1,2,5",
                    "run", "PDFQuotes", "@request", "0"});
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

// A run that writes nothing says so in one line naming why, and still ends
// completed: a PDF asked for that is there already (OVERWRITE 0), a batch
// whose every document was passed over (its PDF there, an estimate ignored
// for its status). A batch that wrote some names those it passed over.
TEST_F(DispatchThroughHost, ARunThatWritesNothingSaysWhy) {
  const fs::path quotes = data() / "documents" / "quotes";
  const std::string ignored =
      "quote 1005: WARNING: The status for quotation number 1005 is currently set to \"Incomplete\", this "
      "record "
      "has been ignored.";
  const std::string there =
      (quotes / "1002.pdf").string() + " is there already (OVERWRITE=1 writes it again)";
  const struct {
    std::vector<std::string> run;
    std::string out, err;
  } cases[] = {
      // The first letter of 1002 is written; 1005 is not.
      {{"--tag", "3=2,5", "run", "PDFQuotes", "@request", "0"}, "", "OutputQuotes: not written: " + ignored},
      {{"--tag", "3=5", "run", "PDFQuotes", "@request", "0"},
       "",
       "OutputQuotes: nothing written: " + ignored},
      {{"--tag", "3=2,5", "run", "PDFQuotes", "@request", "0"},
       "",
       "OutputQuotes: nothing written: quote 1002: " + there + " (and 1 more)"},
      {{"--current", "QUOTES=2", "--request", "OUTPUTTO=PDF", "run", "PDFDetailedQuotes", "@request", "0", "",
        "0", "0", ""},
       (quotes / "1002.pdf").string() + "\n",
       "PDFDetailedQuotes: nothing written: " + there},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args{"--data", data().string()};
    args.insert(args.end(), c.run.begin(), c.run.end());
    SCOPED_TRACE(args.back());
    const auto r = RunHost(args);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "tolvan: " + c.err + "\n");
  }
  EXPECT_TRUE(fs::is_regular_file(quotes / "1002.pdf"));
  EXPECT_FALSE(fs::exists(quotes / "1005.pdf"));
}

// An entry of a zip package ("word/document.xml"); empty when it is not there.
std::string ZipEntry(const fs::path& package, const char* name) {
  int err = 0;
  zip_t* z = zip_open(package.c_str(), ZIP_RDONLY, &err);
  if (!z) return {};
  std::string data;
  zip_stat_t st;
  zip_stat_init(&st);
  if (zip_stat(z, name, 0, &st) == 0) {
    if (zip_file_t* f = zip_fopen(z, name, 0)) {
      data.resize(st.size);
      if (zip_fread(f, data.data(), st.size) != static_cast<zip_int64_t>(st.size)) data.clear();
      zip_fclose(f);
    }
  }
  zip_discard(z);
  return data;
}

// The values of one column of a dBase table, row by row, without the blanks around them.
std::vector<std::string> DbfColumn(const std::string& table, std::string_view column) {
  auto u16 = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(table[at]) |
                                    static_cast<unsigned char>(table[at + 1]) << 8);
  };
  std::vector<std::string> values;
  if (table.size() < 32) return values;
  const std::size_t rows = u16(4) | u16(6) << 16, header = u16(8), record = u16(10);
  std::size_t offset = 1, width = 0;
  for (std::size_t d = 32; d + 32 <= header && table[d] != '\x0D'; d += 32) {
    const std::string name = table.substr(d, 11).c_str();
    width = static_cast<unsigned char>(table[d + 16]);
    if (name == column) break;
    offset += width;
    width = 0;
  }
  for (std::size_t r = 0; width != 0 && r < rows && header + (r + 1) * record <= table.size(); ++r) {
    std::string v = table.substr(header + r * record + offset, width);
    while (!v.empty() && v.back() == ' ') v.pop_back();
    v.erase(0, v.find_first_not_of(' ') == std::string::npos ? v.size() : v.find_first_not_of(' '));
    values.push_back(v);
  }
  return values;
}

// "WORD": the tagged quotes go out as PDFs and each becomes a row of
// "Merge11.dbf" in the data folder, merged into the user's letter: the
// merged document holds each quote's number and the bank's sort code; the
// letter itself is not touched. The documents folder is the data folder's
// own, found whatever the case of its name.
TEST_F(DispatchThroughHost, TheWordMethodMergesTheQuotesIntoTheLetter) {
  ASSERT_EQ(Quotes({}).exit_code, 0);  // the data folder and its letter
  const fs::path letter = data() / "Printing" / "Quote letter.docx";
  const std::string before = Slurp(letter);
  ASSERT_FALSE(before.empty());
  auto r =
      Quotes({"--tag", "3=2,1", "--request", "OUTPUTTO=WORD", "--request", "FILENAME=" + letter.string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;

  const std::string table = Slurp(data() / "Merge11.dbf");
  ASSERT_GT(table.size(), 32u);
  EXPECT_EQ(table[0], '\x03');
  EXPECT_EQ(table.back(), '\x1A');
  EXPECT_EQ(DbfColumn(table, "NUMBER"), (std::vector<std::string>{"1001", "1002"}));
  EXPECT_EQ(DbfColumn(table, "OURBANKSRT"), (std::vector<std::string>{"12-34-56", "12-34-56"}));

  const std::string merged = ZipEntry(data() / "documents" / "Quote letter merged.docx", "word/document.xml");
  ASSERT_FALSE(merged.empty()) << Slurp(transcript());
  EXPECT_NE(merged.find("1001"), std::string::npos);
  EXPECT_NE(merged.find("1002"), std::string::npos);
  EXPECT_LT(merged.find("1001"), merged.find("1002"));
  EXPECT_NE(merged.find("12-34-56"), std::string::npos);
  EXPECT_EQ(Slurp(letter), before);
  EXPECT_EQ(Slurp(transcript()).find("Cannot"), std::string::npos) << Slurp(transcript());
}

// The other dispatchers from the host with the user's tags and a request:
// delivery notes are written one PDF each; the invoices go by their own
// method (the printed one in one call at the end), the proposals in
// reference order. A document procedure this library does not hold yet is
// one line for that document, in the order the batch met them.
TEST_F(DispatchThroughHost, EachDispatcherWalksTheTagsWithTheRequest) {
  struct Case {
    std::vector<std::string> args;   // options, then the run
    std::vector<std::string> lines;  // in this order while the procedures are not in the library
  };
  const Case cases[] = {
      {{"--tag", "8=15003,15001,15002", "--request", "OUTPUTTO=ASPARENT", "run", "OutputInvoices", "@request",
        "0"},
       {"Reference 15002: PDFInvoices", "Reference 15003: PDFInvoices",
        "1 document to print: PrintInvoices"}},
      {{"--tag", "50=15011,15012,15013", "--request", "OUTPUTTO=PDF", "run", "OutputProposals", "@request",
        "1", "text", "0", "more"},
       {"Reference A: PDFProposals", "Reference B: PDFProposals", "Reference C: PDFProposals"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[5]);
    std::vector<std::string> args{"--data", data().string(), "--transcript", transcript().string()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = RunHost(args);
    const std::string said = Slurp(transcript());
    if (said.find("is not available") == std::string::npos) {
      EXPECT_EQ(r.exit_code, 0) << r.err;
      continue;
    }
    EXPECT_EQ(r.exit_code, 3) << r.err;
    std::size_t at = 0;
    for (const std::string& line : c.lines) {
      const std::size_t found = said.find(line + " is not available", at);
      EXPECT_NE(found, std::string::npos) << line << "\n" << said;
      if (found != std::string::npos) at = found;
    }
  }

  auto r = RunHost({"--data", data().string(), "--tag", "22=7002,7001", "--request", "OUTPUTTO=PDF", "run",
                    "OutputDeliveryNotes", "@request"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  for (const char* note : {"7001.pdf", "7002.pdf"})
    EXPECT_EQ(Slurp(data() / "documents" / "deliveries" / note).rfind("%PDF", 0), 0u) << note;
}

TEST_F(DispatchThroughHost, NothingTaggedIsAQuietCompletedRun) {
  auto r = Quotes({"--request", "OUTPUTTO=WORD"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_FALSE(fs::exists(data() / "Merge11.dbf"));
}

// The letters of a merge are the run's output: a file dialog left without a
// letter ends the run cancelled, and its caller reads why.
TEST_F(DispatchThroughHost, AMergeWithoutALetterIsNotACompletedRun) {
  const fs::path script = dir.path() / "script.txt";
  std::ofstream(script) << "choose FILEDIALOG cancel\n";
  auto r = Quotes({"--tag", "3=2,1", "--request", "OUTPUTTO=WORD", "--script", script.string()});
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_EQ(
      r.err,
      "tolvan: Invalid filename: You must select a filename to use for the mailmerge, please try again.\n");
}

TEST_F(DispatchThroughHost, CancelEndsTheBatchCancelled) {
  const fs::path script = dir.path() / "script.txt";
  std::ofstream(script) << "window report$OutputQuotes_report\npress \"&Cancel\"\n";
  auto r = Quotes({"--tag", "3=1,2,4", "--script", script.string()});
  EXPECT_EQ(r.exit_code, 2) << r.err;
}

TEST_F(DispatchThroughHost, TheOtherDispatchersTakeTheirOwnArguments) {
  auto r = RunHost(
      {"--data", data().string(), "--current", "ORDERS=5001", "run", "OutputAcknowledgements", "@request"});
  if (r.exit_code == 3) {  // until the acknowledgement is in the library
    EXPECT_NE(r.err.find("Job-no 5001: PDFAcknowledgements is not available"), std::string::npos) << r.err;
  }
  r = RunHost({"--data", data().string(), "run", "OutputProposals", "@request", "1", "text", "0", "more"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  r = RunHost({"--data", data().string(), "run", "OutputInvoices", "@request"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("OUTPUTINVOICES takes 2 arguments"), std::string::npos) << r.err;
}

}  // namespace
