// The editable document: a .docx a word processor reads, a page for every
// page, each row of text a paragraph, pictures embedded, Arial 8 by default;
// read back with python-docx.
#include "modules/component/word.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/gen/output_file.h"
#include "platform/gen/page_source.h"
#include "tests/support/read_back.h"

namespace tv::component {
namespace {

std::filesystem::path Scratch(const char* name) {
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
  const auto dir = Scratch("docx");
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
  // Each text is tabbed to its place on the row.
  EXPECT_EQ(Read(files[0]),
            "font Arial 8.0\npictures 1\n\tLabel 1\t0001 - 0100\n\tCaf\u00e9 Lumi\u00e8re\n--page--\n"
            "\tLabel 2\t0001 - 0100\n\tCaf\u00e9 Lumi\u00e8re\n");
  std::filesystem::remove_all(dir);
}

// A label sheet keeps its label boxes where the page drew them, its page
// margins (what the page leaves free around all it draws) and says what it
// is in its document properties; the texts keep their places within the
// margins. Read back with python-docx, the boxes from the document's XML.
TEST(ComponentWordTest, LabelBoxesMarginsAndPropertiesAsOnThePage) {
  const auto dir = Scratch("labels");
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
  // 11906 - 5607 = 6299 twips free on the right, 16838 - 6300 below.
  EXPECT_EQ(read,
            "margins 720 567 6299 10538\ntitle JobLabels\n"
            "box 28.35 36.00 252.00\nbox 28.35 180.00 252.00\ntabs 153 153\n");
  std::filesystem::remove_all(dir);
}

TEST(ComponentWordTest, ADocumentThatCannotBeWrittenLeavesNothingUnderItsName) {
  const auto dir = Scratch("unwritable");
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
