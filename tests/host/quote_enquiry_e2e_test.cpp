// The estimate enquiry run through the host with a script, read back from
// the PDF it wrote, the transcript and the local INI file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/demo_data.h"
#include "tests/support/read_back.h"
#include "tests/support/run_host.h"

using tv::testing::Count;
using tv::testing::Has;
using tv::testing::PdfText;
using tv::testing::Slurp;

namespace {

namespace fs = std::filesystem;
using tv::testing::RunHost;
using tv::testing::TempDir;

// March 2025 through the calendar buttons.
constexpr const char* kMarch =
    "window *\n"
    "press 11\nchoose SELECTDATE 2025-03-01\n"
    "press 13\nchoose SELECTDATE 2025-03-31\n";

class EnquiryThroughHost : public ::testing::Test {
 protected:
  TempDir dir;
  void SetUp() override { ASSERT_TRUE(tv::testing::CopyDemoData(dir.path() / "data")); }
  fs::path pdf() const { return dir.path() / "q.pdf"; }
  tv::testing::HostResult Run(const std::string& steps) {
    const fs::path script = dir.path() / "script.txt";
    std::ofstream(script) << kMarch << steps;
    std::error_code ec;
    fs::remove(pdf(), ec);
    return RunHost({"--data", (dir.path() / "data").string(), "--company", "1", "--transcript",
                    (dir.path() / "transcript.txt").string(), "run", "PrintQuoteEnquiry", "--script",
                    script.string(), "--to", "pdf", "--out", pdf().string()});
  }
  std::string Transcript() const { return Slurp(dir.path() / "transcript.txt"); }
};

TEST_F(EnquiryThroughHost, MarchByClientWithFootersAndTotal) {
  auto r = Run("press \"&Print\"\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string text = PdfText(pdf());
  // Company 1's quotes of March, 31 March included; no RFQ, no April, no company 2.
  for (const char* title : {"A5 leaflets", "A4 brochure", "Year-end price list", "Menu cards",
                            "Loyalty cards", "Surf school flyers"})
    EXPECT_TRUE(Has(text, title)) << title << "\n" << text;
  for (const char* title : {"Catalogue", "Summer posters", "Business cards", "Wedding"})
    EXPECT_FALSE(Has(text, title)) << title;
  EXPECT_FALSE(Has(text, "BLUE"));
  // Groups labelled with the client's name, a footer each, then the total.
  EXPECT_TRUE(Has(text, "Acme Widgets Ltd"));
  EXPECT_EQ(Count(text, "Records:"), 4) << text;
  EXPECT_TRUE(Has(text,
                  "\xC2\xA3"
                  "2,412.50"))
      << text;  // ACME's cost
  EXPECT_TRUE(Has(text,
                  "\xC2\xA3"
                  "3,738.00"))
      << text;  // the total price
}

TEST_F(EnquiryThroughHost, SortByNumberHasNoGroupsAndSummaryOnlyFooters) {
  auto r = Run("pick 24 2\npress \"&Print\"\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::string text = PdfText(pdf());
  EXPECT_EQ(Count(text, "Records:"), 1) << text;
  EXPECT_FALSE(Has(text, "Acme Widgets Ltd"));

  r = Run("check 26\npress \"&Print\"\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  text = PdfText(pdf());
  EXPECT_EQ(Count(text, "Records:"), 4) << text;
  EXPECT_FALSE(Has(text, "A5 leaflets")) << text;
  EXPECT_TRUE(Has(text,
                  "\xC2\xA3"
                  "3,738.00"))
      << text;
}

TEST_F(EnquiryThroughHost, QueryOnAChildFileKeepsTheMatchingClient) {
  auto r = Run("press 28\nchoose TC_QWIZARD \"CON:Email = buyer@1.invalid\"\npress \"&Print\"\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string text = PdfText(pdf());
  EXPECT_TRUE(Has(text, "A5 leaflets")) << text;
  EXPECT_FALSE(Has(text, "Menu cards")) << text;
  EXPECT_FALSE(Has(text, "Surf school")) << text;
  EXPECT_TRUE(Has(text, "CON:Email = buyer@1.invalid")) << text;
}

// What the window refuses (a condition the query wizard cannot take, a date
// that does not exist) ends the run with its reason; the report never runs
// over more than was asked for.
TEST_F(EnquiryThroughHost, RefusedConditionsAndDatesEndTheRunWithTheirReason) {
  struct Case {
    const char* steps;
    const char* says;
  } cases[] = {
      {"press 28\nchoose TC_QWIZARD \"QTE:Nuber > 1004\"\npress \"&Print\"\n",
       "\"QTE:Nuber\" is not a field offered here"},
      {"press 28\nchoose TC_QWIZARD \"CON:WebPassword = x\"\npress \"&Print\"\n",
       "\"CON:WebPassword\" is not a field offered here"},
      {"type 10 31/02/2025\npress \"&Print\"\n", "31/02/2025 is not a date"},
      {"type 12 13/13/2025\npress \"&Print\"\n", "13/13/2025 is not a date"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    auto r = Run(c.steps);
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_FALSE(fs::exists(pdf()));
    EXPECT_TRUE(Has(r.err, c.says)) << r.err;
    EXPECT_EQ(Count(r.err, "\n"), 1) << r.err;
  }
}

// Criteria that no estimate meets: the enquiry ends quietly, as it shows no
// message of its own, and its caller reads why nothing was written.
TEST_F(EnquiryThroughHost, NoEstimateMeetingTheCriteriaIsSaid) {
  auto r = Run("type 14 BLUE\npress \"&Print\"\n");  // company 2's client
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_EQ(r.err, "tolvan: PrintQuoteEnquiry: no record meets the criteria\n");
  EXPECT_FALSE(fs::exists(pdf()));
}

TEST_F(EnquiryThroughHost, AnUncheckedStatusStaysUncheckedNextRun) {
  auto r = Run("check 22 0\npress \"&Print\"\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(Has(PdfText(pdf()), "Menu cards"));
  EXPECT_TRUE(Has(Slurp(dir.path() / "data" / "local.ini"), "Lost=0"));
  r = Run("press \"&Print\"\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_FALSE(Has(PdfText(pdf()), "Menu cards"));
  EXPECT_TRUE(Has(PdfText(pdf()), "Loyalty cards"));
}

TEST_F(EnquiryThroughHost, UnknownClientOpensTheListAndCancelStartsNothing) {
  // Closing the window cancels the call: the host answers the cancelled response.
  auto r = Run("type 14 NOPE\nchoose SELECTCLIENT cancel\nclose\n");
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_TRUE(Has(Transcript(), "choose SELECTCLIENT")) << Transcript();
  EXPECT_FALSE(fs::exists(pdf()));
  r = Run("type 14 NOPE\nchoose SELECTCLIENT CAFE\npress \"&Print\"\n");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string text = PdfText(pdf());
  EXPECT_TRUE(Has(text, "Menu cards")) << text;
  EXPECT_FALSE(Has(text, "A5 leaflets")) << text;
}

// The spreadsheet and the web page put each column heading over the values
// of its column, as the PDF and the text show them.
class EnquiryColumns : public EnquiryThroughHost {
 protected:
  tv::testing::HostResult RunTo(const std::string& to, const fs::path& out) {
    const fs::path script = dir.path() / "script.txt";
    std::ofstream(script) << kMarch << "press \"&Print\"\n";
    return RunHost({"--data", (dir.path() / "data").string(), "--company", "1", "run", "PrintQuoteEnquiry",
                    "--script", script.string(), "--to", to, "--out", out.string()});
  }
  // Heading -> the value the first estimate shows under it.
  static constexpr std::pair<const char*, const char*> kUnder[] = {
      {"Number", "1001"}, {"Client", "ACME"},   {"Title", "A5 leaflets, four colour both sides"},
      {"Est", "EST"},     {"Rep", "JSR"},       {"Job-type", "LEAFLET"},
      {"Cost", "310"},    {"Quantity", "5000"}, {"Price", "420"},
      {"Tax", "S"},       {"Depth", "210"},     {"Width", "148"},
      {"Status", "Won"},  {"Date", "45719"}};
};

TEST_F(EnquiryColumns, EachHeadingStandsOverItsOwnColumn) {
  const fs::path folder = dir.path() / "sheets";
  auto r = RunTo("xlsx", folder);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string sheet = tv::testing::RunTool({"unzip", "-p", (folder / "Estimate_enquiry.xlsx").string(),
                                                  "xl/worksheets/sheet1.xml"})
                                .out;
  // Each cell's column by its text or value, in the row that holds `marker`.
  auto columns = [&](const std::string& marker) {
    std::map<std::string, std::string> at;
    const std::regex row_re("<row [^>]*>(.*?)</row>");
    const std::regex cell_re(R"re(<c r="([A-Z]+)\d+"[^>]*>(?:<v>([^<]*)</v>|<is><t>([^<]*)</t></is>))re");
    for (std::sregex_iterator it(sheet.begin(), sheet.end(), row_re), end; it != end; ++it) {
      const std::string row = (*it)[1];
      if (row.find(">" + marker + "<") == std::string::npos) continue;
      for (std::sregex_iterator c(row.begin(), row.end(), cell_re); c != end; ++c)
        at[(*c)[2].matched ? (*c)[2].str() : (*c)[3].str()] = (*c)[1];
      break;
    }
    return at;
  };
  const auto heads = columns("Quantity"), values = columns("A5 leaflets, four colour both sides");
  for (const auto& [heading, value] : kUnder) {
    SCOPED_TRACE(heading);
    ASSERT_TRUE(heads.count(heading)) << sheet.substr(0, 3000);
    ASSERT_TRUE(values.count(value)) << sheet.substr(0, 3000);
    EXPECT_EQ(heads.at(heading), values.at(value));
  }

  const fs::path html = dir.path() / "e.html";
  r = RunTo("html", html);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string page = Slurp(html);
  // The cells of the table row that holds `marker`, by their place in the row.
  auto cells = [&](const std::string& marker) {
    std::vector<std::string> out;
    const std::regex row_re("<tr>(.*?)</tr>");
    for (std::sregex_iterator it(page.begin(), page.end(), row_re), end; it != end; ++it) {
      const std::string row = (*it)[1];
      if (row.find(marker) == std::string::npos) continue;
      const std::regex cell_re("<td[^>]*>(.*?)</td>");
      for (std::sregex_iterator c(row.begin(), row.end(), cell_re); c != end; ++c)
        out.push_back(std::regex_replace((*c)[1].str(), std::regex("</?b>"), ""));
      break;
    }
    return out;
  };
  const auto head_row = cells("<b>Quantity</b>"), value_row = cells("A5 leaflets, four colour both sides");
  const std::pair<const char*, const char*> shown[] = {{"Number", "1001"},
                                                       {"Client", "ACME"},
                                                       {"Title", "A5 leaflets, four colour both sides"},
                                                       {"Est", "EST"},
                                                       {"Rep", "JSR"},
                                                       {"Job-type", "LEAFLET"},
                                                       {"Cost",
                                                        "\xC2\xA3"
                                                        "310.00"},
                                                       {"Quantity", "5,000"},
                                                       {"Price",
                                                        "\xC2\xA3"
                                                        "420.00"},
                                                       {"Tax", "S"},
                                                       {"Depth", "210.00"},
                                                       {"Width", "148.00"},
                                                       {"Status", "Won"},
                                                       {"Date", "03/03/2025"}};
  for (const auto& [heading, value] : shown) {
    SCOPED_TRACE(heading);
    const auto h = std::find(head_row.begin(), head_row.end(), heading);
    const auto v = std::find(value_row.begin(), value_row.end(), value);
    ASSERT_NE(h, head_row.end()) << page.substr(0, 4000);
    ASSERT_NE(v, value_row.end()) << page.substr(0, 4000);
    EXPECT_EQ(h - head_row.begin(), v - value_row.begin());
  }
}

// The data folder's fixed PDF of this enquiry goes as a run starts; a link
// there, or a folder that leads out of the data folder, removes nothing.
TEST_F(EnquiryThroughHost, TheFixedPdfOfTheDataFolderIsRemovedThere) {
  const fs::path data = dir.path() / "data", pdfs = data / "Reports" / "pdf";
  const fs::path outside = dir.path() / "outside";
  fs::create_directories(outside / "pdf");
  std::ofstream(outside / "kept.pdf") << "not the data folder's";
  std::ofstream(outside / "pdf" / "QuoteEnquiry.pdf") << "not the data folder's";
  struct Case {
    const char* how;
    std::function<void()> make;
    fs::path gone, kept;  // kept: empty when nothing else is at stake
  };
  const Case cases[] = {
      {"a file",
       [&] {
         fs::create_directories(pdfs);
         std::ofstream(pdfs / "QuoteEnquiry.pdf") << "old";
       },
       pdfs / "QuoteEnquiry.pdf",
       {}},
      {"any letter case",
       [&] {
         fs::create_directories(data / "reports" / "PDF");
         std::ofstream(data / "reports" / "PDF" / "quoteenquiry.pdf") << "old";
       },
       data / "reports" / "PDF" / "quoteenquiry.pdf",
       {}},
      {"a link to a file outside",
       [&] {
         fs::create_directories(pdfs);
         fs::create_symlink(outside / "kept.pdf", pdfs / "QuoteEnquiry.pdf");
       },
       {},
       outside / "kept.pdf"},
      {"a link to the database",
       [&] {
         fs::create_directories(pdfs);
         fs::create_symlink(data / "tolvan.db", pdfs / "QuoteEnquiry.pdf");
       },
       {},
       data / "tolvan.db"},
      {"a folder leading outside",
       [&] { fs::create_directory_symlink(outside, data / "Reports"); },
       {},
       outside / "pdf" / "QuoteEnquiry.pdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    std::error_code ec;
    fs::remove_all(data / "Reports", ec);
    fs::remove_all(data / "reports", ec);
    c.make();
    auto r = Run("press \"&Print\"\n");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    if (!c.gone.empty()) {
      EXPECT_FALSE(fs::exists(c.gone));
    }
    if (!c.kept.empty()) {
      EXPECT_TRUE(fs::exists(c.kept));
      EXPECT_GT(fs::file_size(c.kept), 0u);
    }
  }
  std::error_code ec;
  fs::remove(data / "Reports", ec);
}

// The PDF's words with their boxes, in points from their page's top left;
// a later page's words lie a thousand points further down.
struct Word {
  std::string text;
  double x0, x1, y;
};

std::vector<Word> PdfWords(const fs::path& pdf) {
  const std::string xml = tv::testing::RunTool({"pdftotext", "-bbox", pdf.string(), "-"}).out;
  std::vector<Word> words;
  const std::regex word_re(
      R"re(<page |<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)</word>)re");
  double page = -1000;
  for (std::sregex_iterator it(xml.begin(), xml.end(), word_re), end; it != end; ++it) {
    if (!(*it)[1].matched) {
      page += 1000;
      continue;
    }
    words.push_back({(*it)[4], std::stod((*it)[1]), std::stod((*it)[3]), page + std::stod((*it)[2])});
  }
  return words;
}

// The geometry a reader relies on: on the page's first detail line and its
// group's footer, each value under its heading (right edges of figures,
// left edges of texts), a gap between neighbouring columns, and nothing in
// the page's left margin.
TEST(EnquiryGeometry, HeadingsOverColumnsSumsUnderThemAndNoRunTogetherTexts) {
  struct Line {
    const char* word;                                   // a word of the detail line
    std::vector<std::pair<const char*, char>> columns;  // heading, 'R'ight or 'L'eft edge
  };
  struct Case {
    const char* procedure;
    std::vector<std::string> args;
    std::vector<Line> lines;          // the first is the page's first detail line
    std::vector<const char*> footer;  // headings its group footer's sums stand under
  };
  const Case cases[] = {
      {"PrintQuoteEnquiry",
       {},
       {{"1001A",
         {{"Number", 'N'},
          {"Client", 'L'},
          {"Cost", 'R'},
          {"Quantity", 'R'},
          {"Price", 'R'},
          {"Tax", 'L'},
          {"Depth", 'R'},
          {"Status", 'L'},
          {"Date", 'L'}}}},
       {"Cost", "Price"}},
      {"PrintOrderEnquiry",
       {""},
       {{"998",
         {{"Job-no", 'R'},
          {"Date-in", 'L'},
          {"Job-type", 'L'},
          {"Status", 'L'},
          {"Price", 'R'},
          {"Tax", 'L'}}},
        {"STATIONERY", {{"Job-type", 'L'}, {"Status", 'L'}}}},
       {"Price"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.procedure);
    TempDir dir;
    ASSERT_TRUE(tv::testing::CopyDemoData(dir.path() / "data"));
    const fs::path script = dir.path() / "script.txt", pdf = dir.path() / "e.pdf";
    std::ofstream(script) << "type LOC:Starting 01/03/2025\ntype LOC:Ending 30/04/2025\npress \"&Print\"\n";
    std::vector<std::string> argv{"--data", (dir.path() / "data").string(), "run", c.procedure};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    argv.insert(argv.end(), {"--script", script.string(), "--to", "pdf", "--out", pdf.string()});
    auto r = RunHost(argv);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto words = PdfWords(pdf);
    auto find = [&](std::string_view text, double below = -1) -> const Word* {
      for (const auto& w : words)
        if (w.text == text && w.y > below) return &w;
      return nullptr;
    };
    auto row = [&](double y) {
      std::vector<Word> out;
      for (const auto& w : words)
        if (std::abs(w.y - y) < 1.0) out.push_back(w);
      std::sort(out.begin(), out.end(), [](const Word& a, const Word& b) { return a.x0 < b.x0; });
      return out;
    };
    for (const auto& w : words) EXPECT_GE(w.x0, 21.0) << w.text << " in the left margin";
    const Word* first = find(c.lines.front().word);
    ASSERT_NE(first, nullptr);
    for (const auto& l : c.lines) {
      SCOPED_TRACE(l.word);
      const Word* at = find(l.word);
      ASSERT_NE(at, nullptr);
      const auto line = row(at->y);
      // The columns' values are the words of the line nearest their headings.
      for (const auto& [heading, edge] : l.columns) {
        SCOPED_TRACE(heading);
        const Word* h = find(heading);
        ASSERT_NE(h, nullptr);
        if (edge == 'N') {  // the heading starts no later than the column's values
          EXPECT_LE(h->x0, at->x0 + 1.0);
          continue;
        }
        auto off = [&](const Word& w) {
          return edge == 'R' ? std::abs(w.x1 - h->x1) : std::abs(w.x0 - h->x0);
        };
        std::size_t best = 0;
        for (std::size_t i = 1; i < line.size(); ++i)
          if (off(line[i]) < off(line[best])) best = i;
        EXPECT_LE(off(line[best]), 1.0) << line[best].text;
        // A value stands clear of its neighbours: no two columns read as one.
        if (best > 0) {
          EXPECT_GE(line[best].x0 - line[best - 1].x1, 3.0) << line[best - 1].text << "|" << line[best].text;
        }
        if (best + 1 < line.size()) {
          EXPECT_GE(line[best + 1].x0 - line[best].x1, 3.0) << line[best].text << "|" << line[best + 1].text;
        }
      }
    }
    // The group footer: its sums under their headings, its count under none of them.
    const Word* records = find("Records:", first->y);
    ASSERT_NE(records, nullptr);
    std::vector<Word> sums, counts;
    for (const auto& w : row(records->y)) (w.text.rfind("\xC2\xA3", 0) == 0 ? sums : counts).push_back(w);
    ASSERT_EQ(sums.size(), c.footer.size());
    for (std::size_t i = 0; i < sums.size(); ++i) {
      const Word* h = find(c.footer[i]);
      ASSERT_NE(h, nullptr);
      EXPECT_NEAR(sums[i].x1, h->x1, 1.0) << sums[i].text << " under " << c.footer[i];
    }
    for (const auto& w : counts)
      for (const char* heading : c.footer)
        EXPECT_LT(w.x1, find(heading)->x0) << w.text << " under " << heading;
  }
}

}  // namespace
