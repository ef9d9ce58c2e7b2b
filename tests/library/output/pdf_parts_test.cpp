/*
 * Builds small PDFs in a scratch folder, sends them through part merging or through a bookmark,
 * watermark or annotation list, and reads the results back. The list tests that produce a file
 * share one path: the list is filled, a post-processor is initialised and reads the source PDF,
 * the list is applied to it, and the written copy is opened with qpdf. Placement by markers is
 * also checked on the lists' own rows, which are there before any PDF is read.
 */
#include "library/output/pdf_parts.h"

#include <gtest/gtest.h>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFOutlineDocumentHelper.hh>

#include "platform/pdflib/page_document.h"
#include "tests/platform/pdflib/page_fixture.h"

namespace tv::lib::output {
namespace {

using pdftest::MakePage;
using pdftest::PdfPages;
using pdftest::PdfText;
using pdftest::ScratchDir;

class PartsTest : public ::testing::Test {
 protected:
  // A PDF whose pages show "<name> page n".
  std::string MakePdf(const std::string& name, int pages) {
    // Every page uses the same p.wmf path, so its image has to be added to the document before the
    // next round draws over it. The image is given the whole page, 612 by 792 points.
    pdflib::PDFPageDocument doc;
    const auto out = dir / (name + ".pdf");
    doc.Create(false, out.string());
    for (int i = 1; i <= pages; ++i) {
      const auto page = MakePage(dir / "p.wmf", {name + " page " + std::to_string(i)});
      doc.AddImages(page.string());
      doc.NewPage(0, pdflib::units::Points, 612, 792);
      doc.PlaceImage(1, 0, 0, 612, 792);
      doc.EndPage();
    }
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_EQ(doc.Write(true, 0, -1), 0);
    return out.string();
  }
  ScratchDir dir;
};

TEST_F(PartsTest, MergeKeepsThePartsInOrder) {
  PDFPartList parts;
  EXPECT_EQ(parts.AddPart(MakePdf("a", 2), true), -1);  // not begun
  parts.Begin();
  EXPECT_EQ(parts.MergeParts((dir / "none.pdf").string()), -1);  // nothing to merge
  ASSERT_EQ(parts.AddPart(MakePdf("a", 2), true), 0);
  ASSERT_EQ(parts.AddPart(MakePdf("b", 3), true), 0);
  ASSERT_EQ(parts.AddPart(MakePdf("c", 1), true), 0);
  // A part that cannot be found is refused and leaves the total alone: 2 + 3 + 1 = 6 pages.
  EXPECT_EQ(parts.AddPart((dir / "missing.pdf").string(), true), -1);
  EXPECT_EQ(parts.TotalPages(), 6);
  const auto merged = dir / "merged.pdf";
  ASSERT_EQ(parts.MergeParts(merged.string()), 0);
  EXPECT_EQ(PdfPages(merged), 6);
  const std::string text = PdfText(merged, dir.path());
  // The last page of one part is compared with the first page of the next, at both joins.
  EXPECT_LT(text.find("a page 2"), text.find("b page 1"));
  EXPECT_LT(text.find("b page 3"), text.find("c page 1"));
  parts.End(false);  // the parts stay
  EXPECT_TRUE(std::filesystem::exists(dir / "a.pdf"));
  // Deleting the parts is up to the flag given to End and needs no merge first.
  parts.Begin();
  parts.AddPart((dir / "a.pdf").string(), true);
  parts.End(true);
  EXPECT_FALSE(std::filesystem::exists(dir / "a.pdf"));
}

TEST_F(PartsTest, BookmarkLevelsMakeTheTree) {
  const auto doc = MakePdf("d", 4);
  PDFBookmarkTree tree;
  tree.SetInfo(1, 0, 0, 0, 0, 0);
  // Levels count from 1, and a row hangs under the nearest earlier row one level up: One.a.i (3)
  // goes under One.a, then One.b (2) returns to One. Two.a's -2 nests just as 2 would. Unplaced
  // has page 0 and gets no outline entry.
  struct Row {
    const char* title;
    int page, level;
  } rows[] = {{"One", 1, 1}, {"One.a", 1, 2},  {"One.a.i", 2, 3}, {"One.b", 2, 2},
              {"Two", 3, 1}, {"Two.a", 3, -2}, {"Three", 4, 1},   {"Unplaced", 0, 1}};
  for (const auto& r : rows) tree.AddItem(r.title, r.page, r.level);
  pdflib::PDFPostProcessor pp;
  pp.Init();
  ASSERT_EQ(pp.Read(false, true, doc), 0);
  ASSERT_EQ(tree.Apply(pp), 0);
  const auto out = dir / "bm.pdf";
  ASSERT_EQ(pp.Write(false, -1, 0, false, out.string()), 0);

  QPDF q;
  q.processFile(out.c_str());
  QPDFOutlineDocumentHelper outlines(q);
  // A std::function, since the lambda calls itself for the children. A leaf reads "Three@1;", a
  // parent "Two@1(Two.a@1;);", where 1 means the entry has a destination page.
  std::function<std::string(std::vector<QPDFOutlineObjectHelper>)> shape = [&](auto items) {
    std::string s;
    for (auto& i : items) {
      s += i.getTitle() + "@" + std::to_string(i.getDestPage().isNull() ? 0 : 1);
      auto kids = i.getKids();
      if (!kids.empty()) s += "(" + shape(kids) + ")";
      s += ";";
    }
    return s;
  };
  EXPECT_EQ(shape(outlines.getTopLevelOutlines()),
            "One@1(One.a@1(One.a.i@1;);One.b@1;);Two@1(Two.a@1;);Three@1;");
  PDFBookmarkTree empty;
  EXPECT_EQ(empty.Apply(pp), -1);
}

TEST_F(PartsTest, BookmarkMarkerFoundTwiceGivesASecondRow) {
  PDFBookmarkTree tree;
  tree.AddItem("Section", 0, 1);
  // Items are numbered from 1, BOOKMARKSQ from 0. The first hit gives the row page 2; the second
  // adds a row for page 5 that carries "Found", not the text passed with it.
  EXPECT_EQ(tree.SetFromMarker(1, 2, false, "Found"), 0);
  EXPECT_EQ(tree.SetFromMarker(1, 5, true, "Ignored"), 0);
  EXPECT_EQ(tree.SetFromMarker(3, 5, true, ""), -1);
  ASSERT_EQ(tree.Count(), 2);
  EXPECT_EQ(tree.BOOKMARKSQ[0].page, 2);
  EXPECT_EQ(tree.BOOKMARKSQ[1].page, 5);
  EXPECT_EQ(tree.BOOKMARKSQ[1].title, "Found");
}

TEST_F(PartsTest, WatermarkOnOnePageLandsThere) {
  const auto doc = MakePdf("w", 3);
  // With three pages, -1 stamps the last, 2 the second and 0 none, which still counts as success.
  struct Case {
    std::int32_t page;
    std::vector<bool> stamped;
  } cases[] = {{-1, {false, false, true}}, {2, {false, true, false}}, {0, {false, false, false}}};
  for (const auto& c : cases) {
    // A new list and a new read of the source per case keep one case's stamp out of the next.
    PDFWatermarkList marks;
    PDFWatermarkList::Row row;
    row.PLACETYPE = 5;
    row.PAGENO = c.page;
    row.NAMETEXT = "COPY";
    row.FONTNAME = "5";
    marks.WMQ.push_back(row);
    pdflib::PDFPostProcessor pp;
    pp.Init();
    ASSERT_EQ(pp.Read(false, true, doc), 0);
    EXPECT_EQ(marks.Apply(pp), 0);
    const auto out = dir / "wm.pdf";
    ASSERT_EQ(pp.Write(false, -1, 0, false, out.string()), 0);
    QPDF q;
    q.processFile(out.c_str());
    auto pages = q.getAllPages();
    for (std::size_t i = 0; i < pages.size(); ++i) {
      // A page without XObjects yields a null object here, so the type is tested before hasKey.
      auto x = pages[i].getKey("/Resources").getKey("/XObject");
      EXPECT_EQ(x.isDictionary() && x.hasKey("/TvStamp0"), c.stamped[i])
          << "page " << c.page << " / " << i + 1;
    }
  }
  PDFWatermarkList marks;
  marks.WMQ.push_back({});
  marks.WMQ[0].PLACETYPE = 0;
  marks.PlaceFromMarker(1, 2);  // only single-page watermarks take placements
  EXPECT_TRUE(marks.OUTPUTQ.empty());
}

TEST(WatermarkFonts, StandardNames) {
  // A number selects a standard font, with 99 ending up as Arial; a font given by name passes
  // through.
  struct Case {
    const char* font;
    const char* name;
  } cases[] = {{"7", "Helvetica Bold Italic"},
               {"99", "Arial"},
               {"Verdana", "Verdana"},
               {"1", "Courier New Bold"},
               {"13", "Zapf Dingbats"}};
  for (const auto& c : cases) EXPECT_EQ(PDFWatermarkList::StandardFontName(c.font), c.name) << c.font;
}

TEST_F(PartsTest, AnnotationPlacedByMarkersTwice) {
  const auto doc = MakePdf("n", 2);
  PDFAnnotationList list;
  PDFAnnotationList::Row note;
  note.PAGENO = 0;
  note.RECT = {0, 0, 30, 20};  // placed: right and bottom are width and height
  note.PSZTITLE = "Check";
  note.PSZANNOT = "Look here";
  list.AddText(note);
  list.PlaceFromMarker(1, 1, 100, 700);
  list.PlaceFromMarker(1, 2, 50, 0);
  list.PlaceFromMarker(1, 0, 50, 50);  // no page: not placed
  ASSERT_EQ(list.OUTPUTQ.size(), 2u);
  pdflib::PDFPostProcessor pp;
  pp.Init();
  ASSERT_EQ(pp.Read(false, true, doc), 0);
  EXPECT_EQ(list.Apply(pp), 0);
  const auto out = dir / "an.pdf";
  ASSERT_EQ(pp.Write(false, -1, 0, false, out.string()), 0);
  QPDF q;
  q.processFile(out.c_str());
  auto pages = q.getAllPages();
  auto rect = pages[0].getKey("/Annots").getArrayItem(0).getKey("/Rect").getArrayAsRectangle();
  // The marker's point is the note's upper left corner: from (100, 700) with width 30 and height
  // 20, right is 130 and bottom 680.
  EXPECT_DOUBLE_EQ(rect.llx, 100);
  EXPECT_DOUBLE_EQ(rect.lly, 680);
  EXPECT_DOUBLE_EQ(rect.urx, 130);
  EXPECT_DOUBLE_EQ(rect.ury, 700);
  EXPECT_EQ(pages[1].getKey("/Annots").getArrayNItems(), 1);
}

}  // namespace
}  // namespace tv::lib::output
