/*
 * Builds metafile pages in memory, saves them to a scratch folder and lets PageMarkerScanner look
 * for marked texts in them. ScanPage works on the file in place, so the tests check both what it
 * reports and what the file holds afterwards. That covers page size, marker order, positions, the
 * copy of the page handed back, and damaged records.
 */
#include "library/output/page_marker_scanner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/wmf/reader.h"
#include "platform/wmf/writer.h"
#include "tests/platform/wmf/test_support.h"

namespace tv::lib::output {
namespace {

using wmf::testing::ScratchDir;

// A Letter page with the texts at (x, y) in 1440ths of an inch.
std::vector<std::uint8_t> PageBytes(
    const std::vector<std::tuple<std::int32_t, std::int32_t, std::string>>& texts,
    std::size_t* last_text = nullptr) {
  wmf::PageWriter w;
  // 12240 by 15840 at 1440 to the inch is 8.5 by 11 inches, or 612 by 792 points, the sizes
  // expected further down.
  w.BeginPage(wmf::PageInfo{12240, 15840, 1440});
  wmf::Font font;
  font.face = "Arial";
  font.height = -200;
  for (const auto& [x, y, t] : texts) {
    w.Text(x, y, t, font, 0, wmf::TextAlign::Left, nullptr);
    // Overwritten for each text, so the caller ends up with the offset of the last one.
    if (last_text) *last_text = w.last_text_offset();
  }
  w.EndPage();
  return w.bytes();
}

std::string Save(const ScratchDir& dir, const std::string& name, const std::vector<std::uint8_t>& bytes) {
  const auto path = dir / name;
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before it is scanned.
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

std::vector<std::uint8_t> Load(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

// Gives the texts in record order, as a reader of the saved page would see them after the scan.
std::vector<std::string> Texts(const std::string& path) {
  std::vector<std::string> out;
  auto page = wmf::PageFile::Load(path);
  for (const auto& r : page.records())
    if (r.function == wmf::fn::ExtTextOut) out.emplace_back(page.Text(r).text);
  return out;
}

TEST(PageMarkerScanner, SizeFromTheHeaderOnly) {
  ScratchDir dir;
  const auto file = Save(dir, "p.wmf", PageBytes({{720, 720, "Hello"}}));
  PageMarkerScanner s;
  // A zero asks for the size from the header, while 500 is a given height. The nines show that the
  // margins are really written.
  double w = 0, h = 500, mx = 9, my = 9;
  EXPECT_EQ(s.ScanPage(file, 1, w, h, mx, my), 0);
  EXPECT_DOUBLE_EQ(w, 612);
  EXPECT_DOUBLE_EQ(h, 500);  // given sizes stay
  EXPECT_EQ(mx, 0);
  EXPECT_EQ(s.ObjectCount(), 0);
  const auto other = Save(dir, "x.wmf", std::vector<std::uint8_t>(64, 7));
  double w2 = 0, h2 = 0;
  EXPECT_EQ(s.ScanPage(other, 1, w2, h2, mx, my), -1);
  // A file that is not a page leaves the caller's size alone.
  EXPECT_EQ(w2, 0);
}

// Registration order decides, not length: with "#B" first, "#BMChapter one" matches it and keeps
// the M. The page text keeps its 14 characters, as blanks for types 1 and 2. For type 3 only the
// marker goes, the rest moves left and two blanks fill the end.
TEST(PageMarkerScanner, FirstRegisteredMarkerWinsAndIsRubbedOut) {
  ScratchDir dir;
  struct Case {
    std::vector<std::pair<std::int32_t, std::string>> markers;  // type, marker
    std::int32_t type;
    std::string text, shown;
  } cases[] = {
      {{{1, "#B"}, {2, "#BM"}}, 1, "MChapter one", std::string(14, ' ')},
      {{{2, "#BM"}, {1, "#B"}}, 2, "Chapter one", std::string(14, ' ')},
      {{{3, "#B"}}, 3, "MChapter one", "MChapter one  "},
  };
  for (const auto& c : cases) {
    const auto file = Save(dir, "m.wmf", PageBytes({{1440, 2880, "#BMChapter one"}, {720, 720, "plain"}}));
    PageMarkerScanner s;
    for (std::size_t i = 0; i < c.markers.size(); ++i)
      s.AddMarker(c.markers[i].first, static_cast<std::int32_t>(i + 1), c.markers[i].second);
    double w = 0, h = 0, mx, my;
    ASSERT_EQ(s.ScanPage(file, 3, w, h, mx, my), 0);
    ASSERT_EQ(s.ObjectCount(), 1);
    std::int32_t type, page, user;
    std::string text;
    double x, y;
    // Objects are numbered from 1, and y comes before x in the arguments.
    ASSERT_EQ(s.GetObject(1, type, page, text, 511, user, y, x), 0);
    EXPECT_EQ(type, c.type);
    EXPECT_EQ(page, 3);
    EXPECT_EQ(text, c.text);
    EXPECT_DOUBLE_EQ(x, 72);
    // The file counts down from the top in 1440ths, the result up from the bottom in points: 2880
    // / 20 = 144, so y is 792 - 144 = 648.
    EXPECT_DOUBLE_EQ(y, 792 - 144);
    EXPECT_EQ(s.GetObject(2, type, page, text, 511, user, y, x), -1);
    EXPECT_EQ(Texts(file), (std::vector<std::string>{c.shown, "plain"}));
  }
}

// The page handed on is the file as the scan leaves it: with its markers
// rubbed out, or untouched when none is looked for; a file that is no page
// hands on nothing.
TEST(PageMarkerScanner, KeptPageIsTheFileAsLeft) {
  ScratchDir dir;
  for (const bool markers : {false, true}) {
    const auto file = Save(dir, "k.wmf", PageBytes({{1440, 2880, "#BChapter"}, {720, 720, "plain"}}));
    PageMarkerScanner s;
    if (markers) s.AddMarker(1, 1, "#B");
    std::vector<std::uint8_t> kept(3, 9);  // what it held before goes
    double w = 0, h = 0, mx, my;
    ASSERT_EQ(s.ScanPage(file, 1, w, h, mx, my, &kept), 0);
    EXPECT_EQ(kept, Load(file)) << markers;
    EXPECT_EQ(Texts(file)[0], markers ? std::string(9, ' ') : "#BChapter");
    EXPECT_DOUBLE_EQ(w, 612);
  }
  const auto other = Save(dir, "x.wmf", std::vector<std::uint8_t>(64, 7));
  PageMarkerScanner s;
  std::vector<std::uint8_t> kept(3, 9);
  double w = 0, h = 0, mx, my;
  EXPECT_EQ(s.ScanPage(other, 1, w, h, mx, my, &kept), -1);
  EXPECT_TRUE(kept.empty());
}

TEST(PageMarkerScanner, FileNameMarkerAddsNoObject) {
  ScratchDir dir;
  const auto file = Save(dir, "f.wmf", PageBytes({{720, 720, "@@Fout.pdf  "}}));
  PageMarkerScanner s;
  s.AddMarker(PageMarkerScanner::kFileName, 0, "@@");
  double w = 0, h = 0, mx, my;
  ASSERT_EQ(s.ScanPage(file, 1, w, h, mx, my), 0);
  EXPECT_EQ(s.ObjectCount(), 0);
  // The text is kept without its marker and without the blanks at its end.
  EXPECT_EQ(s.LastFileText(), "Fout.pdf");
}

TEST(PageMarkerScanner, BoxOriginAndSignedPositions) {
  ScratchDir dir;
  std::size_t text_at = 0;
  auto bytes = PageBytes({{-100, 300, "#Bx"}}, &text_at);
  // The bounding box starts at (-720, 360): positions are taken from it.
  wmf::PutU16(bytes.data() + 6, static_cast<std::uint16_t>(-720));
  wmf::PutU16(bytes.data() + 8, 360);
  const auto file = Save(dir, "o.wmf", bytes);
  PageMarkerScanner s;
  s.AddMarker(1, 1, "#B");
  // Both sizes are given, so the changed box does not alter the height used for the position.
  double w = 612, h = 792, mx, my;
  ASSERT_EQ(s.ScanPage(file, 1, w, h, mx, my), 0);
  ASSERT_EQ(s.ObjectCount(), 1);
  // This gives 31. An x of -100 read as unsigned would land far off the page.
  EXPECT_DOUBLE_EQ(s.WMFOBJQ[0].XPOS, (-100 + 720) / 20.0);
  // The text lies above the top of the box, so y is 792 + 3 = 795, more than the page height.
  EXPECT_DOUBLE_EQ(s.WMFOBJQ[0].YPOS, 792 - (300 - 360) / 20.0);
}

TEST(PageMarkerScanner, DamagedRecordsEndTheWalkAndNothingIsWrittenPastThem) {
  ScratchDir dir;
  std::size_t text_at = 0;
  const auto good = PageBytes({{720, 720, "#Bx"}}, &text_at);
  // A text record has 14 bytes before its characters. Its length is at the start and its character
  // count at byte 10.
  const std::size_t record = text_at - 14;
  struct Case {
    const char* what;
    // Counted in 16-bit words. Zero means the case leaves the length as it was written.
    std::uint32_t words;  // the text record's length field
    std::uint16_t count;  // its character count
    bool truncate;        // the file ends inside the record
    int objects;
  } cases[] = {
      {"length under its head", 2, 3, false, 0},
      {"length past the end of the file", 0x7FFFFFFF, 3, false, 0},
      {"count past the record", 0, 2000, false, 1},
      {"file cut inside the record", 0, 3, true, 0},
  };
  for (const auto& c : cases) {
    auto bytes = good;
    if (c.words) wmf::PutU32(bytes.data() + record, c.words);
    wmf::PutU16(bytes.data() + record + 10, c.count);
    // Cuts right after the character count, so the record's length now points past the end of the
    // file.
    if (c.truncate) bytes.resize(record + 12);
    const auto file = Save(dir, "d.wmf", bytes);
    PageMarkerScanner s;
    s.AddMarker(1, 1, "#B");
    double w = 0, h = 0, mx, my;
    // Damage inside the page is not an error: the scan returns 0 with what it found up to there.
    EXPECT_EQ(s.ScanPage(file, 1, w, h, mx, my), 0) << c.what;
    EXPECT_EQ(s.ObjectCount(), c.objects) << c.what;
    const auto after = Load(file);
    ASSERT_EQ(after.size(), bytes.size()) << c.what;
    // Only the marked characters inside the record may change.
    for (std::size_t i = 0; i < after.size(); ++i)
      if (i < text_at || i >= text_at + 4) {
        EXPECT_EQ(after[i], bytes[i]) << c.what << " byte " << i;
      }
  }
}

TEST(PageMarkerScanner, ParseAllRecordsEveryTextAndChangesNothing) {
  ScratchDir dir;
  const auto bytes = PageBytes({{720, 720, "one"}, {720, 1440, "two"}});
  const auto file = Save(dir, "a.wmf", bytes);
  PageMarkerScanner s;
  // No marker is registered, so both objects come from this switch alone, and with nothing to rub
  // out the file stays the same byte for byte.
  s.PARSEALL = 1;
  double w = 0, h = 0, mx, my;
  ASSERT_EQ(s.ScanPage(file, 1, w, h, mx, my), 0);
  ASSERT_EQ(s.ObjectCount(), 2);
  EXPECT_EQ(s.WMFOBJQ[1].TEXTFIELD, "two");
  EXPECT_EQ(Load(file), bytes);
}

}  // namespace
}  // namespace tv::lib::output
