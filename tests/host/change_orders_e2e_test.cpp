// Change orders through the host on the demo database: one change order as
// its PDF in the client's currency, stamped once written; the printed run
// over the user's tagged change orders, each PDF its own client's, with its
// files printed only when asked; the mail to the contact; the PDF that is
// there already; and the runs that cannot write.
#include <gtest/gtest.h>

#include <algorithm>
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

class ChangeOrders : public tv::testing::DemoRunTest {
 protected:
  fs::path changes() const { return data() / "documents" / "changes"; }
  tv::testing::HostResult Pdf(int header, const std::string& request) {
    return RunRequest("PDFChangeOrders", request, {"--current", "HEADER=" + std::to_string(header)});
  }
  tv::testing::HostResult Printed(const std::string& tags, const std::string& request) {
    return RunRequest("PrintChangeOrders", request, {"--tag", "49=" + tags},
                      {"--to", "pdf", "--out", (dir.path() / "co.pdf").string()});
  }
  std::string Shell() const { return Outbox("shell.txt"); }
};

// The amounts print in the change order's currency; the stored header keeps
// its base amounts and gains only its stamp, naming the PDF written.
TEST_F(ChangeOrders, OneChangeOrderIsItsPdfInTheClientsCurrency) {
  auto r = Pdf(402, "OUTPUTTO=PDF;SETPRINTED=1");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const fs::path pdf = changes() / "5002.pdf";
  EXPECT_EQ(r.out, pdf.string() + "\n");
  const std::string text = PdfText(pdf);
  for (const char* want : {"Change order", "Caf\xC3\xA9 Lumi\xC3\xA8re", "Extra menus for the autumn",
                           "200 more menus", "Autumn menus", "116.00", "23.20", "139.20", "Ed Estimator"})
    EXPECT_TRUE(Has(text, want)) << want << "\n" << text;
  EXPECT_FALSE(Has(text, "Acme")) << text;
  EXPECT_EQ(SqlText("SELECT Net FROM HEADER WHERE HeaderID=402"), "10000");
  EXPECT_EQ(SqlText("SELECT Total FROM HEADER WHERE HeaderID=402"), "12000");
  EXPECT_EQ(SqlText("SELECT Printed FROM HEADER WHERE HeaderID=402"), "1");
  EXPECT_EQ(SqlText("SELECT Document FROM HEADER WHERE HeaderID=402"), pdf.string());
  EXPECT_EQ(SqlText("SELECT Printed FROM HEADER WHERE HeaderID=401"), "0");
  EXPECT_EQ(SqlText("SELECT COUNT(*) FROM WEBTASK"), "0");
}

// A change order without items is none: no page, no file, no stamp. Without
// SETPRINTED the PDF twin leaves the header as it was.
TEST_F(ChangeOrders, NoItemsNoDocumentAndNoStampUnlessAsked) {
  auto r = Pdf(404, "OUTPUTTO=PDF;SETPRINTED=1");
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(fs::exists(changes() / "5004.pdf"));
  EXPECT_EQ(SqlText("SELECT Printed FROM HEADER WHERE HeaderID=404"), "0");
  r = Pdf(403, "OUTPUTTO=PDF");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(fs::is_regular_file(changes() / "5003.pdf"));
  EXPECT_EQ(SqlText("SELECT Printed FROM HEADER WHERE HeaderID=403"), "0");
  EXPECT_EQ(SqlText("SELECT Document FROM HEADER WHERE HeaderID=403"), "");
}

// The printed run: a PDF each, each with its own client's change and no
// other's, every one stamped whatever the request says; an item that prints
// no line shows nowhere. The change orders' files print only when the
// request asks for attachments: the own files sent out, then the standing ones.
TEST_F(ChangeOrders, ThePrintedRunWritesEachItsOwnAndPrintsFilesWhenAsked) {
  auto r = Printed("401,402,403", "SETPRINTED=0");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  struct Case {
    const char* pdf;
    const char* own;
    std::vector<const char*> others;
  } cases[] = {
      {"5001.pdf", "Gloss laminate on the cover", {"200 more menus", "Second colour", "Proof re-run"}},
      {"5002.pdf", "200 more menus", {"Gloss laminate", "Second colour", "Two more banners"}},
      {"5003.pdf", "Second colour", {"Gloss laminate", "200 more menus"}},
  };
  for (const auto& c : cases) {
    const std::string text = PdfText(changes() / c.pdf);
    EXPECT_TRUE(Has(text, c.own)) << c.pdf << "\n" << text;
    for (const char* other : c.others) EXPECT_FALSE(Has(text, other)) << c.pdf << ": " << other;
  }
  for (int id : {401, 402, 403})
    EXPECT_EQ(SqlText("SELECT Printed FROM HEADER WHERE HeaderID=" + std::to_string(id)), "1") << id;
  EXPECT_FALSE(Has(Shell(), "\t")) << Shell();

  fs::remove_all(changes());
  r = Printed("401,402", "SETPRINTED=1;ATTACHMENTS=1");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string shell = Shell();
  for (const char* file : {"changes/revised-schedule.pdf", "shared/change-order-signoff.pdf",
                           "changes/price-breakdown.pdf", "changes/change-order-terms.pdf"})
    EXPECT_TRUE(Has(shell, file)) << file << "\n" << shell;
  EXPECT_FALSE(Has(shell, "internal-notes")) << shell;
  // The standing file goes with each change order printed.
  EXPECT_EQ(tv::testing::Count(shell, "change-order-terms.pdf"), 2) << shell;
}

// Each change order shows its own job's picture and each item its own
// material's: 5001's job and its laminated cover, 5002's menu, and nothing
// at all for 5003, whose job and items have none (neither the job before
// nor its material may show there).
TEST_F(ChangeOrders, EachShowsItsOwnPictures) {
  auto r = Printed("401,402,403", "SETPRINTED=0");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto images = [&](const char* pdf) {
    const std::string list = tv::testing::RunTool({"pdfimages", "-list", (changes() / pdf).string()}).out;
    return tv::testing::CountLines(list) - 2;  // less the two heading lines
  };
  EXPECT_EQ(images("5001.pdf"), 2);
  EXPECT_EQ(images("5002.pdf"), 1);
  EXPECT_EQ(images("5003.pdf"), 0);
}

// A line whose job is gone still names that job by its id: the line shows
// the job's own specification tabs, and nothing else of the job.
TEST_F(ChangeOrders, AGoneJobKeepsItsIdOnTheLine) {
  Exec("DELETE FROM ORDERS WHERE OrderID = 40103");
  auto r = Pdf(402, "OUTPUTTO=PDF");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string text = PdfText(changes() / "5002.pdf");
  EXPECT_TRUE(Has(text, "A3 folded to A4")) << text;
  EXPECT_FALSE(Has(text, "Autumn menus")) << text;
}

// E-mailed: the PDF first, then its files, to the contact; asked again with
// OVERWRITE 0 the same path comes back and nothing is written or sent.
TEST_F(ChangeOrders, MailedToTheContactAndNotWrittenTwice) {
  auto r = Pdf(401, "OUTPUTTO=EMAIL;ATTACHMENTS=1;OVERWRITE=1");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const fs::path pdf = changes() / "5001.pdf";
  EXPECT_EQ(r.out, pdf.string() + "\n");
  auto mails = Mails();
  ASSERT_EQ(mails.size(), 1u);
  const std::string& eml = mails.front();
  EXPECT_TRUE(Has(eml, "To: buyer@1.invalid\r\n")) << eml.substr(0, 400);
  const auto at = [&](const char* name) { return eml.find(std::string("filename=\"") + name + "\""); };
  ASSERT_NE(at("5001.pdf"), std::string::npos);
  for (const char* file : {"revised-schedule.pdf", "change-order-signoff.pdf", "change-order-terms.pdf"}) {
    ASSERT_NE(at(file), std::string::npos) << file;
    EXPECT_LT(at("5001.pdf"), at(file)) << file;
  }
  EXPECT_EQ(at("internal-notes.txt"), std::string::npos);
  const auto written = fs::last_write_time(pdf);
  fs::remove_all(data() / "outbox");
  r = Pdf(401, "OUTPUTTO=EMAIL;ATTACHMENTS=1;OVERWRITE=0");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, pdf.string() + "\n");
  EXPECT_EQ(fs::last_write_time(pdf), written);
  EXPECT_TRUE(Mails().empty());
}

// A run that cannot write says so in one line, exits 3 and stamps nothing:
// without its report type (in a database that refuses to have it installed),
// and with a file where the "changes" folder goes.
TEST_F(ChangeOrders, WhatCannotBeWrittenIsOneLineAndNoStamp) {
  Exec("DELETE FROM R_TYPES WHERE TypeName = 'Change orders'");
  Exec("CREATE TRIGGER kept BEFORE INSERT ON R_TYPES BEGIN SELECT RAISE(ABORT, 'not written'); END");
  auto r = Printed("401", "SETPRINTED=1");
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_TRUE(Has(Transcript(), "Report type not found")) << Transcript();
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(SqlText("SELECT Printed FROM HEADER WHERE HeaderID=401"), "0");
  EXPECT_FALSE(fs::exists(changes() / "5001.pdf"));
}

TEST_F(ChangeOrders, AnUnwritableFolderIsOneLineAndNoStamp) {
  fs::create_directories(changes().parent_path());
  std::ofstream(changes()) << "not a folder\n";
  auto r = Pdf(401, "OUTPUTTO=PDF;SETPRINTED=1");
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(SqlText("SELECT Printed FROM HEADER WHERE HeaderID=401"), "0");
  EXPECT_EQ(SqlText("SELECT Document FROM HEADER WHERE HeaderID=401"), "");
}

}  // namespace
