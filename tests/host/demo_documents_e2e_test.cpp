// The demo's documents as a customer reads them: each shows what its records
// hold where its design says, and nothing that reads wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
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
      {"an invoice names its contact and address",
       "PDFInvoices",
       {"--current", "HEADER=101"},
       {"0"},
       "invoices/1234.pdf",
       {"Sam Buyer", "Northgate NG1 4AB"},
       {}},
      {"a credit note is no invoice",
       "PDFInvoices",
       {"--current", "HEADER=103"},
       {"0"},
       "invoices/1236.pdf",
       {"Number:"},
       {"Invoice no."}},
      {"a purchase order's totals stand apart from their labels",
       "PDFPOrders",
       {"--current", "HEADER=201"},
       {},
       "porders/3001.pdf",
       {"605.00"},
       {"605.00 Tax:"}},
      {"a proof note names its client's address",
       "PDFProofNotes",
       {"--current", "HEADER=301"},
       {"0"},
       "proofs/4001.pdf",
       {"Northgate NG1 4AB"},
       {}},
      {"a change order's line is in the client's currency",
       "PDFChangeOrders",
       {"--current", "HEADER=402"},
       {},
       "changes/5002.pdf",
       {"116.00"},
       {"100.00"}},
      {"a proposal numbers its estimates as numbers",
       "PDFProposals",
       {"--current", "HEADER=501"},
       {"0", "", "0", ""},
       "proposals/7001.pdf",
       {},
       {"1,001"}},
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

// Each document the demo mails reads as a message a customer or supplier
// accepts: a subject that says what it is besides the number, and a text.
// A change order takes its client's layout set's template; a purchase
// order whose supplier has no template names itself in a line of its own.
TEST_F(DemoDocuments, EachMailedDocumentHasASubjectAndAText) {
  const fs::path script = WriteScript("choose EMAILDIALOG send\n");
  const struct {
    const char* procedure;
    std::vector<std::string> extra, after;
    const char* subject;
    const char* text;
  } cases[] = {
      {"PDFInvoices",
       {"--current", "HEADER=101"},
       {"0"},
       "Invoice 1234",
       "please find your invoice attached"},
      {"PDFChangeOrders", {"--current", "HEADER=401"}, {}, "Change order 5001", "the change to your order"},
      {"PDFChangeOrders", {"--current", "HEADER=402"}, {}, "Change order 5002", "the change to your order"},
      {"PDFPOrders",
       {"--current", "HEADER=201"},
       {},
       "Purchase order 3001",
       "Purchase order 3001 is attached."},
      {"PDFPOrders",
       {"--current", "HEADER=203"},
       {},
       "Purchase order 3003",
       "Purchase order 3003 is attached."},
      {"PDFAcknowledgements",
       {"--current", "ORDERS=5011"},
       {},
       "Order acknowledgement 5011",
       "Riverside Press thanks you for your order."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.subject);
    fs::remove_all(data() / "outbox");
    std::vector<std::string> extra{"--script", script.string()};
    extra.insert(extra.end(), c.extra.begin(), c.extra.end());
    const auto r = RunRequest(c.procedure, "OUTPUTTO=EMAIL;OVERWRITE=1", extra, c.after);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto mails = Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_TRUE(Has(mails[0], std::string("\r\nSubject: ") + c.subject + "\r\n") ||
                Has(mails[0], std::string("\nSubject: ") + c.subject + "\n"))
        << mails[0].substr(0, 400);
    EXPECT_TRUE(Has(mails[0], c.text)) << mails[0].substr(0, 800);
  }
}

// A pdftotext page of `pdf` (1-based).
std::string PdfPage(const fs::path& pdf, int page) {
  return tv::testing::RunTool({"pdftotext", "-layout", "-f", std::to_string(page), "-l", std::to_string(page),
                               pdf.string(), "-"})
      .out;
}

// Invoice 1240 runs over two pages: its totals and payment link stand after
// its last line only, each page says which of how many it is, and on Letter
// (a non-metric user) every word stays on the page.
TEST_F(DemoDocuments, ALongInvoiceTotalsAfterItsLastLineOnPagesNumberedOfTheirCount) {
  for (const char* units : {"Metric", "Imperial"}) {
    SCOPED_TRACE(units);
    Exec(std::string("UPDATE DEFAULTS SET Units='") + units + "'");
    auto r = RunRequest("PDFInvoices", "OUTPUTTO=PDF;OVERWRITE=1", {"--current", "HEADER=107"}, {"0"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const fs::path pdf = data() / "documents" / "invoices" / "1240.pdf";
    const std::string info = tv::testing::RunTool({"pdfinfo", pdf.string()}).out;
    std::smatch count;
    ASSERT_TRUE(std::regex_search(info, count, std::regex(R"(Pages:\s+([0-9]+))"))) << info;
    const int pages = std::stoi(count[1]);
    ASSERT_GE(pages, 2) << info;
    for (int p = 1; p <= pages; ++p) {
      const std::string text = tv::testing::Squeezed(PdfPage(pdf, p));
      SCOPED_TRACE(p);
      EXPECT_TRUE(Has(text, "Page " + std::to_string(p) + " of " + std::to_string(pages))) << text;
      EXPECT_EQ(Has(text, "Total: 720.00"), p == pages) << text;
      EXPECT_EQ(Has(text, "Net: 600.00"), p == pages) << text;
    }
    // Every word inside the page: pdftotext's boxes against the page's size.
    const std::string boxes = tv::testing::RunTool({"pdftotext", "-bbox", pdf.string(), "-"}).out;
    const std::regex page_size(R"re(<page width="([0-9.]+)" height="([0-9.]+)")re");
    const std::regex word(
        R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="([0-9.]+)">([^<]*)<)re");
    double width = 0, height = 0;
    int words = 0;
    std::istringstream lines(boxes);
    for (std::string line; std::getline(lines, line);) {
      std::smatch m;
      if (std::regex_search(line, m, page_size)) {
        width = std::stod(m[1]);
        height = std::stod(m[2]);
      } else if (std::regex_search(line, m, word)) {
        ++words;
        EXPECT_TRUE(std::stod(m[1]) >= 0 && std::stod(m[3]) <= width && std::stod(m[2]) >= 0 &&
                    std::stod(m[4]) <= height)
            << m[5] << " at " << m[1] << "," << m[2] << " on " << width << "x" << height;
      }
    }
    EXPECT_GT(words, 0);
    if (std::string(units) == "Imperial") {
      EXPECT_EQ(width, 612) << "Letter";
    }
  }
}

// A proposal's estimate priced each shows its price, tax and total of one
// unit: 2101A's 250 at 180.00 and 500 at 300.00 with 20 % tax, in euros at
// 1.16 (0.72 and 0.60 a menu, 1.00 and 0.84 with tax).
TEST_F(DemoDocuments, AProposalShowsAnEstimatePricedEachByTheUnit) {
  auto r =
      RunRequest("PDFProposals", "OUTPUTTO=PDF;OVERWRITE=1", {"--current", "HEADER=502"}, {"0", "", "0", ""});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string text = tv::testing::Squeezed(PdfText(data() / "documents" / "proposals" / "7002.pdf"));
  for (const char* want : {"Menu cards", "Autumn menus, folded",
                           "\xE2\x82\xAC"
                           "1.00",
                           "\xE2\x82\xAC"
                           "0.84"})
    EXPECT_TRUE(Has(text, want)) << want << "\n" << text;
  EXPECT_FALSE(Has(text,
                   "\xE2\x82\xAC"
                   "0.00"))
      << text;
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
