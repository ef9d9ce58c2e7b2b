// Job acknowledgements through the host on the demo database: the PDF each
// job gets and what it shows, the acknowledged stamp and web task, the mails
// and notices with the payment link, and what is refused or declined.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/read_back.h"
#include "tests/support/run_host.h"

namespace {

namespace fs = std::filesystem;
using tv::testing::Has;
using tv::testing::PdfText;
using tv::testing::RunHost;
using tv::testing::TempDir;

class Acknowledgements : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path data() const { return dir.path() / "data"; }
  fs::path orders() const { return data() / "documents" / "orders"; }

  tv::testing::HostResult Pdf(int job, const std::string& request, const std::vector<std::string>& extra = {}) {
    std::vector<std::string> args{"--data", data().string(), "--transcript", (dir.path() / "t.txt").string(),
                                  "--current", "ORDERS=" + std::to_string(job)};
    args.insert(args.end(), extra.begin(), extra.end());
    for (const auto& a : {"--request", request.c_str(), "run", "PDFAcknowledgements", "@request"}) args.emplace_back(a);
    return RunHost(args);
  }
  void Demo() { ASSERT_EQ(RunHost({"--data", data().string(), "demo-data", "--force"}).exit_code, 0); }

  long long Sql(const std::string& sql) {
    sqlite3* db = nullptr;
    long long v = -1;
    if (sqlite3_open((data() / "tolvan.db").c_str(), &db) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        v = sqlite3_column_int64(st, 0);
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return v;
  }
  void Exec(const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((data() / "tolvan.db").c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
    sqlite3_close(db);
  }
  std::vector<std::string> Mails() {
    std::vector<std::string> mails;
    if (!fs::exists(data() / "outbox")) return mails;
    for (const auto& e : fs::directory_iterator(data() / "outbox"))
      if (e.path().extension() == ".eml") mails.push_back(tv::testing::Slurp(e.path()));
    return mails;
  }
  std::string Sms() {
    const fs::path p = data() / "outbox" / "sms.txt";
    return fs::exists(p) ? tv::testing::Slurp(p) : std::string();
  }
};

TEST_F(Acknowledgements, OneJobBecomesItsPdfStampedAndPublished) {
  auto r = Pdf(5001, "OUTPUTTO=PDF");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const fs::path pdf = orders() / "5001.pdf";
  EXPECT_EQ(r.out, pdf.string() + "\n");
  const std::string text = PdfText(pdf);
  for (const char* want : {"Order confirmation", "5001", "A5 leaflets, four colour both sides", "PO-7781",
                           "Acme goods entrance", "Title:", "Four colour process both sides", "A5 (148 x 210 mm)",
                           "420.00", "504.00", "Ed Estimator"})
    EXPECT_TRUE(Has(text, want)) << want << "\n" << text;
  // Stamped whatever SETPRINTED says; one "Order" task; only this job.
  EXPECT_EQ(Sql("SELECT AckPrinted FROM ORDERS WHERE OrderID=5001"), 1);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM ORDERS WHERE AckPrinted=1"), 1);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM WEBTASK WHERE RecordID=5001 AND TaskType='Order'"), 1);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM WEBTASK"), 1);
}

TEST_F(Acknowledgements, AProductJobShowsOneLinePerItemAndOneWithoutItemsGetsNoPdf) {
  auto r = Pdf(5002, "OUTPUTTO=PDF");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string text = PdfText(orders() / "5002.pdf");
  for (const char* want : {"Letterheads on 150gsm silk", "DL envelopes, printed one colour",
                           "Design of the stationery set"})
    EXPECT_EQ(tv::testing::Count(text, want), 1) << want << "\n" << text;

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

  // The paid invoice ("PAID") gets no link and no invoice.
  fs::remove_all(data() / "outbox");
  r = Pdf(5008, "OUTPUTTO=EMAIL;INCLUDEDOC=1;EMAILNOTICE=1");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  for (const auto& eml : Mails()) {
    EXPECT_FALSE(Has(eml, "pay.stripe.invalid"));
    EXPECT_FALSE(Has(eml, "INV-9002"));
  }
}

TEST_F(Acknowledgements, RefusedAndGatedJobsLeaveNothing) {
  Demo();
  Exec("UPDATE DEFAULTS SET JobApproval=1");
  auto r = Pdf(5004, "OUTPUTTO=PDF");
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(fs::exists(orders() / "5004.pdf"));
  EXPECT_EQ(Sql("SELECT AckPrinted FROM ORDERS WHERE OrderID=5004"), 0);
  // Without a design of the type: a one-line message, nothing stamped.
  Exec("UPDATE R_TYPES SET TypeName='Gone' WHERE TypeName='Acknowledgements'");
  r = Pdf(5001, "OUTPUTTO=PDF");
  EXPECT_NE(r.exit_code, 0);
  EXPECT_TRUE(Has(r.err, "no design of the report type")) << r.err;
  EXPECT_FALSE(fs::exists(orders() / "5001.pdf"));
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM ORDERS WHERE AckPrinted=1"), 0);
}

TEST_F(Acknowledgements, AMissingLayoutSetIsNoneAndTheClientIsNotWritten) {
  auto r = Pdf(5010, "OUTPUTTO=PDF");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(fs::exists(orders() / "5010.pdf"));
  EXPECT_EQ(Sql("SELECT LayoutSetID FROM CLIENT WHERE ClientID=7"), 99);
}

TEST_F(Acknowledgements, ThePrintedTwinWritesOnePdfPerJobWithOnlyItsJob) {
  auto r = RunHost({"--data", data().string(), "--company", "0", "--tag", "4=5001,5009", "--request", "OUTPUTTO=PDF",
                    "run", "PrintAcknowledgements", "@request"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string acme = PdfText(orders() / "5001.pdf");
  const std::string riverside = PdfText(orders() / "5009.pdf");
  EXPECT_TRUE(Has(acme, "A5 leaflets")) << acme;
  EXPECT_FALSE(Has(acme, "Regatta programmes")) << acme;
  EXPECT_TRUE(Has(riverside, "Regatta programmes")) << riverside;
  EXPECT_FALSE(Has(riverside, "A5 leaflets")) << riverside;
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM ORDERS WHERE AckPrinted=1"), 2);
}

TEST_F(Acknowledgements, EachMailOfABatchCarriesOnlyItsOwnJobsFiles) {
  auto r = RunHost({"--data", data().string(), "--company", "0", "--tag", "4=5007,5001", "--request",
                    "OUTPUTTO=EMAIL;INCLUDEDOC=1", "run", "PrintAcknowledgements", "@request"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto mails = Mails();
  ASSERT_EQ(mails.size(), 2u);
  for (const auto& eml : mails) {
    const bool prepaid = Has(eml, "filename=\"5007.pdf\"");
    EXPECT_NE(prepaid, Has(eml, "filename=\"5001.pdf\""));
    EXPECT_EQ(Has(eml, "Invoice_INV-9001.pdf"), prepaid) << eml.substr(0, 1500);
    EXPECT_TRUE(Has(eml, prepaid ? "To: orders@5.invalid" : "To: buyer@1.invalid"));
  }
}

TEST_F(Acknowledgements, ADeclinedSendLeavesNoPdfNoStampAndABlankPath) {
  const fs::path script = dir.path() / "script.txt";
  std::ofstream(script) << "answer Yes\nchoose RPM_REPORTPREVIEW abort\nanswer No\n";
  auto r = Pdf(5001, "OUTPUTTO=EMAIL;HARDCOPY=1", {"--script", script.string()});
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_EQ(r.out, "");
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
  for (const auto& eml : Mails())
    if (Has(eml, "Your order has been received.")) {
      notice = true;
      EXPECT_TRUE(Has(eml, "To: buyer@1.invalid")) << eml.substr(0, 800);
    }
  EXPECT_TRUE(notice);
}

}  // namespace
