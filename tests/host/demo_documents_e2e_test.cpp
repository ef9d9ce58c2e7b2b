// The demo's documents as a customer reads them: each shows what its records
// hold where its design says, and nothing that reads wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/demo_data.h"
#include "tests/support/read_back.h"
#include "tests/support/run_host.h"

namespace {

namespace fs = std::filesystem;
using tv::testing::Count;
using tv::testing::Has;
using tv::testing::PdfText;

class DemoDocuments : public tv::testing::DemoRunTest {};

TEST_F(DemoDocuments, EachReadsAsItsRecordsSay) {
  const struct {
    const char* name;
    const char* procedure;
    std::vector<std::string> extra, after;
    const char* pdf;  // under the documents folder; "" for the run's own output
    std::vector<const char*> shown, not_shown;
  } cases[] = {
      {"an invoice names its contact and address", "PDFInvoices", {"--current", "HEADER=101"}, {"0"},
       "invoices/1234.pdf", {"Sam Buyer", "Northgate NG1 4AB"}, {}},
      {"a credit note is no invoice", "PDFInvoices", {"--current", "HEADER=103"}, {"0"}, "invoices/1236.pdf",
       {"Number:"}, {"Invoice no."}},
      {"a purchase order's totals stand apart from their labels", "PDFPOrders", {"--current", "HEADER=201"}, {},
       "porders/3001.pdf", {"605.00"}, {"605.00 Tax:"}},
      {"a proof note names its client's address", "PDFProofNotes", {"--current", "HEADER=301"}, {"0"},
       "proofs/4001.pdf", {"Northgate NG1 4AB"}, {}},
      {"a change order's line is in the client's currency", "PDFChangeOrders", {"--current", "HEADER=402"}, {},
       "changes/5002.pdf", {"116.00"}, {"100.00"}},
      {"a proposal numbers its estimates as numbers", "PDFProposals", {"--current", "HEADER=501"},
       {"0", "", "0", ""}, "proposals/7001.pdf", {}, {"1,001"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = RunRequest(c.procedure, "OUTPUTTO=PDF;OVERWRITE=1", c.extra, c.after);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string text = PdfText(data() / "documents" / c.pdf);
    for (const char* want : c.shown) EXPECT_TRUE(Has(text, want)) << want << "\n" << text;
    for (const char* unwanted : c.not_shown) EXPECT_FALSE(Has(text, unwanted)) << unwanted << "\n" << text;
  }
}

// The job ticket shows the job's title once (its tab columns open with it)
// and a delivery point's quantity as the whole number it is.
TEST_F(DemoDocuments, AJobTicketShowsItsTitleOnceAndWholeQuantities) {
  const fs::path out = dir.path() / "ticket.pdf";
  auto r = RunRequest("PrintJobSheets", "OUTPUTTO=PRINT", {"--tag", "4=5001"},
                      {"0", "0", "0", "0", "1", "1", "--to", "pdf", "--out", out.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string text = PdfText(out);
  EXPECT_EQ(Count(text, "Title:"), 1) << text;
  EXPECT_TRUE(Has(text, "4,000")) << text;
  EXPECT_FALSE(Has(text, "4,000.00")) << text;
}

}  // namespace
