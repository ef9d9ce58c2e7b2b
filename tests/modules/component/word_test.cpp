// The editable document: a .docx a word processor reads, a page for every
// page, each row of text a paragraph, pictures embedded, Arial 8 by default;
// read back with python-docx.
#include "modules/component/word.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "platform/gen/output_file.h"
#include "platform/gen/page_source.h"
#include "tests/support/read_back.h"

namespace tv::component {
namespace {

// A fresh scratch folder of the word-processor tests.
std::filesystem::path WordScratch(const char* name) {
  auto d = std::filesystem::temp_directory_path() / ("tolvan-word-" + std::to_string(getpid()) + "-" + name);
  std::filesystem::remove_all(d);
  std::filesystem::create_directories(d);
  return d;
}

// What python-docx reads: the paragraphs' texts, the default font and size,
// the page breaks and the pictures.
std::string Read(const std::filesystem::path& file) {
  const char* script =
      "import sys, docx\n"
      "d = docx.Document(sys.argv[1])\n"
      "n = d.styles['Normal'].font\n"
      "print('font', n.name, n.size.pt)\n"
      "print('pictures', len(d.part.package.image_parts))\n"
      "for p in d.paragraphs:\n"
      "    if p.paragraph_format.page_break_before: print('--page--')\n"
      "    if p.text.strip(): print(p.text)\n";
  return testing::RunTool({"/usr/bin/python3", "-c", script, file.string()}, true).out;
}

// A 2 x 2 bitmap (24 bits, bottom-up), with its header.
std::vector<std::uint8_t> Dib() {
  std::vector<std::uint8_t> d(40 + 16, 0);
  d[0] = 40;
  d[4] = 2;
  d[8] = 2;
  d[12] = 1;
  d[14] = 24;
  for (int i = 40; i < 56; ++i) d[static_cast<std::size_t>(i)] = 0x80;
  return d;
}

class RecordingWord : public oiWordRepGen {
 public:
  oiWord word;
  std::vector<std::string> images;
  void InitOffice() override {
    THISOIOBJECT = &word;
    word.Init();
    word.NewDoc();
    oiWordRepGen::InitOffice();
  }
  void ProcessImage(std::string_view name) override { images.emplace_back(name); }
};

TEST(ComponentWordTest, APageForEveryPageRowsAsParagraphsPicturesEmbedded) {
  const auto dir = WordScratch("docx");
  gen::RecordedPages pages;
  wmf::Font f;
  f.face = "Arial";
  f.height = -160;  // 8 points at 1440 a inch
  for (int page = 1; page <= 2; ++page) {
    pages.BeginPage({11906, 16838, 1440});
    pages.Text(720, 720, "Label " + std::to_string(page), f, 0, wmf::TextAlign::Left, nullptr);
    pages.Text(4000, 720, "0001 - 0100", f, 0, wmf::TextAlign::Left, nullptr);
    pages.Text(720, 1440, "Caf\xE9 Lumi\xE8re", f, 0, wmf::TextAlign::Left, nullptr);
    if (page == 2) {
      const auto dib = Dib();
      pages.Image({720, 2000, 1440, 2720}, dib);
    }
    pages.EndPage();
  }
  RecordingWord out;
  ASSERT_TRUE(out.SetFileName((dir / "ParcelLabels").string()));
  const auto files = out.Output(pages);
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(out.WORDFILENAME, (dir / "ParcelLabels.docx").string());
  EXPECT_TRUE(out.Written());
  EXPECT_EQ(out.images.size(), 1u);
  // Each text is tabbed to its place on the row; one at the margin starts
  // the line.
  EXPECT_EQ(Read(files[0]),
            "font Arial 8.0\npictures 1\nLabel 1\t0001 - 0100\nCaf\u00e9 Lumi\u00e8re\n--page--\n"
            "Label 2\t0001 - 0100\nCaf\u00e9 Lumi\u00e8re\n");
  std::filesystem::remove_all(dir);
}

// A label sheet keeps its label boxes where the page drew them, its page
// margins (what the page leaves free around all it draws) and says what it
// is in its document properties; the texts keep their places within the
// margins. Read back with python-docx, the boxes from the document's XML.
TEST(ComponentWordTest, LabelBoxesMarginsAndPropertiesAsOnThePage) {
  const auto dir = WordScratch("labels");
  gen::RecordedPages pages;
  wmf::Font f;
  f.face = "Arial";
  f.height = -160;
  pages.BeginPage({11906, 16838, 1440});
  for (int label = 0; label < 2; ++label) {
    const int top = 720 + label * 2880;
    pages.Rectangle({567, top, 567 + 5040, top + 2700}, {0, 0, 0}, {0xFFFFFF, 1});
    pages.Text(720, top + 200, "Job " + std::to_string(998 + label), f, 0, wmf::TextAlign::Left, nullptr);
  }
  pages.EndPage();
  RecordingWord out;
  ASSERT_TRUE(out.SetFileName((dir / "JobLabels").string()));
  const auto files = out.Output(pages);
  const char* script =
      "import sys, docx, zipfile, re\n"
      "d = docx.Document(sys.argv[1])\n"
      "s = d.sections[0]\n"
      "print('margins', s.top_margin.twips, s.left_margin.twips, s.right_margin.twips, "
      "s.bottom_margin.twips)\n"
      "print('title', d.core_properties.title)\n"
      "x = zipfile.ZipFile(sys.argv[1]).read('word/document.xml').decode()\n"
      "for m in re.finditer(r'<v:rect "
      "[^>]*margin-left:([0-9.]+)pt;margin-top:([0-9.]+)pt;width:([0-9.]+)pt', x):\n"
      "    print('box', m.group(1), m.group(2), m.group(3))\n"
      "tabs = re.findall(r'<w:tab w:val=\"left\" w:pos=\"([0-9]+)\"/>', x)\n"
      "print('tabs', ' '.join(tabs))\n";
  const std::string read =
      testing::RunTool({"/usr/bin/python3", "-c", script, files.at(0).string()}, true).out;
  // Boxes from 567 twips (28.35 pt) in, the first 720 twips (36 pt) down;
  // 11906 - 5607 = 6299 twips free on the right, 16838 - 6300 below, less
  // 72 twips of room on either.
  EXPECT_EQ(read,
            "margins 720 567 6227 10466\ntitle JobLabels\n"
            "box 28.35 36.00 252.00\nbox 28.35 180.00 252.00\ntabs 153 153\n");
  std::filesystem::remove_all(dir);
}

// A label page as the parcel labels draw it: a header with the title at the
// margin and the date right-aligned at the far edge, label boxes with their
// rows, and the page number as the footer's last row.
gen::RecordedPages LabelPages(int pages_count) {
  gen::RecordedPages pages;
  wmf::Font f;
  f.face = "Arial";
  f.height = -160;
  wmf::Font big = f;
  big.height = -240;
  big.weight = 700;
  for (int page = 1; page <= pages_count; ++page) {
    pages.BeginPage({11906, 16838, 1440});
    pages.Text(720, 720, "Parcel labels", f, 0, wmf::TextAlign::Left, nullptr);
    pages.Text(11186, 720, "16/12/2026", f, 0, wmf::TextAlign::Right, nullptr);
    for (int label = 0; label < 4; ++label) {
      const int top = 1152 + label * 3024;
      pages.Rectangle({720, top, 11186, top + 2880}, {0, 0, 0}, {0xFFFFFF, 1});
      pages.Text(864, top + 100, "ACME BOX " + std::to_string(page * 10 + label), big, 0,
                 wmf::TextAlign::Left, nullptr);
      for (int row = 0; row < 8; ++row)
        pages.Text(864, top + 500 + row * 290, "Row " + std::to_string(row), f, 0, wmf::TextAlign::Left,
                   nullptr);
      // A figure padded to its picture's width.
      pages.Text(3000, top + 500, "   998", f, 0, wmf::TextAlign::Left, nullptr);
      pages.Text(864, top + 2600, "Handle with care", f, 0, wmf::TextAlign::Left, nullptr);
    }
    pages.Text(11186, 16100, "Page " + std::to_string(page), f, 0, wmf::TextAlign::Right, nullptr);
    pages.EndPage();
  }
  return pages;
}

// Rows keep the page's places in a word processor: each row exactly its
// height (no line height of the word processor's own added up row by row),
// the page's heights adding up to no more than its room between the
// margins, the farthest right-aligned text within the text's width, no
// tab before a text at the margin, and a padded figure's tab at its digits. Read from the document's XML with
// python-docx.
TEST(ComponentWordTest, RowsKeepTheirPlacesAndEachPageItsFooter) {
  const auto dir = WordScratch("rows");
  RecordingWord out;
  ASSERT_TRUE(out.SetFileName((dir / "ParcelLabels").string()));
  const auto files = out.Output(LabelPages(2));
  const char* script =
      "import sys, docx\n"
      "from docx.shared import Twips\n"
      "d = docx.Document(sys.argv[1])\n"
      "s = d.sections[0]\n"
      "room = s.page_height - s.top_margin - s.bottom_margin\n"
      "width = s.page_width - s.left_margin - s.right_margin\n"
      "rules, pages, used, tabs, first_tabs, padded = set(), [], 0, [], 0, 0\n"
      "for p in d.paragraphs:\n"
      "    f = p.paragraph_format\n"
      "    if f.page_break_before: pages.append(used); used = 0\n"
      "    used += (f.space_before or 0) + (f.line_spacing or 0)\n"
      "    if p.text.strip(): rules.add(str(f.line_spacing_rule).split()[0])\n"
      "    tabs += [t.position for t in f.tab_stops]\n"
      "    if p.text.startswith('\\t') and p.text.strip().startswith('Parcel'): first_tabs += 1\n"
      "    if '998' in p.text: padded = max(t.position for t in f.tab_stops).twips\n"
      "pages.append(used)\n"
      "print('rules', sorted(rules))\n"
      "print('pages fit', all(u <= room for u in pages), len(pages))\n"
      "print('tabs within', max(tabs) < width)\n"
      "print('tab before the margin text', first_tabs)\n"
      "print('padded figure at its digits', padded > 3000 - 720 + 100)\n";
  const std::string read =
      testing::RunTool({"/usr/bin/python3", "-c", script, files.at(0).string()}, true).out;
  EXPECT_EQ(read,
            "rules ['EXACTLY']\npages fit True 2\ntabs within True\ntab before the margin text 0\n"
            "padded figure at its digits True\n");
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
}

// The same pages as a word processor lays them out (LibreOffice, where it is
// installed): as many pages as printed, each label's rows inside its box.
TEST(ComponentWordTest, LibreOfficeShowsThePagesAsPrinted) {
  if (testing::RunTool({"soffice", "--version"}).status != 0) GTEST_SKIP() << "LibreOffice is not installed";
  const auto dir = WordScratch("office");
  RecordingWord out;
  ASSERT_TRUE(out.SetFileName((dir / "ParcelLabels").string()));
  const auto files = out.Output(LabelPages(2));
  const auto profile = "-env:UserInstallation=file://" + (dir / "profile").string();
  const auto converted = testing::RunTool({"soffice", profile, "--headless", "--convert-to", "pdf",
                                           "--outdir", dir.string(), files.at(0).string()},
                                          true);
  ASSERT_EQ(converted.status, 0);
  const auto pdf = dir / "ParcelLabels.pdf";
  // An installation without its word processor (the spreadsheet alone) loads no document.
  if (!std::filesystem::exists(pdf) && testing::Has(converted.out, "could not be loaded"))
    GTEST_SKIP() << "LibreOffice is installed without its word processor";
  EXPECT_TRUE(testing::Has(testing::RunTool({"pdfinfo", pdf.string()}).out, "Pages:           2"));
  // Page by page: the header's date on the title's line, each label's last
  // row above its box's bottom edge (the boxes are 2880 twips, 144 pt,
  // high), the page number on its own page.
  const auto text = testing::RunTool({"pdftotext", "-layout", pdf.string(), "-"}).out;
  EXPECT_TRUE(std::regex_search(text, std::regex("Parcel labels +16/12/2026"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("Handle with care[^\f]*Page 1\n*\f"))) << text;
  const auto boxes = testing::RunTool({"pdftotext", "-bbox", "-f", "1", "-l", "1", pdf.string(), "-"}).out;
  std::vector<double> care;
  const std::regex word("yMax=\"([0-9.]+)\">care<");
  for (auto it = std::sregex_iterator(boxes.begin(), boxes.end(), word); it != std::sregex_iterator(); ++it)
    care.push_back(std::stod((*it)[1]));
  ASSERT_EQ(care.size(), 4u) << boxes;
  for (std::size_t i = 0; i < care.size(); ++i)
    EXPECT_LT(care[i], (1152.0 + static_cast<double>(i) * 3024 + 2880) / 20) << i;
  if (!::testing::Test::HasFailure()) std::filesystem::remove_all(dir);
}

TEST(ComponentWordTest, ADocumentThatCannotBeWrittenLeavesNothingUnderItsName) {
  const auto dir = WordScratch("unwritable");
  gen::RecordedPages pages;
  pages.BeginPage({11906, 16838, 1440});
  pages.EndPage();
  // The document's folder is a file: nothing can be made there.
  const auto blocker = dir / "docs";
  { std::ofstream(blocker) << "x"; }
  RecordingWord out;
  ASSERT_TRUE(out.SetFileName((blocker / "ParcelLabels").string()));
  EXPECT_THROW(out.Output(pages), gen::GenError);
  EXPECT_FALSE(out.Written());
  EXPECT_FALSE(std::filesystem::exists(blocker / "ParcelLabels.docx"));
  std::filesystem::remove_all(dir);
}

TEST(ComponentWordTest, TheAutomationStartsBeforeANewDocument) {
  oiWord word;
  EXPECT_FALSE(word.NewDoc());
  EXPECT_TRUE(word.Init(0, 0));
  EXPECT_TRUE(word.NewDoc());
  EXPECT_EQ(word.Documents(), 1);
  word.Kill();
  EXPECT_FALSE(word.Started());
}

}  // namespace
}  // namespace tv::component
