// The demo's outputs read back as their users' own tools read them: the
// workbooks' cells and columns (the sheet's XML in its zip), the labels'
// barcodes (zbarimg on the PDF drawn at 150 dpi and on the PNG pages), the
// text output of a job ticket, the printed listings cell by cell (their
// words' places and the texts their pages cut).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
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

// A check box the PDF draws is the word of its state in the workbook and on
// the HTML page, under its heading: the work in progress's approved jobs,
// the purchase orders printed and not.
TEST_F(DemoOutputs, CheckBoxesReadAsWordsUnderTheirHeadings) {
  const struct {
    const char* workbook;
    const char* page;
    const char* heading;
    std::set<std::string> words;
  } cases[] = {
      {"WIP_report.xlsx", "wip.html", "Appr?", {"Yes"}},
      {"POrder_status.xlsx", "po_status.html", "Ptd?", {"Yes", "No"}},
  };
  for (const auto& c : cases) {
    for (const bool html : {false, true}) {
      SCOPED_TRACE(html ? c.page : c.workbook);
      const Sheet sheet = html ? ReadHtmlTable(Reports() / c.page) : ReadSheet(Reports() / c.workbook);
      int heading_row = 0, column = 0;
      for (const auto& [r, cells] : sheet)
        for (const auto& [col, cell] : cells)
          if (cell.text == c.heading && heading_row == 0) heading_row = r, column = col;
      ASSERT_GT(heading_row, 0);
      std::set<std::string> under;
      for (auto it = sheet.upper_bound(heading_row); it != sheet.end(); ++it)
        if (it->second.count(column)) under.insert(it->second.at(column).text);
      EXPECT_EQ(under, c.words);
    }
  }
}

// A word of a PDF page as pdftotext -bbox reads it, in points.
struct Word {
  double x0 = 0, y0 = 0, x1 = 0;
  std::string text;
};

// The first page's lines of words, top to bottom, each left to right; words
// whose tops lie within 1.5 points share a line.
std::vector<std::vector<Word>> PdfLines(const fs::path& pdf) {
  const std::string xml = Capture({"pdftotext", "-bbox", "-f", "1", "-l", "1", pdf.string(), "-"});
  const std::regex word(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="[\d.]+">([^<]*)</word>)re");
  std::vector<Word> words;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), word); it != std::sregex_iterator(); ++it)
    words.push_back({std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3]), Unescaped((*it)[4])});
  std::stable_sort(words.begin(), words.end(), [](const Word& a, const Word& b) { return a.y0 < b.y0; });
  std::vector<std::vector<Word>> lines;
  for (const auto& w : words) {
    if (lines.empty() || w.y0 - lines.back().front().y0 > 1.5) lines.emplace_back();
    lines.back().push_back(w);
  }
  for (auto& l : lines)
    std::stable_sort(l.begin(), l.end(), [](const Word& a, const Word& b) { return a.x0 < b.x0; });
  return lines;
}

// Whether `line` reads `cells` one after the other, each cell its own whole
// words and standing apart from the next by more than a blank (a blank of
// Arial 8 is 2.2 points); `why` says where a line that holds them fails.
bool ReadsApart(const std::vector<Word>& line, const std::vector<std::string>& cells, std::string* why) {
  std::vector<std::pair<std::string, std::size_t>> wanted;  // a word and its cell
  for (std::size_t c = 0; c < cells.size(); ++c) {
    std::istringstream in(cells[c]);
    for (std::string w; in >> w;) wanted.emplace_back(w, c);
  }
  for (std::size_t start = 0; start + wanted.size() <= line.size(); ++start) {
    std::size_t k = 0;
    while (k < wanted.size() && line[start + k].text == wanted[k].first) ++k;
    if (k < wanted.size()) continue;
    for (k = 1; k < wanted.size(); ++k) {
      if (wanted[k].second == wanted[k - 1].second) continue;
      const double gap = line[start + k].x0 - line[start + k - 1].x1;
      if (gap < 3.0) {
        *why = "\"" + cells[wanted[k - 1].second] + "\" and \"" + cells[wanted[k].second] + "\" stand " +
               std::to_string(gap) + " points apart";
        return false;
      }
    }
    return true;
  }
  return false;
}

// The texts a PDF draws cut by a clipping box: qpdf writes the pages'
// streams out plain, where a cut text is drawn inside "re W n".
std::vector<std::string> ClippedTexts(const fs::path& pdf, const fs::path& scratch) {
  const fs::path plain = scratch / (pdf.stem().string() + ".qdf");
  RunTool({"qpdf", "--qdf", "--object-streams=disable", pdf.string(), plain.string()});
  const std::string content = tv::testing::Slurp(plain);
  const std::regex clipped(R"re(re W n\s*BT[^\n]*\((.*)\)\s*Tj)re");
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(content.begin(), content.end(), clipped); it != std::sregex_iterator();
       ++it)
    out.push_back((*it)[1]);
  return out;
}

// A listing printed to PDF from its window, answered by `script`.
fs::path PrintedPdf(const fs::path& data, const fs::path& scratch, const std::string& procedure,
                    const std::string& script) {
  const fs::path answers = scratch / (procedure + ".script");
  std::ofstream(answers) << script;
  const fs::path pdf = scratch / procedure;
  const auto r = RunHost({"--data", data.string(), "--script", answers.string(), "run", procedure, "--to",
                          "pdf", "--out", pdf.string()});
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  return scratch / (procedure + ".pdf");
}

// The one PDF the demo's unattended stock activity by client writes.
fs::path StockActivityByClientPdf(const fs::path& data) {
  for (const auto& entry : fs::directory_iterator(data / "documents" / "reports" / "stock"))
    if (entry.path().extension() == ".pdf") return entry.path();
  ADD_FAILURE() << "no stock activity by client";
  return {};
}

// The printed status report, production report, work-to list, stock
// activity, stock activity by client and stock allocations read back cell by
// cell: no text is cut by its box, and each heading and value of a line is
// whole and apart from its neighbours, in the reports' order.
TEST_F(DemoOutputs, PrintedListingsShowEveryCellWholeAndApart) {
  const std::string pound = "\xC2\xA3";
  struct Case {
    fs::path pdf;
    std::vector<std::vector<std::string>> lines;
  };
  const Case cases[] = {
      {Reports() / "status.pdf",
       {{"Client", "Job-no", "Required", "Priority", "Move?", "Date-in", "Quote", "Order-no", "Status",
         "Dept", "Sub-ref", "Quantity", "To-follow", "Title", "Rep", "D-method", "Price"},
        {"ACME", "998", "01/05/2025", "10:00", "Urgent", "No", "01/04/2025", "1,001 A", "PO-998", "Active",
         "Litho press room", "1,000", "Spring catalogue", "JSR", pound + "420.00"},
        {"ACME", "999", "03/05/2025", "10:00", "Normal", "Yes", "03/04/2025", "1,001 A", "PO-999", "Held",
         "Litho press room", "1,000", "250", "Trade show brochure", "JSR", pound + "1,890.00"},
        {"CAFE", "1,000", "08/05/2025", "10:00", "Normal", "Yes", "08/04/2025", "1,001 A", "PO-1000",
         "Complete", "Finishing", "1,000", "Menu cards, laminated", "JSR", pound + "145.00"},
        {"Records:", "2", "2,000", "Total:", pound + "2,310.00"}}},
      {Reports() / "production.pdf",
       {{"Job-no", "Client/Specification", "Quantity", "Label", "Material", "Unity-qty", "Press", "No.up",
         "Run-qty", "Colours", "Face/Rev", "Meth", "Dept", "Priority", "Move?", "< - Required - >"},
        {"998", "Acme Widgets Ltd", "1,000", "Text", "SM52", "Black, PMS 286", "2/ 2", "W",
         "Litho press room", "Urgent", "No", "01/05/2025", "10:00"},
        {"1,004", "Dune Surf Co", "1,000", "0/ 0", "Low", "Yes", "28/05/2025", "10:00"}}},
      {Reports() / "work_to_list.pdf",
       {{"Press", "Job-no", "Client", "Date-in", "Quantity", "Specification", "Status", "Label", "PP",
         "Colours", "Meth", "Inks", "Hours", "Required", "At", "Priority", "Move?"},
        {"SM52", "998", "ACME", "01/04/2025", "1,000", "Spring catalogue", "Active", "Text", "32", "2/ 2",
         "W", "Black, PMS 286", "6.25hrs", "01/05/2025", "10:00", "Urgent", "No"},
        {"DIGI", "1,000", "CAFE", "08/04/2025", "1,000", "Menu cards, laminated", "Complete", "Menu", "2",
         "4/ 4", "S", "CMYK", "1.20hrs", "08/05/2025", "10:00", "Normal", "Yes"},
        {"Records:", "3", "Hours:", "11.75hrs"}}},
      {PrintedPdf(Data(), Dir(), "PrintStockActivity",
                  "window *\npress 11\nchoose SELECTDATE 2025-04-01\npress 13\nchoose SELECTDATE 2025-04-30\n"
                  "press 40\n"),
       {{"SubHeading/Code", "Date", "User", "Opr", "Ref-no", "Type", "Job-no", "Supplier", "Item-ref",
         "W/house", "Loc", "Description", "In-qty", "Out-qty", "Rate", "Per", "Value"},
        {"RO-076", "12/04/2025", "JSR", "OPR", "5,006", "SR", "0", "B14002", "MAIN", "SHELF-A", "SR movement",
         "80.00", pound + "2.0000", "1", pound + "160.00"},
        {"RO-PACK0", "14/04/2025", "JSR", "OPR", "5,007", "SJ", "0", "B14004", "MAIN", "SHELF-A",
         "SJ movement", "2.00", pound + "1.0000", "1", pound + "2.00"}}},
      {StockActivityByClientPdf(Data()),
       {{"Client/stock", "Name/cat", "Office", "Date", "Opr", "Ref-no", "Type", "Job-no", "Item-ref",
         "W/house", "Loc", "Description", "In-qty", "Out-qty", "Rate", "Per", "Value"},
        {"ACME", "ACME - Acme Widgets Ltd", "Opening balance"},
        {"18/04/2025", "OPR", "5,009", "SI", "998", "B14007", "MAIN", "SHELF-A", "SI movement", "4.00",
         pound + "5.0000", "1", "20.00"},
        {"MUG-LOGO", "Sundry", "STORE", "08/04/2025", "OPR", "6,002", "SJ", "0", "B14007", "MAIN", "SHELF-A",
         "One mug broken", "1.00", pound + "5.0000", "1", "5.00"},
        {"Subtotal:", "4", "30.00", "5.00", pound + "175.00"}}},
      {PrintedPdf(Data(), Dir(), "PrintStockAllocations", "press Print\n"),
       {{"SubHeading/Code", "Date", "Client", "Job-no", "Supplier", "Item-ref", "W/house", "Loc",
         "Description", "Allocated", "Issued", "Balance", "On-order", "Available"},
        {"RO-080", "07/04/2025", "ACME", "998", "B14001", "MAIN", "SHELF-A", "Gloss for the catalogue",
         "20.00", "5.00", "15.00", "48.00", "80.00"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pdf.filename().string());
    const fs::path& pdf = c.pdf;
    for (const auto& text : ClippedTexts(pdf, Dir())) ADD_FAILURE() << "cut by its box: " << text;
    const auto lines = PdfLines(pdf);
    for (const auto& cells : c.lines) {
      std::string why, read;
      bool found = false;
      for (const auto& line : lines) {
        if (ReadsApart(line, cells, &why)) found = true;
        for (const auto& w : line) read += w.text + " ";
        read += "\n";
      }
      EXPECT_TRUE(found) << cells.front() << " ... " << cells.back() << ": " << why << "\n" << read;
    }
  }
}

// No listing the demo prints has a text cut by its box: every heading and
// value has the room it needs. The labour list's "Per" pads its figure with
// blanks wider than its box; the box cuts only blanks.
TEST_F(DemoOutputs, PrintedListingsCutNoText) {
  const std::set<std::string> padded = {"labour.pdf"};
  std::vector<fs::path> pdfs;
  for (const auto& entry : fs::recursive_directory_iterator(Data() / "documents" / "reports"))
    if (entry.path().extension() == ".pdf") pdfs.push_back(entry.path());
  for (const auto& entry : fs::directory_iterator(Reports()))
    if (entry.path().extension() == ".pdf" && !padded.count(entry.path().filename().string()))
      pdfs.push_back(entry.path());
  ASSERT_GT(pdfs.size(), 20u);
  for (const auto& pdf : pdfs)
    for (const auto& text : ClippedTexts(pdf, Dir())) ADD_FAILURE() << pdf.filename() << " cuts " << text;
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
