/*
 * Draws small documents through PdfStreamWriter and inspects the results with outside tools: qpdf
 * for structure, and pdftotext, pdfinfo and pdfimages for content. A page is opened with
 * BeginPage, drawn on and closed with EndPage, or replayed whole with PlayPage, and Finish then
 * completes the file. A writer destroyed before Finish must leave nothing behind, so most tests
 * keep it in an inner block and look at the folder after that block ends. Positions are in
 * twentieths of a point, 1440 to the inch, so a page of 12240 by 15840 is 612 by 792 points, which
 * is Letter.
 */
#include "platform/gen/pdf_writer.h"

#include <gtest/gtest.h>

#include <regex>

#include "tests/platform/gen/gen_fixture.h"

namespace tv::gen {
namespace {

using testing::LabourPages;
using testing::RunTool;
using testing::Slurp;

// The scratch folder dir_ must hold nothing but what a test writes, since some tests end by
// checking that it is empty.
class PdfWriterTest : public testing::ScratchDir {};

TEST_F(PdfWriterTest, WritesPagesThatReadBackAndPassTheChecker) {
  const auto file = dir_ / "labour.pdf";
  auto pages = LabourPages();
  {
    PdfStreamWriter w(file);
    // The first field comes back as the title and the third as the subject, as the pdfinfo checks
    // below show.
    w.SetInfo({"Labour report", "Tolvan", "PrintLabour", "Labour report", "", ""});
    // There is no BeginPage or EndPage here: playing a page opens and closes it on the writer,
    // with the page's own size.
    for (std::size_t i = 0; i < pages.PageCount(); ++i) pages.PlayPage(i, w);
    w.Finish();
  }
  EXPECT_EQ(RunTool({"qpdf", "--check", file.string()}).status, 0);
  const auto text = RunTool({"pdftotext", "-enc", "UTF-8", file.string(), "-"});
  ASSERT_EQ(text.status, 0);
  // The bytes C3 A9 are an accented e in UTF-8, so this entry also covers a character beyond
  // ASCII.
  for (const char* code : {"L001", "L005", "L006", "L015", "Page 3 of 3", "Guillotine \xC3\xA9tude 7"})
    EXPECT_NE(text.out.find(code), std::string::npos) << code;
  const auto info = RunTool({"pdfinfo", file.string()});
  EXPECT_TRUE(std::regex_search(info.out, std::regex("Pages: +3\n"))) << info.out;
  EXPECT_TRUE(std::regex_search(info.out, std::regex("Title: +Labour report\n")));
  EXPECT_TRUE(std::regex_search(info.out, std::regex("Subject: +PrintLabour\n")));
  // A4 from the page files, not the writer's default Letter.
  EXPECT_NE(info.out.find("595.3 x 841.9 pts"), std::string::npos) << info.out;
}

TEST_F(PdfWriterTest, RightAlignedTextEndsAtItsPosition) {
  const auto file = dir_ / "align.pdf";
  {
    PdfStreamWriter w(file);
    w.BeginPage({12240, 15840, 1440});
    // With right alignment x is the right edge of the text, and with centre alignment, on the next
    // line, its middle.
    w.Text(9000, 1440, "1234.50", testing::Arial(), 0, wmf::TextAlign::Right, nullptr);
    w.Text(6000, 2880, "Centred", testing::Arial(), 0, wmf::TextAlign::Centre, nullptr);
    w.EndPage();
    w.Finish();
  }
  const auto bbox = RunTool({"pdftotext", "-bbox", file.string(), "-"});
  std::smatch m;
  // The -bbox output has one tag per word with its box in points. The [^>]* parts keep the match
  // inside one tag, so the numbers belong to the word that follows.
  ASSERT_TRUE(std::regex_search(bbox.out, m,
                                std::regex(R"re(xMin="([0-9.]+)"[^>]*xMax="([0-9.]+)"[^>]*>1234\.50)re")));
  EXPECT_NEAR(std::stod(m[2]), 450.0, 0.6);  // 9000 / 20
  ASSERT_TRUE(std::regex_search(bbox.out, m,
                                std::regex(R"re(xMin="([0-9.]+)"[^>]*xMax="([0-9.]+)"[^>]*>Centred)re")));
  // The middle of the box is compared, as the width depends on the font: 6000 / 20 = 300.
  EXPECT_NEAR((std::stod(m[1]) + std::stod(m[2])) / 2, 300.0, 0.6);
}

TEST_F(PdfWriterTest, SpecialCharactersAndClippedTextSurvive) {
  const auto file = dir_ / "escape.pdf";
  {
    PdfStreamWriter w(file);
    w.BeginPage({12240, 15840, 1440});
    const wmf::Rect clip{720, 720, 6000, 1000};
    // Text arrives in Windows-1252, where 80 is the euro sign and A3 the pound sign; the check
    // below expects them in UTF-8 as E2 82 AC and C2 A3. The brackets and the backslash have a
    // meaning inside a PDF string and must come back as plain characters.
    w.Text(720, 720, "(a\\b) \x80 5 \xA3", testing::Arial(), 0x0000FF, wmf::TextAlign::Left, &clip);
    // The clip is given per call. This text sits at y 1440, outside the previous clip, whose
    // bottom is 1000.
    w.Text(720, 1440, "after clip", testing::Arial(200, 700), 0, wmf::TextAlign::Left, nullptr);
    w.Rectangle({720, 2000, 3000, 2600}, {0, 20, 0}, {0xEEEEEE, 0});
    w.EndPage();
    w.Finish();
  }
  EXPECT_EQ(RunTool({"qpdf", "--check", file.string()}).status, 0);
  const auto text = RunTool({"pdftotext", "-enc", "UTF-8", file.string(), "-"}).out;
  EXPECT_NE(text.find("(a\\b) \xE2\x82\xAC 5 \xC2\xA3"), std::string::npos) << text;
  EXPECT_NE(text.find("after clip"), std::string::npos);
}

// The raw string operands, short and longer than any line of a page, read
// from the uncompressed content stream: every bracket escaped, control
// bytes as blanks, nothing cut off.
TEST_F(PdfWriterTest, TextOperandsAreEscapedWhateverTheirLength) {
  const auto file = dir_ / "operands.pdf";
  // 305 characters in, 606 out: each of the 300 brackets and the backslash gains a backslash, and
  // the tab becomes one blank.
  const std::string long_text = std::string(150, '(') + "\t" + std::string(150, ')') + "\\end";
  {
    PdfStreamWriter w(file);
    w.BeginPage({12240, 15840, 1440});
    w.Text(720, 720, "a\x01(b)", testing::Arial(), 0, wmf::TextAlign::Left, nullptr);
    w.Text(720, 1440, long_text, testing::Arial(), 0, wmf::TextAlign::Left, nullptr);
    w.EndPage();
    w.Finish();
  }
  const auto plain = dir_ / "operands_qdf.pdf";
  // The qdf form is uncompressed and object streams are turned off, so the operands can be
  // searched for as plain text.
  ASSERT_EQ(RunTool({"qpdf", "--qdf", "--object-streams=disable", file.string(), plain.string()}).status, 0);
  const std::string content = Slurp(plain);
  std::string escaped_long = "(";
  for (int i = 0; i < 150; ++i) escaped_long += "\\(";
  escaped_long += " ";
  for (int i = 0; i < 150; ++i) escaped_long += "\\)";
  escaped_long += "\\\\end)Tj ET";
  // Starting the match at "Td (" and ending it at ")Tj ET" pins the whole operand, so text cut
  // short or split into two strings would not be found.
  for (const std::string& want : {std::string("Td (a \\(b\\))Tj ET"), "Td " + escaped_long})
    EXPECT_NE(content.find(want), std::string::npos) << want;
}

TEST_F(PdfWriterTest, BookmarksBecomeTheOutline) {
  const auto file = dir_ / "outline.pdf";
  auto pages = LabourPages();
  {
    PdfStreamWriter w(file);
    // The second argument is a page index from 0, so 2 below means the third page. Bookmarks may
    // name pages that are not yet written, as here. The returned number serves as the parent of a
    // nested entry.
    const int p1 = w.AddBookmark("Page 1", 0);
    w.AddBookmark("Machines", 0, p1);
    w.AddBookmark("Page 3", 2);
    for (std::size_t i = 0; i < pages.PageCount(); ++i) pages.PlayPage(i, w);
    w.Finish();
  }
  EXPECT_EQ(RunTool({"qpdf", "--check", file.string()}).status, 0);
  const auto json = RunTool({"qpdf", "--json", "--json-key=outlines", file.string()}).out;
  EXPECT_NE(json.find("\"title\": \"Machines\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"title\": \"Page 3\""), std::string::npos);
}

TEST_F(PdfWriterTest, AnUnfinishedOrEmptyDocumentLeavesNoFile) {
  const auto file = dir_ / "none.pdf";
  {
    PdfStreamWriter w(file);
    w.BeginPage({12240, 15840, 1440});
    w.Text(720, 720, "abandoned", testing::Arial(), 0, wmf::TextAlign::Left, nullptr);
    w.EndPage();
    // destroyed without Finish, as when a later page fails to read
  }
  EXPECT_FALSE(std::filesystem::exists(file));
  {
    PdfStreamWriter w(file);
    // A document without pages cannot be finished: Finish throws, and the writer's destructor
    // still has to clean up.
    EXPECT_THROW(w.Finish(), GenError);
  }
  EXPECT_FALSE(std::filesystem::exists(file));
  // The whole folder is checked, not just the final name, so a temporary file under another name
  // would fail the test too.
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

// A 2 x 2 24-bit bitmap, bottom-up rows padded to four bytes, whose
// bottom-left pixel has this much red.
std::vector<std::uint8_t> TwoByTwoBitmap(std::uint8_t red) {
  // A 40-byte header, then two rows of 8 bytes: two pixels of 3 bytes make 6, padded to 8. The
  // total is 56.
  std::vector<std::uint8_t> dib(40 + 2 * 8, 0);
  dib[0] = 40;
  // Width is at offset 4, height at 8, planes at 12 and bits per pixel at 14. The fields are
  // little-endian, so setting the low byte is enough for these small values.
  dib[4] = 2;
  dib[8] = 2;
  dib[12] = 1;
  dib[14] = 24;
  // Pixels are stored blue, green, red, so red is the third byte of the first pixel.
  dib[40 + 2] = red;
  return dib;
}

TEST_F(PdfWriterTest, ImagesFromBitmapsAreEmbedded) {
  const auto dib = TwoByTwoBitmap(0xFF);
  const auto file = dir_ / "image.pdf";
  {
    PdfStreamWriter w(file);
    w.BeginPage({12240, 15840, 1440});
    w.Image({720, 720, 1440, 1440}, dib);
    // 30 bytes do not even cover the 40-byte header. The image is skipped without an exception,
    // and the page stays valid.
    w.Image({720, 720, 1440, 1440}, std::span<const std::uint8_t>(dib.data(), 30));  // truncated: left out
    w.EndPage();
    w.Finish();
  }
  EXPECT_EQ(RunTool({"qpdf", "--check", file.string()}).status, 0);
  const auto images = RunTool({"pdfimages", "-list", file.string()}).out;
  EXPECT_NE(images.find("image       2     2  rgb"), std::string::npos) << images;
}

// A bitmap placed again (one logo on every document of a run) goes into each
// file as it did the first time; a bitmap that differs in one byte, or is
// asked for unpacked, is its own.
TEST_F(PdfWriterTest, ABitmapPlacedAgainIsWrittenAsTheFirstTime) {
  // Writes a one-page document with the bitmap and returns the bytes of the file. It is read while
  // the writer still exists, so Finish alone must have completed it.
  auto write = [&](const std::string& name, const std::vector<std::uint8_t>& dib, bool packed) {
    const auto file = dir_ / name;
    PdfOptions options;
    options.compress_images = packed;
    PdfStreamWriter w(file, options);
    w.BeginPage({12240, 15840, 1440});
    w.Image({720, 720, 1440, 1440}, dib);
    w.EndPage();
    w.Finish();
    // The file without its creation stamp, which differs from second to second.
    return std::regex_replace(Slurp(file), std::regex("/CreationDate\\(D:[0-9]+Z?\\)"), "");
  };
  const std::string first = write("first.pdf", TwoByTwoBitmap(0xFF), true);
  EXPECT_EQ(write("again.pdf", TwoByTwoBitmap(0xFF), true), first);
  const std::string other = write("other.pdf", TwoByTwoBitmap(0x80), true);
  EXPECT_NE(other, first);
  // An unpacked image has no compression filter in its dictionary. The search depends on the order
  // in which the writer puts the keys.
  EXPECT_EQ(write("unpacked.pdf", TwoByTwoBitmap(0xFF), false).find("/FlateDecode/Type/XObject"),
            std::string::npos);
  // Asked for again after a different bitmap and an unpacked copy of the same one: neither may
  // change what the packed original yields.
  EXPECT_EQ(write("first_again.pdf", TwoByTwoBitmap(0xFF), true), first);
  EXPECT_EQ(write("other_again.pdf", TwoByTwoBitmap(0x80), true), other);
  for (const char* name : {"again.pdf", "other.pdf", "unpacked.pdf"}) {
    EXPECT_EQ(RunTool({"qpdf", "--check", (dir_ / name).string()}).status, 0) << name;
    const auto images = RunTool({"pdfimages", "-list", (dir_ / name).string()}).out;
    EXPECT_NE(images.find("image       2     2  rgb"), std::string::npos) << name << images;
  }
}

TEST_F(PdfWriterTest, ManyPagesWithImagesBetweenThemKeepTheirOrder) {
  // Pages are compressed and written behind the caller's back; an image
  // drawn on a later page must still land after the pages before it.
  std::vector<std::uint8_t> dib(40 + 2 * 8, 0);
  dib[0] = 40;
  dib[4] = 2;
  dib[8] = 2;
  dib[12] = 1;
  dib[14] = 24;
  const auto file = dir_ / "many.pdf";
  constexpr int kPages = 40;
  {
    PdfStreamWriter w(file);
    for (int p = 0; p < kPages; ++p) {
      w.BeginPage({12240, 15840, 1440});
      const std::string text = "Page number " + std::to_string(p + 1);
      w.Text(1440, 1440, text, testing::Arial(), 0, wmf::TextAlign::Left, nullptr);
      // True for p = 3, 10, 17, 24, 31 and 38, which are pages 4, 11, 18, 25, 32 and 39 counted
      // from 1, the list checked at the end.
      if (p % 7 == 3) w.Image({720, 2880, 1440, 3600}, dib);
      w.EndPage();
    }
    // The count is already complete before Finish, even if some pages are still waiting to be
    // written.
    EXPECT_EQ(w.PageCount(), kPages);
    w.Finish();
  }
  EXPECT_EQ(RunTool({"qpdf", "--check", file.string()}).status, 0);
  const auto info = RunTool({"pdfinfo", file.string()});
  EXPECT_TRUE(std::regex_search(info.out, std::regex("Pages: +40\n"))) << info.out;
  for (int p : {1, 4, 25, 40}) {
    const auto text =
        RunTool({"pdftotext", "-f", std::to_string(p), "-l", std::to_string(p), file.string(), "-"});
    // The line end after the number keeps "Page number 4" from matching "Page number 40".
    EXPECT_NE(text.out.find("Page number " + std::to_string(p) + "\n"), std::string::npos) << p << text.out;
  }
  const auto images = RunTool({"pdfimages", "-list", file.string()}).out;
  // The first column of the pdfimages list is the page. Anchoring it to the start of a line ties
  // each image to its page and not to another number in the row.
  for (int p : {4, 11, 18, 25, 32, 39})
    EXPECT_TRUE(
        std::regex_search(images, std::regex("\\n +" + std::to_string(p) + " +[0-9]+ image +2 +2 +rgb")))
        << p << images;
}

TEST_F(PdfWriterTest, AWriterAbandonedAfterManyPagesLeavesNoFile) {
  const auto file = dir_ / "abandoned.pdf";
  {
    PdfStreamWriter w(file);
    for (int p = 0; p < 25; ++p) {
      w.BeginPage({12240, 15840, 1440});
      w.Text(1440, 1440, "x", testing::Arial(), 0, wmf::TextAlign::Left, nullptr);
      w.EndPage();
    }
    // destroyed without Finish while pages may still be on their way
  }
  // Checked as soon as the destructor returns, so by then it must have dealt with the pages in
  // flight; a late write could otherwise bring a file back.
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(std::filesystem::is_empty(dir_));
}

}  // namespace
}  // namespace tv::gen
