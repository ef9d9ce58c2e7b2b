/*
 * Checks the paper table and the settings a ReportPdfWriter holds before output: file name, paper,
 * document texts and options. No PDF is written; calls are made and the writer's fields compared.
 * Begin settles the file name, SetPaper uses the table or converts a custom size, and Reset
 * readies the writer for another document.
 */
#include "library/output/pdf_writer.h"

#include <gtest/gtest.h>

#include "platform/os/os.h"

namespace tv::lib::output {
namespace {

TEST(PDFWriterPaper, TableRows) {
  // Sizes are in points, 72 to the inch: code 1 is 612 / 72 = 8.5 by 792 / 72 = 11 inches.
  struct Case {
    std::int16_t code;
    double width, height;
  } cases[] = {{1, 612, 792},
               {4, 1224, 792},
               {9, 595.276, 841.89},
               // The C, D and E sheets at their own sizes, not one square for all three.
               {24, 1224, 1584},
               {25, 1584, 2448},
               {26, 2448, 3168},
               {27, 311.811, 623.622},
               {35, 498.898, 354.331},
               {41, 612, 936}};
  for (const auto& c : cases) {
    // An unlisted code gives an empty result, so this must stop the test before the row is read.
    auto row = LookUpPaper(c.code);
    ASSERT_TRUE(row) << c.code;
    EXPECT_DOUBLE_EQ(row->width, c.width) << c.code;
    EXPECT_DOUBLE_EQ(row->height, c.height) << c.code;
  }
  EXPECT_EQ(LookUpPaper(9)->text, "A4 210 x 297 mm");
  EXPECT_FALSE(LookUpPaper(0));
  EXPECT_FALSE(LookUpPaper(42));
}

TEST(PDFWriterPaper, SetPaperCases) {
  // Code 256 takes its size from the setting, and the units decide the conversion: 210 * 72 / 25.4
  // = 595.2756, 8500 * 72 / 1000 = 612, and 300 stays 300. The last flag becomes the orientation.
  struct Case {
    PaperSetting paper;
    std::int16_t code;
    double width, height;
    std::uint32_t orientation;
  } cases[] = {
      {{256, 31772, 210, 297, false}, 256, 595.2756, 841.8898, 0},
      {{256, 31773, 8500, 11000, true}, 256, 612, 792, 1},
      {{256, 31774, 300, 400, false}, 256, 300, 400, 0},
      {{256, 0, 10, 10, false}, 0, 111, 222, 0},  // unknown unit: paper off, sizes untouched
      {{9, 0, 0, 0, true}, 9, 595.276, 841.89, 1},
      {{0, 31772, 5, 5, true}, 0, 0, 0, 0},  // no paper clears even the orientation
      {{99, 0, 5, 5, false}, 99, 111, 222, 0},
  };
  for (const auto& c : cases) {
    ReportPdfWriter w;
    // Odd starting sizes tell "left alone" from "cleared": code 99 keeps 111 by 222, while code 0
    // sets both to 0.
    w.PAPERWIDTH = 111;
    w.PAPERHEIGHT = 222;
    w.SetPaper(c.paper);
    EXPECT_EQ(w.PAPERCODE, c.code) << c.paper.code << "/" << c.paper.units;
    EXPECT_NEAR(w.PAPERWIDTH, c.width, 0.001) << c.paper.code << "/" << c.paper.units;
    EXPECT_NEAR(w.PAPERHEIGHT, c.height, 0.001) << c.paper.code << "/" << c.paper.units;
    EXPECT_EQ(w.ORIENTATION, c.orientation) << c.paper.code << "/" << c.paper.units;
  }
}

TEST(ReportPdfWriter, OutputFileIsCompleted) {
  const std::string cwd = os::CurrentFolder();
  // A missing extension becomes .pdf, but an existing one stays, even .txt. A drive letter is
  // dropped and backslashes turn into slashes. A file with its own path, absolute or starting with
  // a dot, ignores the folder, and an empty name stays empty instead of becoming the bare folder.
  struct Case {
    const char* folder;
    const char* file;
    std::string expected;
  } cases[] = {
      {"/srv/docs/", "report", "/srv/docs/report.pdf"},
      {"C:\\docs\\", "quote.txt", "/docs/quote.txt"},
      {"/srv/docs/", "/other/x", "/other/x.pdf"},
      {"/srv/docs/", ".\\sub\\report.txt", os::LongPath("./sub/report.txt")},
      {"/srv/docs/", "", ""},
  };
  for (const auto& c : cases) {
    ReportPdfWriter w;
    w.Begin(c.folder, c.file);
    EXPECT_EQ(w.FILENAME, c.expected) << c.file;
  }
  // No folder: the file goes to the temporary folder.
  ReportPdfWriter w;
  w.Begin("", "report");
  EXPECT_EQ(w.FILENAME, os::LongPath(os::TempFolder() + "report.pdf"));
  // A path longer than 260 characters is kept whole.
  const std::string deep = "/srv/" + std::string(300, 'x') + "/doc.pdf";
  ReportPdfWriter longer;
  longer.Begin("/srv/", deep);
  EXPECT_EQ(longer.FILENAME, deep);
}

TEST(ReportPdfWriter, BeginsOnlyWhenNotBegun) {
  ReportPdfWriter w;
  w.MakeDocumentPDF(true, "/srv/docs/", "first");
  // The writer has already begun, so this call changes neither the name nor the orientation; only
  // after Reset does "second" take effect.
  w.MakeDocumentPDF(false, "/srv/docs/", "second");
  EXPECT_EQ(w.FILENAME, "/srv/docs/first.pdf");
  EXPECT_EQ(w.ORIENTATION, 1u);
  w.Reset();
  EXPECT_FALSE(w.BOOKMARKS);
  w.MakeDocumentPDF(false, "/srv/docs/", "second");
  EXPECT_EQ(w.FILENAME, "/srv/docs/second.pdf");
  EXPECT_TRUE(w.BOOKMARKS);
  EXPECT_EQ(w.OutFileNameCount(), 0);
  w.OUTFILENAMELIST = {"a.pdf", "b.pdf"};
  // Output names are numbered from 1, and a number past the end gives an empty string.
  EXPECT_EQ(w.GetOutFileName(2), "b.pdf");
  EXPECT_EQ(w.GetOutFileName(3), "");
  w.Reset();
  EXPECT_EQ(w.OutFileNameCount(), 0);
}

TEST(ReportPdfWriter, DocumentPresetStatesTitleSubjectAndPaper) {
  ReportPdfWriter w;
  w.Begin("/srv/", "q1001");
  // The preset takes title, subject and paper from its argument; the other values checked below
  // are the same fixed ones for any document.
  w.ApplyDocumentPreset({"Quotation", "Quotation 1001", {9, 0, 0, 0, false}});
  EXPECT_EQ(w.TITLE, "Quotation");
  EXPECT_EQ(w.SUBJECT, "Quotation 1001");
  EXPECT_EQ(w.AUTHOR, "Tolvan");
  EXPECT_EQ(w.CREATOR, "PDF-Tools v4.0");
  EXPECT_EQ(w.KEYWORDS, "");
  EXPECT_EQ(w.PAPERCODE, 9);
  EXPECT_EQ(w.VBCOMPRESS, 1);
  EXPECT_EQ(w.VBTEXT, 1);
  EXPECT_EQ(w.VBASCII, 0);
  EXPECT_EQ(w.VJPGQUAL, 75);
  EXPECT_EQ(w.BOOKMARKINFO.FITTYPE, 2);
  EXPECT_EQ(w.VBENABLELINK, 1);
  EXPECT_EQ(w.VVERSION, 21);
  EXPECT_EQ(w.VVIEWERPREFS, 32);
  EXPECT_EQ(w.DORUN, 0);
  EXPECT_EQ(w.VBENABLESECURITY, 0);
  EXPECT_EQ(w.DOEMBEDDEDFONTS, 0);
  // Texts are clipped to their fields.
  w.SetTitle(std::string(300, 't'));
  EXPECT_EQ(w.TITLE.size(), 260u);
  // No title clears the field; the 260 characters set before do not linger.
  w.SetTitle(std::nullopt);
  EXPECT_EQ(w.TITLE, "");
  // The program's name is kept only when the flag is set, so "viewer" is dropped here and stored
  // by the next call.
  w.SetRunAfter({false, "viewer"});
  EXPECT_EQ(w.RUNAPPNAME, "");
  w.SetRunAfter({true, "viewer"});
  EXPECT_EQ(w.RUNAPPNAME, "viewer");
}

}  // namespace
}  // namespace tv::lib::output
