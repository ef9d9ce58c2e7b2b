// Summary quotation letters through the host on the demo database: one
// estimate as its PDF in its currency with its run-on, origination and
// terms, stamped once written; a request for quotation to a supplier named
// apart from the client's letter; the printed run over the user's tagged
// estimates, the summary ones only, each mailed to its own client.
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
using tv::testing::PdfText;
using tv::testing::Squeezed;

class SummaryQuotes : public tv::testing::DemoRunTest {
 protected:
  fs::path quotes() const { return data() / "documents" / "quotes"; }
  tv::testing::HostResult Pdf(const std::vector<std::string>& current, const std::string& request,
                              const std::vector<std::string>& args) {
    std::vector<std::string> extra;
    for (const auto& c : current) {
      extra.push_back("--current");
      extra.push_back(c);
    }
    return RunRequest("PDFSummaryQuotes", request, extra, args);
  }
};

TEST_F(SummaryQuotes, OneEstimateInItsCurrencyWithRunOnOriginationAndTerms) {
  auto r = Pdf({"QUOTES=20001"}, "OUTPUTTO=PDF;SETPRINTED=1", {"0", "Origination", "1", "0", ""});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const fs::path pdf = quotes() / "2101A.pdf";
  EXPECT_EQ(r.out, pdf.string() + "\n");
  const std::string text = Squeezed(PdfText(pdf));
  // Cafe's own letter, in euros: 180.00 x 1.16 less the origination of
  // 35.00 x 1.16; the run-on of 40.00 x 1.16.
  for (const char* want : {"Quotation for Cafe Lumiere", "Caf\xC3\xA9 Lumi\xC3\xA8re", "Euro",
                           "Autumn menus, folded", "Size: A3 folded to A4",
                           "\xE2\x82\xAC"
                           "168.20",
                           "Run-on: 100",
                           "\xE2\x82\xAC"
                           "46.40",
                           "Origination \xE2\x82\xAC"
                           "40.60",
                           "Payment within 30 days of the invoice date.", "Ed Estimator"})
    EXPECT_TRUE(Has(text, want)) << want << "\n" << text;
  EXPECT_EQ(SqlText("SELECT Printed FROM QUOTES WHERE QuoteID=20001"), "1");
  // Stored as estimated: the conversion is the letter's alone.
  EXPECT_EQ(SqlText("SELECT SellingPrice1 FROM QUOTES WHERE QuoteID=20001"), "18000");
}

// The supplier's request: its contact, the supplier's code after the
// number, no web task and no link to the client's activities. It reads as
// a request in the design the supplier's layout set names: the supplier
// asked for the quantities, none of our prices, terms or client.
TEST_F(SummaryQuotes, ASupplierRequestIsNamedApartFromTheClientsLetter) {
  auto r = Pdf({"QUOTES=20004", "SUPPLIER=2104", "CONTACT=2104"}, "OUTPUTTO=PDF;SETPRINTED=1",
               {"0", "", "0", "1", ""});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const fs::path pdf = quotes() / "2104-BOXCO.pdf";
  EXPECT_EQ(r.out, pdf.string() + "\n");
  const std::string text = Squeezed(PdfText(pdf));
  for (const char* want : {"Request for quotation", "Northgate Carton Co", "Kit Carter", "5,000",
                           "Please let us have your price for the following:"})
    EXPECT_TRUE(Has(text, want)) << want << "\n" << text;
  for (const char* unwanted : {"Acme", "400.00", "Payment within", "Thank you for your enquiry"})
    EXPECT_FALSE(Has(text, unwanted)) << unwanted << "\n" << text;
  EXPECT_FALSE(fs::exists(quotes() / "2104.pdf"));
  EXPECT_EQ(SqlText("SELECT COUNT(*) FROM WEBTASK"), "0");
  EXPECT_EQ(SqlText("SELECT COUNT(*) FROM CRMLINKS"), "0");
}

// The printed run takes the tagged estimates whose letters are summary
// ones (Dune quotes in detail), a PDF and a mail each, each to its client.
TEST_F(SummaryQuotes, ThePrintedRunMailsEachSummaryLetterToItsOwnClient) {
  auto r = RunRequest("PrintSummaryQuotes", "OUTPUTTO=EMAIL", {"--tag", "3=20001,20002,20003"},
                      {"0", "", "0", "0", ""});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(fs::is_regular_file(quotes() / "2101A.pdf"));
  EXPECT_TRUE(fs::is_regular_file(quotes() / "2102.pdf"));
  EXPECT_FALSE(fs::exists(quotes() / "2103.pdf"));
  const auto mails = Mails();
  ASSERT_EQ(mails.size(), 2u);
  int cafe = 0, bluebell = 0;
  for (const auto& eml : mails) {
    if (Has(eml, "To: buyer@3.invalid\r\n")) {
      ++cafe;
      EXPECT_TRUE(Has(eml, "filename=\"2101A.pdf\""));
      EXPECT_FALSE(Has(eml, "2102.pdf"));
    }
    if (Has(eml, "To: buyer@2.invalid\r\n")) {
      ++bluebell;
      EXPECT_TRUE(Has(eml, "filename=\"2102.pdf\""));
      EXPECT_FALSE(Has(eml, "2101A.pdf"));
    }
  }
  EXPECT_EQ(cafe, 1);
  EXPECT_EQ(bluebell, 1);
}

// Cafe's letter is its own: the next estimate of the run, whose client's
// set names no summary letter, goes back to the run's design. A set that is
// gone is no set, and the client keeps naming it (nothing is written).
TEST_F(SummaryQuotes, EachEstimateTakesItsOwnClientsDesign) {
  auto r =
      RunRequest("PrintSummaryQuotes", "OUTPUTTO=PDF", {"--tag", "3=20001,20002"}, {"0", "", "0", "0", ""});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Has(PdfText(quotes() / "2101A.pdf"), "Quotation for Cafe Lumiere"));
  const std::string bluebell = PdfText(quotes() / "2102.pdf");
  EXPECT_TRUE(Has(bluebell, "Quotation")) << bluebell;
  EXPECT_FALSE(Has(bluebell, "Cafe Lumiere")) << bluebell;

  Exec("DELETE FROM LAYOUTSET WHERE LayoutSetID = 2101");
  r = Pdf({"QUOTES=20001"}, "OUTPUTTO=PDF;OVERWRITE=1", {"0", "", "0", "0", ""});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(Has(PdfText(quotes() / "2101A.pdf"), "Quotation for Cafe Lumiere"));
  EXPECT_EQ(SqlText("SELECT LayoutSetID FROM CLIENT WHERE ClientID=3"), "2101");
}

}  // namespace
