/*
 * Checks how recorded pages are turned into spreadsheet content, and how the text, name and
 * picture helpers behave. The grid tests record text runs by position, let AnalyseLayout work out
 * columns and repeated header and footer rows over the whole recording, then walk the pages with
 * ForEachGridPage and ask the layout for the column of each run they look at. The parser, sheet
 * name and picture tests are independent of that path and mostly run tables of inputs with
 * expected results. The date test also sets the regional settings first, because ParseReportDate
 * takes its day and month order from them.
 */
#include "platform/gen/grid.h"

#include <gtest/gtest.h>

#include <map>

#include "platform/core/regional.h"
#include "platform/gen/image.h"
#include "platform/gen/xlsx_generator.h"
#include "tests/platform/gen/gen_fixture.h"

namespace tv::gen {
namespace {

using testing::Arial;

TEST(GridTest, RunsOfOneLineFormOneRowLeftToRight) {
  RecordedPages rec;
  rec.BeginPage({12240, 15840, 1440});
  // Recorded first and 10 units lower than "left", so the expected order can come only from x (720
  // before 5000), and the row must tolerate a small difference in y. "next", 300 units below
  // "left", is far enough away to start a row of its own.
  rec.Text(5000, 1010, "right", Arial(), 0, wmf::TextAlign::Left, nullptr);
  rec.Text(720, 1000, "left", Arial(280, 700), 0, wmf::TextAlign::Left, nullptr);  // larger font, same line
  rec.Text(720, 1300, "next", Arial(), 0, wmf::TextAlign::Left, nullptr);
  rec.Text(720, 1400, "   ", Arial(), 0, wmf::TextAlign::Left, nullptr);  // blanks make no row
  rec.EndPage();
  std::vector<std::vector<std::string>> seen;
  ForEachGridPage(rec, [&](std::size_t, const GridPage&, const std::vector<GridRow>& rows) {
    for (const auto& r : rows) {
      seen.emplace_back();
      // The texts are copied out as strings, so the comparison after the walk does not depend on
      // the run pointers handed to the callback.
      for (const auto* run : r.runs) seen.back().push_back(run->text);
    }
  });
  EXPECT_EQ(seen, (std::vector<std::vector<std::string>>{{"left", "right"}, {"next"}}));
}

TEST(GridTest, ColumnsHoldAcrossPagesAndAlignments) {
  auto pages = testing::LabourPages();
  // The layout is computed once over all pages and then used for the runs of each page; that is
  // what lets a column keep one index throughout the recording.
  const auto layout = AnalyseLayout(pages);
  // Code, description, rate: the right-aligned head "Rate" shares the
  // column of the right-aligned rates.
  ASSERT_EQ(layout.columns.Count(), 3);
  EXPECT_EQ(layout.header_footer.HeaderRows(), 2);  // title and column heads
  EXPECT_EQ(layout.header_footer.FooterRows(), 1);  // "Page n of 3"
  std::vector<int> rate_columns;
  ForEachGridPage(pages, [&](std::size_t, const GridPage& page, const std::vector<GridRow>&) {
    for (const auto& run : page.runs)
      if (run.text == "Rate" || run.text.ends_with(".50"))
        rate_columns.push_back(layout.columns.ColumnOf(run));
  });
  // Without this check the loop below would pass even if no run had matched the filter.
  ASSERT_FALSE(rate_columns.empty());
  // Columns count from 0, so index 2 is the last of the three.
  for (int c : rate_columns) EXPECT_EQ(c, 2);
}

// Headings stand over the values they head though their edges differ: a
// left-aligned heading over right-aligned figures, one starting left of its
// codes, a total under its column. Two texts of one row never share a
// column; a text under no column, and a title over several, keep their own.
TEST(GridTest, AHeadingJoinsTheColumnItOverlapsOnThePage) {
  RecordedPages rec;
  rec.BeginPage({11906, 16838, 1440});
  // The heading starts at 600 while its codes end at 1200, so neither edge matches. Only the
  // overlap of the two extents can bring them together; the same goes for "Price", which starts at
  // 2000 over figures ending at 2800.
  rec.Text(600, 1000, "Job-no", Arial(180, 700), 0, wmf::TextAlign::Left, nullptr);
  rec.Text(2000, 1000, "Price", Arial(180, 700), 0, wmf::TextAlign::Left, nullptr);
  rec.Text(3300, 1000, "Status", Arial(180, 700), 0, wmf::TextAlign::Left, nullptr);
  for (int r = 0; r < 3; ++r) {
    const int y = 1300 + r * 250;
    rec.Text(1200, y, std::to_string(5001 + r), Arial(180), 0, wmf::TextAlign::Right, nullptr);
    rec.Text(2800, y, "1,250.00", Arial(180), 0, wmf::TextAlign::Right, nullptr);
    rec.Text(3300, y, "Live", Arial(180), 0, wmf::TextAlign::Left, nullptr);
  }
  // The total ends at 2900, 100 units right of the figures above it, so matching on equal right
  // edges alone would give it a separate column.
  rec.Text(2900, 2200, "3,750.00", Arial(180, 700), 0, wmf::TextAlign::Right, nullptr);  // the total
  rec.Text(4200, 2200, "Page 1", Arial(180), 0, wmf::TextAlign::Left, nullptr);          // under no column
  rec.Text(700, 500, "Jobs by status, all clients", Arial(280, 700), 0, wmf::TextAlign::Left,
           nullptr);  // a title
  rec.EndPage();
  const auto layout = AnalyseLayout(rec);
  // Keyed by text, so a repeated text such as "Live" keeps the column of its last run. Looking up
  // a text that was never seen yields 0, a valid column index, so the keys below must match the
  // recorded texts exactly.
  std::map<std::string, int> column;
  ForEachGridPage(rec, [&](std::size_t, const GridPage& page, const std::vector<GridRow>&) {
    for (const auto& run : page.runs) column[run.text] = layout.columns.ColumnOf(run);
  });
  EXPECT_EQ(column["Job-no"], column["5001"]);
  EXPECT_EQ(column["Price"], column["1,250.00"]);
  EXPECT_EQ(column["3,750.00"], column["1,250.00"]);
  EXPECT_EQ(column["Status"], column["Live"]);
  // Column indexes must also rise from left to right, not merely differ.
  EXPECT_LT(column["5001"], column["1,250.00"]);
  EXPECT_LT(column["1,250.00"], column["Live"]);
  EXPECT_NE(column["Page 1"], column["Live"]);
  for (const char* other : {"5001", "1,250.00", "Live"})
    EXPECT_NE(column["Jobs by status, all clients"], column[other]);
  // Three table columns, one for "Page 1" and one for the title.
  EXPECT_EQ(layout.columns.Count(), 5);
}

// A listing's heading row as the status and production reports print it:
// the title in a larger font above the headings, a heading wider than its
// one-letter values, one that starts left of right-aligned figures and
// overlaps them only at their left end, and a label of the totals row left
// of its figure. Each heading stands over its values, and every row keeps
// its texts in their order on the page.
TEST(GridTest, HeadingsJoinTheirValuesBelowAndRowsKeepTheirOrder) {
  RecordedPages rec;
  rec.BeginPage({16838, 11906, 1440});
  rec.Text(360, 200, "Status report (Client)", Arial(280, 700), 0, wmf::TextAlign::Left, nullptr);
  const int y0 = 700;
  rec.Text(570, y0, "Client", Arial(160, 700), 0, wmf::TextAlign::Left, nullptr);
  rec.Text(1515, y0, "Job-no", Arial(160, 700), 0, wmf::TextAlign::Left, nullptr);
  rec.Text(7560, y0, "Status", Arial(160, 700), 0, wmf::TextAlign::Left, nullptr);
  // Recorded after "Status" though it stands left of it (4365 against 7560), so the order within
  // the row has to come from position. Its values start at 4440, 75 units further right.
  rec.Text(4365, y0, "Move?", Arial(160, 700), 0, wmf::TextAlign::Left, nullptr);
  rec.Text(15250, y0, "Price", Arial(160, 700), 0, wmf::TextAlign::Left, nullptr);
  const char* jobs[] = {"998", "999", "1,000"};
  const char* prices[] = {"420.00", "1,890.00", "145.00"};
  for (int r = 0; r < 3; ++r) {
    const int y = y0 + 300 + r * 220;
    rec.Text(570, y, "ACME", Arial(160), 0, wmf::TextAlign::Left, nullptr);
    // The figures end at 2206 and the heading starts at 1515, so short figures such as "998" lie
    // under the right part of the heading.
    rec.Text(2206, y, jobs[r], Arial(160), 0, wmf::TextAlign::Right, nullptr);
    rec.Text(7560, y, "Active", Arial(160), 0, wmf::TextAlign::Left, nullptr);
    rec.Text(4440, y, r == 0 ? "No" : "Yes", Arial(160), 0, wmf::TextAlign::Left, nullptr);
    rec.Text(16020, y, prices[r], Arial(160), 0, wmf::TextAlign::Right, nullptr);
  }
  // The label shares a row with the "3" ending at 2880, so the two need different columns, with
  // the label's the lower one, although it starts at the same x as the "ACME" values.
  rec.Text(570, 1800, "Total records:", Arial(160, 700), 0, wmf::TextAlign::Left, nullptr);
  rec.Text(2880, 1800, "3", Arial(160, 700), 0, wmf::TextAlign::Right, nullptr);
  rec.Text(16020, 1800, "2,455.00", Arial(160, 700), 0, wmf::TextAlign::Right, nullptr);
  rec.EndPage();
  const auto layout = AnalyseLayout(rec);
  std::map<std::string, int> column;
  ForEachGridPage(rec, [&](std::size_t, const GridPage&, const std::vector<GridRow>& rows) {
    for (const auto& row : rows) {
      // Starts below the first valid index, so a row may begin in column 0. The strict comparison
      // in the loop fails both for a text out of order and for two texts of one row sharing a
      // column.
      int last = -1;
      for (const GridRun* run : row.runs) {
        column[run->text] = layout.columns.ColumnOf(*run);
        EXPECT_GT(column[run->text], last) << run->text << " stands left of its row's earlier text";
        last = column[run->text];
      }
    }
  });
  EXPECT_EQ(column["Job-no"], column["998"]);
  EXPECT_EQ(column["Move?"], column["Yes"]);
  EXPECT_EQ(column["Price"], column["1,890.00"]);
  EXPECT_EQ(column["2,455.00"], column["1,890.00"]);
  EXPECT_NE(column["Status report (Client)"], column["998"]);
}

// A listing's page header as the enquiries print it: the run's date and
// time and the page's own number on its first line, the column heads below.
RecordedPages NumberedHeaderPages(int pages) {
  RecordedPages rec;
  for (int p = 1; p <= pages; ++p) {
    rec.BeginPage({11906, 16838, 1440});
    rec.Text(720, 500, "Estimate enquiry", testing::Arial(280, 700), 0, wmf::TextAlign::Left, nullptr);
    rec.Text(6000, 500, "Date:", testing::Arial(), 0, wmf::TextAlign::Left, nullptr);
    rec.Text(6600, 500, "14/12/2026", testing::Arial(), 0, wmf::TextAlign::Left, nullptr);
    rec.Text(8000, 500, "Page:", testing::Arial(), 0, wmf::TextAlign::Left, nullptr);
    // Right-aligned, so one-digit and two-digit page numbers end at the same x and only the start
    // of the run moves.
    rec.Text(9000, 500, std::to_string(p), testing::Arial(), 0, wmf::TextAlign::Right, nullptr);
    rec.Text(720, 1000, "Code", testing::Arial(200, 700), 0, wmf::TextAlign::Left, nullptr);
    rec.Text(9000, 1000, "Price", testing::Arial(200, 700), 0, wmf::TextAlign::Right, nullptr);
    // Rows that differ from page to page only in their figures are rows.
    for (int r = 0; r < 3; ++r) {
      // Page 1 gives X100 to X102 and page 12 gives X1200 to X1202. The first body row thus stands
      // at the same height on each page and differs only in digits, just as the page number does,
      // yet it must not be counted as header.
      rec.Text(720, 1400 + r * 300, "X" + std::to_string(p * 100 + r), testing::Arial(), 0,
               wmf::TextAlign::Left, nullptr);
      rec.Text(9000, 1400 + r * 300, "12.50", testing::Arial(), 0, wmf::TextAlign::Right, nullptr);
    }
    rec.EndPage();
  }
  return rec;
}

TEST(GridTest, AHeaderHoldingThePageNumberIsStillAHeader) {
  // Page 12's number is also in the date: the date is compared as it is.
  auto pages = NumberedHeaderPages(14);
  // Fourteen pages cover both one-digit and two-digit page numbers, and 14 occurs in the date as
  // well. The two header rows expected are the title line at 500 and the column heads at 1000.
  const auto layout = AnalyseLayout(pages);
  EXPECT_EQ(layout.header_footer.HeaderRows(), 2);
  // A header whose date changes from page to page is a row of each page.
  RecordedPages changing;
  // Gives 11:00, 12:00 and 13:00. The digits change with the page but are not the page number, so
  // the line does not count as repeated.
  for (int p = 1; p <= 3; ++p) {
    changing.BeginPage({11906, 16838, 1440});
    changing.Text(720, 500, "Printed " + std::to_string(10 + p) + ":00", testing::Arial(), 0,
                  wmf::TextAlign::Left, nullptr);
    changing.Text(720, 1000, "Code", testing::Arial(), 0, wmf::TextAlign::Left, nullptr);
    changing.EndPage();
  }
  // Zero is expected even though "Code" is identical on each page: a repeated row beneath one that
  // differs is not part of the header.
  EXPECT_EQ(AnalyseLayout(changing).header_footer.HeaderRows(), 0);
}

TEST(GridTest, OnePageHasNoHeaderOrFooter) {
  // A header or footer is recognised by repetition, and a single page has nothing to be compared
  // with.
  auto pages = testing::LabourPages(1);
  const auto layout = AnalyseLayout(pages);
  EXPECT_EQ(layout.header_footer.HeaderRows(), 0);
  EXPECT_EQ(layout.header_footer.FooterRows(), 0);
}

TEST(ParseReportNumberTest, NumbersAndTexts) {
  struct Case {
    const char* text;
    bool number;
    double value;
    int decimals;
  };
  // Commas must separate groups of three, so "1,234.567" is a number and "1,23" is not. Leading
  // zeros keep "007" a text, since a number would lose them, and a twenty-digit figure has more
  // digits than a double holds exactly. A minus may lead, trail or stand on either side of a
  // currency byte. The literals are split after the byte escapes because a hex escape takes in
  // each hex digit that follows it.
  const Case cases[] = {{"12.50", true, 12.5, 2},
                        {"1,234.567", true, 1234.567, 3},
                        {"-3", true, -3, 0},
                        {"45.00-", true, -45, 2},
                        {"0.75", true, 0.75, 2},
                        {"0", true, 0, 0},
                        {"007", false, 0, 0},
                        {"L001", false, 0, 0},
                        {"1,23", false, 0, 0},
                        {"12,345,67", false, 0, 0},
                        {"+5", false, 0, 0},
                        {"12.", false, 0, 0},
                        {"", false, 0, 0},
                        {"-", false, 0, 0},
                        {"1.2.3", false, 0, 0},
                        {"31/12/2024", false, 0, 0},
                        {"12345678901234567890", false, 0, 0},
                        {"\xA3"
                         "12.50",
                         true, 12.5, 2},
                        {"-$1,000", true, -1000, 0},
                        {"\x80"
                         "-4.5",
                         true, -4.5, 1},
                        {"\xA3", false, 0, 0},
                        {"\xA3"
                         "007",
                         false, 0, 0},
                        {"12\xA3", false, 0, 0},
                        {"12.50%", true, 12.5, 2},
                        {"-9.25 %", true, -9.25, 2},
                        {"9.25hrs", true, 9.25, 2},
                        {"\x80"
                         "1,234.00",
                         true, 1234, 2},
                        {"%", false, 0, 0},
                        {"hrs", false, 0, 0},
                        {"12%%", false, 0, 0},
                        {"50 mins", false, 0, 0}};
  for (const auto& c : cases) {
    auto n = ParseReportNumber(c.text);
    EXPECT_EQ(n.has_value(), c.number) << c.text;
    // The value is read only when there is one; a wrong accept or reject has already been reported
    // by the line above.
    if (n && c.number) {
      EXPECT_DOUBLE_EQ(n->value, c.value) << c.text;
      EXPECT_EQ(n->decimals, c.decimals) << c.text;
    }
  }
  // The unit is returned beside the number and does not scale it: "12.50%" has the value 12.5, not
  // 0.125.
  EXPECT_EQ(ParseReportNumber("12.50%")->unit, "%");
  EXPECT_EQ(ParseReportNumber("9.25hrs")->unit, "hrs");
  EXPECT_EQ(ParseReportNumber("12.50")->unit, "");
}

TEST(ParseReportTimeTest, TimesOfDayAndTexts) {
  struct Case {
    const char* text;
    int hour, minute, second;  // hour -1: stays a text
    const char* format;
  };
  // The format follows the text as printed: one hour digit gives h, two give hh, and seconds
  // appear only if present. Hours are converted to the 24-hour clock, so 5:05PM becomes 17,
  // 12:30AM becomes 0 and 12:00 pm stays 12. Lower case or a blank before the marker does not
  // change the format.
  const Case cases[] = {{"10:00", 10, 0, 0, "hh:mm"},
                        {"9:30", 9, 30, 0, "h:mm"},
                        {" 17:05:09 ", 17, 5, 9, "hh:mm:ss"},
                        {"5:05PM", 17, 5, 0, "h:mmAM/PM"},
                        {"12:30AM", 0, 30, 0, "hh:mmAM/PM"},
                        {"12:00 pm", 12, 0, 0, "hh:mmAM/PM"},
                        {"00:00", 0, 0, 0, "hh:mm"},
                        {"24:00", -1, 0, 0, ""},
                        {"10:60", -1, 0, 0, ""},
                        {"13:00PM", -1, 0, 0, ""},
                        {"1705", -1, 0, 0, ""},
                        {"17.05", -1, 0, 0, ""},
                        {"10:0", -1, 0, 0, ""},
                        {"10:00:00:00", -1, 0, 0, ""},
                        {"10:", -1, 0, 0, ""},
                        {":30", -1, 0, 0, ""},
                        {"Printed 10:00", -1, 0, 0, ""},
                        {"", -1, 0, 0, ""}};
  for (const auto& c : cases) {
    const auto t = ParseReportTime(c.text);
    // Hour 0 is a real result, as "00:00" shows, which is why the table marks texts with -1.
    ASSERT_EQ(t.has_value(), c.hour >= 0) << c.text;
    if (!t) continue;
    EXPECT_EQ(t->hour, c.hour) << c.text;
    EXPECT_EQ(t->minute, c.minute) << c.text;
    EXPECT_EQ(t->second, c.second) << c.text;
    EXPECT_EQ(t->format, c.format) << c.text;
  }
}

TEST(SheetNameTest, TheReportsNameWithinThirtyOneCharacters) {
  struct Case {
    const char* report;
    int sheet;
    const char* name;
  };
  // The suffix counts towards the limit: " (12)" takes 5 characters, leaving 26 of the report's
  // name. The first sheet has no suffix. Characters such as / : [ ] ? are dropped, as are the
  // outer quotes, and an empty name becomes "Sheet". The last case counts characters, not bytes:
  // its 31 characters occupy 33 bytes, because two letters take two bytes each.
  const Case cases[] = {
      {"Status_report", 1, "Status_report"},
      {"Status_report", 2, "Status_report (2)"},
      {"Stock_activity_by_client_report_2025", 1, "Stock_activity_by_client_report"},
      {"Stock_activity_by_client_report_2025", 12, "Stock_activity_by_client_r (12)"},
      {"Q1/Q2: [draft]?", 1, "Q1Q2 draft"},
      {"'quoted'", 1, "quoted"},
      {"", 1, "Sheet"},
      {"\xC3\x9C"
       "bersicht M\xC3\xA4rz Entwurf zweite Fassung",
       1,
       "\xC3\x9C"
       "bersicht M\xC3\xA4rz Entwurf zweite F"},
  };
  for (const auto& c : cases) EXPECT_EQ(SheetName(c.report, c.sheet), c.name) << c.report;
}

TEST(ParseReportDateTest, DatesInTheRegionalOrderAndTexts) {
  const Regional saved = GetRegional();
  struct Case {
    const char* short_date;  // the regional pattern
    const char* text;
    int year, month, day;  // 0: stays a text
    const char* format;
  };
  // The pattern decides the order of day and month, so 31/03/2025 is a date under dd/MM and a text
  // under MM/dd. A year-first date with dashes is accepted under dd/MM too. Both separators must
  // be the same, and the whole text must be the date, so a time after it or a letter before it
  // makes it a text. The resulting format keeps the printed digit counts: 1/4/2025 gives d/m/yyyy.
  const Case cases[] = {
      {"dd/MM/yyyy", "31/03/2025", 2025, 3, 31, "dd/mm/yyyy"},
      {"dd/MM/yyyy", " 01/04/2025 ", 2025, 4, 1, "dd/mm/yyyy"},
      {"dd/MM/yyyy", "1/4/2025", 2025, 4, 1, "d/m/yyyy"},
      {"dd/MM/yyyy", "29/02/2024", 2024, 2, 29, "dd/mm/yyyy"},
      {"dd/MM/yyyy", "2025-03-31", 2025, 3, 31, "yyyy-mm-dd"},
      {"dd.MM.yyyy", "31.03.2025", 2025, 3, 31, "dd.mm.yyyy"},
      {"MM/dd/yyyy", "03/31/2025", 2025, 3, 31, "mm/dd/yyyy"},
      {"MM/dd/yyyy", "31/03/2025", 0, 0, 0, ""},  // no 31st month
      {"dd/MM/yyyy", "29/02/2025", 0, 0, 0, ""},  // not a leap year
      {"dd/MM/yyyy", "31/04/2025", 0, 0, 0, ""},
      {"dd/MM/yyyy", "00/04/2025", 0, 0, 0, ""},
      {"dd/MM/yyyy", "01/04/25", 0, 0, 0, ""},  // a two-digit year may be anything
      {"dd/MM/yyyy", "01/04-2025", 0, 0, 0, ""},
      {"dd/MM/yyyy", "01/04/1899", 0, 0, 0, ""},
      {"dd/MM/yyyy", "1001/4/1", 0, 0, 0, ""},
      {"dd/MM/yyyy", "12/2025", 0, 0, 0, ""},
      {"dd/MM/yyyy", "01/04/2025 10:30", 0, 0, 0, ""},
      {"dd/MM/yyyy", "A1/04/2025", 0, 0, 0, ""},
      {"dd/MM/yyyy", "1.5", 0, 0, 0, ""},
  };
  for (const auto& c : cases) {
    // Names the pattern as well as the text in a failure, since the same text occurs under
    // different patterns with different results.
    SCOPED_TRACE(std::string(c.short_date) + " " + c.text);
    // Each case starts again from the saved settings, so the date pattern is the only thing that
    // varies.
    Regional r = saved;
    r.short_date = c.short_date;
    SetRegional(r);
    const auto d = ParseReportDate(c.text);
    ASSERT_EQ(d.has_value(), c.year != 0);
    if (!d) continue;
    EXPECT_EQ(d->year, c.year);
    EXPECT_EQ(d->month, c.month);
    EXPECT_EQ(d->day, c.day);
    EXPECT_EQ(d->format, c.format);
  }
  SetRegional(saved);
}

TEST(DibTest, DecodesPalettedAndRejectsTruncated) {
  // 3 x 1, 8 bits a pixel, two palette entries (blue, white); row padded to 4.
  std::vector<std::uint8_t> dib(40 + 8 + 4, 0);
  // The header fields are little-endian, so for these small values setting the lowest byte is
  // enough: header size 40, width 3, height 1, one plane, 8 bits a pixel.
  dib[0] = 40;
  dib[4] = 3;
  dib[8] = 1;
  dib[12] = 1;
  dib[14] = 8;
  // Two palette entries of 4 bytes put the pixels at 40 + 8 = 48. Left at 0, this field would mean
  // a full palette of 256 entries for 8 bits a pixel.
  dib[32] = 2;
  dib[40] = 0xFF;                         // palette 0: blue (B G R 0)
  dib[44] = dib[45] = dib[46] = 0xFF;     // palette 1: white
  dib[48] = 0, dib[49] = 1, dib[50] = 7;  // 7 is outside the palette: black
  auto img = DecodeDib(dib);
  ASSERT_TRUE(img);
  // The palette stores blue first and the result red first, so entry 0 comes out as 0, 0, 255.
  EXPECT_EQ(img->rgb, (std::vector<std::uint8_t>{0, 0, 255, 255, 255, 255, 0, 0, 0}));
  // The byte cut off is only the padding at offset 51, after the last pixel; a row without its
  // full padding is refused as well.
  EXPECT_FALSE(DecodeDib(std::span<const std::uint8_t>(dib.data(), dib.size() - 1)));
  // Sets the width to 2147483647, the largest signed 32-bit value. The buffer cannot hold such a
  // row, and its size in bytes would overflow 32-bit arithmetic once rounded up.
  dib[4] = 0xFF, dib[5] = 0xFF, dib[6] = 0xFF, dib[7] = 0x7F;  // absurd width
  EXPECT_FALSE(DecodeDib(dib));
  const std::string png = EncodePng(RgbImage{1, 1, {1, 2, 3}});
  // The first byte of the PNG signature is not a letter, so the comparison starts at index 1.
  EXPECT_EQ(png.substr(1, 3), "PNG");
}

}  // namespace
}  // namespace tv::gen
