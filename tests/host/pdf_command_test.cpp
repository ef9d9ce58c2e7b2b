// tolvan pdf: the labour list's kept page files written again through the
// library's PDF writer, read back with the poppler and qpdf tools.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/demo_data.h"
#include "tests/support/read_back.h"
#include "tests/support/run_host.h"

using tv::testing::Capture;
using tv::testing::Has;

namespace {

namespace fs = std::filesystem;
using tv::testing::RunHost;
using tv::testing::TempDir;

// Prints the labour list once per test to get real page files, then hands them to the pdf command
// with varying options and judges the exit code, the messages and the files left behind. SetUp
// must succeed first, since it fills the page list that the tests and Repeat() draw on. Pdf()
// builds the command's arguments and passes them to Host(), which adds the data folder and runs
// the program. What was written is then read back with outside tools through Capture().
class PdfCommand : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tv::testing::CopyDemoData(dir.path() / "data"));
    auto r = Host({"run", "PrintLabour", "--keep-pages", (dir.path() / "p").string(), "--to", "pdf", "--out",
                   (dir.path() / "l.pdf").string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    for (const auto& e : fs::directory_iterator(dir.path() / "p")) pages.push_back(e.path().string());
    // A directory iterator promises no order; sorting fixes the page order and makes pages.front()
    // the same file each time.
    std::sort(pages.begin(), pages.end());
    ASSERT_FALSE(pages.empty());
  }
  tv::testing::HostResult Host(std::vector<std::string> args) {
    // The data folder goes before the command word, as in "--data <folder> pdf <out> <pages>
    // <options>". The vector is a copy, so the caller's stays as it was.
    args.insert(args.begin(), {"--data", (dir.path() / "data").string()});
    return RunHost(args);
  }
  tv::testing::HostResult Pdf(const std::string& out, const std::vector<std::string>& page_files,
                              std::vector<std::string> options = {}) {
    // The output name is taken relative to the temporary folder, so "s/doc.pdf" lands in its
    // subfolder s. Nothing here creates that subfolder; a test that needs one makes it first.
    std::vector<std::string> args{"pdf", (dir.path() / out).string()};
    args.insert(args.end(), page_files.begin(), page_files.end());
    args.insert(args.end(), options.begin(), options.end());
    return Host(args);
  }
  // Names the first page file n times, which gives documents of a chosen length however few pages
  // the list has: Repeat(25) makes 25 pages.
  std::vector<std::string> Repeat(int n) const { return std::vector<std::string>(n, pages.front()); }
  // Bare names in text order, from this folder alone and not its subfolders. A folder that does
  // not exist throws, so create it before calling.
  std::vector<std::string> PdfsIn(const fs::path& folder) const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
      if (e.path().extension() == ".pdf") out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  TempDir dir;
  std::vector<std::string> pages;
};

TEST_F(PdfCommand, LabourPagesWithTheDocumentSettings) {
  // Only the title is given; the author, creator and PDF version checked below come without any
  // option asking for them.
  auto r = Pdf("doc.pdf", pages, {"--title", "Labour"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto pdf = (dir.path() / "doc.pdf").string();
  const std::string info = Capture({"pdfinfo", pdf});
  EXPECT_TRUE(Has(info, "Title:           Labour")) << info;
  EXPECT_TRUE(Has(info, "Author:          Tolvan")) << info;
  EXPECT_TRUE(Has(info, "Creator:         PDF-Tools v4.0")) << info;
  EXPECT_TRUE(Has(info, "PDF version:     1.5")) << info;
  EXPECT_TRUE(Has(Capture({"qpdf", "--check", pdf}), "No syntax or stream encoding errors")) << pdf;
  const std::string text = Capture({"pdftotext", "-layout", pdf, "-"});
  for (const char* code : {"ART", "PROOF", "PLATE", "SM52", "LAM"}) EXPECT_TRUE(Has(text, code)) << code;
}

// Titles, watermarks and file names outside ASCII: what Windows-1252 holds
// arrives as written, in the document and on disk; what it cannot hold is
// refused with the option named, and nothing is written.
TEST_F(PdfCommand, TextOutsideAsciiIsWrittenOnceOrRefused) {
  // The literal is split because a hex escape runs on over every hex digit: the "b" of "berblick"
  // would otherwise be read as part of \x9C. The other split literals have the same reason.
  const std::string name =
      "\xC3\x9C"
      "berblick M\xC3\xA4rz.pdf";
  // The en dash and the euro sign are not in Latin-1 but do have Windows-1252 bytes, 0x96 and
  // 0x80, so this title covers the part where the two sets differ.
  auto r = Pdf(name, pages,
               {"--title",
                "Caf\xC3\xA9 \xC3\x98"
                "deg\xC3\xA5rd \xE2\x80\x93 5 \xE2\x82\xAC",
                "--watermark", "ENTWURF \xC3\x84"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto pdf = dir.path() / name;
  ASSERT_TRUE(fs::is_regular_file(pdf));
  // The printed path keeps the UTF-8 bytes of the name as given, not their Windows-1252 form.
  EXPECT_EQ(r.out, pdf.string() + "\n");
  const std::string info = Capture({"pdfinfo", pdf.string()});
  EXPECT_TRUE(Has(info,
                  "Title:           Caf\xC3\xA9 \xC3\x98"
                  "deg\xC3\xA5rd \xE2\x80\x93 5 \xE2\x82\xAC"))
      << info;
  // The watermark is drawn in the standard font's WinAnsi bytes.
  EXPECT_TRUE(
      Has(Capture({"qpdf", "--qdf", "--object-streams=disable", pdf.string(), "-"}), "(ENTWURF \xC4)"));

  // The L with stroke, the z with acute and the snowman have no Windows-1252 byte. The first two
  // rows mix them with letters that do, so one such character is enough to refuse the whole text.
  const struct {
    std::vector<std::string> options;
    std::string says;
  } refused[] = {
      {{"--title",
        "\xC5\x81\xC3\xB3"
        "d\xC5\xBA Caf\xC3\xA9"},
       "pdf --title: "},
      {{"--watermark", "ENTWURF \xC3\x84 \xC5\x81"}, "pdf --watermark: "},
      {{"--bookmark-marker", "\xE2\x98\x83"}, "pdf --bookmark-marker: "},
  };
  for (const auto& c : refused) {
    r = Pdf("refused.pdf", pages, c.options);
    EXPECT_EQ(r.exit_code, 1) << c.says;
    // Searching backwards from position 0 can only match at the start, so this tests that the
    // message begins with the option's name.
    EXPECT_EQ(r.err.rfind("tolvan: " + c.says, 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(fs::exists(dir.path() / "refused.pdf")) << c.says;
  }
  // The same letters in the output's name: no option is at fault here, so the message speaks of
  // the output file.
  r =
      Pdf("\xC5\x81\xC3\xB3"
          "d\xC5\xBA.pdf",
          pages);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(Has(r.err, "pdf: the output file")) << r.err;
}

TEST_F(PdfCommand, SplitNamesTheFilesByTheirCount) {
  fs::create_directories(dir.path() / "s");
  ASSERT_EQ(Pdf("s/doc.pdf", Repeat(25), {"--split", "10"}).exit_code, 0);
  EXPECT_EQ(PdfsIn(dir.path() / "s"), (std::vector<std::string>{"doc_1.pdf", "doc_2.pdf", "doc_3.pdf"}));
  // 25 pages in tens: two full parts and a last one holding the remaining 5.
  const int counts[] = {10, 10, 5};
  for (int i = 0; i < 3; ++i) {
    const auto f = dir.path() / "s" / ("doc_" + std::to_string(i + 1) + ".pdf");
    EXPECT_TRUE(Has(Capture({"pdfinfo", f.string()}), "Pages:           " + std::to_string(counts[i]))) << f;
  }
  fs::create_directories(dir.path() / "t");
  // 120 pages make 12 parts, so the numbers are padded to two digits, where the three parts above
  // took one. The padding also keeps text order equal to part order.
  ASSERT_EQ(Pdf("t/doc.pdf", Repeat(120), {"--split", "10"}).exit_code, 0);
  const auto names = PdfsIn(dir.path() / "t");
  ASSERT_EQ(names.size(), 12u);
  EXPECT_EQ(names.front(), "doc_01.pdf");
  EXPECT_EQ(names.back(), "doc_12.pdf");
}

// A split run's parts replace the last run's: none of a longer run's
// parts, in any numbering, stays beside them; files of other names stay.
TEST_F(PdfCommand, SplitLeavesNoPartOfTheLastRun) {
  const fs::path s = dir.path() / "s";
  fs::create_directories(s);
  ASSERT_EQ(Pdf("s/doc.pdf", Repeat(120), {"--split", "10"}).exit_code, 0);
  ASSERT_EQ(PdfsIn(s).size(), 12u);
  // 70 pages make 7 parts with one-digit numbers. None of these names matches doc_01 to doc_12, so
  // overwriting alone would leave all twelve old parts in place.
  ASSERT_EQ(Pdf("s/doc.pdf", Repeat(70), {"--split", "10"}).exit_code, 0);
  EXPECT_EQ(PdfsIn(s), (std::vector<std::string>{"doc_1.pdf", "doc_2.pdf", "doc_3.pdf", "doc_4.pdf",
                                                 "doc_5.pdf", "doc_6.pdf", "doc_7.pdf"}));
  // Three near misses that must survive: the name without a number, the same stem with a word
  // after the underscore, and a number after another stem.
  std::ofstream(s / "doc.pdf") << "the whole document";
  std::ofstream(s / "doc_notes.pdf") << "notes";
  std::ofstream(s / "other_9.pdf") << "another document's part";
  // 15 pages make two parts, so doc_3 to doc_7 of the run before have to go.
  ASSERT_EQ(Pdf("s/doc.pdf", Repeat(15), {"--split", "10"}).exit_code, 0);
  EXPECT_EQ(PdfsIn(s),
            (std::vector<std::string>{"doc.pdf", "doc_1.pdf", "doc_2.pdf", "doc_notes.pdf", "other_9.pdf"}));
  // The earlier doc_2.pdf held 10 pages; 5 shows that it was written anew.
  EXPECT_TRUE(Has(Capture({"pdfinfo", (s / "doc_2.pdf").string()}), "Pages:           5"));
}

// A page file is a regular file: a device or a FIFO is refused at once,
// never read (nor waited on).
TEST_F(PdfCommand, DevicesAndFifosAreNoPageFiles) {
  const fs::path fifo = dir.path() / "pages.fifo";
  // Nothing ever opens the FIFO for writing, so a plain open for reading would hang the test;
  // /dev/zero below would never come to an end.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    std::string page;
    const char* says;
  } cases[] = {
      {fifo.string(), "is a device, FIFO or socket, not a file"},
      {"/dev/zero", "is a device, FIFO or socket, not a file"},
      {dir.path().string(), "is a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    // A good page comes first, so the refusal must also leave no output begun from it.
    auto r = Pdf("d.pdf", {pages.front(), c.page});
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(Has(r.err, "the page file " + c.page + " " + c.says)) << r.err;
    EXPECT_FALSE(fs::exists(dir.path() / "d.pdf"));
  }
}

TEST_F(PdfCommand, EncryptionNeedsThePassword) {
  ASSERT_EQ(Pdf("e.pdf", pages, {"--encrypt", "owner:user"}).exit_code, 0);
  const auto pdf = (dir.path() / "e.pdf").string();
  EXPECT_TRUE(Has(Capture({"pdfinfo", pdf}), "Incorrect password"));
  EXPECT_TRUE(Has(Capture({"pdfinfo", "-upw", "user", pdf}), "AES-256"));
  // With nothing before the colon the owner password is empty, and that is refused even though a
  // user password is given.
  auto r = Pdf("e2.pdf", pages, {"--encrypt", ":user"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_FALSE(fs::exists(dir.path() / "e2.pdf"));
}

TEST_F(PdfCommand, BookmarkMarkerMakesAnOutlineEntryAndIsHidden) {
  // The marker is the start of the heading "Labour list", with its space: what follows it, "list",
  // becomes the outline title, and the heading itself must vanish from the page text.
  ASSERT_EQ(Pdf("m.pdf", pages, {"--bookmark-marker", "Labour "}).exit_code, 0);
  const auto pdf = (dir.path() / "m.pdf").string();
  const std::string outlines = Capture({"qpdf", "--json", "--json-key=outlines", pdf});
  EXPECT_TRUE(Has(outlines, "\"title\": \"list\"")) << outlines;
  EXPECT_FALSE(Has(Capture({"pdftotext", pdf, "-"}), "Labour list"));
  // The kept page files themselves are untouched.
  EXPECT_TRUE(Has(Capture({"pdftotext", (dir.path() / "l.pdf").string(), "-"}), "Labour list"));
  // A second run from the same page files finds the marker again, which it could not if the first
  // had removed it from them.
  ASSERT_EQ(Pdf("again.pdf", pages, {"--bookmark-marker", "Labour "}).exit_code, 0);
  EXPECT_TRUE(Has(Capture({"qpdf", "--json", "--json-key=outlines", (dir.path() / "again.pdf").string()}),
                  "\"title\": \"list\""));
}

TEST_F(PdfCommand, DamagedPageOrUnwritableOutputFailsWithoutAFile) {
  const auto bad = dir.path() / "bad.wmf";
  std::ofstream(bad) << "this is not a page file";
  auto r = Pdf("bad.pdf", {pages.front(), bad.string()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_TRUE(Has(r.err, "bad.wmf")) << r.err;
  EXPECT_FALSE(fs::exists(dir.path() / "bad.pdf"));
  r = Pdf("missing/out.pdf", pages);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  // The folder for the output is not created on the way to failing.
  EXPECT_FALSE(fs::exists(dir.path() / "missing"));
  // A split run that fails on its last file leaves none of its files.
  fs::create_directories(dir.path() / "s");
  // Five pages in twos make parts of 2, 2 and 1, and the damaged page is alone in the third, after
  // two parts made of good pages.
  auto split = Repeat(4);
  split.push_back(bad.string());
  EXPECT_EQ(Pdf("s/doc.pdf", split, {"--split", "2"}).exit_code, 1);
  EXPECT_TRUE(PdfsIn(dir.path() / "s").empty());
}

// The writer never replaces the database, nor a page file it reads.
TEST_F(PdfCommand, RefusesToWriteOverWhatItMustKeep) {
  const fs::path db = dir.path() / "data" / "tolvan.db";
  ASSERT_TRUE(fs::exists(db));
  const auto size = fs::file_size(db);
  // This output path is the database that SetUp copied; the size taken before the run shows
  // whether it was replaced.
  auto r = Pdf("data/tolvan.db", pages);
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(fs::file_size(db), size);
  const fs::path first = pages.front();
  const auto page_size = fs::file_size(first);
  // One path serves as both the output and the only page file.
  r = Host({"pdf", first.string(), pages.front()});
  EXPECT_EQ(r.exit_code, 1) << r.err;
  EXPECT_EQ(fs::file_size(first), page_size);
}

}  // namespace
