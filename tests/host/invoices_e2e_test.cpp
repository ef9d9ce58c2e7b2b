// Invoices through the host on the demo database: one invoice's PDF, its
// stamp and web task, an existing PDF kept, a record or a PDF path that is
// not there, and the printed twin over the user's tagged invoices.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/demo_data.h"
#include "tests/support/read_back.h"
#include "tests/support/run_host.h"

namespace {

namespace fs = std::filesystem;
using tv::testing::Has;
using tv::testing::PdfText;

class InvoicesThroughHost : public tv::testing::DemoRunTest {
 protected:
  fs::path invoices() const { return data() / "documents" / "invoices"; }
  tv::testing::HostResult Pdf(int header, const std::string& request) {
    return RunRequest("PDFInvoices", request, {"--current", "HEADER=" + std::to_string(header)}, {"0"});
  }
};

TEST_F(InvoicesThroughHost, OneInvoiceBecomesItsPdfStampedAndPublished) {
  auto r = Pdf(101, "OUTPUTTO=PDF;SETPRINTED=1;OVERWRITE=1");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const fs::path pdf = invoices() / "1234.pdf";
  EXPECT_EQ(r.out, pdf.string() + "\n");
  const std::string text = PdfText(pdf);
  for (const char* want : {"Acme Widgets Ltd", "5,000 A5 leaflets", "Artwork", "600.00"})
    EXPECT_TRUE(Has(text, want)) << want << "\n" << text;
  EXPECT_EQ(SqlText("SELECT Document FROM HEADER WHERE HeaderID=101"), pdf.string());
  EXPECT_EQ(SqlText("SELECT Printed FROM HEADER WHERE HeaderID=101"), "1");
  EXPECT_EQ(
      SqlNumber("SELECT COUNT(*) FROM WEBTASK WHERE TaskType='Order' AND SubType='Invoice' AND RecordID=101"),
      1);

  // OVERWRITE 0 with the PDF there: its path, and nothing run.
  const auto written = fs::last_write_time(pdf);
  const std::string before = tv::testing::Slurp(pdf);
  r = Pdf(101, "OUTPUTTO=PDF;SETPRINTED=1;OVERWRITE=0");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, pdf.string() + "\n");
  EXPECT_EQ(fs::last_write_time(pdf), written);
  EXPECT_EQ(tv::testing::Slurp(pdf), before);
  EXPECT_EQ(SqlNumber("SELECT COUNT(*) FROM WEBTASK"), 1);
}

// A record that is not there, and a folder where the PDF goes: one line
// each; nothing written, sent, stamped or linked.
TEST_F(InvoicesThroughHost, WhatCannotBeDoneIsOneLineAndLeavesNothing) {
  auto r = Pdf(999, "OUTPUTTO=PDF;SETPRINTED=1;OVERWRITE=1");
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(tv::testing::CountLines(r.err), 1) << r.err;

  fs::create_directories(invoices() / "1234.pdf");
  r = Pdf(101, "OUTPUTTO=EMAIL;SETPRINTED=1;OVERWRITE=1;ATTACHMENTS=1");
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_EQ(tv::testing::CountLines(r.err), 1) << r.err;
  EXPECT_TRUE(Has(r.err, "1234.pdf")) << r.err;
  EXPECT_TRUE(Mails().empty());
  EXPECT_EQ(SqlText("SELECT Printed FROM HEADER WHERE HeaderID=101"), "0");
  EXPECT_EQ(SqlText("SELECT ExternalURL FROM HEADER WHERE HeaderID=101"), "");
}

// An e-mailed invoice whose message cannot be written (the outbox cannot be
// made: a file stands where it would be, as a full disk or a read-only
// folder refuses it) keeps its PDF but is not stamped as sent, nor is its
// payment link stored; the run's line says the mail was not sent.
TEST_F(InvoicesThroughHost, AnInvoiceWhoseMailFailedIsNotStampedAsSent) {
  fs::remove_all(data() / "outbox");
  { std::ofstream(data() / "outbox") << "not a folder"; }
  auto r = Pdf(101, "OUTPUTTO=EMAIL;SETPRINTED=1;OVERWRITE=1;ATTACHMENTS=1");
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_EQ(r.err.rfind("tolvan: E-mail not sent: ", 0), 0u) << r.err;
  EXPECT_FALSE(Has(r.err, "went out")) << r.err;
  EXPECT_TRUE(fs::is_regular_file(invoices() / "1234.pdf"));
  EXPECT_EQ(SqlText("SELECT Printed FROM HEADER WHERE HeaderID=101"), "0");
  EXPECT_EQ(SqlText("SELECT ExternalURL FROM HEADER WHERE HeaderID=101"), "");
  EXPECT_TRUE(Has(Transcript(), "not stamped: its message did not go out")) << Transcript();

  // Once the outbox takes it, the same request stamps the invoice.
  fs::remove(data() / "outbox");
  r = Pdf(101, "OUTPUTTO=EMAIL;SETPRINTED=1;OVERWRITE=1;ATTACHMENTS=1");
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Mails().size(), 1u);
  EXPECT_EQ(SqlText("SELECT Printed FROM HEADER WHERE HeaderID=101"), "1");
  EXPECT_NE(SqlText("SELECT ExternalURL FROM HEADER WHERE HeaderID=101"), "");
}

// The printed twin: a PDF for each tagged invoice that printed, with its
// own pages only; an invoice without a printable line has none; a client
// whose layout set is gone prints in the standard design, its row unchanged.
TEST_F(InvoicesThroughHost, ThePrintedRunWritesAPdfPerTaggedInvoice) {
  const std::string client = SqlText("SELECT * FROM CLIENT WHERE ClientID=7");
  const fs::path run = data() / "run.pdf";
  auto r = RunRequest("PrintInvoices", "SETPRINTED=1", {"--tag", "8=105,101,107,106,108"},
                      {"--to", "pdf", "--out", run.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(fs::exists(invoices() / "1238.pdf"));
  const std::string one = PdfText(invoices() / "1234.pdf"), long_one = PdfText(invoices() / "1240.pdf");
  const std::string other = PdfText(invoices() / "2001.pdf"), gone = PdfText(invoices() / "1241.pdf");
  EXPECT_TRUE(Has(one, "Artwork"));
  for (int line : {9, 30, 60}) EXPECT_TRUE(Has(long_one, "Catalogue page " + std::to_string(line))) << line;
  EXPECT_FALSE(Has(long_one, "Artwork"));
  EXPECT_TRUE(Has(other, "Bluebell Florists"));
  EXPECT_FALSE(Has(other, "Acme"));
  EXPECT_TRUE(Has(gone, "Gone Layout Ltd"));
  EXPECT_FALSE(Has(gone, "Acme invoice")) << gone;
  EXPECT_EQ(SqlText("SELECT * FROM CLIENT WHERE ClientID=7"), client);
  EXPECT_EQ(SqlText("SELECT Printed FROM HEADER WHERE HeaderID=105"), "0");
  EXPECT_EQ(SqlText("SELECT Printed FROM HEADER WHERE HeaderID=108"), "1");
}

// A document whose record cannot be read back to be stamped (another
// program left a date its field cannot hold once the first was stamped) is
// written but not stamped: the run says so in one line and fails.
TEST_F(InvoicesThroughHost, ADocumentThatCannotBeReadBackIsSaidUnstamped) {
  Exec(
      "CREATE TRIGGER damage AFTER UPDATE ON HEADER WHEN new.HeaderID = 101 BEGIN "
      "UPDATE HEADER SET Date = 'not a date' WHERE HeaderID = 106; END");
  const fs::path run = data() / "run.pdf";
  auto r = RunRequest("PrintInvoices", "SETPRINTED=1", {"--tag", "8=101,106"},
                      {"--to", "pdf", "--out", run.string()});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_EQ(tv::testing::CountLines(r.err), 1) << r.err;
  EXPECT_TRUE(Has(r.err, "2001.pdf could not be stamped (its record could not be read")) << r.err;
  EXPECT_TRUE(Has(r.err, "1 written document is not stamped: " + (invoices() / "2001.pdf").string()))
      << r.err;
  EXPECT_TRUE(fs::is_regular_file(invoices() / "2001.pdf"));
  EXPECT_EQ(SqlText("SELECT Printed FROM HEADER WHERE HeaderID=101"), "1");
}

// A printed twin asked for PDFs writes each invoice's own: the run made its
// output, and does not end saying it only previewed (the preview had no
// answer), nor with the pages saved.
TEST_F(InvoicesThroughHost, APdfRunOfTheTaggedInvoicesEndsWithoutAWord) {
  auto r = RunRequest("PrintInvoices", "OUTPUTTO=PDF;OVERWRITE=1;SETPRINTED=1", {"--tag", "8=101,106"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(fs::is_regular_file(invoices() / "1234.pdf"));
  EXPECT_TRUE(fs::is_regular_file(invoices() / "2001.pdf"));
  const fs::path pages = data() / "pages.pdf";
  r = RunRequest("PrintInvoices", "OUTPUTTO=PDF;OVERWRITE=1", {"--tag", "8=101,106"},
                 {"--to", "pdf", "--out", pages.string()});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(fs::is_regular_file(pages));
}

// A tagged invoice whose lines were removed is not passed over in silence:
// the others are issued, and the run fails naming it.
TEST_F(InvoicesThroughHost, ATaggedInvoiceWithoutLinesIsSaid) {
  Exec("DELETE FROM ITEMS WHERE HeaderID = 106");
  const fs::path run = data() / "run.pdf";
  auto r = RunRequest("PrintInvoices", "SETPRINTED=1", {"--tag", "8=101,106"},
                      {"--to", "pdf", "--out", run.string()});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_EQ(tv::testing::CountLines(r.err), 1) << r.err;
  EXPECT_TRUE(Has(r.err, "invoice 2001 is not issued: it has no lines")) << r.err;
  EXPECT_TRUE(fs::is_regular_file(invoices() / "1234.pdf"));
  EXPECT_FALSE(fs::exists(invoices() / "2001.pdf"));
  EXPECT_EQ(SqlText("SELECT Printed FROM HEADER WHERE HeaderID=101"), "1");
  EXPECT_EQ(SqlText("SELECT Printed FROM HEADER WHERE HeaderID=106"), "0");
}

}  // namespace

namespace {

// The links of a PDF as its annotations name them, in page order.
std::vector<std::string> Uris(const fs::path& pdf) {
  const std::string qdf =
      tv::testing::Capture({"qpdf", "--qdf", "--object-streams=disable", pdf.string(), "-"});
  std::vector<std::string> uris;
  for (std::size_t at = qdf.find("/URI ("); at != std::string::npos; at = qdf.find("/URI (", at + 1)) {
    const std::size_t from = at + 6, to = qdf.find(')', from);
    uris.push_back(qdf.substr(from, to - from));
  }
  return uris;
}

// A payment link longer than one line of its place links, from every line
// that shows part of it, to the whole link, never to the part a line shows.
TEST_F(InvoicesThroughHost, APaymentLinkLinksToTheWholeLinkFromEveryLineShowingIt) {
  ASSERT_EQ(RunRequest("PrintInvoices", "SETPRINTED=0", {"--tag", "8=101"},
                       {"--to", "pdf", "--out", (data() / "first.pdf").string()})
                .exit_code,
            0);
  const std::string link = SqlText("SELECT ExternalURL FROM HEADER WHERE HeaderID=101");
  ASSERT_GT(link.size(), 80u) << link;
  auto r = Pdf(101, "OUTPUTTO=PDF;OVERWRITE=1");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto uris = Uris(invoices() / "1234.pdf");
  ASSERT_FALSE(uris.empty());
  for (const auto& uri : uris) EXPECT_EQ(uri, link);
  // The page shows all of it, its end on the next line.
  const std::string shown = PdfText(invoices() / "1234.pdf");
  EXPECT_TRUE(Has(shown, link.substr(0, 40))) << shown;
  EXPECT_TRUE(Has(shown, link.substr(link.size() - 12))) << shown;
}

}  // namespace
