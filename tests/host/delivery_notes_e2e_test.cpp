// Delivery notes through the host on the demo database: the PDF of one note,
// its stamp and web task, the e-mail to a supplier, the notes that print
// nothing, a reference that is not a number, and the printed twin over the
// user's tagged notes.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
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

class DeliveryNotes : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path data() const { return dir.path() / "data"; }
  fs::path notes() const { return data() / "documents" / "deliveries"; }

  tv::testing::HostResult Run(const std::string& procedure, const std::string& request,
                              const std::vector<std::string>& extra) {
    std::vector<std::string> args{"--data", data().string(), "--transcript", (dir.path() / "t.txt").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    for (const auto& a : {"--request", request.c_str(), "run", procedure.c_str(), "@request"}) args.emplace_back(a);
    return RunHost(args);
  }
  tv::testing::HostResult Pdf(int header, const std::string& request = "OUTPUTTO=PDF;SETPRINTED=1") {
    return Run("PDFDeliveryNotes", request, {"--current", "HEADER=" + std::to_string(header)});
  }

  std::string Sql(const std::string& sql) {
    sqlite3* db = nullptr;
    std::string v = "?";
    if (sqlite3_open((data() / "tolvan.db").c_str(), &db) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
        const auto* t = sqlite3_column_text(st, 0);
        v = t ? reinterpret_cast<const char*>(t) : "";
      }
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return v;
  }
  static std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(DeliveryNotes, OneNoteBecomesItsPdfStampedAndPublished) {
  auto r = Pdf(7001);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const fs::path pdf = notes() / "7001.pdf";
  EXPECT_EQ(r.out, pdf.string() + "\n");
  const std::string text = PdfText(pdf);
  for (const char* want : {"Delivery note", "Acme Widgets Ltd", "Northgate", "Dana Goods-In", "Acme goods entrance",
                           "7101", "Exhibition banners, 2 x 1 m", "7102", "Branded shipping cartons"})
    EXPECT_TRUE(Has(text, want)) << want << "\n" << text;
  // Neither another document's line nor a line not to be printed.
  EXPECT_FALSE(Has(text, "Invoice line")) << text;
  EXPECT_FALSE(Has(text, "Spare cartons")) << text;
  EXPECT_EQ(Sql("SELECT Printed FROM HEADER WHERE HeaderID=7001"), "1");
  EXPECT_EQ(Sql("SELECT Document FROM HEADER WHERE HeaderID=7001"), pdf.string());
  EXPECT_EQ(Sql("SELECT Printed FROM HEADER WHERE HeaderID=7005"), "0");
  // One web task for the note, not one per job.
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM WEBTASK WHERE TaskType='Order' AND SubType='Delivery' AND RecordID=7001"), "1");
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM WEBTASK"), "1");
}

TEST_F(DeliveryNotes, WithoutSetPrintedTheHeaderStaysAsItWas) {
  auto r = Pdf(7001, "OUTPUTTO=PDF");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(fs::is_regular_file(notes() / "7001.pdf"));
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
    EXPECT_EQ(Sql("SELECT Printed || '/' || Document FROM HEADER WHERE HeaderID=" + std::to_string(header)), "0/");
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

TEST_F(DeliveryNotes, ACompanyTwoNotePrintsItsOwnClientAndLines) {
  auto r = Pdf(7006);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string text = PdfText(notes() / "7006.pdf");
  EXPECT_TRUE(Has(text, "Harbour Books")) << text;
  EXPECT_TRUE(Has(text, "Catalogues, 500 copies")) << text;
  EXPECT_FALSE(Has(text, "Acme")) << text;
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
}

}  // namespace
