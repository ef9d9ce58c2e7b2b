// The output methods a document procedure and a batch dispatcher take: the
// shared ones in any case, and "WORD" only where the kind merges letters.
// Any other method is refused with one line before anything is read or
// written: no PDF, no stamp, exit 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/demo_data.h"
#include "tests/support/read_back.h"
#include "tests/support/run_host.h"

namespace {

namespace fs = std::filesystem;
using tv::testing::Has;

// Runs each procedure with a method it may or may not take and compares the state before and
// after. Documents() and Stamps() are the two snapshots: after a refused run both must equal those
// taken just before it. An accepted method is judged by the absence of the refusal text and,
// except for the letter merge, by exit 0 and a file in the documents folder.
class OutputMethods : public tv::testing::DemoRunTest {
 protected:
  std::vector<std::string> Documents() const {
    std::vector<std::string> out;
    // With the error code a documents folder that does not exist gives an empty list instead of an
    // exception.
    std::error_code ec;
    for (const auto& e : fs::recursive_directory_iterator(data() / "documents", ec))
      if (e.is_regular_file()) out.push_back(e.path().string());
    return out;
  }
  std::string Stamps() const {
    // The subqueries sort by key before the flags are joined, so unchanged stamps give the same
    // string; the slash keeps the two tables' flags apart.
    return SqlText(
               "SELECT group_concat(Printed) FROM (SELECT Printed FROM HEADER WHERE HeaderID IN (101,102) "
               "ORDER BY HeaderID)") +
           "/" + SqlText("SELECT group_concat(Printed) FROM (SELECT Printed FROM QUOTES ORDER BY QuoteID)");
  }
};

TEST_F(OutputMethods, AMethodAProcedureDoesNotTakeIsRefusedBeforeAnythingIsWritten) {
  const std::vector<std::string> quote_args{"0", "", "0", "0", ""};
  const std::string takes = "(it takes blank, PRINT, PDF, EMAIL, FAX, ASPARENT)";
  const std::string takes_word = "(it takes blank, PRINT, PDF, EMAIL, FAX, ASPARENT, WORD)";
  // Answers the merge's file dialog with a cancel, so the "word" row gets as far as asking for the
  // letter and no further.
  const fs::path cancel = WriteScript("choose FILEDIALOG cancel\n");
  const struct Case {
    std::string procedure, method;
    std::vector<std::string> extra, after;
    bool accepted;
    std::string takes;  // the refusal's list
  } cases[] = {
      {"PDFInvoices", "BOGUS", {"--current", "HEADER=101"}, {"0"}, false, takes},
      {"PDFInvoices", "WORD", {"--current", "HEADER=101"}, {"0"}, false, takes},
      {"PDFInvoices", "E-MAIL", {"--current", "HEADER=101"}, {"0"}, false, takes},
      {"PrintInvoices", "bogus", {"--tag", "8=101,102"}, {}, false, takes},
      {"PDFDetailedQuotes", "WORD", {"--current", "QUOTES=1"}, quote_args, false, takes},
      {"OutputInvoices", "WORD", {"--tag", "8=101"}, {"0"}, false, takes},
      {"OutputInvoices", "SMS", {"--tag", "8=101,102"}, {"0"}, false, takes},
      {"OutputQuotes", "LETTER", {"--tag", "3=1,2"}, quote_args, false, takes_word},
      {"PDFInvoices", "pdf", {"--current", "HEADER=101"}, {"0"}, true, ""},
      {"OutputInvoices", "Pdf", {"--tag", "8=101"}, {"0"}, true, ""},
      // The merge is reached: its letter is asked for.
      {"OutputQuotes", "word", {"--tag", "3=1,2", "--script", cancel.string()}, quote_args, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.procedure + " " + c.method);
    const std::vector<std::string> before = Documents();
    const std::string stamps = Stamps();
    // SETPRINTED=1 asks for a stamp too, which gives the Stamps() comparison something to catch if
    // a refusal came late.
    auto r = RunRequest(c.procedure, "OUTPUTTO=" + c.method + ";OVERWRITE=1;SETPRINTED=1", c.extra, c.after);
    if (c.accepted) {
      EXPECT_FALSE(Has(r.err, "unknown output method")) << r.err;
      // The merge is cancelled at its letter, so neither its exit code nor a file is expected
      // here.
      if (c.procedure != "OutputQuotes") {
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_FALSE(Documents().empty());
      }
    } else {
      EXPECT_EQ(r.exit_code, 2) << r.err;
      // The whole of stderr is compared: one line, with the method quoted as it was given, so
      // "bogus" stays in lower case.
      EXPECT_EQ(r.err, "tolvan: " + c.procedure + ": unknown output method \"" + c.method + "\" " + c.takes +
                           ": nothing written\n");
      EXPECT_EQ(Documents(), before);
      EXPECT_EQ(Stamps(), stamps);
    }
  }
}

}  // namespace
