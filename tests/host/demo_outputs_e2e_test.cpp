// The demo's outputs read back as their users' own tools read them: the
// workbooks' cells and columns (the sheet's XML in its zip), the labels'
// barcodes (zbarimg on the PDF drawn at 150 dpi and on the PNG pages), the
// text output of a job ticket.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/demo_data.h"
#include "tests/support/read_back.h"
#include "tests/support/run_host.h"

namespace {

namespace fs = std::filesystem;
using tv::testing::Capture;
using tv::testing::Has;
using tv::testing::RunHost;
using tv::testing::RunTool;

// The demo run once for the suite.
class DemoOutputs : public tv::testing::DemoSuiteTest {
 public:
  static void SetUpTestSuite() {
    DemoSuiteTest::SetUpTestSuite();
    const auto r = RunHost({"--data", Data().string(), "demo"});
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    listed_ = r.out;
  }
  static fs::path Reports() { return Data() / "reports"; }
  static inline std::string listed_;  // what the demo said it wrote
};

// A sheet's cells by row and column number (1-based): the text of a text
// cell, the value of a number, with its style.
struct Cell {
  std::string text;
  bool number = false;
  int style = 0;
};
using Sheet = std::map<int, std::map<int, Cell>>;

// A text of the XML or HTML with its markup characters written back.
std::string Unescaped(std::string text) {
  for (const auto& [entity, letter] :
       {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&amp;", "&"}})
    text = std::regex_replace(text, std::regex(entity), letter);
  return text;
}

int ColumnNumber(const std::string& letters) {
  int n = 0;
  for (char c : letters) n = n * 26 + (c - 'A' + 1);
  return n;
}

Sheet ReadSheet(const fs::path& xlsx, int sheet = 1) {
  const std::string xml =
      Capture({"unzip", "-p", xlsx.string(), "xl/worksheets/sheet" + std::to_string(sheet) + ".xml"});
  Sheet out;
  const std::regex cell(R"re(<c r="([A-Z]+)(\d+)"([^>]*?)(?:/>|>(.*?)</c>))re");
  const std::regex style(R"re(s="(\d+)")re"), text(R"re(<t[^>]*>([^<]*)</t>)re"),
      value(R"re(<v>([^<]*)</v>)re");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), cell); it != std::sregex_iterator(); ++it) {
    Cell c;
    const std::string attrs = (*it)[3], body = (*it)[4];
    std::smatch m;
    if (std::regex_search(attrs, m, style)) c.style = std::stoi(m[1]);
    if (std::regex_search(body, m, text))
      c.text = Unescaped(m[1]);
    else if (std::regex_search(body, m, value))
      c.text = m[1], c.number = true;
    out[std::stoi((*it)[2])][ColumnNumber((*it)[1])] = c;
  }
  return out;
}

// An HTML page's table rows read the same way: each cell's text without its
// tags, by row and column number (1-based).
Sheet ReadHtmlTable(const fs::path& html) {
  const std::string page = tv::testing::Slurp(html);
  Sheet out;
  const std::regex row(R"re(<tr>(.*?)</tr>)re"), cell(R"re(<td[^>]*>(.*?)</td>)re"), tag(R"re(<[^>]*>)re");
  int r = 0;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), row); it != std::sregex_iterator(); ++it) {
    ++r;
    const std::string cells = (*it)[1];
    int c = 0;
    for (auto jt = std::sregex_iterator(cells.begin(), cells.end(), cell); jt != std::sregex_iterator();
         ++jt) {
      ++c;
      std::string text = std::regex_replace(std::string((*jt)[1]), tag, "");
      text = Unescaped(text);
      if (!text.empty()) out[r][c].text = text;
    }
  }
  return out;
}

// The headings of a listing stand over the values they head, in the
// workbook and on the HTML page: every heading of the row holding `marker`
// has a value under it in its own column.
TEST_F(DemoOutputs, HeadingsStandOverTheirValues) {
  struct Case {
    const char* workbook;
    const char* page;
    const char* marker;
    std::vector<std::string> headings;
  };
  const Case cases[] = {
      {"Status_report.xlsx",
       "status.html",
       "Job-no",
       {"Job-no", "Client", "Required", "Priority", "Move?", "Date-in", "Quote", "Order-no", "Status",
        "Quantity", "Title", "Rep", "Price"}},
      {"WorktoList_report.xlsx",
       "work_to_list.html",
       "Job-no",
       {"Press", "Job-no", "Client", "Date-in", "Quantity", "Specification", "Status", "Label", "PP",
        "Colours", "Meth", "Inks", "Hours", "Required", "At", "Priority", "Move?"}},
      {"Production_report.xlsx",
       "production.html",
       "Job-no",
       {"Job-no", "Client/Specification", "Quantity", "Label", "Press", "Colours", "Face/Rev", "Meth", "Dept",
        "Priority", "Move?", "< - Required - >"}},
  };
  for (const auto& c : cases) {
    for (const bool html : {false, true}) {
      SCOPED_TRACE(html ? c.page : c.workbook);
      const Sheet sheet = html ? ReadHtmlTable(Reports() / c.page) : ReadSheet(Reports() / c.workbook);
      int heading_row = 0;
      for (const auto& [r, cells] : sheet)
        for (const auto& [col, cell] : cells)
          if (cell.text == c.marker && heading_row == 0) heading_row = r;
      ASSERT_GT(heading_row, 0);
      std::map<std::string, int> column;
      for (const auto& [col, cell] : sheet.at(heading_row)) column[cell.text] = col;
      for (const auto& heading : c.headings) {
        ASSERT_TRUE(column.count(heading)) << heading;
        bool below = false;
        for (auto it = sheet.upper_bound(heading_row); it != sheet.end() && !below; ++it)
          below = it->second.count(column[heading]) && !it->second.at(column[heading]).text.empty();
        EXPECT_TRUE(below) << heading << " has no value under it in column " << column[heading];
      }
    }
  }
}

// Every demo job with a job type names it by its id as well, so that a
// report narrowed to tagged job types finds it.
TEST_F(DemoOutputs, DemoJobsOfATypeCarryItsId) {
  const std::string untyped = Capture(
      {"sqlite3", (Data() / "tolvan.db").string(),
       "SELECT group_concat(OrderID) FROM ORDERS WHERE JobTypeID = 0 AND (OrderID BETWEEN 14000 AND 14999 "
       "OR JobType <> '')"});
  EXPECT_EQ(untyped, "\n");
}

// Each workbook's sheet is named after its report.
TEST_F(DemoOutputs, EachSheetIsNamedAfterItsReport) {
  for (const char* report : {"Status_report", "WIP_report", "Labour_report"}) {
    const std::string book =
        Capture({"unzip", "-p", (Reports() / (std::string(report) + ".xlsx")).string(), "xl/workbook.xml"});
    EXPECT_TRUE(Has(book, std::string("<sheet name=\"") + report + "\"")) << book;
  }
}

// The job labels carry their job's barcode: zbarimg reads it from the PDF
// drawn at 150 dpi and from the PNG pages; the text output shows it as the
// characters a reader reads, not as bars.
TEST_F(DemoOutputs, JobLabelsCarryABarcodeAScannerReads) {
  // What zbarimg reads from every PNG in a folder.
  auto scan = [](const fs::path& folder) {
    std::string read;
    for (const auto& f : fs::directory_iterator(folder))
      if (f.path().extension() == ".png") read += RunTool({"zbarimg", "-q", "--raw", f.path().string()}).out;
    return read;
  };
  const fs::path scans = Dir() / "scans";
  fs::create_directories(scans);
  ASSERT_EQ(RunTool({"pdftoppm", "-r", "150", "-png", (Reports() / "job_labels.pdf").string(),
                     (scans / "labels").string()})
                .status,
            0);
  const std::string read = scan(scans);
  EXPECT_TRUE(Has(read, "998\n")) << read;
  EXPECT_TRUE(Has(read, "999\n")) << read;

  const fs::path pages = Dir() / "label_pages";
  const auto r = RunHost({"--data", Data().string(), "--tag", "4=13001,13002", "run", "PrintJobLabels", "3",
                          "FRAGILE", "4", "0", "--to", "png", "--out", pages.string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string from_png = scan(pages);
  EXPECT_TRUE(Has(from_png, "998\n")) << from_png;
  EXPECT_TRUE(Has(from_png, "999\n")) << from_png;

  const std::string text = tv::testing::Slurp(Reports() / "job_labels.txt");
  EXPECT_TRUE(Has(text, "*998*")) << text;
  EXPECT_FALSE(Has(text, "\u2588")) << text;
}

// The job ticket's barcode prints in the text output as its job number
// between the start and stop characters.
TEST_F(DemoOutputs, TheJobTicketsTextShowsTheBarcodesCharacters) {
  const std::string text = tv::testing::Slurp(Reports() / "job_tickets.txt");
  EXPECT_TRUE(Has(text, "*5001*")) << text;
  EXPECT_FALSE(Has(text, "\u2588")) << text;
}

// The merged quote letter reads as a letter: each value without the blanks
// its table column pads it with, the salutation its estimates carry; and
// the demo lists the merge table among the files it wrote.
TEST_F(DemoOutputs, TheMergedQuoteLetterReadsAsALetter) {
  const std::string body = Capture(
      {"unzip", "-p", (Data() / "documents" / "Quote letter merged.docx").string(), "word/document.xml"});
  std::string text = std::regex_replace(body, std::regex("</w:p>"), "\n");
  text = std::regex_replace(text, std::regex("<[^>]*>"), "");
  for (const char* line :
       {"\nDear Sam,\n", "\nOur quotation 1001: A5 leaflets", "\nOur quotation 1002: A4 brochure"})
    EXPECT_TRUE(Has(text, line)) << line << "\n" << text;
  EXPECT_FALSE(std::regex_search(text, std::regex("  |\n,\n"))) << text;
  EXPECT_TRUE(std::regex_search(listed_, std::regex("OutputQuotes +file +\\S*Merge11\\.dbf\n"))) << listed_;
}

}  // namespace
