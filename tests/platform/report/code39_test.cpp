// Texts in a Code 39 font: bars a scanner reads on every drawn output, the
// text itself on the outputs that show text.
#include "platform/report/code39.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/gen/page_files.h"
#include "platform/gen/pdf_generator.h"
#include "platform/gen/text_generator.h"
#include "platform/report/engine.h"
#include "platform/report/structure.h"
#include "platform/wmf/cairo_player.h"
#include "platform/wmf/fonts.h"
#include "tests/platform/wmf/test_support.h"
#include "tests/support/read_back.h"

namespace tv::report {
namespace {

using tv::testing::RunTool;
using tv::testing::Slurp;

TEST(Code39, GlyphsWithANarrowGapBetween) {
  // "*" alone: bar, space, bar, wide space, bar, space, wide bar, space, wide bar.
  const auto star = Code39("*");
  ASSERT_TRUE(star);
  EXPECT_EQ(star->modules, 15);  // six narrow elements, three wide
  ASSERT_EQ(star->bars.size(), 5u);
  EXPECT_EQ(star->bars[0].start, 0);
  EXPECT_EQ(star->bars[3].width, 3);
  // Two glyphs are two widths and the gap.
  EXPECT_EQ(Code39("*5")->modules, 31);
  // Lower case as the fonts draw it; a character without a glyph: none.
  EXPECT_EQ(Code39("*ab*")->bars.size(), Code39("*AB*")->bars.size());
  for (const char* no : {"", "*50_01*", "caf\xE9"}) EXPECT_FALSE(Code39(no)) << no;
}

TEST(Code39, FontsByName) {
  struct Case {
    const char* face;
    bool code39;
  };
  const Case cases[] = {{"3 of 9 Barcode", true},  {"Free 3 OF 9", true}, {"Code39", true},
                        {"CODE 39 Regular", true}, {"Arial", false},      {"Code 128", false}};
  for (const auto& c : cases) EXPECT_EQ(wmf::IsCode39Face(c.face), c.code39) << c.face;
}

// A ticket's barcode band: the job number between the start and stop
// characters in a barcode font, framed by a box on its edges (the bars keep
// their quiet zone inside it), and a text the font cannot draw.
constexpr const char* kTicket = R"({
  "kind": "report", "name": "TICKET", "units": "thousandths", "paper": 1,
  "at": [500, 500, 7500, 10000], "font": {"face": "Arial", "size": 10},
  "controls": [
    {"no": 2, "type": "detail", "at": [0, 0, 7500, 1500], "controls": [
      {"no": 20, "type": "box", "at": [0, 0, 5000, 700]},
      {"no": 21, "type": "string", "at": [0, 0, 5000, 700], "use": "BARCODE",
       "font": {"face": "3 of 9 Barcode", "size": 28}},
      {"no": 22, "type": "string", "at": [0, 900, 5000, 300], "use": "OTHER",
       "font": {"face": "Code39", "size": 12}} ]} ]})";

// The record the ticket's two fields print from.
struct TicketRow {
  char barcode[20];
  char other[20];
};

TEST(Code39, AScannerReadsTheBarsAndTextOutputsShowTheText) {
  if (RunTool({"zbarimg", "--version"}).status != 0) GTEST_SKIP() << "zbarimg (zbar-tools) is not installed";
  wmf::testing::ScratchDir dir;
  Report report = Report::FromJson(kTicket);
  TicketRow row;
  std::memset(&row, ' ', sizeof row);
  std::memcpy(row.barcode, "*5001*", 6);
  std::memcpy(row.other, "*50_01*", 7);
  report.Find(21)->ref = FieldRef{row.barcode, Kind::String, 0, 0, sizeof row.barcode};
  report.Find(22)->ref = FieldRef{row.other, Kind::String, 0, 0, sizeof row.other};
  PrintEngine engine(report, dir.path());
  engine.Open();
  engine.Print(2);
  engine.Close();
  const auto pages = engine.Pages();
  ASSERT_EQ(pages.size(), 1u);

  // The PDF, as a reader prints it, scans as the job number; the text the
  // font cannot draw prints as itself.
  gen::PDFReportGenerator pdf;
  pdf.Setup();
  ASSERT_TRUE(pdf.SetFileName((dir.path() / "ticket.pdf").string()));
  const auto written = pdf.Output(gen::PageFileSource(std::span<const std::filesystem::path>(pages)));
  ASSERT_EQ(written.size(), 1u);
  ASSERT_EQ(RunTool({"pdftoppm", "-r", "150", "-png", "-singlefile", written[0].string(),
                     (dir.path() / "ticket").string()})
                .status,
            0);
  const auto scanned = RunTool({"zbarimg", "-q", "--raw", (dir.path() / "ticket.png").string()});
  EXPECT_EQ(scanned.out, "5001\n");
  const std::string text = tv::testing::PdfText(written[0]);
  EXPECT_EQ(text.find("*5001*"), std::string::npos) << text;  // bars, not letters
  EXPECT_NE(text.find("*50_01*"), std::string::npos) << text;

  // Drawn straight from the page file, too.
  wmf::RenderPng(pages[0], dir.path() / "page.png", 150);
  EXPECT_EQ(RunTool({"zbarimg", "-q", "--raw", (dir.path() / "page.png").string()}).out, "5001\n");

  // The text output shows the text.
  gen::TextReportGenerator txt;
  txt.Setup();
  ASSERT_TRUE(txt.SetFileName((dir.path() / "ticket.txt").string()));
  const auto plain =
      Slurp(txt.Output(gen::PageFileSource(std::span<const std::filesystem::path>(pages))).at(0));
  EXPECT_NE(plain.find("*5001*"), std::string::npos) << plain;
  EXPECT_EQ(plain.find("\u2588"), std::string::npos) << plain;  // no bars drawn as blocks
}

}  // namespace
}  // namespace tv::report
