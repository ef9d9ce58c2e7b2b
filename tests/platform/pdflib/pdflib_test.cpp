/*
 * Builds PDFs from page files with PDFPageDocument, reworks some of them with PDFPostProcessor,
 * and checks the result with QPDF and the command line PDF tools. A page document goes through
 * Create, AddImages, NewPage, PlaceImage and Write, with its settings made before the first page
 * begins; a post-processor goes through Init, Read, its changes and Write. Calls answer 0 for
 * success and -1 for a refusal, and LastError then holds the reason. Many tests go on with the
 * same object after a refusal, so they also show that a refused call leaves it usable.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <qpdf/QPDF.hh>

#include "platform/pdflib/page_document.h"
#include "platform/pdflib/post_processor.h"
#include "tests/platform/pdflib/page_fixture.h"

namespace tv::pdflib {
namespace {

using pdftest::MakePage;
using pdftest::PdfInfo;
using pdftest::PdfPages;
using pdftest::PdfText;
using pdftest::ScratchDir;

// GoogleTest builds a new fixture for each test, so each has its own folder and names such as
// plain.pdf can be used again from test to test.
class PdfLibTest : public ::testing::Test {
 protected:
  // A PDF of `pages` pages, each showing "Page n".
  std::filesystem::path MakePdf(const std::string& name, int pages, bool landscape = false) {
    // The checks here are EXPECT and not ASSERT because an ASSERT returns without a value, which a
    // function that returns a path cannot do. A failed step is therefore reported and the rest
    // still runs.
    PDFPageDocument doc;
    const auto out = dir / name;
    EXPECT_EQ(doc.Create(false, out.string()), 0);
    for (int i = 1; i <= pages; ++i) {
      // A second MakePdf in the same test writes p1.wmf again. That does no harm, since the first
      // PDF has been written by then.
      const auto page = MakePage(dir / ("p" + std::to_string(i) + ".wmf"), {"Page " + std::to_string(i)});
      EXPECT_EQ(doc.AddImages(page.string()), 0);
      // The size is given upright in both cases and the landscape flag makes the document swap it,
      // while PlaceImage below needs the sides as they are after the swap: 792 by 612.
      EXPECT_EQ(doc.NewPage(landscape, units::Points, 612, 792), 0);
      // Image 1 is the page file added for this page, not the first one of the document: with two
      // pages the second shows "Page 2", so the numbers start again for each page.
      EXPECT_EQ(doc.PlaceImage(1, 0, 0, landscape ? 792 : 612, landscape ? 612 : 792), 0);
      EXPECT_EQ(doc.EndPage(), 0);
    }
    // No name is passed, so the PDF goes to the one given to Create.
    EXPECT_EQ(doc.Write(true, 0, -1), 0);
    return out;
  }
  ScratchDir dir;
};

TEST_F(PdfLibTest, PageFilesBecomePagesAndLandscapeSwapsTheSize) {
  const auto pdf = MakePdf("land.pdf", 2, true);
  QPDF q;
  q.processFile(pdf.c_str());
  ASSERT_EQ(q.getAllPages().size(), 2u);
  const auto box = QPDFPageObjectHelper(q.getAllPages()[0]).getMediaBox().getArrayAsRectangle();
  // NewPage was given 612 by 792, so a width of 792 here comes from the landscape flag alone.
  EXPECT_DOUBLE_EQ(box.urx, 792);
  EXPECT_DOUBLE_EQ(box.ury, 612);
  const std::string text = PdfText(pdf, dir.path());
  EXPECT_NE(text.find("Page 1"), std::string::npos);
  EXPECT_NE(text.find("Page 2"), std::string::npos);
}

// One document object goes through all the steps, so their order matters: the first refusal needs
// an object without a document, and the image numbers further down rely on the damaged file not
// having been counted.
TEST_F(PdfLibTest, PageDocumentRefusals) {
  PDFPageDocument doc;
  EXPECT_EQ(doc.AddImages("x.wmf"), -1);  // no document yet
  EXPECT_EQ(doc.LastError(), status::Precondition);
  ASSERT_EQ(doc.Create(true), 0);
  EXPECT_EQ(doc.Create(true), -1);  // one document at a time
  // A damaged page file loads nothing.
  const auto bad = dir / "bad.wmf";
  std::ofstream(bad) << "not a page file at all";
  EXPECT_EQ(doc.AddImages(bad.string()), -1);
  EXPECT_EQ(doc.LastError(), status::BadPageFile);
  EXPECT_EQ(doc.ImageCount(), 0);
  // Unit code 0 keeps the size set before.
  ASSERT_EQ(doc.SetupPage(0, units::Millimetres, 210, 297), 0);
  ASSERT_EQ(doc.SetupPage(0, 0, 1, 1), 0);
  // 210 mm is 210 / 25.4 * 72 = 595.28 points. The 1 by 1 passed with unit code 0 has not replaced
  // it.
  EXPECT_NEAR(doc.PAGEWIDTH, 595.28, 0.01);
  EXPECT_EQ(doc.SetupPage(2, units::Points, 1, 1), -1);
  // Compression switched off calls nothing and succeeds.
  EXPECT_EQ(doc.SetCompression(0, 1, 0, 0, 0, 0, 0), 0);
  // A face needs a name, and type 3 is refused; types 1 and 2 are the ones the embedding test
  // below uses.
  EXPECT_EQ(doc.SetFontEmbedding("", 1), -1);
  EXPECT_EQ(doc.SetFontEmbedding("Arial", 3), -1);
  // Writing with an empty name fails and writes nothing.
  const auto page = MakePage(dir / "p.wmf", {"x"});
  ASSERT_EQ(doc.AddImages(page.string()), 0);
  ASSERT_EQ(doc.NewPage(0, units::Points, 612, 792), 0);
  ASSERT_EQ(doc.PlaceImage(1, 0, 0, 612, 792), 0);
  // Just one image is loaded, so number 2 names nothing; the next call has a valid number but a
  // position left of the page.
  EXPECT_EQ(doc.PlaceImage(2, 0, 0, 612, 792), -1);
  EXPECT_EQ(doc.PlaceImage(1, -1, 0, 612, 792), -1);
  ASSERT_EQ(doc.EndPage(), 0);
  EXPECT_EQ(doc.Write(false, 0, -1, ""), -1);
  // Released unwritten: nothing is left in the temporary folder of ours.
  doc.Release();
  EXPECT_EQ(doc.PDFDOC, 0);
}

TEST_F(PdfLibTest, ReadAnswersPasswordCodes) {
  const auto plain = MakePdf("plain.pdf", 1);
  PDFPostProcessor pp;
  ASSERT_EQ(pp.Init(), 0);
  ASSERT_EQ(pp.Read(false, true, plain.string()), 0);
  // The two passwords differ so that the cases below can open the file with either one.
  ASSERT_EQ(pp.SetSecurity(3, 0, 4, "owner", "user"), 0);
  const auto locked = dir / "locked.pdf";
  ASSERT_EQ(pp.Write(false, -1, 0, false, locked.string()), 0);

  // A caller can tell from the code whether to ask for a password or to say that the one given was
  // wrong. The first case states that it has no password, the second gives one that does not fit;
  // both the user's and the owner's open the file.
  struct Case {
    bool no_password;
    const char* password;
    int result;
    std::int32_t code;
  } cases[] = {
      {true, "", -1, status::PasswordNeeded},
      {false, "wrong", -1, status::WrongPassword},
      {false, "user", 0, status::Ok},
      {false, "owner", 0, status::Ok},
  };
  for (const auto& c : cases) {
    // Each case gets a new reader, so neither an open file nor an error code carries over from the
    // case before.
    PDFPostProcessor reader;
    reader.Init();
    EXPECT_EQ(reader.Read(false, c.no_password, locked.string(), c.password), c.result) << c.password;
    EXPECT_EQ(reader.LastError(), c.code) << c.password;
  }
  PDFPostProcessor missing;
  missing.Init();
  EXPECT_EQ(missing.Read(false, true, (dir / "none.pdf").string()), -1);
  EXPECT_EQ(missing.LastError(), status::FileNotFound);
}

TEST_F(PdfLibTest, SecurityTypesAndRefusals) {
  const auto plain = MakePdf("plain.pdf", 1);
  // Types 2 and 3 are accepted and 1 and 4 refused. The last case has an accepted type but an
  // empty owner password, which is reason enough to refuse.
  struct Case {
    std::int32_t type;
    const char* owner;
    int result;
    const char* algorithm;  // in pdfinfo's answer; nullptr: no file written
  } cases[] = {
      {3, "o", 0, "AES-256"}, {2, "o", 0, "AES"},   {1, "o", -1, nullptr},
      {4, "o", -1, nullptr},  {3, "", -1, nullptr},
  };
  for (const auto& c : cases) {
    PDFPostProcessor pp;
    pp.Init();
    ASSERT_EQ(pp.Read(false, true, plain.string()), 0);
    EXPECT_EQ(pp.SetSecurity(c.type, 40, 0, c.owner, "u"), c.result) << c.type;
    if (!c.algorithm) continue;
    const auto out = dir / ("s" + std::to_string(c.type) + ".pdf");
    ASSERT_EQ(pp.Write(false, -1, 0, false, out.string()), 0);
    // The written file is encrypted, so pdfinfo needs the user password "u" to report on it.
    const std::string info = PdfInfo(out, dir.path(), "u");
    EXPECT_NE(info.find(std::string("algorithm:") + c.algorithm), std::string::npos) << info;
  }
  PDFPostProcessor pp;
  pp.Init();
  ASSERT_EQ(pp.Read(false, true, plain.string()), 0);
  EXPECT_EQ(pp.SignFromStore(), -1);
  EXPECT_EQ(pp.SignWithPfx(), -1);
  EXPECT_EQ(pp.AddLaunchAction(1, {}, {10, 100, 100, 10}, "/bin/sh", "-c true", "open"), -1);
  // LastError speaks of the latest call, here the launch action.
  EXPECT_EQ(pp.LastError(), status::Refused);
}

TEST_F(PdfLibTest, InformationVersionAndViewerSettings) {
  const auto plain = MakePdf("plain.pdf", 1);
  PDFPostProcessor pp;
  pp.Init();
  ASSERT_EQ(pp.Read(false, true, plain.string()), 0);
  // The text goes in as Windows-1252, where E9 is é, and pdfinfo is expected to answer in UTF-8,
  // so the check below also covers the conversion.
  EXPECT_EQ(pp.SetDocumentInfo(0, "Caf\xE9 list"), 0);  // Windows-1252
  EXPECT_EQ(pp.SetDocumentInfo(2, "Tolvan"), 0);
  EXPECT_EQ(pp.SetDocumentInfo(5, "x"), -1);
  EXPECT_EQ(pp.SetSpecVersion(22), -1);
  // 21 is the code for PDF 1.5, as the pdfinfo check shows. It follows the refused 22, which must
  // not have spoiled the setting.
  EXPECT_EQ(pp.SetSpecVersion(21), 0);
  EXPECT_EQ(pp.SetPageLayout(2), 0);
  EXPECT_EQ(pp.SetPageMode(2), 0);
  // The value is a set of bits: 32 alone turns on DisplayDocTitle, so FitWindow must be missing
  // from the file and not merely false.
  EXPECT_EQ(pp.SetViewerPreferences(32), 0);
  const auto out = dir / "info.pdf";
  ASSERT_EQ(pp.Write(false, -1, 0, false, out.string()), 0);
  const std::string info = PdfInfo(out, dir.path());
  EXPECT_NE(info.find("Café list"), std::string::npos) << info;
  EXPECT_NE(info.find("PDF version:     1.5"), std::string::npos) << info;
  QPDF q;
  q.processFile(out.c_str());
  EXPECT_EQ(q.getRoot().getKey("/PageLayout").getName(), "/OneColumn");
  EXPECT_EQ(q.getRoot().getKey("/PageMode").getName(), "/UseOutlines");
  EXPECT_TRUE(q.getRoot().getKey("/ViewerPreferences").getKey("/DisplayDocTitle").getBoolValue());
  EXPECT_FALSE(q.getRoot().getKey("/ViewerPreferences").hasKey("/FitWindow"));
}

// The same settings stated by the page document itself, for a file written
// in one pass with no post-processing.
TEST_F(PdfLibTest, PageDocumentStatesInformationAndViewerSettings) {
  const auto out = dir / "direct.pdf";
  PDFPageDocument doc;
  ASSERT_EQ(doc.Create(false, out.string()), 0);
  gen::PdfInfo info;
  info.title = "Caf\xE9 list";
  info.author = "Tolvan";
  EXPECT_EQ(doc.SetDocumentInfo(info), 0);
  struct Refused {
    std::int32_t version, layout, mode, preferences;
  } refused[] = {{22, 0, 0, 0}, {21, 7, 0, 0}, {21, 0, -1, 0}, {21, 0, 0, 64}};
  for (const auto& r : refused) EXPECT_EQ(doc.SetViewer(r.version, r.layout, r.mode, r.preferences), -1);
  // The valid call comes after the refused ones, and the file must show exactly these values.
  EXPECT_EQ(doc.SetViewer(21, 2, 2, 32), 0);
  const auto page = MakePage(dir / "p.wmf", {"Page 1"});
  ASSERT_EQ(doc.AddImages(page.string()), 0);
  ASSERT_EQ(doc.NewPage(0, units::Points, 612, 792), 0);
  ASSERT_EQ(doc.PlaceImage(1, 0, 0, 612, 792), 0);
  // The values are valid in themselves; the calls are refused because a page has been started.
  // Information and viewer settings therefore have to be set before NewPage.
  EXPECT_EQ(doc.SetViewer(20, 0, 0, 0), -1);  // the file has begun
  EXPECT_EQ(doc.SetDocumentInfo({}), -1);
  ASSERT_EQ(doc.EndPage(), 0);
  ASSERT_EQ(doc.Write(true, 0, -1), 0);
  const std::string text = PdfInfo(out, dir.path());
  EXPECT_NE(text.find("Caf\u00e9 list"), std::string::npos) << text;
  EXPECT_NE(text.find("Tolvan"), std::string::npos) << text;
  EXPECT_NE(text.find("PDF version:     1.5"), std::string::npos) << text;
  EXPECT_EQ(text.find("Keywords"), std::string::npos) << text;  // empty texts are left out
  QPDF q;
  q.processFile(out.c_str());
  EXPECT_EQ(q.getRoot().getKey("/PageLayout").getName(), "/OneColumn");
  EXPECT_EQ(q.getRoot().getKey("/PageMode").getName(), "/UseOutlines");
  EXPECT_TRUE(q.getRoot().getKey("/ViewerPreferences").getKey("/DisplayDocTitle").getBoolValue());
  EXPECT_FALSE(q.getRoot().getKey("/ViewerPreferences").hasKey("/FitWindow"));
  EXPECT_NE(pdftest::RunProgram({"qpdf", "--check", out.string()}, dir.path()).find("No syntax or stream"),
            std::string::npos);
}

TEST_F(PdfLibTest, InsertPagesBounds) {
  // The arguments of InsertPagesFrom are the source, the target page to insert before (-1 for the
  // end), and the first and last source page (-1 for the last one there is).
  const auto a = MakePdf("a.pdf", 2), b = MakePdf("b.pdf", 3);
  PDFPostProcessor target, source;
  target.Init();
  source.Init();
  ASSERT_EQ(target.Read(false, true, a.string()), 0);
  ASSERT_EQ(source.Read(false, true, b.string()), 0);
  EXPECT_EQ(target.InsertPagesFrom(source, -1, 0, -1), -1);  // pages count from 1
  EXPECT_EQ(target.InsertPagesFrom(source, -1, 2, 4), -1);   // past the source's end
  EXPECT_EQ(target.InsertPagesFrom(source, 3, 1, 1), -1);    // before a page that is not there
  EXPECT_EQ(target.InsertPagesFrom(source, 1, 3, 3), 0);     // source page 3 first
  EXPECT_EQ(target.InsertPagesFrom(source, -1, 1, -1), 0);   // and all of it at the end
  source.Release();                                          // the pages taken stay readable
  // 2 pages of its own, 1 put in front and 3 at the end make 6, so the three refused calls have
  // added nothing.
  EXPECT_EQ(target.PageCount(), 6);
  const auto out = dir / "ins.pdf";
  ASSERT_EQ(target.Write(false, -1, 0, false, out.string()), 0);
  const std::string text = PdfText(out, dir.path());
  // The pages now read 3, 1, 2, 1, 2, 3. find gives the first place of each text, so "Page 3"
  // comes before "Page 1" only if the single page went to the front.
  const auto first = text.find("Page 3"), second = text.find("Page 1");
  EXPECT_LT(first, second);
}

TEST_F(PdfLibTest, OverlayPatternsStampTheirPages) {
  const auto doc = MakePdf("doc.pdf", 4), over = MakePdf("over.pdf", 2);
  // The overlay has 2 pages and the document 4. Pattern 0 uses each overlay page once and leaves
  // pages 3 and 4 bare; patterns 1 and 2 go on to the end. Only the presence of a stamp is
  // compared, so those two expect the same.
  struct Case {
    std::int32_t pattern;
    std::vector<bool> stamped;
  } cases[] = {{0, {true, true, false, false}}, {1, {true, true, true, true}}, {2, {true, true, true, true}}};
  for (const auto& c : cases) {
    PDFPostProcessor pp;
    pp.Init();
    ASSERT_EQ(pp.Read(false, true, doc.string()), 0);
    ASSERT_EQ(pp.PlaceOverlay(c.pattern, 0, over.string(), ""), 0);
    const auto out = dir / ("ov" + std::to_string(c.pattern) + ".pdf");
    ASSERT_EQ(pp.Write(false, -1, 0, false, out.string()), 0);
    QPDF q;
    q.processFile(out.c_str());
    auto pages = q.getAllPages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
      auto xobjects = pages[i].getKey("/Resources").getKey("/XObject");
      // A page without a stamp may have no /XObject dictionary, so that is tested before the key
      // is looked up.
      EXPECT_EQ(xobjects.isDictionary() && xobjects.hasKey("/TvStamp0"), c.stamped[i])
          << pages[i].getKey("/Resources").unparse() << "pattern " << c.pattern << " page " << i + 1;
    }
  }
  PDFPostProcessor pp;
  pp.Init();
  ASSERT_EQ(pp.Read(false, true, doc.string()), 0);
  EXPECT_EQ(pp.PlaceOverlay(3, 0, over.string(), ""), -1);
}

}  // namespace
}  // namespace tv::pdflib

namespace tv::pdflib {
namespace {

TEST_F(PdfLibTest, EmbeddedFontsAreSubsetsThatReadBack) {
  // The last three columns of pdffonts tell whether a font is embedded, is a subset and has a
  // Unicode map. Type 1 embeds a subset of the face and type 2 the whole face, hence "yes no
  // yes". The page uses Arial alone, so naming Courier New embeds nothing.
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, int>> fonts;  // empty with allow: every face
    bool allow;
    const char* pdffonts;  // what pdffonts shows for the face, nullptr: not embedded
  } cases[] = {
      {"none.pdf", {}, false, nullptr},
      {"all.pdf", {}, true, "TrueType          WinAnsi          yes yes yes"},
      {"arial.pdf", {{"Arial", 1}}, false, "TrueType          WinAnsi          yes yes yes"},
      {"courier.pdf", {{"Courier New", 1}}, false, nullptr},
      {"whole.pdf", {{"Arial", 2}}, false, "TrueType          WinAnsi          yes no  yes"},
  };
  // In Windows-1252 these bytes are é, è and the euro sign. The space after \x80 also ends the
  // escape, which would otherwise take in the 5.
  const auto page = MakePage(dir / "e.wmf", {"Caf\xE9 cr\xE8me \x80 5"});
  for (const auto& c : cases) {
    PDFPageDocument doc;
    const auto out = dir / c.name;
    ASSERT_EQ(doc.Create(false, out.string()), 0);
    ASSERT_EQ(doc.SetEmbeddingOptions(c.allow, 0, 0), 0);
    for (const auto& [face, type] : c.fonts) ASSERT_EQ(doc.SetFontEmbedding(face, type), 0);
    ASSERT_EQ(doc.AddImages(page.string()), 0);
    ASSERT_EQ(doc.NewPage(0, units::Points, 612, 792), 0);
    ASSERT_EQ(doc.PlaceImage(1, 0, 0, 612, 792), 0);
    // EndPage has not been called, so Write has to finish the open page itself; the text read back
    // below shows that it does.
    ASSERT_EQ(doc.Write(true, 0, -1), 0);
    const std::string fonts = pdftest::RunProgram({"pdffonts", out.string()}, dir.path());
    if (c.pdffonts)
      EXPECT_NE(fonts.find(c.pdffonts), std::string::npos) << c.name << "\n" << fonts;
    else
      EXPECT_NE(fonts.find("Type 1            WinAnsi          no  no  no"), std::string::npos)
          << c.name << fonts;
    // The accents and the euro sign must read back whether the font is embedded or not.
    EXPECT_NE(PdfText(out, dir.path()).find("Café crème € 5"), std::string::npos) << c.name;
  }
}

}  // namespace
}  // namespace tv::pdflib

namespace tv::pdflib {
namespace {

TEST_F(PdfLibTest, LinkAnalyzerTurnsAddressesIntoLinks) {
  // The first three texts are addresses of different kinds, and the last three must stay plain
  // although "a@b" has an @ and "12.50" a dot. The parentheses are there because they also delimit
  // strings in a PDF, so the address must come back with them intact.
  const auto page =
      MakePage(dir / "l.wmf", {"www.example.invalid", "sales@example.invalid", "https://x.invalid/q?a=(1)",
                               "not a link", "a@b", "Total 12.50"});
  for (bool on : {false, true}) {
    PDFPageDocument doc;
    const auto out = dir / (on ? "links.pdf" : "plain.pdf");
    ASSERT_EQ(doc.Create(false, out.string()), 0);
    ASSERT_EQ(doc.EnableLinkAnalyzer(on), 0);
    ASSERT_EQ(doc.AddImages(page.string()), 0);
    // Placed at half size in the lower right: the links follow the text.
    ASSERT_EQ(doc.NewPage(0, units::Points, 612, 792), 0);
    ASSERT_EQ(doc.PlaceImage(1, 306, 396, 306, 396), 0);
    ASSERT_EQ(doc.Write(true, 0, -1), 0);
    QPDF q;
    q.processFile(out.c_str());
    auto pages = q.getAllPages();
    auto annots = pages[0].getKey("/Annots");
    if (!on) {
      // With the analyzer off the page has no /Annots at all, though the texts are the same.
      EXPECT_FALSE(annots.isArray());
      continue;
    }
    ASSERT_TRUE(annots.isArray());
    std::vector<std::string> uris;
    for (int i = 0; i < annots.getArrayNItems(); ++i) {
      auto a = annots.getArrayItem(i);
      uris.push_back(a.getKey("/A").getKey("/URI").getStringValue());
      const auto r = a.getKey("/Rect").getArrayAsRectangle();
      // The text starts 720 / 1440 inch, or 36 points, into the page file; at half size that is 18
      // points right of the image's left edge at 306.
      EXPECT_GE(r.llx, 306 + 18);  // the text starts half an inch in, at half size
      // PDF counts upwards from the bottom edge. An image placed 396 points down a page of 792
      // fills the lower half, so no link may reach above 396.
      EXPECT_LE(r.ury, 396);
      EXPECT_GT(r.urx, r.llx);
      EXPECT_GT(r.ury, r.lly);
    }
    EXPECT_EQ(uris, (std::vector<std::string>{"http://www.example.invalid", "mailto:sales@example.invalid",
                                              "https://x.invalid/q?a=(1)"}));
  }
}

// Texts that show parts of an address (its picture cut it, its box wrapped
// it) link to the whole address the page file names for them, never to the
// part a text shows; the texts after the mark link as they read.
TEST_F(PdfLibTest, TextsShowingPartOfAnAddressLinkToAllOfIt) {
  // Cut after 40 characters, the first text ends in "?referenc" and the second starts with
  // "e=1234". Read by themselves, the first would give a broken address and the second none.
  const std::string url = "https://pay.example.invalid/pay?reference=1234&amount=600.00&currency=GBP";
  const auto page = dir / "parts.wmf";
  {
    wmf::PageWriter w;
    w.BeginPage(wmf::PageInfo{12240, 15840, 1440});
    wmf::Font font;
    font.face = "Arial";
    font.height = -200;
    // The mark holds for the texts that follow it until the empty Link below ends it.
    w.Link(url);
    w.Text(720, 720, url.substr(0, 40), font, 0, wmf::TextAlign::Left, nullptr);
    w.Text(720, 1000, url.substr(40), font, 0, wmf::TextAlign::Left, nullptr);
    w.Link({});
    w.Text(720, 1400, "www.example.invalid", font, 0, wmf::TextAlign::Left, nullptr);
    w.EndPage();
    w.Save(page);
  }
  PDFPageDocument doc;
  const auto out = dir / "parts.pdf";
  ASSERT_EQ(doc.Create(false, out.string()), 0);
  ASSERT_EQ(doc.EnableLinkAnalyzer(1), 0);
  ASSERT_EQ(doc.AddImages(page.string()), 0);
  ASSERT_EQ(doc.NewPage(0, units::Points, 612, 792), 0);
  ASSERT_EQ(doc.PlaceImage(1, 0, 0, 612, 792), 0);
  ASSERT_EQ(doc.Write(true, 0, -1), 0);
  QPDF q;
  q.processFile(out.c_str());
  auto pages = q.getAllPages();
  auto annots = pages[0].getKey("/Annots");
  ASSERT_TRUE(annots.isArray());
  std::vector<std::string> uris;
  for (int i = 0; i < annots.getArrayNItems(); ++i)
    uris.push_back(annots.getArrayItem(i).getKey("/A").getKey("/URI").getStringValue());
  // Each text has its own link, so the whole address appears twice, once for each part. The third
  // shows that the ended mark no longer applies.
  EXPECT_EQ(uris, (std::vector<std::string>{url, url, "http://www.example.invalid"}));
}

}  // namespace
}  // namespace tv::pdflib
