/*
 * Draws pages with PageWriter and checks them from three sides: the raw bytes, the records and
 * calls that PageFile hands back, and the documents rendered from saved files. SamplePage is the
 * shared input for the byte tests, which read it at fixed offsets, and for the damage cases, each
 * of which spoils a fresh copy. The renderer tests work in a ScratchDir and judge the output with
 * outside tools or by walking PNG chunks.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <map>

#include "platform/wmf/cairo_player.h"
#include "platform/wmf/dib.h"
#include "platform/wmf/reader.h"
#include "platform/wmf/writer.h"
#include "tests/platform/wmf/test_support.h"

namespace tv::wmf {
namespace {

using testing::RecordingSink;
using testing::ScratchDir;

// The third number is units per inch: 210 / 25.4 * 1440 is 11905.5, rounded to 11906, and 297 mm
// gives 16838.
constexpr PageInfo kA4{11906, 16838, 1440};  // 210 x 297 mm

// The tests below count on the order and values of these calls: two texts, the second clipped,
// then line, rectangle and image become items 0 to 4 of a RecordingSink.
std::vector<std::uint8_t> SamplePage() {
  PageWriter w;
  w.BeginPage(kA4);
  Font arial{"Arial", -200, 400};
  w.Text(1440, 1440, "Labour list", arial, 0x000000, TextAlign::Left, nullptr);
  Rect clip{1440, 2000, 4320, 2240};
  Font bold{"Arial", -200, 700};
  w.Text(4320, 2000, "CUT01", bold, 0x0000FF, TextAlign::Right, &clip);
  w.Line(1440, 2300, 10000, 2300, Pen{0x808080, 10, 0});
  w.Rectangle(Rect{1440, 3000, 5000, 4000}, Pen{0, 0, 0}, Brush{0xEEEEEE, 0});
  std::uint32_t px[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0x00000000};
  auto dib = MakeDib(2, 2, px, 2, false);
  w.Image(Rect{6000, 3000, 7440, 4440}, dib);
  w.EndPage();
  return w.bytes();
}

TEST(PageFile, HeaderHasTheKeyBoxUnitsAndChecksum) {
  auto b = SamplePage();
  // The 22-byte placeable header and the 18-byte standard header make 40 bytes. A shorter buffer
  // stops the test before the reads below.
  ASSERT_GE(b.size(), 40u);
  EXPECT_EQ(b[0], 0xD7);
  EXPECT_EQ(b[1], 0xCD);
  EXPECT_EQ(b[2], 0xC6);
  EXPECT_EQ(b[3], 0x9A);
  EXPECT_EQ(GetS16(b, 6), 0);
  EXPECT_EQ(GetS16(b, 8), 0);
  EXPECT_EQ(GetS16(b, 10), kA4.width);
  EXPECT_EQ(GetS16(b, 12), kA4.height);
  EXPECT_EQ(GetU16(b, 14), 1440);
  // The check sum at offset 20 is the XOR of the ten 16-bit words before it.
  std::uint16_t x = 0;
  for (int i = 0; i < 20; i += 2) x ^= GetU16(b, i);
  EXPECT_EQ(GetU16(b, 20), x);
  EXPECT_EQ(GetU16(b, 24), 9);                  // header words
  // The size counts from the standard header at offset 22, so the placeable header is left out.
  EXPECT_EQ(GetU32(b, 28) * 2, b.size() - 22);  // size in words
  // The end record closes the file.
  EXPECT_EQ(GetU32(b, b.size() - 6), 3u);
  EXPECT_EQ(GetU16(b, b.size() - 2), 0);
}

// Walks the records the way the marker scanner does: from offset 40, size in
// words, characters at +14 or, behind a clipping rectangle, at +22.
TEST(PageFile, TextRecordsAreWhereTheMarkerScannerLooks) {
  auto b = SamplePage();
  std::vector<std::string> texts;
  std::vector<bool> clipped;
  std::size_t at = 40;
  while (at + 6 <= b.size()) {
    std::uint32_t words = GetU32(b, at);
    std::uint16_t op = GetU16(b, at + 4);
    // Three words hold just the size and the function; a size of 0 would keep the walk in place.
    ASSERT_GE(words, 3u);
    if (op == 0) break;
    if (op == 0x0A32) {
      std::uint16_t count = GetU16(b, at + 10), flags = GetU16(b, at + 12);
      std::size_t chars = (flags & 4) ? at + 22 : at + 14;
      // The count sets the length, not the record size: records fill whole words, so the 11
      // characters of the first text leave a spare byte.
      texts.emplace_back(reinterpret_cast<const char*>(&b[chars]), count);
      clipped.push_back(flags & 4);
      if (flags & 4) {
        EXPECT_EQ(GetU16(b, at + 14), 1440);  // x1
        EXPECT_EQ(GetU16(b, at + 16), 2000);  // y1
        EXPECT_EQ(GetU16(b, at + 18), 4320);  // x2
        EXPECT_EQ(GetU16(b, at + 20), 2240);  // y2
      }
      EXPECT_EQ(flags & 2, 0);  // never opaque without clipping
    }
    // Widened before doubling, since 0x80000000 words would wrap to 0 in 32 bits.
    at += std::size_t{words} * 2;
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"Labour list", "CUT01"}));
  EXPECT_EQ(clipped, (std::vector<bool>{false, true}));
}

TEST(PageFile, ReadsBackRecordByRecord) {
  PageFile page = PageFile::Parse(SamplePage(), "sample");
  EXPECT_EQ(page.info().width, kA4.width);
  EXPECT_EQ(page.info().height, kA4.height);
  std::vector<std::uint16_t> texts_at;
  for (const Record& r : page.records())
    if (r.function == fn::ExtTextOut) {
      TextRecord t = page.Text(r);
      texts_at.push_back(static_cast<std::uint16_t>(t.y));
      // text_offset counts from the start of the file, by the same +14 or +22 rule.
      EXPECT_EQ(t.text_offset, r.offset + (t.clip ? 22 : 14));
    }
  EXPECT_EQ(texts_at, (std::vector<std::uint16_t>{1440, 2000}));

  RecordingSink sink;
  page.Play(sink);
  EXPECT_EQ(sink.begun, 1);
  EXPECT_EQ(sink.ended, 1);
  ASSERT_EQ(sink.items.size(), 5u);
  EXPECT_EQ(sink.items[0].what, "text");
  EXPECT_EQ(sink.items[0].text, "Labour list");
  EXPECT_EQ(sink.items[0].face, "Arial");
  EXPECT_EQ(sink.items[0].height, -200);
  EXPECT_FALSE(sink.items[0].clipped);
  EXPECT_EQ(sink.items[1].text, "CUT01");
  EXPECT_EQ(sink.items[1].weight, 700);
  EXPECT_EQ(sink.items[1].colour, 0x0000FFu);
  EXPECT_EQ(sink.items[1].align, TextAlign::Right);
  EXPECT_TRUE(sink.items[1].clipped);
  EXPECT_EQ(sink.items[1].clip.right, 4320);
  EXPECT_EQ(sink.items[2].what, "line");
  EXPECT_EQ(sink.items[2].x2, 10000);
  EXPECT_EQ(sink.items[3].what, "rect");
  EXPECT_EQ(sink.items[3].colour, 0xEEEEEEu);
  EXPECT_EQ(sink.items[4].what, "image");
  EXPECT_EQ(sink.items[4].x2, 7440);
}

// Play drives a PageWriter as it drives the recording sink. Equal bytes mean that parsing and
// replaying lose, add and reorder nothing.
TEST(PageFile, ACopyThroughTheWriterIsByteIdentical) {
  auto original = SamplePage();
  PageWriter copy;
  PageFile::Parse(original).Play(copy);
  EXPECT_EQ(copy.bytes(), original);
}

// Texts marked literal (a reference that looks like a number) read back
// marked, apart from the links beside them, and copy byte for byte.
TEST(PageFile, LiteralTextsAndLinksReadBackApart) {
  PageWriter w;
  w.BeginPage(kA4);
  Font arial{"Arial", -200, 400};
  w.Link("https://example.com/5001");
  w.Literal(true);
  w.Text(1440, 1440, "5001", arial, 0, TextAlign::Left, nullptr);
  w.Literal(false);
  w.Link("");
  w.Text(1440, 2000, "5002", arial, 0, TextAlign::Left, nullptr);
  w.EndPage();
  const PageFile page = PageFile::Parse(w.bytes(), "literal");
  RecordingSink sink;
  page.Play(sink);
  std::vector<std::string> seen;
  for (const auto& item : sink.items) seen.push_back(item.what + (item.text.empty() ? "" : " " + item.text));
  EXPECT_EQ(seen, (std::vector<std::string>{"link https://example.com/5001", "literal", "text 5001", "plain",
                                            "link", "text 5002"}));
  PageWriter copy;
  // A second Play of the same page, so the first must leave it unchanged.
  page.Play(copy);
  EXPECT_EQ(copy.bytes(), w.bytes());
}

TEST(PageFile, FontsAndPensAreWrittenOnlyOnChange) {
  PageWriter w;
  w.BeginPage(kA4);
  Font f{"Arial", -200, 400};
  for (int i = 0; i < 50; ++i) w.Text(100, 100 + i * 240, "row", f, 0, TextAlign::Left, nullptr);
  w.EndPage();
  PageFile page = PageFile::Parse(w.bytes());
  int fonts = 0;
  // A match adds 1, anything else 0; fifty rows in one font need one creation.
  for (const Record& r : page.records()) fonts += r.function == fn::CreateFont;
  EXPECT_EQ(fonts, 1);
}

// Tries both sides of the limit; the longer run must throw from Text itself, not at EndPage.
TEST(PageFile, TextRunsAboveTheScannerLimitAreRefused) {
  PageWriter w;
  w.BeginPage(kA4);
  Font f{"Arial", -200, 400};
  EXPECT_NO_THROW(w.Text(0, 0, std::string(2048, 'x'), f, 0, TextAlign::Left, nullptr));
  EXPECT_THROW(w.Text(0, 0, std::string(2049, 'x'), f, 0, TextAlign::Left, nullptr), std::length_error);
}

// One way to spoil a page. apply edits the bytes in place and may shorten them; name ends up in
// the test's name, so it must be unique and hold only letters, digits and underscores.
struct Damage {
  const char* name;
  std::function<void(std::vector<std::uint8_t>&)> apply;
};

class DamagedPage : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedPage, IsAClearError) {
  auto b = SamplePage();
  GetParam().apply(b);
  try {
    PageFile::Parse(b, "damaged.wmf");
    FAIL() << "accepted a damaged page";
  } catch (const PageFileError& e) {
    // The message must carry the name given to Parse, to tell which page is damaged.
    EXPECT_NE(std::string(e.what()).find("damaged.wmf"), std::string::npos) << e.what();
  }
}

// The offset of the first text record of the sample page.
std::size_t FirstText(const std::vector<std::uint8_t>& b) {
  // Steps by record size and stops only at a text record, so the page must hold one, with intact
  // sizes up to it.
  std::size_t at = 40;
  while (GetU16(b, at + 4) != 0x0A32) at += GetU32(b, at) * 2;
  return at;
}

// The check sum covers only bytes 0 to 19, so cases that alter records from offset 40 on leave it
// valid and must be caught by the record checks. Offset 40 holds the first record's size and 44
// its function; in a text record +10 is the count and +12 the flags. Cutting 6 bytes removes
// exactly the end record.
INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedPage,
    ::testing::Values(Damage{"wrong_key", [](auto& b) { b[0] = 0; }},
                      Damage{"bad_checksum", [](auto& b) { b[20] ^= 1; }},
                      Damage{"empty", [](auto& b) { b.clear(); }},
                      Damage{"truncated_header", [](auto& b) { b.resize(30); }},
                      Damage{"no_end_record", [](auto& b) { b.resize(b.size() - 6); }},
                      Damage{"zero_size_record", [](auto& b) { PutU32(&b[40], 0); }},
                      Damage{"record_past_end", [](auto& b) { PutU32(&b[40], 0x7FFFFFFF); }},
                      Damage{"foreign_record", [](auto& b) { PutU16(&b[44], 0x0626); }},
                      Damage{"text_count_past_record", [](auto& b) { PutU16(&b[FirstText(b) + 10], 900); }},
                      Damage{"text_opaque_without_clip", [](auto& b) { PutU16(&b[FirstText(b) + 12], 2); }},
                      Damage{"select_missing_object",
                             [](auto& b) {
                               std::size_t at = 40;
                               while (GetU16(b, at + 4) != fn::SelectObject) at += GetU32(b, at) * 2;
                               // The object index is at +6. The sample uses two fonts, two pens
                               // and one brush, so 40 names none.
                               PutU16(&b[at + 6], 40);
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PageFile, LoadNamesAMissingFile) {
  EXPECT_THROW(PageFile::Load("/nonexistent/page.wmf"), PageFileError);
}

TEST(CairoPlayer, PdfHasTheTextWhereThePageFilePutIt) {
  ScratchDir dir;
  auto file = dir / "p1.wmf";
  {
    PageWriter w;
    w.BeginPage(kA4);
    Font arial{"Arial", -240, 400};  // 12 pt
    // 2 in from the left, 3 in from the top.
    w.Text(2880, 4320, "Marker", arial, 0, TextAlign::Left, nullptr);
    // Right-aligned at 6 in.
    w.Text(8640, 4320, "Total", arial, 0, TextAlign::Right, nullptr);
    w.EndPage();
    w.Save(file);
  }
  auto pdf = dir / "out.pdf";
  std::vector<std::filesystem::path> pages{file};
  RenderPdf(pages, pdf);
  auto words = testing::PdfWords(pdf, dir.path());
  ASSERT_EQ(words.size(), 2u);
  EXPECT_EQ(words[0].text, "Marker");
  // Page units become points by 72 / 1440, so 2880 gives 144 and 4320 gives 216.
  EXPECT_NEAR(words[0].x_min, 144, 1.0);
  EXPECT_NEAR(words[0].y_min, 216, 1.5);
  EXPECT_EQ(words[1].text, "Total");
  // Right alignment puts the given x at the word's end: 8640 / 20 = 432.
  EXPECT_NEAR(words[1].x_max, 432, 1.0);
  std::string layout = testing::RunProgram({"pdftotext", "-layout", pdf.string(), "-"}, dir.path());
  EXPECT_NE(layout.find("Marker"), std::string::npos);
}

TEST(CairoPlayer, ManyPagesMakeOnePdfPerPageSize) {
  ScratchDir dir;
  std::vector<std::filesystem::path> pages;
  for (int i = 0; i < 3; ++i) {
    PageWriter w;
    // The middle page lies on its side: 15840 / 20 = 792 points wide, 12240 / 20 = 612 high.
    w.BeginPage(i == 1 ? PageInfo{15840, 12240, 1440} : PageInfo{12240, 15840, 1440});
    w.Text(1440, 1440, "Page " + std::to_string(i + 1), Font{"Arial", -200}, 0, TextAlign::Left, nullptr);
    w.EndPage();
    pages.push_back(dir / ("p" + std::to_string(i) + ".wmf"));
    w.Save(pages.back());
  }
  auto pdf = dir / "all.pdf";
  RenderPdf(pages, pdf);
  std::string raw = testing::RunProgram({"pdfinfo", "-f", "1", "-l", "3", pdf.string()}, dir.path());
  std::string info;  // runs of blanks made one, so that column widths do not matter
  for (char c : raw)
    if (c != ' ' || info.empty() || info.back() != ' ') info += c;
  EXPECT_NE(info.find("Pages: 3"), std::string::npos) << raw;
  EXPECT_NE(info.find("Page 2 size: 792 x 612"), std::string::npos) << raw;
  EXPECT_NE(info.find("Page 3 size: 612 x 792"), std::string::npos) << raw;
}

TEST(CairoPlayer, ADamagedPageLeavesNoOutputAndKeepsTheOldOne) {
  ScratchDir dir;
  auto good = dir / "good.wmf";
  {
    PageWriter w;
    w.BeginPage(kA4);
    w.EndPage();
    w.Save(good);
  }
  auto bad = dir / "bad.wmf";
  // The temporary stream closes at the end of the statement, so the text is written before
  // RenderPdf opens the file.
  std::ofstream(bad) << "not a page";
  auto pdf = dir / "out.pdf";
  std::ofstream(pdf) << "older";
  std::vector<std::filesystem::path> pages{good, bad};
  EXPECT_THROW(RenderPdf(pages, pdf), PageFileError);
  std::ifstream in(pdf);
  std::string kept;
  in >> kept;
  EXPECT_EQ(kept, "older");
  EXPECT_FALSE(std::filesystem::exists(dir / "out.pdf.part"));
}

TEST(CairoPlayer, PngAndPostScriptAreWritten) {
  ScratchDir dir;
  auto file = dir / "p.wmf";
  PageWriter w;
  w.BeginPage(PageInfo{1440, 1440, 1440});
  w.Rectangle(Rect{0, 0, 720, 720}, Pen{0, 0, 5}, Brush{0x0000FF, 0});
  w.EndPage();
  w.Save(file);
  // The page states the resolution it was drawn at, in a pHYs chunk whose
  // check sum holds: 150 dpi is 5906 pixels a metre.
  RenderPng(file, dir / "p.png", 150);
  std::ifstream png(dir / "p.png", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(png)), std::istreambuf_iterator<char>());
  // 33 bytes are the 8-byte signature and the 25-byte IHDR chunk; 21 are a pHYs chunk with its 9
  // data bytes.
  ASSERT_GT(bytes.size(), 33u + 21u);
  EXPECT_EQ(bytes.substr(1, 3), "PNG");
  // PNG numbers are big-endian. The cast keeps bytes from 0x80 up from being sign-extended over
  // the higher bits.
  auto be32 = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  std::map<std::string, std::size_t> chunks;  // type -> offset
  // A chunk is length, type, data and check sum, so it takes 12 bytes beside its data. The first
  // follows the 8-byte signature.
  for (std::size_t at = 8; at + 12 <= bytes.size(); at += 12 + be32(at)) {
    const std::string type = bytes.substr(at + 4, 4);
    // emplace keeps the first offset of a type that recurs, as IDAT may.
    chunks.emplace(type, at);
    // The check sum covers type and data but not the length, hence 4 + length bytes from at + 4.
    EXPECT_EQ(be32(at + 8 + be32(at)), crc32(0, reinterpret_cast<const Bytef*>(bytes.data() + at + 4),
                                             static_cast<uInt>(4 + be32(at))))
        << type;
  }
  ASSERT_TRUE(chunks.count("pHYs")) << "no pHYs chunk";
  const std::size_t phys = chunks["pHYs"];
  // PNG wants pHYs ahead of the image data. With no IDAT the map would give 0 and the check would
  // fail.
  EXPECT_LT(phys, chunks["IDAT"]);
  EXPECT_EQ(be32(phys), 9u);
  // 150 / 0.0254 is 5905.5, rounded up; the chunk's data starts at +8.
  EXPECT_EQ(be32(phys + 8), 5906u);
  EXPECT_EQ(be32(phys + 12), 5906u);
  EXPECT_EQ(bytes[phys + 16], 1);  // metres
  std::vector<std::filesystem::path> pages{file};
  RenderPostScript(pages, dir / "p.ps");
  std::ifstream ps(dir / "p.ps");
  std::string first;
  std::getline(ps, first);
  EXPECT_EQ(first.substr(0, 4), "%!PS");
}

TEST(Dib, RoundTripsPixelsAndRejectsForeignDepths) {
  std::uint32_t px[6] = {0xFF112233, 0xFF445566, 0xFF778899, 0xFFAABBCC, 0xFFDDEEFF, 0xFF000000};
  auto dib = MakeDib(3, 2, px, 3, false);
  DibView v = ParseDib(dib);
  EXPECT_EQ(v.width, 3);
  EXPECT_EQ(v.height, 2);
  // At takes x, then y, and drops the top byte: At(2, 1) is px[1 * 3 + 2].
  EXPECT_EQ(v.At(0, 0), 0x112233u);
  EXPECT_EQ(v.At(2, 1), 0x000000u);
  EXPECT_EQ(v.At(0, 1), 0xAABBCCu);
  auto eight = dib;
  // Offset 14 is the bit depth in the 40-byte BITMAPINFOHEADER.
  PutU16(&eight[14], 8);
  EXPECT_THROW(ParseDib(eight), PageFileError);
  auto cut = dib;
  // Leaves 10 bytes behind the header, too few for six pixels.
  cut.resize(50);
  EXPECT_THROW(ParseDib(cut), PageFileError);
}

}  // namespace
}  // namespace tv::wmf
