// Job acknowledgements through the host on the demo database: the PDF each
// job gets and what it shows, the acknowledged stamp and web task, the mails
// and notices with the payment link, and what is refused or declined.
#include <gtest/gtest.h>
#include <sqlite3.h>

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
using tv::testing::RunHost;
using tv::testing::TempDir;

// Fixture for the tests below. Pdf runs one current job and Printed a list of tagged jobs; the
// tests then read the PDF, the database, the outbox and the transcript. What a run leaves behind
// is checked as well as its exit code, since a run can fail after its PDF is written.
class Acknowledgements : public tv::testing::DemoRunTest {
 protected:
  fs::path orders() const { return data() / "documents" / "orders"; }

  // The job goes in as the current record of ORDERS, not as a tag, so a run gets exactly one.
  // Extra switches are added last.
  tv::testing::HostResult Pdf(int job, const std::string& request,
                              const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{"--current", "ORDERS=" + std::to_string(job)};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunRequest("PDFAcknowledgements", request, args);
  }
  // A helper of its own because ASSERT_TRUE needs a function that returns void. A failed copy
  // leaves this helper, not the test that called it.
  void Demo() { ASSERT_TRUE(tv::testing::CopyDemoData(data())); }
  long long Sql(const std::string& sql) { return SqlNumber(sql); }
  // The counterpart of Pdf for several jobs: tags is a comma-separated list, so "5001,5009"
  // becomes the switch value "4=5001,5009".
  tv::testing::HostResult Printed(const std::string& tags, const std::string& request,
                                  const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{"--company", "0", "--tag", "4=" + tags};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunRequest("PrintAcknowledgements", request, args);
  }
  std::vector<std::string> Script(const std::string& text) {
    return {"--script", WriteScript(text).string()};
  }
  // Looks the number up by name, so the tests need no fixed design numbers. The join on the type
  // keeps out a design of the same name that belongs to another report type.
  long long DesignNo(const std::string& name) {
    return Sql(
        "SELECT d.DesignNumber FROM R_DESIGN d JOIN R_TYPES t ON t.TypeNumber=d.TypeNumber "
        "WHERE t.TypeName='Acknowledgements' AND d.DesignName='" +
        name + "'");
  }
  std::string Sms() { return Outbox("sms.txt"); }
};

TEST_F(Acknowledgements, OneJobBecomesItsPdfStampedAndPublished) {
  auto r = Pdf(5001, "OUTPUTTO=PDF");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const fs::path pdf = orders() / "5001.pdf";
  // Standard output is the path and nothing more, so a caller can take it as it is.
  EXPECT_EQ(r.out, pdf.string() + "\n");
  const std::string text = PdfText(pdf);
  for (const char* want :
       {"Order confirmation", "5001", "A5 leaflets, four colour both sides", "PO-7781", "Acme goods entrance",
        "Title:", "Four colour process both sides", "A5 (148 x 210 mm)", "420.00", "504.00", "Ed Estimator"})
    EXPECT_TRUE(Has(text, want)) << want << "\n" << text;
  // Stamped whatever SETPRINTED says; one "Order" task; only this job.
  EXPECT_EQ(Sql("SELECT AckPrinted FROM ORDERS WHERE OrderID=5001"), 1);
  // Counts over the whole table, so a stamp on another job would make it 2.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM ORDERS WHERE AckPrinted=1"), 1);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM WEBTASK WHERE RecordID=5001 AND TaskType='Order'"), 1);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM WEBTASK"), 1);
}

// The dispatcher reads the job again once its PDF is written: a job another
// program left unreadable meanwhile is said, not passed over.
TEST_F(Acknowledgements, TheDispatcherSaysAJobItCannotReadAgain) {
  // Plays the part of the other program: an update of job 5001 sets PadsOf to 99999999999, beyond
  // a 32-bit integer (at most 2147483647). The trigger's own UPDATE does not set it off again, as
  // SQLite leaves recursive triggers off by default.
  Exec(
      "CREATE TRIGGER damage AFTER UPDATE ON ORDERS WHEN new.OrderID = 5001 BEGIN "
      "UPDATE ORDERS SET PadsOf = 99999999999 WHERE OrderID = 5001; END");
  auto r = RunRequest("OutputAcknowledgements", "OUTPUTTO=PDF;SETPRINTED=1;OVERWRITE=1",
                      {"--current", "ORDERS=5001"});
  // Exit code 3 goes with a PDF that was written while a later step failed; the jobs that get no
  // PDF for lack of items, for approval or by a declined send expect 2.
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_EQ(tv::testing::CountLines(r.err), 1) << r.err;
  EXPECT_TRUE(
      Has(r.err, "Job-no 5001 is written, but its job could not be read again for its stamp and link: "))
      << r.err;
  EXPECT_TRUE(fs::is_regular_file(orders() / "5001.pdf"));
}

TEST_F(Acknowledgements, AProductJobShowsOneLinePerItemAndOneWithoutItemsGetsNoPdf) {
  auto r = Pdf(5002, "OUTPUTTO=PDF");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string text = PdfText(orders() / "5002.pdf");
  // Counted rather than looked for, since an item printed twice would pass a plain search.
  for (const char* want :
       {"Letterheads on 150gsm silk", "DL envelopes, printed one colour", "Design of the stationery set"})
    EXPECT_EQ(tv::testing::Count(text, want), 1) << want << "\n" << text;

  // Job 5003 has no items. The run ends with 2 and prints no path, and the job stays unstamped, so
  // nothing marks it as acknowledged.
  auto empty = Pdf(5003, "OUTPUTTO=PDF");
  EXPECT_EQ(empty.exit_code, 2) << empty.err;
  EXPECT_EQ(empty.out, "");
  EXPECT_FALSE(fs::exists(orders() / "5003.pdf"));
  EXPECT_EQ(Sql("SELECT AckPrinted FROM ORDERS WHERE OrderID=5003"), 0);
}

TEST_F(Acknowledgements, ThePrepayingClientsNoticeCarriesTheLinkAndTheInvoice) {
  auto r = Pdf(5007, "OUTPUTTO=EMAIL;INCLUDEDOC=1;EMAILNOTICE=1;SMSNOTICE=1");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto mails = Mails();
  ASSERT_EQ(mails.size(), 2u);
  int notices = 0, acks = 0;
  // One run sends two mails, the acknowledgement and the notice. The loop tells them apart by the
  // attached 5007.pdf, so it does not depend on the order in which they are read; the link and the
  // invoice have to be in both.
  for (const auto& eml : mails) {
    EXPECT_TRUE(Has(eml, "To: orders@5.invalid")) << eml.substr(0, 1500);
    EXPECT_TRUE(Has(eml, "Invoice_INV-9001.pdf")) << eml.substr(0, 1500);
    EXPECT_TRUE(Has(eml, "pay.stripe.invalid")) << eml.substr(0, 1500);
    if (Has(eml, "filename=\"5007.pdf\""))
      ++acks;
    else
      ++notices;
  }
  EXPECT_EQ(acks, 1);
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(tv::testing::Count(Sms(), "\n"), 1) << Sms();

  // An invoice marked "Paid" gets no link and no invoice; the status in
  // capitals is not that mark, and the invoice still goes.
  for (const char* status : {"Paid", "PAID"}) {
    SCOPED_TRACE(status);
    const bool paid = std::string(status) == "Paid";
    Exec(std::string("UPDATE HEADER SET Status='") + status + "' WHERE HeaderID=9002");
    // Clears the mails of the run before; otherwise the "PAID" round would also read those of the
    // "Paid" round.
    fs::remove_all(data() / "outbox");
    r = Pdf(5008, "OUTPUTTO=EMAIL;INCLUDEDOC=1;EMAILNOTICE=1;OVERWRITE=1");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto sent = Mails();
    // Without this the loop below would pass on an empty outbox.
    ASSERT_FALSE(sent.empty());
    for (const auto& eml : sent) {
      if (paid) {
        EXPECT_FALSE(Has(eml, "pay.stripe.invalid"));
      }
      EXPECT_EQ(Has(eml, "Invoice_INV-9002.pdf"), !paid) << eml.substr(0, 1500);
    }
  }
}

// A notice that could not go fails the run with one line saying which and
// why; sms.txt never takes a mobile that is no number.
TEST_F(Acknowledgements, ANoticeNotSentFailsTheRun) {
  Demo();
  Exec(
      "UPDATE CONTACT SET Mobile='call reception' WHERE ContactID=(SELECT ContactID FROM ORDERS WHERE "
      "OrderID=5007)");
  auto r = Pdf(5007, "OUTPUTTO=PDF;SMSNOTICE=1");
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_TRUE(Has(r.err, "SMS not sent: SMS to ")) << r.err;
  EXPECT_TRUE(Has(r.err, "\"call reception\" is not a mobile number.")) << r.err;
  EXPECT_EQ(tv::testing::Count(r.err, "\n"), 1) << r.err;
  EXPECT_EQ(Sms(), "");
  // A failed notice does not undo the document.
  EXPECT_TRUE(fs::exists(orders() / "5007.pdf"));
}

TEST_F(Acknowledgements, RefusedAndGatedJobsLeaveNothing) {
  Demo();
  Exec("UPDATE DEFAULTS SET JobApproval=1");
  auto r = Pdf(5004, "OUTPUTTO=PDF");
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(fs::exists(orders() / "5004.pdf"));
  EXPECT_EQ(Sql("SELECT AckPrinted FROM ORDERS WHERE OrderID=5004"), 0);
  // Without a design of the type (and a database that refuses to have it
  // installed): a one-line message, nothing stamped.
  Exec("UPDATE R_TYPES SET TypeName='Gone' WHERE TypeName='Acknowledgements'");
  Exec("CREATE TRIGGER kept BEFORE INSERT ON R_TYPES BEGIN SELECT RAISE(ABORT, 'not written'); END");
  r = Pdf(5001, "OUTPUTTO=PDF");
  EXPECT_NE(r.exit_code, 0);
  // JobApproval is still on from the first half, so this message is what shows that job 5001
  // failed for its missing design and not at the approval gate.
  EXPECT_TRUE(Has(r.err, "no design of the report type")) << r.err;
  EXPECT_FALSE(fs::exists(orders() / "5001.pdf"));
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM ORDERS WHERE AckPrinted=1"), 0);
}

TEST_F(Acknowledgements, AMissingLayoutSetIsNoneAndTheClientIsNotWritten) {
  // The job's client, number 7, names layout set 99, which is not there. The run takes that as no
  // set and prints; the last check makes sure it did not tidy the client's record on the way.
  auto r = Pdf(5010, "OUTPUTTO=PDF");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(fs::exists(orders() / "5010.pdf"));
  EXPECT_EQ(Sql("SELECT LayoutSetID FROM CLIENT WHERE ClientID=7"), 99);
}

TEST_F(Acknowledgements, ThePrintedTwinWritesOnePdfPerJobWithOnlyItsJob) {
  // Both jobs are tagged in one run. Each PDF is searched for its own title and for the other's,
  // as content carried over from one job to the next would show only in the second search.
  auto r = RunHost({"--data", data().string(), "--company", "0", "--tag", "4=5001,5009", "--request",
                    "OUTPUTTO=PDF", "run", "PrintAcknowledgements", "@request"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string acme = PdfText(orders() / "5001.pdf");
  const std::string riverside = PdfText(orders() / "5009.pdf");
  EXPECT_TRUE(Has(acme, "A5 leaflets")) << acme;
  EXPECT_FALSE(Has(acme, "Regatta programmes")) << acme;
  EXPECT_TRUE(Has(riverside, "Regatta programmes")) << riverside;
  EXPECT_FALSE(Has(riverside, "A5 leaflets")) << riverside;
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM ORDERS WHERE AckPrinted=1"), 2);
}

// Each twin titles its PDF with its own text, never with the job's title.
TEST_F(Acknowledgements, EachTwinTitlesItsPdfWithItsOwnText) {
  struct Case {
    const char* procedure;
    const char* title;
  } cases[] = {{"PDFAcknowledgements", "Order"}, {"PrintAcknowledgements", "Order confirmation"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.procedure);
    // Removes the PDF of the first case, so that the second cannot be judged by it.
    fs::remove_all(orders());
    auto r = std::string(c.procedure) == "PDFAcknowledgements" ? Pdf(5001, "OUTPUTTO=PDF;OVERWRITE=1")
                                                               : Printed("5001", "OUTPUTTO=PDF");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string info = tv::testing::Capture({"pdfinfo", (orders() / "5001.pdf").string()});
    // Reads one value from the output of pdfinfo. In "Title:   Order" the name is found at 0, the
    // search for the first non-blank starts at 6 and stops at 9, and the value runs to the end of
    // the line. A missing line gives an empty string, which then fails the comparison.
    auto field = [&info](const std::string& name) {
      auto at = info.find(name + ":");
      if (at == std::string::npos) return std::string();
      at = info.find_first_not_of(' ', at + name.size() + 1);
      return info.substr(at, info.find('\n', at) - at);
    };
    EXPECT_EQ(field("Title"), c.title) << info;
    EXPECT_EQ(field("Subject"), "Order confirmation") << info;
  }
}

TEST_F(Acknowledgements, EachMailOfABatchCarriesOnlyItsOwnJobsFiles) {
  // The printed twin sends each job's notice, never the document itself.
  auto r = RunHost({"--data", data().string(), "--company", "0", "--tag", "4=5007,5001", "--request",
                    "OUTPUTTO=EMAIL;INCLUDEDOC=1;EMAILNOTICE=1", "run", "PrintAcknowledgements", "@request"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto mails = Mails();
  ASSERT_EQ(mails.size(), 2u);
  for (const auto& eml : mails) {
    const bool prepaid = Has(eml, "To: orders@5.invalid");
    // Passes only if exactly one of the two addresses is in the mail; both or neither fails.
    EXPECT_NE(prepaid, Has(eml, "To: buyer@1.invalid")) << eml.substr(0, 1500);
    EXPECT_EQ(Has(eml, "Invoice_INV-9001.pdf"), prepaid) << eml.substr(0, 1500);
    EXPECT_FALSE(Has(eml, "filename=\"5007.pdf\""));
    EXPECT_FALSE(Has(eml, "filename=\"5001.pdf\""));
  }
  EXPECT_TRUE(fs::exists(orders() / "5007.pdf"));
  EXPECT_TRUE(fs::exists(orders() / "5001.pdf"));
}

TEST_F(Acknowledgements, TheMailCarriesThePdfOnlyWhenAskedTo) {
  for (const int include : {0, 1}) {
    SCOPED_TRACE(include);
    fs::remove_all(data() / "outbox");
    auto r = Pdf(5001, "OUTPUTTO=EMAIL;OVERWRITE=1;INCLUDEDOC=" + std::to_string(include));
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(fs::exists(orders() / "5001.pdf"));
    const auto mails = Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_TRUE(Has(mails[0], "To: buyer@1.invalid")) << mails[0].substr(0, 1500);
    EXPECT_EQ(Has(mails[0], "filename=\"5001.pdf\""), include == 1) << mails[0].substr(0, 1500);
    // Titled by the document, whether its PDF goes with it or not.
    EXPECT_TRUE(Has(mails[0], "\r\nSubject: Order acknowledgement 5001\r\n")) << mails[0].substr(0, 1500);
  }
}

TEST_F(Acknowledgements, ADeclinedSendLeavesNoPdfNoStampAndABlankPath) {
  const fs::path script = dir.path() / "script.txt";
  std::ofstream(script) << "answer Yes\nchoose RPM_REPORTPREVIEW abort\nanswer No\n";
  auto r = Pdf(5001, "OUTPUTTO=EMAIL;HARDCOPY=1", {"--script", script.string()});
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_EQ(r.out, "");
  // Shows that the run got as far as the question. Without it the checks below would also pass for
  // a run that stopped early for another reason.
  EXPECT_TRUE(Has(tv::testing::Slurp(dir.path() / "t.txt"), "Confirm send?"));
  EXPECT_FALSE(fs::exists(orders() / "5001.pdf"));
  EXPECT_TRUE(Mails().empty());
  EXPECT_EQ(Sql("SELECT AckPrinted FROM ORDERS WHERE OrderID=5001"), 0);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM WEBTASK"), 0);
}

TEST_F(Acknowledgements, AFaxedJobsNoticeStillGoesToTheContactsEmail) {
  auto r = Pdf(5001, "OUTPUTTO=FAX;EMAILNOTICE=1");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  bool notice = false;
  // The notice is known by its own sentence, so other mail in the outbox does not matter. The flag
  // is needed because a loop that finds no notice would check nothing.
  for (const auto& eml : Mails())
    if (Has(eml, "Your order has been received.")) {
      notice = true;
      EXPECT_TRUE(Has(eml, "To: buyer@1.invalid")) << eml.substr(0, 800);
    }
  EXPECT_TRUE(notice);
}

TEST_F(Acknowledgements, AProductJobIsPrintedInItsLayoutSetsProductDesign) {
  auto r = Pdf(5011, "OUTPUTTO=PDF");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string product = PdfText(orders() / "5011.pdf");
  EXPECT_TRUE(Has(product, "Product order confirmation")) << product;
  EXPECT_EQ(tv::testing::Count(product, "Kit bag labels on 150gsm silk"), 1) << product;
  // The same set's service job keeps the standard design.
  r = Pdf(5009, "OUTPUTTO=PDF");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string service = PdfText(orders() / "5009.pdf");
  EXPECT_TRUE(Has(service, "Order confirmation")) << service;
  EXPECT_FALSE(Has(service, "Product order confirmation")) << service;
}

TEST_F(Acknowledgements, PauseStopsTheRunUntilRestartAndCancelStillEndsIt) {
  // printed is the outcome for both jobs together: exit code 0, two PDFs and two stamps, or none
  // of these. shows is a piece of the transcript that proves the button or the closing of the
  // window was reached.
  struct Case {
    const char* name;
    const char* steps;
    bool printed;
    const char* shows;
  } cases[] = {
      {"pause, restart", "window P1$PROGRESSWINDOW\npress Pause\npress Restart\n", true, "6 \"&Restart\""},
      // Paused, no timer reads a job: with nothing more to do the user closes the window.
      {"pause only", "window P1$PROGRESSWINDOW\npress Pause\n", false, "closed by the user"},
      {"pause, cancel", "window P1$PROGRESSWINDOW\npress Pause\npress Cancel\n", false, "5 \"Cancel\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy of the data for each case, as the first one stamps both jobs and leaves their
    // PDFs.
    fs::remove_all(data());
    ASSERT_TRUE(tv::testing::CopyDemoData(data()));
    auto r = Printed("5001,5009", "OUTPUTTO=PDF", Script(c.steps));
    EXPECT_EQ(r.exit_code == 0, c.printed) << r.err;
    EXPECT_EQ(fs::exists(orders() / "5001.pdf"), c.printed);
    EXPECT_EQ(fs::exists(orders() / "5009.pdf"), c.printed);
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM ORDERS WHERE AckPrinted=1"), c.printed ? 2 : 0);
    EXPECT_TRUE(Has(Transcript(), c.shows)) << Transcript();
  }
}

TEST_F(Acknowledgements, ThePrintedTwinAsksForThePrinterAsThePrintDestinationSays) {
  // Mode 1 shows the printer dialog first: cancelled, the run does not start.
  auto r = Printed("5001", "OUTPUTTO=PDF", {"--print-mode", "1"});
  EXPECT_NE(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Has(Transcript(), "choose Select Printer -> cancelled")) << Transcript();
  EXPECT_FALSE(fs::exists(orders() / "5001.pdf"));
  EXPECT_EQ(Sql("SELECT AckPrinted FROM ORDERS WHERE OrderID=5001"), 0);
  // A printer chosen, the run goes on; mode 6 asks nothing.
  r = Printed("5001", "OUTPUTTO=PDF", [&] {
    auto a = Script("choose \"Select Printer\" \"Office laser|LPT1:\"\n");
    a.insert(a.end(), {"--print-mode", "1"});
    return a;
  }());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(fs::exists(orders() / "5001.pdf"));
  // Removed so that the last check can only be met by a PDF of the mode 6 run.
  fs::remove(orders() / "5001.pdf");
  r = Printed("5001", "OUTPUTTO=PDF", {"--print-mode", "6"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(Has(Transcript(), "Select Printer")) << Transcript();
  EXPECT_TRUE(fs::exists(orders() / "5001.pdf"));
}

TEST_F(Acknowledgements, TheDesignStagesAndTheRememberedDesign) {
  Demo();
  const long long standard = DesignNo("Standard"), product = DesignNo("Product");
  ASSERT_GT(standard, 0);
  ASSERT_GT(product, 0);
  const fs::path ini = data() / "local.ini";
  // Prints job 5001 with the given request and tells by the heading in the PDF which design was
  // used. The old PDF goes first, so a failed run cannot be read as the earlier result. EXPECT is
  // used because ASSERT cannot stand in a function that returns a value.
  auto heading = [&](const std::string& request) {
    fs::remove(orders() / "5001.pdf");
    auto r = Pdf(5001, request);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::string text = PdfText(orders() / "5001.pdf");
    return Has(text, "Product order confirmation") ? std::string("product") : std::string("standard");
  };
  // First stage: DEFAULTLAYOUT, else the type's own default design.
  EXPECT_EQ(heading("OUTPUTTO=PDF;DEFAULTLAYOUT=" + std::to_string(product)), "product");
  // No design has this number, so the run falls back on the type's default.
  EXPECT_EQ(heading("OUTPUTTO=PDF;DEFAULTLAYOUT=987654"), "standard");
  Exec("UPDATE R_TYPES SET StandardDesign=" + std::to_string(product) + " WHERE TypeName='Acknowledgements'");
  EXPECT_EQ(heading("OUTPUTTO=PDF"), "product");
  // The remember switch is off: no design remembered.
  EXPECT_FALSE(fs::exists(ini) && Has(tv::testing::Slurp(ini), "LayoutNo")) << tv::testing::Slurp(ini);

  // Without either, the second stage: the remembered design when the switch is on.
  Exec("UPDATE R_TYPES SET StandardDesign=0 WHERE TypeName='Acknowledgements'");
  Exec("UPDATE TOLVAN SET RememberDesign=1");
  // The key names the product design because the standard one would also come up without it, as
  // the next step shows. The stream is a temporary, so the file is closed and complete before the
  // run starts.
  std::ofstream(ini) << "[PDFAcknowledgements]\nLayoutNo=" << product << "\n";
  EXPECT_EQ(heading("OUTPUTTO=PDF"), "product");
  EXPECT_TRUE(Has(tv::testing::Slurp(ini), "LayoutNo=" + std::to_string(product)));
  // No key: the standard design of the type, which the run then remembers.
  std::ofstream(ini) << "[PDFAcknowledgements]\n";
  EXPECT_EQ(heading("OUTPUTTO=PDF"), "standard");
  // The run adds the key itself: the file just written had the section but no LayoutNo.
  EXPECT_TRUE(Has(tv::testing::Slurp(ini), "LayoutNo=" + std::to_string(standard)))
      << tv::testing::Slurp(ini);
  // The printed twin remembers under its own name.
  auto r = Printed("5001", "OUTPUTTO=PDF");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Has(tv::testing::Slurp(ini), "[PrintAcknowledgements]")) << tv::testing::Slurp(ini);
}

TEST_F(Acknowledgements, FileNameAndProgressAreThePdfTwinsOnly) {
  const fs::path own = dir.path() / "out" / "ack.pdf";
  fs::create_directories(own.parent_path());
  auto r = Pdf(5001, "OUTPUTTO=PDF;DISPLAYPROGRESS=1;FILENAME=" + own.string());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, own.string() + "\n");
  EXPECT_TRUE(fs::exists(own));
  EXPECT_TRUE(Has(Transcript(), "PDFRPT41")) << Transcript();
  // Removed so that the same path can prove below that the printed twin left it alone.
  fs::remove(own);

  // Several jobs never share one file name, and no progress window shows.
  r = Printed("5001,5009", "OUTPUTTO=PDF;DISPLAYPROGRESS=1;FILENAME=" + own.string());
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(fs::exists(own));
  EXPECT_TRUE(fs::exists(orders() / "5001.pdf"));
  EXPECT_TRUE(fs::exists(orders() / "5009.pdf"));
  EXPECT_FALSE(Has(Transcript(), "PDFRPT41")) << Transcript();
}

TEST_F(Acknowledgements, AServiceJobsMailUsesTheServiceTemplate) {
  Demo();
  // The type counts as service whatever its case and with blanks behind it, but not as part of a
  // longer word: "service  " matches, "Services" does not.
  struct Case {
    const char* order_type;
    bool service;
  } cases[] = {
      {"SERVICE", true}, {"Service", true}, {"service  ", true}, {"Services", false}, {"Product", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order_type);
    fs::remove_all(data() / "outbox");
    Exec(std::string("UPDATE ORDERS SET OrderType='") + c.order_type + "' WHERE OrderID=5009");
    // A product job without items gets no PDF, as job 5003 shows, so job 5009 is given one for the
    // rounds in which it is not a service job. OR IGNORE lets the later rounds repeat the insert.
    Exec(
        "INSERT OR IGNORE INTO ORDERITEMS (ItemID, OrderID, Sequence, Type, Description, PrintLine) "
        "VALUES (90, 5009, 1, 'L', 'Programme design', 1)");
    auto r = Pdf(5009, "OUTPUTTO=EMAIL;INCLUDEDOC=1;OVERWRITE=1");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto mails = Mails();
    ASSERT_EQ(mails.size(), 1u);
    EXPECT_EQ(Has(mails[0], "Thank you for booking your service."), c.service) << mails[0].substr(0, 1500);
    EXPECT_EQ(Has(mails[0], "Riverside Press thanks you for your order."), !c.service)
        << mails[0].substr(0, 1500);
  }
}

TEST_F(Acknowledgements, NoDesignListInARunNobodyWatches) {
  Demo();
  // Neither the type's default nor its standard design can be read: only a
  // watched run offers the list.
  Exec("UPDATE R_TYPES SET StandardDesign=0 WHERE TypeName='Acknowledgements'");
  // 987654 is no design and the type's own default is now 0, so both stages come to nothing and
  // just the list is left.
  Exec(
      "UPDATE R_STDDES SET StandardDesign=987654 WHERE TypeNr=(SELECT TypeNumber FROM R_TYPES "
      "WHERE TypeName='Acknowledgements')");
  const long long standard = DesignNo("Standard");
  // The same set-up is run three times: with a scripted choice, with AUTOMATED in the request and
  // with the --unattended switch. Without the list the run has no design, so it has to fail and
  // write no PDF.
  struct Case {
    const char* name;
    std::string request;
    std::vector<std::string> extra;
    bool list;
  } cases[] = {
      {"watched", "OUTPUTTO=PDF", Script("choose SELECTDESIGN " + std::to_string(standard) + "\n"), true},
      {"automated", "OUTPUTTO=PDF;AUTOMATED=1", {}, false},
      {"unattended", "OUTPUTTO=PDF", {"--unattended"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Without this the PDF of the watched run would still be there in the two rounds that must not
    // write one.
    fs::remove_all(orders());
    auto r = Pdf(5001, c.request, c.extra);
    EXPECT_EQ(Has(Transcript(), "choose SELECTDESIGN"), c.list) << Transcript();
    EXPECT_EQ(r.exit_code == 0, c.list) << r.err;
    EXPECT_EQ(fs::exists(orders() / "5001.pdf"), c.list);
  }
}

}  // namespace
