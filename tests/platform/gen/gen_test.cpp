// Each generator over the three-page fixture, read back as a user would.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/gen/html_generator.h"
#include "platform/gen/output_file.h"
#include "platform/gen/page_files.h"
#include "platform/gen/pdf_generator.h"
#include "platform/gen/text_generator.h"
#include "platform/gen/xlsx_generator.h"
#include "platform/os/os.h"
#include "platform/os/run_files.h"
#include "platform/wmf/dib.h"
#include "platform/wmf/writer.h"
#include "tests/platform/gen/gen_fixture.h"

namespace tv::gen {
namespace {

using testing::LabourPages;
using testing::RunTool;
using testing::Slurp;

class GeneratorTest : public testing::ScratchDir {
 protected:
  std::string PdfText(const std::filesystem::path& f) {
    return RunTool({"pdftotext", "-enc", "UTF-8", f.string(), "-"}).out;
  }
  std::string SheetXml(const std::filesystem::path& f) {
    return RunTool({"unzip", "-p", f.string(), "xl/worksheets/sheet1.xml"}).out;
  }
  RecordedPages pages_ = LabourPages();
};

TEST_F(GeneratorTest, PdfAllMarkedAndOnePage) {
  PDFReportGenerator gen;
  gen.Setup();
  gen.SetDocumentInfo("Labour report", "Tolvan", "PrintLabour", "Labour report", "", "");
  struct Case {
    std::vector<std::size_t> pages;
    std::vector<const char*> present, absent;
  };
  const Case cases[] = {
      {{0, 1, 2}, {"L001", "L010", "L015"}, {}},
      {{0, 2}, {"L001", "L015", "Page 1 of 3", "Page 3 of 3"}, {"L006", "Page 2 of 3"}},
      {{1}, {"L006", "L010"}, {"L005", "L011"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    const auto file = dir_ / ("out" + std::to_string(++n));
    ASSERT_TRUE(gen.SetFileName(file.string()));
    const auto written = gen.Output(SelectedPages(pages_, c.pages));
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].extension(), ".pdf");
    EXPECT_EQ(RunTool({"qpdf", "--check", written[0].string()}).status, 0);
    const auto info = RunTool({"pdfinfo", written[0].string()}).out;
    EXPECT_TRUE(std::regex_search(info, std::regex("Pages: +" + std::to_string(c.pages.size()) + "\n")))
        << info;
    EXPECT_TRUE(std::regex_search(info, std::regex("Author: +Tolvan\n")));
    const auto text = PdfText(written[0]);
    for (auto* s : c.present) EXPECT_NE(text.find(s), std::string::npos) << s;
    for (auto* s : c.absent) EXPECT_EQ(text.find(s), std::string::npos) << s;
  }
}

TEST_F(GeneratorTest, PdfPagesAsParentBookmarks) {
  PDFReportGenerator gen;
  gen.SetPagesAsParentBookmark(true);
  gen.AddBookmark("Guillotine", 2);
  gen.AddBookmark("Nowhere", 9);  // beyond the document: left out
  ASSERT_TRUE(gen.SetFileName((dir_ / "bm.pdf").string()));
  const auto file = gen.Output(pages_).at(0);
  const auto json = RunTool({"qpdf", "--json", "--json-key=outlines", file.string()}).out;
  for (auto* t : {"\"Page 1\"", "\"Page 3\"", "\"Guillotine\""})
    EXPECT_NE(json.find(t), std::string::npos) << t;
  EXPECT_EQ(json.find("Nowhere"), std::string::npos);
}

TEST_F(GeneratorTest, WithoutANameTheAskerAnswersAndABlankAnswerWritesNothing) {
  PDFReportGenerator gen;
  ASSERT_TRUE(gen.SetFileName(""));
  EXPECT_THROW(gen.Output(pages_), GenError);  // nobody to ask
  std::string asked;
  SetFileNameAsker([&](const ReportGenerator& g) {
    asked = g.DisplayName();
    return (dir_ / "asked").string();
  });
  EXPECT_EQ(gen.Output(pages_), std::vector<std::filesystem::path>{dir_ / "asked.pdf"});
  EXPECT_EQ(asked, "PDF");
  SetFileNameAsker([](const ReportGenerator&) { return std::string(); });
  EXPECT_TRUE(gen.Output(pages_).empty());
  SetFileNameAsker(nullptr);
}

TEST_F(GeneratorTest, BackslashesSeparateFoldersAndNoPagesIsAnError) {
  TextReportGenerator gen;
  ASSERT_TRUE(gen.SetFileName((dir_ / "sub").string() + "\\labour"));
  EXPECT_EQ(gen.FileName(), (dir_ / "sub" / "labour.txt").string());
  RecordedPages none;
  EXPECT_THROW(gen.Output(none), GenError);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "sub" / "labour.txt"));
}

TEST_F(GeneratorTest, TextLaysRowsOnAGridWithTheConfiguredStrings) {
  RecordedPages rec;
  rec.BeginPage({12240, 15840, 1440});
  rec.Rectangle({720, 700, 4320, 1700}, {0, 0, 0}, {0, 1});
  rec.Text(1000, 1000, "Boxed", testing::Arial(), 0, wmf::TextAlign::Left, nullptr);
  rec.Text(5000, 1000, "\xFE", wmf::Font{"Wingdings", 200}, 0, wmf::TextAlign::Left, nullptr);
  rec.Text(5500, 1000, "\xA8", wmf::Font{"Wingdings", 200}, 0, wmf::TextAlign::Left, nullptr);
  rec.Rectangle({720, 2000, 2160, 2300}, {0, 0, 5}, {0x999999, 0});
  rec.EndPage();
  TextReportGenerator gen;
  gen.Setup();
  gen.SetPageLength(0);
  gen.SetCheckBoxStrings("[X]", "[_]");
  gen.SetLineStrings("|", "|", "-", "-", "/", "\\", "\\", "/");
  gen.SetFillStrings(" ", "\xB0", "\xB1", "\xB2", "\xDB");
  ASSERT_TRUE(gen.SetFileName((dir_ / "box.txt").string()));
  const auto text = Slurp(gen.Output(rec).at(0));
  // 720 units is column 8 at sixteen to the inch; 4320 is column 48.
  const std::string top = "        /" + std::string(39, '-') + "\\\n";
  EXPECT_NE(text.find(top), std::string::npos) << text;
  EXPECT_NE(text.find("        |  Boxed"), std::string::npos) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex(R"re(\| +\[X\] +\[_\]\n)re"))) << text;
  EXPECT_NE(text.find("        \\" + std::string(39, '-') + "/\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\xE2\x96\x92\xE2\x96\x92"), std::string::npos) << text;  // medium shade, UTF-8
}

// Check boxes as the report engine draws them: a small hollow square
// beside the label, crossed corner to corner when ticked. The text reads
// each one's state; a larger square of the design stays a box.
TEST_F(GeneratorTest, TextShowsEachCheckBoxsState) {
  RecordedPages rec;
  rec.BeginPage({12240, 15840, 1440});
  auto check_box = [&](std::int32_t x, std::int32_t y, const char* label, bool ticked) {
    const std::int32_t side = 160, by = y + 34;
    const wmf::Pen pen{0, 0, 0};
    rec.Rectangle({x, by, x + side, by + side}, pen, {0xFFFFFF, 1});
    if (ticked) {
      rec.Line(x, by, x + side, by + side, pen);
      rec.Line(x, by + side, x + side, by, pen);
    }
    rec.Text(x + side + side / 2, y, label, testing::Arial(), 0, wmf::TextAlign::Left, nullptr);
  };
  check_box(720, 1000, "Ignore extra costs", false);
  check_box(720, 1400, "Custom commission", true);
  check_box(5000, 1400, "", true);  // a box without a label
  rec.Rectangle({720, 2000, 4320, 3000}, {0, 0, 0}, {0xFFFFFF, 1});
  rec.EndPage();
  TextReportGenerator gen;
  gen.Setup();
  gen.SetPageLength(0);
  gen.SetCheckBoxStrings("[X]", "[_]");
  gen.SetLineStrings("|", "|", "-", "-", "/", "\\", "\\", "/");
  ASSERT_TRUE(gen.SetFileName((dir_ / "checks.txt").string()));
  const auto text = Slurp(gen.Output(rec).at(0));
  EXPECT_TRUE(std::regex_search(text, std::regex(R"re((^|\n) {8}\[_\] Ignore extra costs\n)re"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex(R"re(\n {8}\[X\] Custom commission +\[X\]\n)re"))) << text;
  EXPECT_EQ(text.find("/\\\n"), std::string::npos) << text;  // no outline of a check box
  EXPECT_NE(text.find("        /" + std::string(39, '-') + "\\\n"), std::string::npos) << text;
}

// The HTML and the spreadsheet keep no drawing: a check box the report
// engine draws is the word of its state, "Yes" ticked and "No" not, in a
// cell of its own under the heading over it (a column a sheet's filter
// offers both words of), and a labelled one's word stands before its label.
TEST_F(GeneratorTest, HtmlAndSpreadsheetGiveEachCheckBoxsStateAsAWord) {
  RecordedPages rec;
  rec.BeginPage({15840, 12240, 1440});
  const auto check_box = [&](std::int32_t x, std::int32_t y, bool ticked) {
    const std::int32_t side = 126, by = y + 27;
    const wmf::Pen pen{0, 0, 0};
    rec.Rectangle({x, by, x + side, by + side}, pen, {0xFFFFFF, 1});
    if (ticked) {
      rec.Line(x, by, x + side, by + side, pen);
      rec.Line(x, by + side, x + side, by, pen);
    }
  };
  rec.Text(720, 1000, "Job-no", testing::Arial(160, 700), 0, wmf::TextAlign::Left, nullptr);
  rec.Text(2400, 1000, "Client", testing::Arial(160, 700), 0, wmf::TextAlign::Left, nullptr);
  rec.Text(10680, 1000, "Appr?", testing::Arial(160, 700), 0, wmf::TextAlign::Left, nullptr);
  for (int r = 0; r < 2; ++r) {
    const std::int32_t y = 1300 + r * 200;
    rec.Text(720, y, std::to_string(998 + r), testing::Arial(160), 0, wmf::TextAlign::Left, nullptr);
    rec.Text(2400, y, "ACME", testing::Arial(160), 0, wmf::TextAlign::Left, nullptr);
    check_box(10750, y, r == 0);
  }
  check_box(720, 2000, false);
  rec.Text(720 + 189, 2000, "Ignore extra costs", testing::Arial(160), 0, wmf::TextAlign::Left, nullptr);
  rec.EndPage();

  HTMLReportGenerator html;
  html.SetSingleFile(true);
  ASSERT_TRUE(html.SetFileName((dir_ / "checks.html").string()));
  const auto page = Slurp(html.Output(rec).at(0));
  // The heading's cell and the two states' are each the last of their rows.
  EXPECT_NE(page.find("<td><b>Appr?</b></td></tr>"), std::string::npos) << page;
  EXPECT_TRUE(std::regex_search(
      page, std::regex(R"re(<td>998</td>(<td></td>)*<td>ACME</td>(<td></td>)*<td>Yes</td></tr>)re")))
      << page;
  EXPECT_TRUE(std::regex_search(
      page, std::regex(R"re(<td>999</td>(<td></td>)*<td>ACME</td>(<td></td>)*<td>No</td></tr>)re")))
      << page;
  EXPECT_NE(page.find("<tr><td>No</td><td>Ignore extra costs</td>"), std::string::npos) << page;

  SpreadsheetReportGenerator xlsx;
  ASSERT_TRUE(xlsx.SetFileName((dir_ / "checks.xlsx").string()));
  const auto sheet = SheetXml(xlsx.Output(rec).at(0));
  std::smatch heading;
  ASSERT_TRUE(std::regex_search(sheet, heading, std::regex(R"re(<c r="([A-Z]+)1"[^>]*><is><t>Appr\?</t>)re")))
      << sheet;
  const std::string column = heading[1];
  for (const auto& [row, word] : {std::pair{"2", "Yes"}, {"3", "No"}})
    EXPECT_TRUE(std::regex_search(
        sheet, std::regex("<c r=\"" + column + row + "\"[^>]*t=\"inlineStr\"><is><t>" + word + "</t>")))
        << column << row << " " << word << "\n"
        << sheet;
  EXPECT_TRUE(std::regex_search(sheet, std::regex(R"re(<c r="A4"[^>]*><is><t>No</t>)re"))) << sheet;
}

TEST_F(GeneratorTest, TextPagesLengthMarginsAndSeparateFiles) {
  TextReportGenerator gen;
  gen.SetMargins(2, 1, 0, 0);
  gen.SetPageLength(30);
  ASSERT_TRUE(gen.SetFileName((dir_ / "labour.txt").string()));
  const auto one = Slurp(gen.Output(pages_).at(0));
  EXPECT_EQ(std::count(one.begin(), one.end(), '\n'), 90);
  EXPECT_NE(one.find("\n          L001"), std::string::npos) << one;  // 2 margin + column 8
  EXPECT_NE(one.find("Guillotine \xC3\xA9tude 1"), std::string::npos);
  gen.SetPagesAsSeparateFiles(true);
  const auto files = gen.Output(SelectedPages(pages_, {0, 2}));
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[1].filename(), "labour_2.txt");
  EXPECT_NE(Slurp(files[1]).find("L015"), std::string::npos);
  EXPECT_EQ(Slurp(files[1]).find("L005"), std::string::npos);
}

TEST_F(GeneratorTest, HtmlPageFilesWithNavigation) {
  HTMLReportGenerator gen;
  gen.Setup();
  gen.SetDocumentName("Corvel Report");
  gen.SetNavigationTexts("First", "Last", "Next", "Prior", "Select Page", "Page_", "Load Page");
  gen.SetSubDirectories(true, "_Files", "_Images");
  gen.SetSingleFile(false);
  ASSERT_TRUE(gen.SetFileName((dir_ / "labour").string()));
  const auto files = gen.Output(pages_);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0], dir_ / "labour.html");
  EXPECT_EQ(files[2], dir_ / "labour_Files" / "labour_Page_3.html");
  const auto first = Slurp(files[0]);
  for (auto* s : {"<title>Corvel Report</title>", ">First<", ">Next<", ">Last<", "Select Page", ">Load Page<",
                  "href=\"labour_Files/labour_Page_2.html\"", "L001", "Guillotine \xC3\xA9tude 1"})
    EXPECT_NE(first.find(s), std::string::npos) << s;
  EXPECT_EQ(first.find(">Prior<"), std::string::npos);  // nothing before the first page
  const auto third = Slurp(files[2]);
  EXPECT_NE(third.find("href=\"../labour.html\""), std::string::npos);
  EXPECT_NE(third.find("href=\"labour_Page_2.html\">Prior<"), std::string::npos);
  EXPECT_NE(third.find("<td class=\"r\">25.50</td>"), std::string::npos) << third;
}

// A picture shows at its place's size on the page (2.4 by 1.6 inches is 230
// by 154 CSS pixels), not at the few pixels its bitmap has; one enlarged so
// keeps its square pixels (a browser would blur them into a gradient), one
// shown at its own size or smaller is left to the browser.
TEST_F(GeneratorTest, HtmlPicturesAtTheSizeOfTheirPlace) {
  const struct {
    int pixels;  // the bitmap's width and height
    bool crisp;
  } cases[] = {{2, true}, {300, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pixels);
    RecordedPages rec;
    rec.BeginPage({12240, 15840, 1440});
    rec.Text(720, 720, "Imposition", testing::Arial(), 0, wmf::TextAlign::Left, nullptr);
    std::vector<std::uint32_t> px(static_cast<std::size_t>(c.pixels * c.pixels), 0xFF000000);
    for (std::size_t i = 0; i < px.size(); i += 3) px[i] = 0xFFFFFFFF;
    const auto dib = wmf::MakeDib(c.pixels, c.pixels, px.data(), c.pixels, false);
    rec.Image({720, 1000, 720 + 3456, 1000 + 2304}, dib);
    rec.EndPage();
    HTMLReportGenerator html;
    html.SetSingleFile(true);
    ASSERT_TRUE(html.SetFileName((dir_ / "pictures.html").string()));
    const auto page = Slurp(html.Output(rec).at(0));
    EXPECT_TRUE(std::regex_search(page, std::regex(R"re(<img [^>]*width="230" height="154")re"))) << page;
    EXPECT_EQ(std::regex_search(page, std::regex(R"re(<img [^>]*style="image-rendering: pixelated")re")),
              c.crisp)
        << page;
  }
}

TEST_F(GeneratorTest, HtmlSingleFileEscapesAndAnchors) {
  RecordedPages rec;
  rec.BeginPage({12240, 15840, 1440});
  rec.Text(720, 720, "<script>&", testing::Arial(), 0, wmf::TextAlign::Left, nullptr);
  rec.EndPage();
  rec.BeginPage({12240, 15840, 1440});
  rec.Text(720, 720, "two", testing::Arial(), 0, wmf::TextAlign::Left, nullptr);
  rec.EndPage();
  HTMLReportGenerator gen;
  gen.SetSingleFile(true);
  ASSERT_TRUE(gen.SetFileName((dir_ / "one.html").string()));
  const auto files = gen.Output(rec);
  ASSERT_EQ(files.size(), 1u);
  const auto html = Slurp(files[0]);
  EXPECT_NE(html.find("&lt;script&gt;&amp;"), std::string::npos);
  EXPECT_NE(html.find("id=\"Page_2\""), std::string::npos);
  EXPECT_NE(html.find("href=\"#Page_2\">Next<"), std::string::npos);
}

TEST_F(GeneratorTest, SpreadsheetCellsFromTheLayout) {
  SpreadsheetReportGenerator gen;
  gen.Setup();
  ASSERT_TRUE(gen.SetFileName((dir_ / "Labour_report").string()));
  EXPECT_EQ(gen.EXCELFILENAME, (dir_ / "Labour_report.xlsx").string());
  const auto file = gen.Output(pages_).at(0);
  const auto sheet = SheetXml(file);
  ASSERT_FALSE(sheet.empty());
  // Header once (title row 1, heads row 2), then fifteen labour rows, no page footers.
  EXPECT_NE(sheet.find("<c r=\"A2\""), std::string::npos);
  EXPECT_NE(sheet.find("<t>Code</t>"), std::string::npos) << sheet.substr(0, 2000);
  EXPECT_NE(sheet.find("<t>L015</t>"), std::string::npos);
  EXPECT_EQ(sheet.find("Page 1 of 3"), std::string::npos);
  auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (auto at = sheet.find(what); at != std::string::npos; at = sheet.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<t>Code</t>"), 1u);
  EXPECT_EQ(count("<t>Labour list</t>"), 1u);
  // Codes stay texts in column A, rates are numbers in column C, row 17 last.
  EXPECT_TRUE(std::regex_search(sheet, std::regex(R"re(<c r="A17"[^>]*t="inlineStr"><is><t>L015</t>)re")))
      << sheet;
  EXPECT_TRUE(std::regex_search(sheet, std::regex(R"re(<c r="C3"[^>]*><v>11.5</v>)re"))) << sheet;
  EXPECT_TRUE(std::regex_search(
      sheet, std::regex("<c r=\"B3\"[^>]*t=\"inlineStr\"><is><t>Guillotine \xC3\xA9tude 1</t>")));
  EXPECT_EQ(sheet.find("r=\"A18\""), std::string::npos);
}

TEST_F(GeneratorTest, SpreadsheetHeaderAndFooterInclusion) {
  struct Case {
    std::uint8_t header, footer;
    std::size_t heads, footers;
  };
  const Case cases[] = {{kIncludeOnce, kIncludeNever, 1, 0},
                        {kIncludeEveryPage, kIncludeOnce, 3, 1},
                        {kIncludeNever, kIncludeEveryPage, 0, 3}};
  for (const auto& c : cases) {
    SpreadsheetReportGenerator gen;
    gen.INCLUDEHEADER = c.header;
    gen.INCLUDEFOOTER = c.footer;
    ASSERT_TRUE(gen.SetFileName((dir_ / "hf.xlsx").string()));
    const auto sheet = SheetXml(gen.Output(pages_).at(0));
    auto count = [&](const std::string& what) {
      std::size_t n = 0;
      for (auto at = sheet.find(what); at != std::string::npos; at = sheet.find(what, at + 1)) ++n;
      return n;
    };
    EXPECT_EQ(count("<t>Code</t>"), c.heads) << int(c.header);
    EXPECT_EQ(count(" of 3</t>"), c.footers) << int(c.footer);
    EXPECT_EQ(count("<t>L0"), 15u);
  }
}

TEST_F(GeneratorTest, SpreadsheetDatesAreDateCells) {
  RecordedPages rec;
  rec.BeginPage({11906, 16838, 1440});
  rec.Text(720, 1200, "Job", testing::Arial(180, 700), 0, wmf::TextAlign::Left, nullptr);
  rec.Text(3000, 1200, "Date", testing::Arial(180, 700), 0, wmf::TextAlign::Left, nullptr);
  rec.Text(720, 1500, "5001", testing::Arial(180), 0, wmf::TextAlign::Left, nullptr);
  rec.Text(3000, 1500, "31/03/2025", testing::Arial(180), 0, wmf::TextAlign::Left, nullptr);
  rec.Text(720, 1800, "5002", testing::Arial(180), 0, wmf::TextAlign::Left, nullptr);
  rec.Text(3000, 1800, "31/04/2025", testing::Arial(180), 0, wmf::TextAlign::Left, nullptr);
  rec.EndPage();
  SpreadsheetReportGenerator xlsx;
  ASSERT_TRUE(xlsx.SetFileName((dir_ / "dates.xlsx").string()));
  const auto file = xlsx.Output(rec).at(0);
  const auto sheet = SheetXml(file);
  // 31 March 2025 is day 45747 of the spreadsheet's calendar, shown as printed.
  std::smatch m;
  ASSERT_TRUE(std::regex_search(sheet, m, std::regex(R"re(<c r="B2" s="(\d+)"><v>45747</v>)re"))) << sheet;
  const auto styles = RunTool({"unzip", "-p", file.string(), "xl/styles.xml"}).out;
  EXPECT_NE(styles.find("formatCode=\"dd/mm/yyyy\""), std::string::npos) << styles;
  // A day the month does not have stays the text it was.
  EXPECT_TRUE(
      std::regex_search(sheet, std::regex(R"re(<c r="B3"[^>]*t="inlineStr"><is><t>31/04/2025</t>)re")))
      << sheet;
}

// Columns as wide as their widest cell in the sheet's own 11-point font,
// however small the page printed them: in that font a digit is one column
// unit and no figure, sign or separator is wider, so a column of at least
// its figures' count and a cell's margin shows them whole, never as ###.
TEST_F(GeneratorTest, SpreadsheetColumnsHoldTheirWidestCellInTheSheetsFont) {
  RecordedPages rec;
  rec.BeginPage({11906, 16838, 1440});
  const std::vector<std::vector<std::string>> rows = {{"Job", "Required", "Price"},
                                                      {"5001", "31/03/2025",
                                                       "\xA3"
                                                       "12,345.67"},
                                                      {"5002", "01/04/2025",
                                                       "\xA3"
                                                       "-9.50"}};
  const int x[] = {720, 1300, 2700};
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < 3; ++c)
      rec.Text(x[c] + (c == 2 ? 900 : 0), 1200 + static_cast<int>(r) * 200, rows[r][c],
               testing::Arial(160, r == 0 ? 700 : 400), 0,
               c == 2 ? wmf::TextAlign::Right : wmf::TextAlign::Left, nullptr);
  rec.EndPage();
  SpreadsheetReportGenerator xlsx;
  ASSERT_TRUE(xlsx.SetFileName((dir_ / "widths.xlsx").string()));
  const auto sheet = SheetXml(xlsx.Output(rec).at(0));
  std::map<int, double> widths;
  const std::regex col(R"re(<col min="(\d+)" max="(\d+)" width="([0-9.]+)")re");
  for (auto it = std::sregex_iterator(sheet.begin(), sheet.end(), col); it != std::sregex_iterator(); ++it)
    for (int c = std::stoi((*it)[1]); c <= std::stoi((*it)[2]); ++c) widths[c] = std::stod((*it)[3]);
  const std::pair<int, std::size_t> needs[] = {{1, 4}, {2, 10}, {3, 10}};  // column, its longest figure
  for (const auto& [c, chars] : needs) EXPECT_GE(widths[c], static_cast<double>(chars) + 0.7) << c << sheet;
}

// A percentage is its fraction with a percent format (a formula sees 0.28
// where the report printed 28.00%), a time of day a time cell shown as it
// was printed, and the sheet is named after its report.
TEST_F(GeneratorTest, SpreadsheetPercentagesAreFractionsAndTimesAreTimes) {
  RecordedPages rec;
  rec.BeginPage({11906, 16838, 1440});
  rec.Text(720, 1200, "Margin", testing::Arial(180, 700), 0, wmf::TextAlign::Left, nullptr);
  rec.Text(3000, 1200, "Start", testing::Arial(180, 700), 0, wmf::TextAlign::Left, nullptr);
  rec.Text(720, 1500, "28.00%", testing::Arial(180), 0, wmf::TextAlign::Left, nullptr);
  rec.Text(3000, 1500, "10:30", testing::Arial(180), 0, wmf::TextAlign::Left, nullptr);
  rec.EndPage();
  SpreadsheetReportGenerator xlsx;
  ASSERT_TRUE(xlsx.SetFileName((dir_ / "Margins_report.xlsx").string()));
  const auto file = xlsx.Output(rec).at(0);
  const auto sheet = SheetXml(file);
  const auto styles = RunTool({"unzip", "-p", file.string(), "xl/styles.xml"}).out;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(sheet, m, std::regex(R"re(<c r="A2" s="(\d+)"><v>([0-9.]+)</v>)re")))
      << sheet;
  EXPECT_DOUBLE_EQ(std::stod(m[2]), 0.28);
  EXPECT_NE(styles.find("formatCode=\"0.00%\""), std::string::npos) << styles;
  // 10:30 is 0.4375 of a day.
  ASSERT_TRUE(std::regex_search(sheet, m, std::regex(R"re(<c r="B2" s="(\d+)"><v>([0-9.]+)</v>)re")))
      << sheet;
  EXPECT_DOUBLE_EQ(std::stod(m[2]), 0.4375);
  EXPECT_NE(styles.find("formatCode=\"hh:mm\""), std::string::npos) << styles;
  const auto book = RunTool({"unzip", "-p", file.string(), "xl/workbook.xml"}).out;
  EXPECT_NE(book.find("<sheet name=\"Margins_report\""), std::string::npos) << book;
}

TEST_F(GeneratorTest, SpreadsheetHeaderWithThePageNumberGoesInOnce) {
  RecordedPages rec;
  for (int p = 1; p <= 3; ++p) {
    rec.BeginPage({11906, 16838, 1440});
    rec.Text(720, 500, "Estimate enquiry", testing::Arial(280, 700), 0, wmf::TextAlign::Left, nullptr);
    rec.Text(8000, 500, "Page:", testing::Arial(), 0, wmf::TextAlign::Left, nullptr);
    rec.Text(9000, 500, std::to_string(p), testing::Arial(), 0, wmf::TextAlign::Right, nullptr);
    rec.Text(720, 1000, "Code", testing::Arial(200, 700), 0, wmf::TextAlign::Left, nullptr);
    rec.Text(720, 1400, "Q" + std::to_string(p), testing::Arial(), 0, wmf::TextAlign::Left, nullptr);
    rec.EndPage();
  }
  SpreadsheetReportGenerator xlsx;
  ASSERT_TRUE(xlsx.SetFileName((dir_ / "numbered.xlsx").string()));
  const auto sheet = SheetXml(xlsx.Output(rec).at(0));
  auto count = [&](const std::string& what) {
    std::size_t n = 0;
    for (auto at = sheet.find(what); at != std::string::npos; at = sheet.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("<t>Estimate enquiry</t>"), 1u) << sheet;
  EXPECT_EQ(count("<t>Code</t>"), 1u) << sheet;
  for (const char* row : {"<t>Q1</t>", "<t>Q2</t>", "<t>Q3</t>"}) EXPECT_EQ(count(row), 1u) << row << sheet;
}

// A wizard report's page: a title, the date and the page number between and
// over the columns, the
// headings Job and Status (left), Qty (right-aligned, ending at 5200) and
// Total (ending at 7000), its jobs, a group's bold count under Qty after its
// label, and its bold total under Total on the next row.
RecordedPages WizardPages() {
  RecordedPages rec;
  rec.BeginPage({11906, 16838, 1440});
  auto put = [&](int x, int y, const std::string& text, bool bold, wmf::TextAlign align) {
    rec.Text(x, y, text, testing::Arial(180, bold ? 700 : 400), 0, align, nullptr);
  };
  const auto left = wmf::TextAlign::Left, right = wmf::TextAlign::Right;
  put(720, 600, "Jobs by status", true, left);
  put(3300, 600, "Date:", false, left);
  put(3900, 600, "16/12/2026", false, left);
  put(4600, 600, "Page:", false, left);
  put(7000, 600, "1", false, right);
  put(720, 1000, "Job", true, left);
  put(2400, 1000, "Status", true, left);
  put(5200, 1000, "Qty", true, right);
  put(7000, 1000, "Total", true, right);
  const char* rows[][4] = {{"6101", "Active", "500", "1,250.00"}, {"6102", "Active", "250", "310.50"}};
  int y = 1300;
  for (const auto& r : rows) {
    put(720, y, r[0], false, left);
    put(2400, y, r[1], false, left);
    put(5200, y, r[2], false, right);
    put(7000, y, r[3], false, right);
    y += 250;
  }
  put(720, y, "Status: Active", true, left);
  put(3300, y, "Count:", true, left);
  put(5200, y, "2", true, right);
  put(7000, y + 250, "1,560.50", true, right);
  rec.EndPage();
  return rec;
}

// Told its columns, the workbook has those alone, next to each other: a
// text goes to the column it starts in; a column's numbers share one format;
// a bold total goes to its column's own totals column after them, headed by
// the label the totals follow ("Count") or "<heading> total", so that a
// column's sum counts each job once. Not told, the columns are the page's.
TEST_F(GeneratorTest, SpreadsheetOfNamedColumnsKeepsTotalsApart) {
  const auto pages = WizardPages();
  SpreadsheetReportGenerator xlsx;
  xlsx.DATACOLUMNS = {{720, "Job"}, {2400, "Status"}, {4500, "Qty"}, {5500, "Total"}};
  ASSERT_TRUE(xlsx.SetFileName((dir_ / "wizard.xlsx").string()));
  const auto file = xlsx.Output(pages).at(0);
  const auto sheet = SheetXml(file);
  std::map<std::string, std::pair<std::string, std::string>> cells;  // ref -> style, value or text
  const std::regex cell(
      R"re(<c r="([A-Z]+[0-9]+)"(?: s="(\d+)")?[^>]*>(?:<v>([^<]*)</v>|<is><t>([^<]*)</t>))re");
  for (auto it = std::sregex_iterator(sheet.begin(), sheet.end(), cell); it != std::sregex_iterator(); ++it)
    cells[(*it)[1]] = {(*it)[2], (*it)[3].matched ? (*it)[3].str() : (*it)[4].str()};
  const std::pair<const char*, const char*> expected[] = {
      {"A1", "Jobs by status"},
      {"B1", "Date: 16/12/2026"},
      {"C1", "Page:"},
      {"D1", "1"},
      {"A2", "Job"},
      {"B2", "Status"},
      {"C2", "Qty"},
      {"D2", "Total"},
      {"E2", "Count"},
      {"F2", "Total total"},
      {"A3", "6101"},
      {"B3", "Active"},
      {"C3", "500"},
      {"D3", "1250"},
      {"A4", "6102"},
      {"B4", "Active"},
      {"C4", "250"},
      {"D4", "310.5"},
      {"A5", "Status: Active"},
      {"B5", "Count:"},
      {"E5", "2"},
      {"F6", "1560.5"},
  };
  for (const auto& [ref, value] : expected) EXPECT_EQ(cells[ref].second, value) << ref << "\n" << sheet;
  EXPECT_EQ(cells.size(), std::size(expected)) << sheet;
  // 1,250.00 and 310.50 in one format, with its grouping.
  EXPECT_EQ(cells["D3"].first, cells["D4"].first);
  // The page number above the headings keeps its own.
  EXPECT_NE(cells["D1"].first, cells["D3"].first);
  const auto styles = RunTool({"unzip", "-p", file.string(), "xl/styles.xml"}).out;
  EXPECT_NE(styles.find("formatCode=\"#,##0.00\""), std::string::npos) << styles;
  EXPECT_EQ(styles.find("formatCode=\"0.00\""), std::string::npos) << styles;
  // Its totals columns after the report's own are wider than the page: the
  // sheet prints one page wide, as many long as it takes.
  EXPECT_NE(sheet.find("<pageSetUpPr fitToPage=\"1\"/>"), std::string::npos) << sheet;
  EXPECT_TRUE(std::regex_search(sheet, std::regex(R"re(<pageSetup fitToHeight="0"[^>]*/>)re"))) << sheet;
  EXPECT_EQ(sheet.find("fitToWidth"), std::string::npos) << sheet;  // 1, the default

  // Not told: the page's own columns, the total under its heading, printed
  // as the spreadsheet program prints it.
  SpreadsheetReportGenerator found;
  ASSERT_TRUE(found.SetFileName((dir_ / "found.xlsx").string()));
  const auto page = SheetXml(found.Output(pages).at(0));
  EXPECT_EQ(page.find("fitToPage"), std::string::npos) << page;
  std::smatch heading, total;
  ASSERT_TRUE(std::regex_search(page, heading, std::regex(R"re(<c r="([A-Z]+)2"[^>]*><is><t>Total</t>)re")))
      << page;
  ASSERT_TRUE(std::regex_search(page, total, std::regex(R"re(<c r="([A-Z]+)6"[^>]*><v>1560.5</v>)re")))
      << page;
  EXPECT_EQ(total[1].str(), heading[1].str()) << page;
}

// The labour design as the engine draws it: figures padded to their
// picture's width and right-aligned in boxes 50 thousandths apart, a record
// text holding control characters, and a footer whose "Page" text stands
// between two figure columns.
RecordedPages PaddedFigurePages() {
  RecordedPages rec;
  for (int p = 1; p <= 2; ++p) {
    rec.BeginPage({11906, 16838, 1440});
    rec.Text(720, 1200, "Code", testing::Arial(180, 700), 0, wmf::TextAlign::Left, nullptr);
    rec.Text(8732, 1200, "Sell rate", testing::Arial(180, 700), 0, wmf::TextAlign::Right, nullptr);
    rec.Text(9920, 1200, "Min. charge", testing::Arial(180, 700), 0, wmf::TextAlign::Right, nullptr);
    for (int r = 0; r < 3; ++r) {
      const int y = 1600 + r * 300;
      rec.Text(720, y, r == 1 ? "A\nB\rC\x1B[2J" : "ART", testing::Arial(180), 0, wmf::TextAlign::Left,
               nullptr);
      rec.Text(8732, y, "       45.0000", testing::Arial(180), 0, wmf::TextAlign::Right, nullptr);
      rec.Text(9920, y, "          0.00", testing::Arial(180), 0, wmf::TextAlign::Right, nullptr);
    }
    rec.Text(720, 15800, "ADM", testing::Arial(180), 0, wmf::TextAlign::Left, nullptr);
    rec.Text(9100, 15800, "Page", testing::Arial(180), 0, wmf::TextAlign::Right, nullptr);
    rec.Text(9920, 15800, "  " + std::to_string(p), testing::Arial(180), 0, wmf::TextAlign::Right, nullptr);
    rec.EndPage();
  }
  return rec;
}

TEST_F(GeneratorTest, EveryControlKeepsItsOwnCellAndNumbersStayNumbers) {
  const auto pages = PaddedFigurePages();
  HTMLReportGenerator html;
  html.SetSingleFile(true);
  ASSERT_TRUE(html.SetFileName((dir_ / "rates.html").string()));
  const auto page = Slurp(html.Output(pages).at(0));
  EXPECT_NE(page.find("<td class=\"r\">45.0000</td>"), std::string::npos) << page;
  EXPECT_NE(page.find("<td class=\"r\">0.00</td>"), std::string::npos) << page;
  EXPECT_NE(page.find("<td class=\"r\"><b>Min. charge</b></td>"), std::string::npos) << page;
  EXPECT_EQ(page.find("45.0000 0.00"), std::string::npos) << page;

  SpreadsheetReportGenerator xlsx;
  xlsx.INCLUDEFOOTER = kIncludeEveryPage;
  ASSERT_TRUE(xlsx.SetFileName((dir_ / "rates.xlsx").string()));
  const auto sheet = SheetXml(xlsx.Output(pages).at(0));
  // Row 2 is the first rate row: code, sell rate and minimum charge each a
  // cell (the footer's "Page" has the column between them).
  EXPECT_TRUE(std::regex_search(sheet, std::regex(R"re(<c r="B2"[^>]*><v>45</v>)re"))) << sheet;
  EXPECT_TRUE(std::regex_search(sheet, std::regex(R"re(<c r="D2"[^>]*><v>0</v>)re"))) << sheet;
  EXPECT_EQ(sheet.find("45.0000"), std::string::npos) << sheet;

  TextReportGenerator text;
  ASSERT_TRUE(text.SetFileName((dir_ / "rates.txt").string()));
  const auto lines = Slurp(text.Output(pages).at(0));
  // Right-aligned figures end where their heads end.
  std::istringstream in(lines);
  std::string line, head;
  std::vector<std::string> rates;
  while (std::getline(in, line)) {
    if (line.find("Sell rate") != std::string::npos) head = line;
    if (line.find("45.0000") != std::string::npos) rates.push_back(line);
  }
  ASSERT_FALSE(rates.empty());
  for (const auto& r : rates) {
    EXPECT_EQ(r.find("45.0000") + 7, head.find("Sell rate") + 9) << head << "\n" << r;
    EXPECT_EQ(r.size(), head.size()) << head << "\n" << r;
  }
}

TEST_F(GeneratorTest, ControlCharactersFromRecordsNeverReachTheFileRaw) {
  const auto pages = PaddedFigurePages();
  HTMLReportGenerator html;
  html.SetSingleFile(true);
  TextReportGenerator text;
  SpreadsheetReportGenerator xlsx;
  ReportGenerator* gens[] = {&html, &text, &xlsx};
  for (ReportGenerator* g : gens) {
    ASSERT_TRUE(g->SetFileName((dir_ / "ctl").string()));
    const auto file = g->Output(pages).at(0);
    const auto bytes = g == &xlsx ? SheetXml(file) : Slurp(file);
    EXPECT_EQ(bytes.find('\x1B'), std::string::npos) << g->DisplayName();
    EXPECT_EQ(bytes.find('\r'), std::string::npos) << g->DisplayName();
    EXPECT_EQ(bytes.find("_x001B_"), std::string::npos) << g->DisplayName();
    EXPECT_NE(bytes.find("A B C [2J"), std::string::npos) << g->DisplayName() << bytes;
  }
}

TEST_F(GeneratorTest, HtmlRunOwnsItsPageFolder) {
  HTMLReportGenerator gen;
  gen.SetSubDirectories(true, "_Files", "_Images");
  ASSERT_TRUE(gen.SetFileName((dir_ / "labour").string()));
  gen.Output(LabourPages(4));
  ASSERT_TRUE(std::filesystem::exists(dir_ / "labour_Files" / "labour_Page_4.html"));
  // A stray file of the earlier run's folder goes with it.
  WriteFileAtomically(dir_ / "labour_Files" / "other.html", "company 2");
  const auto files = gen.Output(LabourPages(2));
  ASSERT_EQ(files.size(), 2u);
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir_))
    left.push_back(std::filesystem::relative(e.path(), dir_).string());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left,
            (std::vector<std::string>{"labour.html", "labour_Files", "labour_Files/labour_Page_2.html"}));
  // One page: the folder of the earlier run goes and no empty one is made.
  gen.Output(LabourPages(1));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "labour_Files"));

  // Pages beside the main file: those an earlier, longer run left go.
  gen.SetSubDirectories(false, "", "");
  ASSERT_TRUE(gen.SetFileName((dir_ / "flat").string()));
  gen.Output(LabourPages(3));
  ASSERT_TRUE(std::filesystem::exists(dir_ / "flat_Page_3.html"));
  gen.Output(LabourPages(2));
  EXPECT_TRUE(std::filesystem::exists(dir_ / "flat_Page_2.html"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "flat_Page_3.html"));
}

// Each page links to the first, prior, next and last pages and has a page
// chooser, but does not list every page: a page of a long report is no
// larger than the same page of a short one.
TEST_F(GeneratorTest, HtmlPageSizeDoesNotGrowWithThePageCount) {
  HTMLReportGenerator gen;
  gen.SetSubDirectories(true, "_Files", "_Images");
  ASSERT_TRUE(gen.SetFileName((dir_ / "short").string()));
  gen.Output(LabourPages(10));
  ASSERT_TRUE(gen.SetFileName((dir_ / "long").string()));
  gen.Output(LabourPages(400));
  const auto short_page = Slurp(dir_ / "short_Files" / "short_Page_2.html");
  const auto long_page = Slurp(dir_ / "long_Files" / "long_Page_2.html");
  EXPECT_LE(long_page.size(), short_page.size() + 16);
  for (auto* s :
       {">First<", ">Prior<", ">Next<", ">Last<", "Select Page", ">Load Page<", "max=\"400\"",
        "href=\"long_Page_400.html\">Last<", "data-before=\"long_Page_\"", "data-first=\"../long.html\""})
    EXPECT_NE(long_page.find(s), std::string::npos) << s << "\n" << long_page.substr(0, 1500);
}

// Rows past a sheet's last row continue on a further sheet, in order;
// nothing is cut.
TEST_F(GeneratorTest, SpreadsheetRowsBeyondASheetContinueOnTheNext) {
  SpreadsheetReportGenerator gen;
  gen.SetRowsPerSheet(4);
  ASSERT_TRUE(gen.SetFileName((dir_ / "long.xlsx").string()));
  const auto file = gen.Output(pages_).at(0);
  // Title and heads once, then fifteen labour rows: 17 rows, 4 a sheet.
  std::string all;
  for (int n = 1; n <= 5; ++n) {
    const auto sheet =
        RunTool({"unzip", "-p", file.string(), "xl/worksheets/sheet" + std::to_string(n) + ".xml"}).out;
    ASSERT_FALSE(sheet.empty()) << n;
    EXPECT_EQ(sheet.find("r=\"A5\""), std::string::npos) << n;
    all += sheet;
  }
  EXPECT_TRUE(RunTool({"unzip", "-p", file.string(), "xl/worksheets/sheet6.xml"}).out.empty());
  std::size_t codes = 0;
  for (auto at = all.find("<t>L0"); at != std::string::npos; at = all.find("<t>L0", at + 1)) ++codes;
  EXPECT_EQ(codes, 15u);
  EXPECT_NE(all.find("<t>L015</t>"), std::string::npos);
  const auto book = RunTool({"unzip", "-p", file.string(), "xl/workbook.xml"}).out;
  // Each sheet is named after the report, the later ones numbered.
  EXPECT_NE(book.find("name=\"long\""), std::string::npos) << book;
  EXPECT_NE(book.find("name=\"long (5)\""), std::string::npos) << book;
}

// The spreadsheet kind hears of a workbook that could not be made in its
// KillOffice, and the output then fails without a file.
TEST_F(GeneratorTest, SpreadsheetThatCannotBeMadeStillEndsItsOffice) {
  struct Recording : SpreadsheetReportGenerator {
    std::vector<std::string> calls;
    void KillOffice() override {
      SpreadsheetReportGenerator::KillOffice();
      calls.push_back(Written() ? "written" : "not written");
    }
  } gen;
  WriteFileAtomically(dir_ / "plain", "x");
  // Refused, as its folder is a file, but kept as the name asked for.
  EXPECT_FALSE(gen.SetFileName((dir_ / "plain" / "sheet.xlsx").string()));
  ASSERT_EQ(gen.FileName(), (dir_ / "plain" / "sheet.xlsx").string());
  EXPECT_THROW(gen.Output(pages_), GenError);
  EXPECT_EQ(gen.calls, (std::vector<std::string>{"not written"}));
  ASSERT_TRUE(gen.SetFileName((dir_ / "fine.xlsx").string()));
  EXPECT_EQ(gen.Output(pages_).size(), 1u);
  EXPECT_EQ(gen.calls.back(), "written");
}

// Figures a picture gives a currency sign stay numbers, shown with the sign.
TEST_F(GeneratorTest, SpreadsheetFiguresWithACurrencySignAreNumbers) {
  RecordedPages rec;
  rec.BeginPage({12240, 15840, 1440});
  rec.Text(720, 720, "ART", testing::Arial(), 0, wmf::TextAlign::Left, nullptr);
  rec.Text(6000, 720,
           "        \xA3"
           "12.50",
           testing::Arial(), 0, wmf::TextAlign::Right, nullptr);
  rec.EndPage();
  SpreadsheetReportGenerator gen;
  ASSERT_TRUE(gen.SetFileName((dir_ / "money.xlsx").string()));
  const auto file = gen.Output(rec).at(0);
  EXPECT_TRUE(std::regex_search(SheetXml(file), std::regex(R"re(<c r="B1"[^>]*><v>12.5</v>)re")))
      << SheetXml(file);
  const auto styles = RunTool({"unzip", "-p", file.string(), "xl/styles.xml"}).out;
  EXPECT_NE(styles.find("formatCode=\"&quot;\xC2\xA3&quot;0.00\""), std::string::npos) << styles;
}

// A page that cannot be read half-way through, as a damaged page file.
class FailingPages final : public PageSource {
 public:
  explicit FailingPages(const PageSource& good) : good_(good) {}
  std::size_t PageCount() const override { return good_.PageCount(); }
  void PlayPage(std::size_t index, wmf::PageSink& sink) const override {
    if (index == 2) throw GenError("page 3 is damaged");
    good_.PlayPage(index, sink);
  }

 private:
  const PageSource& good_;
};

TEST_F(GeneratorTest, AFailedOutputLeavesNoFileBehind) {
  PDFReportGenerator pdf;
  SpreadsheetReportGenerator xlsx;
  TextReportGenerator text;
  HTMLReportGenerator html;
  html.SetSubDirectories(true, "_Files", "_Images");
  ReportGenerator* gens[] = {&pdf, &xlsx, &text, &html};
  FailingPages failing(pages_);
  for (ReportGenerator* g : gens) {
    ASSERT_TRUE(g->SetFileName((dir_ / "broken").string()));
    EXPECT_THROW(g->Output(failing), GenError) << g->DisplayName();
    EXPECT_FALSE(std::filesystem::exists(dir_ / ("broken" + std::string(g->Extension()))))
        << g->DisplayName();
  }
  // Nothing under a temporary name either.
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir_))
    EXPECT_FALSE(e.is_regular_file()) << e.path();
  // A folder that cannot be made: the error names the file.
  WriteFileAtomically(dir_ / "plain", "x");
  ASSERT_TRUE(pdf.SetFileName((dir_ / "plain" / "x.pdf").string()));
  try {
    pdf.Output(pages_);
    ADD_FAILURE() << "no error";
  } catch (const GenError& e) {
    EXPECT_NE(std::string(e.what()).find("x.pdf"), std::string::npos) << e.what();
  }
}

TEST_F(GeneratorTest, AStagedFileOfTheRunIsWrittenInPlace) {
  namespace fs = std::filesystem;
  auto entries = [&] {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  std::string staged;
  const int fd = os::CreateStagedFile(dir_ / "1001.pdf", ".part", staged);
  ASSERT_GE(fd, 0);
  ::close(fd);
  const auto made = entries();
  struct stat before {};
  ASSERT_EQ(::stat(staged.c_str(), &before), 0);
  {
    // Written and committed: the same file holds it, and nothing else came
    // or went in the folder.
    OutputFile out{fs::path(staged)};
    EXPECT_EQ(entries(), made);
    out.Write("%PDF-1.4 one");
    out.Commit();
  }
  struct stat after {};
  ASSERT_EQ(::stat(staged.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(Slurp(staged), "%PDF-1.4 one");
  EXPECT_EQ(entries(), made);
  {
    // Abandoned: left empty, as its maker made it, for its maker to remove.
    OutputFile out{fs::path(staged)};
    out.Write("%PDF-1.4 half");
  }
  EXPECT_EQ(Slurp(staged), "");
  EXPECT_EQ(entries(), made);
  // Named like another run's staged file: staged as any other output.
  const fs::path other = dir_ / ".1002.pdf.~tolvan-1-abcdef.part";
  {
    OutputFile out{other};
    EXPECT_EQ(entries().size(), made.size() + 1) << "its own staged file";
    out.Write("other");
    out.Commit();
  }
  EXPECT_EQ(Slurp(other), "other");
  EXPECT_EQ(entries().size(), made.size() + 1);
  // A second name of another file put in its place is not written through.
  const fs::path kept = dir_ / "kept.db";
  WriteFileAtomically(kept, "database");
  ASSERT_EQ(::unlink(staged.c_str()), 0);
  ASSERT_EQ(::link(kept.c_str(), staged.c_str()), 0);
  EXPECT_THROW(OutputFile{fs::path(staged)}, GenError);
  EXPECT_EQ(Slurp(kept), "database");
  // A staged name of this run that is not there is not made by the writer.
  const fs::path gone = dir_ / (".1003.pdf.~tolvan-" + std::to_string(::getpid()) + "-abcdef.part");
  EXPECT_THROW(OutputFile{gone}, GenError);
  EXPECT_FALSE(fs::exists(gone));
}

// A PDF begun while its pages come, finished when the output is asked for:
// the same file as the output written whole, where the output asked for is
// the one begun; anything else writes nothing of it, and leaves nothing.
TEST_F(GeneratorTest, APdfBegunAheadIsTheOutputWrittenWholeOrNothing) {
  namespace fs = std::filesystem;
  // The pages as the print engine leaves them: a file each.
  const RecordedPages recorded = LabourPages(5);
  wmf::PageList pages;
  for (std::size_t i = 0; i < recorded.PageCount(); ++i) {
    wmf::PageWriter w;
    recorded.PlayPage(i, w);
    pages.push_back(dir_ / ("page" + std::to_string(i + 1) + ".wmf"));
    w.Save(pages[i]);
  }
  const auto bytes = [](const fs::path& f) {
    return std::regex_replace(Slurp(f), std::regex(R"(/CreationDate\(D:[0-9]+Z\))"), "");
  };
  PDFReportGenerator gen;
  gen.Setup();
  gen.SetDocumentInfo("Labour report", "Tolvan", "", "", "", "");
  gen.SetPagesAsParentBookmark(true);
  gen.AddBookmark("Guillotine", 2);
  ASSERT_TRUE(gen.SetFileName((dir_ / "whole").string()));
  const std::string whole = bytes(OutputPageFiles(gen, pages).at(0));
  const fs::path ahead_file = dir_ / "ahead.pdf";
  ASSERT_TRUE(gen.SetFileName(ahead_file.string()));

  struct Case {
    const char* name;
    std::size_t added;                                // pages handed on while the report goes
    std::function<void(PDFReportGenerator&)> change;  // between the start and the output
    bool missing_page = false;                        // a page handed on that cannot be read
    bool written;
  };
  const Case cases[] = {
      {"every page ahead", 5, nullptr, false, true},
      {"some pages left to the end", 2, nullptr, false, true},
      {"no page ahead", 0, nullptr, false, true},
      {"another file asked for", 3, [](PDFReportGenerator& g) { g.SetFileName("elsewhere.pdf"); }, false,
       false},
      {"a setting changed", 3, [](PDFReportGenerator& g) { g.SetTextCompression(false); }, false, false},
      {"a page that could not be read", 3, nullptr, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PDFReportGenerator g;
    g.Setup();
    g.SetDocumentInfo("Labour report", "Tolvan", "", "", "", "");
    ASSERT_TRUE(g.SetFileName(ahead_file.string()));
    auto ahead = g.Begin(g.FileAnsweredAhead());
    for (std::size_t i = 0; i < c.added; ++i)
      ahead->Add(c.missing_page && i == 1 ? (dir_ / "gone.wmf").string() : pages.Name(i));
    // What is given after the start is the file's all the same.
    g.SetPagesAsParentBookmark(true);
    g.AddBookmark("Guillotine", 2);
    if (c.change) c.change(g);
    const auto written = g.Finish(*ahead, pages);
    ahead.reset();
    if (c.written) {
      ASSERT_EQ(written, std::vector<fs::path>{ahead_file});
      EXPECT_EQ(bytes(ahead_file), whole);
      fs::remove(ahead_file);
    } else {
      EXPECT_TRUE(written.empty());
      EXPECT_FALSE(fs::exists(ahead_file));
    }
    // Nothing under a temporary name: only the pages and the file written whole.
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(dir_)) files += e.is_regular_file();
    EXPECT_EQ(files, pages.size() + 1);
  }
  // Dropped unfinished, as a cancelled run drops it.
  {
    PDFReportGenerator g;
    auto ahead = g.Begin(ahead_file);
    for (std::size_t i = 0; i < pages.size(); ++i) ahead->Add(pages.Name(i));
  }
  EXPECT_FALSE(fs::exists(ahead_file));
  std::size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir_)) files += e.is_regular_file();
  EXPECT_EQ(files, pages.size() + 1);
}

// Documents are written by several threads at once: each file takes the
// permissions the user's file creation mask gives it (the host's: the user's
// alone), and the mask stays what it was, however the writers interleave.
TEST_F(GeneratorTest, FilesWrittenAtOnceByManyThreadsKeepTheUsersMask) {
  namespace fs = std::filesystem;
  const unsigned before = os::CreationMask();
  os::SetCreationMask(077);
  constexpr int kThreads = 8, kFiles = 150;
  std::vector<std::thread> writers;
  for (int t = 0; t < kThreads; ++t)
    writers.emplace_back([&, t] {
      for (int i = 0; i < kFiles; ++i) {
        const fs::path folder = dir_ / ("t" + std::to_string(t)) / std::to_string(i % 5);
        if (i % 2 == 0) {
          OutputFile out{folder / (std::to_string(i) + ".pdf")};
          out.Write("%PDF-1.4");
          out.Commit();
        } else {
          fs::create_directories(folder);
          EXPECT_TRUE(os::WriteFileAtomic((folder / (std::to_string(i) + ".txt")).string(), "text"));
        }
      }
    });
  for (auto& w : writers) w.join();
  const mode_t after = ::umask(before);
  os::SetCreationMask(before);
  EXPECT_EQ(after, 077u);
  std::map<std::string, int> modes;
  for (const auto& e : fs::recursive_directory_iterator(dir_)) {
    struct stat st {};
    ASSERT_EQ(::stat(e.path().c_str(), &st), 0);
    const std::string kind = S_ISDIR(st.st_mode) ? "folder " : "file ";
    ++modes[kind + std::to_string(st.st_mode & 0777)];
  }
  const std::map<std::string, int> want{{"file " + std::to_string(0600), kThreads * kFiles},
                                        {"folder " + std::to_string(0700), kThreads * 6}};
  EXPECT_EQ(modes, want);
}

}  // namespace
}  // namespace tv::gen
