// Delivery notes through the host on the demo database: the PDF of one note,
// its stamp and web task, the e-mail to a supplier, the notes that print
// nothing, a reference that is not a number, and the printed twin over the
// user's tagged notes.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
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

class DeliveryNotes : public tv::testing::DemoRunTest {
 protected:
  fs::path notes() const { return data() / "documents" / "deliveries"; }

  tv::testing::HostResult Run(const std::string& procedure, const std::string& request,
                              const std::vector<std::string>& extra) {
    return RunRequest(procedure, request, extra);
  }
  tv::testing::HostResult Pdf(int header, const std::string& request = "OUTPUTTO=PDF;SETPRINTED=1") {
    return Run("PDFDeliveryNotes", request, {"--current", "HEADER=" + std::to_string(header)});
  }
  std::string Sql(const std::string& sql) { return SqlText(sql); }
  fs::path Script(const std::string& lines) { return WriteScript(lines); }
  static std::string Read(const fs::path& p) { return tv::testing::Slurp(p); }
};

TEST_F(DeliveryNotes, OneNoteBecomesItsPdfStampedAndPublished) {
  auto r = Pdf(7001);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const fs::path pdf = notes() / "7001.pdf";
  EXPECT_EQ(r.out, pdf.string() + "\n");
  const std::string text = PdfText(pdf);
  for (const char* want :
       {"Delivery note", "Acme Widgets Ltd", "Northgate", "Dana Goods-In", "Acme goods entrance", "7101",
        "Exhibition banners, 2 x 1 m", "7102", "Branded shipping cartons"})
    EXPECT_TRUE(Has(text, want)) << want << "\n" << text;
  // Neither another document's line nor a line not to be printed.
  EXPECT_FALSE(Has(text, "Invoice line")) << text;
  EXPECT_FALSE(Has(text, "Spare cartons")) << text;
  EXPECT_EQ(Sql("SELECT Printed FROM HEADER WHERE HeaderID=7001"), "1");
  EXPECT_EQ(Sql("SELECT Document FROM HEADER WHERE HeaderID=7001"), pdf.string());
  EXPECT_EQ(Sql("SELECT Printed FROM HEADER WHERE HeaderID=7005"), "0");
  // One web task for each of the note's two jobs, each the note's.
  EXPECT_EQ(
      Sql("SELECT COUNT(*) FROM WEBTASK WHERE TaskType='Order' AND SubType='Delivery' AND RecordID=7001"),
      "2");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM WEBTASK"), "2");
}

TEST_F(DeliveryNotes, WithoutSetPrintedTheHeaderStaysAsItWas) {
  auto r = Pdf(7001, "OUTPUTTO=PDF");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(fs::is_regular_file(notes() / "7001.pdf"));
  EXPECT_EQ(Sql("SELECT Printed FROM HEADER WHERE HeaderID=7001"), "0");
  EXPECT_EQ(Sql("SELECT Document FROM HEADER WHERE HeaderID=7001"), "");
}

// A PDF's path longer than the note's document field: the stamp is refused
// with one line naming the field, never stored cut (naming another file).
TEST_F(DeliveryNotes, APathTheStampCannotHoldIsRefusedNotCut) {
  // The folder fits its own field; the PDF's path in it does not fit the note's.
  const fs::path folder =
      data() / std::string(100, 'd') / std::string(250 - data().string().size() - 102, 'e');
  fs::create_directories(folder);
  Exec("UPDATE TOLVAN SET DocumentsFolder='" + folder.string() + "'");
  auto r = Pdf(7001);
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_TRUE(fs::is_regular_file(folder / "deliveries" / "7001.pdf")) << r.out;
  EXPECT_EQ(tv::testing::CountLines(r.err), 1) << r.err;
  EXPECT_TRUE(Has(r.err, "HDR:Document")) << r.err;
  EXPECT_EQ(Sql("SELECT Printed FROM HEADER WHERE HeaderID=7001"), "0");
  EXPECT_EQ(Sql("SELECT Document FROM HEADER WHERE HeaderID=7001"), "");
}

TEST_F(DeliveryNotes, ASuppliersNoteIsMailedToTheSupplier) {
  auto r = Pdf(7002, "OUTPUTTO=EMAIL;SETPRINTED=1");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<fs::path> mails;
  for (const auto& e : fs::recursive_directory_iterator(data()))
    if (e.path().extension() == ".eml") mails.push_back(e.path());
  ASSERT_EQ(mails.size(), 1u);
  const std::string mail = Read(mails[0]);
  // The supplier's contact has no address of its own: the supplier's, never the client's.
  EXPECT_TRUE(Has(mail, "orders@mill.invalid")) << mail;
  EXPECT_FALSE(Has(mail, "@1.invalid")) << mail;
  EXPECT_FALSE(Has(mail, "accounts@")) << mail;
  EXPECT_TRUE(Has(PdfText(notes() / "7002.pdf"), "Unused paper returned"));
}

TEST_F(DeliveryNotes, ANoteThatPrintsNoLineGetsNothing) {
  for (int header : {7003, 7004}) {
    SCOPED_TRACE(header);
    auto r = Pdf(header);
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_TRUE(r.out.empty() || r.out == "\n") << r.out;
    EXPECT_FALSE(fs::exists(notes() / (std::to_string(header) + ".pdf")));
    EXPECT_EQ(Sql("SELECT Printed || '/' || Document FROM HEADER WHERE HeaderID=" + std::to_string(header)),
              "0/");
  }
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM WEBTASK"), "0");
}

TEST_F(DeliveryNotes, AReferenceThatIsNotANumberNamesItsPdf) {
  auto r = Pdf(7005);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.out, (notes() / "DN-5.pdf").string() + "\n");
  EXPECT_FALSE(fs::exists(notes() / "0.pdf"));
  EXPECT_TRUE(Has(PdfText(notes() / "DN-5.pdf"), "Banner stands"));
}

// Only a job whose status reads exactly "Dead" keeps its note off the web
// portal; a status that merely looks alike in other letter case does not.
TEST_F(DeliveryNotes, OnlyAJobExactlyDeadKeepsTheNoteOffThePortal) {
  const struct {
    const char* status;
    const char* tasks;
  } cases[] = {{"Dead", "0"}, {"DEAD", "2"}, {"dead", "2"}, {"Dead  ", "0"}};
  for (const auto& c : cases) {
    Exec("DELETE FROM WEBTASK");
    Exec("UPDATE HEADER SET Printed = 0, Document = '' WHERE HeaderID = 7001");
    Exec(std::string("UPDATE ORDERS SET Status='") + c.status + "' WHERE OrderID IN (7101, 7102)");
    auto r = Pdf(7001, "OUTPUTTO=PDF;SETPRINTED=1;OVERWRITE=1");
    ASSERT_EQ(r.exit_code, 0) << c.status << ": " << r.err;
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM WEBTASK WHERE RecordID=7001"), c.tasks) << c.status;
  }
}

// Note 7001's items name job 7101 twice (a delivery line and an invoice
// line) and job 7102 twice (a printed line and one not printed), 7102 on its
// last delivery line. Each twin logs one task for every distinct job on the
// note, each only once the note's PDF is written: none for a job the portal
// may not show, and none at all when the note's own row may not be shown.
TEST_F(DeliveryNotes, ANoteLogsOneTaskForEachJobOnIt) {
  struct Case {
    const char* what;
    const char* change;
    const char* tasks;
  } cases[] = {
      {"as it is", "", "2"},
      {"an item without a job",
       "INSERT INTO ITEMS (ItemID, HeaderID, ItemNo, Type, PrintLine, OrderID, Description) "
       "VALUES (70015, 7001, 5, 'DN', 1, 0, 'Pallet')",
       "2"},
      {"a third job on an item",
       "INSERT INTO ITEMS (ItemID, HeaderID, ItemNo, Type, PrintLine, OrderID, Description) "
       "VALUES (70016, 7001, 6, 'CN', 1, 7103, 'Catalogue sample')",
       "3"},
      // The note's own rule, judged on its last delivery line's job, gates
      // all of its tasks.
      {"an earlier job dead", "UPDATE ORDERS SET Status='Dead' WHERE OrderID=7101", "2"},
      {"an earlier job a stock job", "UPDATE ORDERS SET StockItemID=5, StockCode='ST-1' WHERE OrderID=7101",
       "2"},
      {"the last delivery line's job dead", "UPDATE ORDERS SET Status='Dead' WHERE OrderID=7102", "0"},
      {"the client off the portal", "UPDATE CLIENT SET WebEnable=0 WHERE ClientID=1", "0"},
  };
  for (const char* procedure : {"PDFDeliveryNotes", "PrintDeliveryNotes"})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(procedure) + ": " + c.what);
      ASSERT_TRUE(tv::testing::CopyDemoData(data()));
      fs::remove_all(notes());
      if (*c.change) Exec(c.change);
      auto r = std::string(procedure) == "PDFDeliveryNotes"
                   ? Pdf(7001)
                   : Run(procedure, "OUTPUTTO=PDF", {"--tag", "22=7001"});
      ASSERT_EQ(r.exit_code, 0) << r.err;
      ASSERT_TRUE(fs::is_regular_file(notes() / "7001.pdf"));
      EXPECT_EQ(
          Sql("SELECT COUNT(*) FROM WEBTASK WHERE RecordID=7001 AND TaskType='Order' AND SubType='Delivery' "
              "AND Description='7001.pdf'"),
          c.tasks);
      EXPECT_EQ(Sql("SELECT COUNT(*) FROM WEBTASK"), c.tasks);
    }
}

TEST_F(DeliveryNotes, ACompanyTwoNotePrintsItsOwnClientAndLines) {
  auto r = Pdf(7006);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string text = PdfText(notes() / "7006.pdf");
  EXPECT_TRUE(Has(text, "Harbour Books")) << text;
  EXPECT_TRUE(Has(text, "Catalogues, 500 copies")) << text;
  EXPECT_FALSE(Has(text, "Acme")) << text;
  // Its client's layout set names a design of its own; Acme's notes keep the standard one.
  EXPECT_TRUE(Has(text, "Harbour Books delivery note")) << text;
  ASSERT_EQ(Pdf(7001).exit_code, 0);
  EXPECT_FALSE(Has(PdfText(notes() / "7001.pdf"), "Harbour Books delivery note"));
}

TEST_F(DeliveryNotes, ThePrintedTwinWritesOnePdfPerTaggedNoteWithOnlyItsLines) {
  auto r = Run("PrintDeliveryNotes", "OUTPUTTO=PDF", {"--tag", "22=7001,7002,7004"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string first = PdfText(notes() / "7001.pdf");
  const std::string second = PdfText(notes() / "7002.pdf");
  EXPECT_TRUE(Has(first, "Exhibition banners")) << first;
  EXPECT_FALSE(Has(first, "Unused paper returned")) << first;
  EXPECT_TRUE(Has(second, "Unused paper returned")) << second;
  EXPECT_FALSE(Has(second, "Exhibition banners")) << second;
  EXPECT_FALSE(fs::exists(notes() / "7004.pdf"));
  // The printed notes are stamped; the note without lines and the untagged ones are not.
  EXPECT_EQ(Sql("SELECT Printed FROM HEADER WHERE HeaderID=7001"), "1");
  EXPECT_EQ(Sql("SELECT Printed FROM HEADER WHERE HeaderID=7004"), "0");
  EXPECT_EQ(Sql("SELECT Printed FROM HEADER WHERE HeaderID=7005"), "0");
  // A web task for each job of the note that names two, none for the note
  // whose line names no job.
  EXPECT_EQ(
      Sql("SELECT COUNT(*) FROM WEBTASK WHERE RecordID=7001 AND TaskType='Order' AND SubType='Delivery'"),
      "2");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM WEBTASK"), "2");
}

// A design that names secrets shows nothing of them: the catalogue does not
// offer them, so the controls keep their own (empty) text.
TEST_F(DeliveryNotes, ADesignNamingASecretPrintsNothingOfIt) {
  const fs::path exported = dir.path() / "design.json";
  auto r = RunHost(
      {"--data", data().string(), "design", "export", "Delivery notes", "Standard", exported.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string design = Read(exported);
  const auto header = design.find("\"header\"");
  ASSERT_NE(header, std::string::npos) << design;
  const auto controls = design.find("\"controls\": [", header);
  ASSERT_NE(controls, std::string::npos) << design;
  std::string leaky;
  int y = 0;
  // The contact's e-mail, which the standard design does not show, proves the added controls print.
  for (const char* use : {"CON:Email", "CON:WebPassword", "CON:WebResetToken", "SY:GoogleAPIKey",
                          "CLI:TransferSecret", "SUP:TransferSecret", "CLIA:TransferSecret"}) {
    leaky += "{\"type\": \"string\", \"at\": [3000, " + std::to_string(y) + ", 2000, 150], \"use\": \"" +
             use + "\", \"picture\": \"@s60\"},\n";
    y += 160;
  }
  design.insert(controls + std::string("\"controls\": [").size(), "\n" + leaky);
  std::ofstream(exported, std::ios::binary | std::ios::trunc) << design;
  r = RunHost({"--data", data().string(), "design", "import", exported.string(), "replace"});
  ASSERT_EQ(r.exit_code, 0) << r.err;

  for (auto [header_id, email] : {std::pair{7001, "goodsin@1.invalid"}, std::pair{7002, ""}}) {
    SCOPED_TRACE(header_id);
    r = Pdf(header_id);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string text = PdfText(notes() / (std::to_string(header_id) + ".pdf"));
    EXPECT_TRUE(Has(text, email)) << text;
    for (const char* secret : {"demo-web-password", "demo-web-reset-token", "demo-google-api-key",
                               "demo-client-transfer-secret", "demo-supplier-transfer-secret"})
      EXPECT_FALSE(Has(text, secret)) << secret << "\n" << text;
  }
}

// A faxed note goes to the addressee's fax number as a fax, never to an
// e-mail recipient; a supplier's note to the supplier's number.
TEST_F(DeliveryNotes, AFaxedNoteGoesToTheSuppliersFaxNumber) {
  auto r = Pdf(7002, "OUTPUTTO=FAX;SETPRINTED=1");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto mails = Mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_TRUE(Has(mails[0], "X-Fax-Number: +44 1632 960300")) << mails[0].substr(0, 1500);
  EXPECT_FALSE(Has(mails[0], "To: orders@mill.invalid")) << mails[0].substr(0, 1500);
  EXPECT_TRUE(Has(mails[0], "filename=\"7002.pdf\"")) << mails[0].substr(0, 1500);
  EXPECT_TRUE(Has(Outbox("mail.txt"), "fax +44 1632 960300")) << Outbox("mail.txt");
  EXPECT_EQ(Sql("SELECT Printed FROM HEADER WHERE HeaderID=7002"), "1");
}

// The notices: an e-mail notice to the contact and an SMS to the contact's
// mobile, besides the note's own output; none where the request asks for none.
TEST_F(DeliveryNotes, TheNoticesGoToTheNotesContact) {
  auto r = Pdf(7001, "OUTPUTTO=PDF;EMAILNOTICE=1;SMSNOTICE=1");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto mails = Mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_TRUE(Has(mails[0], "To: goodsin@1.invalid")) << mails[0].substr(0, 1500);
  const std::string sms = Outbox("sms.txt");
  EXPECT_EQ(tv::testing::Count(sms, "\n"), 1) << sms;
  EXPECT_TRUE(Has(sms, "07700 900171") || Has(sms, "7700900171")) << sms;
  EXPECT_TRUE(fs::is_regular_file(notes() / "7001.pdf"));

  fs::remove_all(data() / "outbox");
  r = Pdf(7001, "OUTPUTTO=PDF");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(Mails().empty());
  EXPECT_EQ(Outbox("sms.txt"), "");
}

// The printed run tells only a contact who asked to hear of deliveries.
TEST_F(DeliveryNotes, ThePrintedRunNoticesOnlyAContactWhoAskedForThem) {
  auto r = Run("PrintDeliveryNotes", "OUTPUTTO=PDF;EMAILNOTICE=1", {"--tag", "22=7001,7005"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto mails = Mails();
  ASSERT_EQ(mails.size(), 1u);
  EXPECT_TRUE(Has(mails[0], "To: goodsin@1.invalid")) << mails[0].substr(0, 1500);
  // Note DN-5's contact has an address but did not ask.
  EXPECT_FALSE(Has(mails[0], "buyer@1.invalid")) << mails[0].substr(0, 1500);
}

// The previewer's save-as targets of the PDF note: HTML and text of the
// same pages, while the note's own PDF is written as ever.
TEST_F(DeliveryNotes, TheHardcopyPreviewSavesHtmlAndText) {
  struct Case {
    const char* to;
    const char* file;
  } cases[] = {{"html", "note.html"}, {"text", "note.txt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    const fs::path out = dir.path() / c.file;
    auto r = Run("PDFDeliveryNotes", "OUTPUTTO=PDF;HARDCOPY=1;OVERWRITE=1",
                 {"--current", "HEADER=7001", "--script", Script("answer Yes\n").string(), "--to", c.to,
                  "--out", out.string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    ASSERT_TRUE(fs::is_regular_file(out));
    const std::string text = Read(out);
    for (const char* want :
         {"Delivery note", "Acme Widgets Ltd", "Exhibition banners, 2 x 1 m", "Branded shipping cartons"})
      EXPECT_TRUE(Has(text, want)) << want << "\n" << text.substr(0, 2000);
    EXPECT_FALSE(Has(text, "Spare cartons")) << text.substr(0, 2000);
    EXPECT_TRUE(fs::is_regular_file(notes() / "7001.pdf"));
  }
}

// The printed run prints each note's attachments once the preview printed
// (or went to its target); a preview closed by a cancel prints none.
TEST_F(DeliveryNotes, ThePrintedRunPrintsTheAttachmentsAfterACompletedPreview) {
  auto r = Run("PrintDeliveryNotes", "OUTPUTTO=PRINT",
               {"--tag", "22=7001,7002", "--script", Script("choose RPM_REPORTPREVIEW abort\n").string()});
  EXPECT_EQ(Outbox("shell.txt"), "") << r.err;
  // The PDFs exist whatever became of the preview.
  EXPECT_TRUE(fs::is_regular_file(notes() / "7001.pdf"));

  r = Run("PrintDeliveryNotes", "OUTPUTTO=PRINT",
          {"--tag", "22=7001,7002", "--script", Script("choose RPM_REPORTPREVIEW close\n").string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string printed = Outbox("shell.txt");
  EXPECT_EQ(tv::testing::Count(printed, "print\t"), 2) << printed;
  EXPECT_TRUE(Has(printed, "packing-list.pdf")) << printed;
  EXPECT_TRUE(Has(printed, "care-instructions.pdf")) << printed;
  EXPECT_FALSE(Has(printed, "7001.pdf")) << printed;
}

// A send the user declines after a cancelled preview: this run's PDF goes,
// the path is blank and the note is neither stamped nor published.
TEST_F(DeliveryNotes, ADeclinedSendLeavesNoPdfNoStampAndABlankPath) {
  auto r = Run("PDFDeliveryNotes", "OUTPUTTO=EMAIL;HARDCOPY=1;SETPRINTED=1",
               {"--current", "HEADER=7001", "--script",
                Script("answer Yes\nchoose RPM_REPORTPREVIEW abort\nanswer No\n").string()});
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(Has(Read(dir.path() / "t.txt"), "Confirm send?"));
  EXPECT_FALSE(fs::exists(notes() / "7001.pdf"));
  EXPECT_TRUE(Mails().empty());
  EXPECT_EQ(Sql("SELECT Printed || '/' || Document FROM HEADER WHERE HeaderID=7001"), "0/");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM WEBTASK"), "0");
}

// The note had a stamped PDF from an earlier run: a declined send of a new
// run leaves that file as it was, so the stamp still names a document.
TEST_F(DeliveryNotes, ADeclinedSendKeepsTheEarlierDocument) {
  ASSERT_EQ(Pdf(7001).exit_code, 0);
  const fs::path pdf = notes() / "7001.pdf";
  const std::string earlier = Read(pdf);
  ASSERT_FALSE(earlier.empty());
  const std::string stamp = Sql("SELECT Printed || '/' || Document FROM HEADER WHERE HeaderID=7001");
  ASSERT_EQ(stamp, "1/" + pdf.string());
  auto r = Run("PDFDeliveryNotes", "OUTPUTTO=EMAIL;HARDCOPY=1;SETPRINTED=1;OVERWRITE=1",
               {"--current", "HEADER=7001", "--script",
                Script("answer Yes\nchoose RPM_REPORTPREVIEW abort\nanswer No\n").string()});
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_TRUE(Has(Read(dir.path() / "t.txt"), "Confirm send?"));
  ASSERT_TRUE(fs::is_regular_file(pdf));
  EXPECT_EQ(Read(pdf), earlier);
  EXPECT_EQ(Sql("SELECT Printed || '/' || Document FROM HEADER WHERE HeaderID=7001"), stamp);
  EXPECT_TRUE(Mails().empty());
  // Nothing of the declined run is left beside it.
  for (const auto& e : fs::directory_iterator(notes())) EXPECT_EQ(e.path().extension(), ".pdf") << e.path();
}

// Another program holds the database's write lock while the note is written.
// A lock let go within the wait is waited for and the note is stamped; one
// held longer fails the run, which names the note and its unstamped PDF.
TEST_F(DeliveryNotes, AStampWaitsForALockAndOneThatCannotBeWrittenFailsTheRun) {
  struct Case {
    const char* what;
    bool released_after_the_pdf;  // else held until the run has ended
    int exit_code;
    const char* stamp;
  };
  const Case cases[] = {
      {"let go a second after the PDF", true, 0, "1"},
      {"held past the wait", false, 3, "0"},
  };
  const fs::path pdf = notes() / "7001.pdf";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(pdf);
    Exec("UPDATE HEADER SET Printed = 0, Document = '' WHERE HeaderID = 7001");
    const std::string tasks = Sql("SELECT COUNT(*) FROM WEBTASK");
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((data() / "tolvan.db").c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::atomic<bool> ended{false};
    std::thread holder([&] {
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (!ended && std::chrono::steady_clock::now() < until) {
        if (c.released_after_the_pdf && fs::exists(pdf)) {
          std::this_thread::sleep_for(std::chrono::seconds(1));
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    });
    auto r = Pdf(7001);
    ended = true;
    holder.join();
    sqlite3_close(other);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_TRUE(fs::is_regular_file(pdf));
    EXPECT_EQ(Sql("SELECT Printed FROM HEADER WHERE HeaderID=7001"), c.stamp);
    if (c.exit_code == 0) {
      EXPECT_EQ(r.err, "");
      continue;
    }
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(Has(r.err, "7001.pdf could not be stamped")) << r.err;
    EXPECT_TRUE(Has(r.err, "is locked by another program")) << r.err;
    EXPECT_TRUE(Has(r.err, "not stamped: " + pdf.string())) << r.err;
    // No task or link for a document that is not stamped.
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM WEBTASK"), tasks);
  }
}

// Another run of the same user holds its copy of the tagged notes on disk
// (a row of set 22 under the user's number): this run neither empties it
// nor prints from it, and leaves no row of its own behind. What a killed run
// of this user on this host left (its claim and its rows) goes too.
TEST_F(DeliveryNotes, ARunsTagCopyIsItsOwn) {
  Exec("INSERT INTO TAGFILE_ (TagID, Usr, Tbl, Ptr, Text) VALUES (900, 1, 22, 7005, 'another run')");
  const pid_t gone = ::fork();  // a process that has ended
  if (gone == 0) ::_exit(0);
  ASSERT_GT(gone, 0);
  ::waitpid(gone, nullptr, 0);
  char host[256] = {};
  ::gethostname(host, sizeof host - 1);
  Exec("INSERT INTO TAGFILE_ (TagID, Usr, Tbl, Ptr, Text) VALUES (950, 1, -1, " + std::to_string(gone) +
       ", '" + host + "')");
  Exec("INSERT INTO TAGFILE_ (TagID, Usr, Tbl, Ptr, Text) VALUES (951, -950, 22, 7006, '')");
  auto r = Run("PrintDeliveryNotes", "OUTPUTTO=PDF;SETPRINTED=1", {"--tag", "22=7001"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Sql("SELECT Printed FROM HEADER WHERE HeaderID=7001"), "1");
  EXPECT_EQ(Sql("SELECT Printed FROM HEADER WHERE HeaderID=7005"), "0");
  EXPECT_FALSE(fs::exists(notes() / "7005.pdf"));
  EXPECT_EQ(Sql("SELECT group_concat(TagID || '/' || Usr || '/' || Tbl || '/' || Ptr) FROM TAGFILE_"),
            "900/1/22/7005");
}

// Three runs of one user at once, each over its own notes: each prints and
// stamps all of its own.
TEST_F(DeliveryNotes, RunsOfOneUserAtOnceEachPrintTheirOwnNotes) {
  const std::vector<std::string> tags = {"22=7001", "22=7002", "22=7005,7006"};
  std::vector<tv::testing::HostResult> results(tags.size());
  std::vector<std::thread> runs;
  for (std::size_t i = 0; i < tags.size(); ++i)
    runs.emplace_back([&, i] {
      results[i] = RunHost({"--data", data().string(), "--tag", tags[i], "--request",
                            "OUTPUTTO=PDF;SETPRINTED=1", "run", "PrintDeliveryNotes", "@request"});
    });
  for (auto& t : runs) t.join();
  for (std::size_t i = 0; i < tags.size(); ++i)
    EXPECT_EQ(results[i].exit_code, 0) << tags[i] << ": " << results[i].err;
  for (const char* id : {"7001", "7002", "7005", "7006"}) {
    EXPECT_EQ(Sql(std::string("SELECT Printed FROM HEADER WHERE HeaderID=") + id), "1") << id;
    EXPECT_TRUE(fs::is_regular_file(Sql(std::string("SELECT Document FROM HEADER WHERE HeaderID=") + id)))
        << id;
  }
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM TAGFILE_"), "0");
}

// Another program holds the database's write lock past the wait while a
// run sets its tagged notes apart: the run prints nothing, says why in one
// line and does not answer as if it had completed.
TEST_F(DeliveryNotes, ARunThatCannotSetItsTagsApartFailsAndSaysSo) {
  ASSERT_EQ(Pdf(7006).exit_code, 0);  // makes the database
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((data() / "tolvan.db").c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  auto r = Run("PrintDeliveryNotes", "OUTPUTTO=PDF;SETPRINTED=1", {"--tag", "22=7001"});
  sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_EQ(tv::testing::CountLines(r.err), 1) << r.err;
  EXPECT_TRUE(Has(r.err, "PrintDeliveryNotes: the tagged documents could not be set apart")) << r.err;
  EXPECT_TRUE(Has(r.err, "is locked by another program")) << r.err;
  EXPECT_FALSE(fs::exists(notes() / "7001.pdf"));
  EXPECT_EQ(Sql("SELECT Printed FROM HEADER WHERE HeaderID=7001"), "0");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM TAGFILE_"), "0");
}

// A caller that passes a text of its own where the output-request group
// belongs is told so, in one line naming the procedure; nothing is printed.
TEST_F(DeliveryNotes, ALiteralInPlaceOfTheRequestIsSaid) {
  for (const char* procedure : {"PDFDeliveryNotes", "PrintDeliveryNotes"}) {
    auto r = RunHost({"--data", data().string(), "--tag", "22=7001", "run", procedure, "OUTPUTTO=PDF"});
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_EQ(tv::testing::CountLines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("needs the output request"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(notes() / "7001.pdf"));
  }
}

// A layout set that is gone is no layout set: the note prints in the run's
// design and the client's row is left as it is.
TEST_F(DeliveryNotes, AMissingLayoutSetIsNoneAndTheClientIsNotWritten) {
  ASSERT_EQ(Pdf(7001).exit_code, 0);  // makes the database
  Exec("UPDATE CLIENT SET LayoutSetID=99 WHERE ClientID=77");
  auto r = Pdf(7006);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string text = PdfText(notes() / "7006.pdf");
  EXPECT_TRUE(Has(text, "Catalogues, 500 copies")) << text;
  EXPECT_FALSE(Has(text, "Harbour Books delivery note")) << text;
  EXPECT_EQ(Sql("SELECT LayoutSetID FROM CLIENT WHERE ClientID=77"), "99");
}

}  // namespace
