/*
 * Follows the merge columns from their tab-separated table to the dBase field list and to a
 * finished row of texts. Table reads the real resource, MergeFields turns its columns into fields,
 * and MergeRow asks a callback for the value behind each label and formats it. The named formats
 * are also tried one by one. Formatting depends on regional settings shared by the process, so
 * tests that compare formatted text set the defaults first.
 */
#include "library/output/merge_columns.h"

#include <gtest/gtest.h>

#include <map>
#include <numeric>

#include "platform/core/datetime.h"
#include "platform/core/decimal.h"
#include "platform/core/regional.h"
#include "platform/os/os.h"

namespace tv::output {
namespace {

// Looks below TOLVAN_SOURCE_DIR, or below the current folder when that is not set. A failure is
// recorded but an empty list still comes back, so callers must assert a size before they index.
std::vector<MergeColumn> Table() {
  const char* src = std::getenv("TOLVAN_SOURCE_DIR");
  auto text = os::ReadFile(std::string(src ? src : ".") + "/library/resources/MERGE11.tsv");
  EXPECT_TRUE(text);
  std::string error;
  auto columns = ParseMergeColumns(text.value_or(""), &error);
  EXPECT_TRUE(columns) << error;
  return columns.value_or(std::vector<MergeColumn>{});
}

TEST(MergeColumns, TableShapeFitsTheDbaseRecord) {
  auto columns = Table();
  ASSERT_EQ(columns.size(), 122u);
  auto fields = MergeFields(columns);
  EXPECT_EQ(dbf::RecordLength(fields), 5479u);
  // A 32-byte file head, 32 bytes per field and one closing byte: 32 + 3904 + 1 = 3937.
  EXPECT_EQ(dbf::HeaderLength(fields), 32u + 32u * 122u + 1u);
  dbf::Table t;
  t.fields = fields;
  std::string error;
  EXPECT_NE(dbf::Encode(t, &error), "") << error;  // names valid and unique
  EXPECT_EQ(columns[0].column, "SPEC");
  EXPECT_EQ(columns[0].placeholder, "<Spec>");
  // Checks in the middle and at the end of the table catch a row that was added, lost or moved.
  EXPECT_EQ(columns[55].column, "EURORUNON");
  EXPECT_EQ(columns[55].placeholder, "<EuroRunonPrice>");
  EXPECT_EQ(columns[117].column, "OURBANKSRT");
  EXPECT_EQ(columns[117].format_name, "pairs");
  EXPECT_EQ(columns[117].taken_as, "number");
  EXPECT_EQ(columns[121].placeholder, "<OurCurrency>");
}

// "whole" cuts the fraction, so 12.9 gives 12, while "rounded" takes halves away from zero, so
// -2.5 gives -3. "blank 0" looks at the rounded value, which is why 0.004 gives an empty text.
TEST(MergeFormats, EachNamedFormat) {
  SetRegional(Regional{});
  struct Case {
    const char* format;
    Value value;
    // Text is cut to this width but not padded. Numbers are set to the right within it.
    int width;
    std::string text;
  } cases[] = {
      {"text", Value("Folded leaflet"), 6, "Folded"},
      {"text", Value("short"), 20, "short"},
      {"whole", Value(std::int64_t{1042}), 8, "    1042"},
      {"whole", Value(Decimal::Parse("12.9")), 4, "  12"},
      {"rounded", Value(Decimal::Parse("297.5")), 6, "   298"},
      {"rounded", Value(Decimal::Parse("-2.5")), 6, "    -3"},
      {"2 dec", Value(Decimal::Parse("0")), 13, "         0.00"},
      {"2 dec", Value(Decimal::Parse("1234.565")), 13, "      1234.57"},
      {"2 dec", Value(Decimal::Parse("12")), 10, "     12.00"},
      {"2 dec", Value(Decimal::Parse("-0.001")), 10, "      0.00"},
      {"2 dec, blank 0", Value(Decimal::Parse("0")), 13, ""},
      {"2 dec, blank 0", Value(Decimal::Parse("0.004")), 13, ""},
      {"2 dec, blank 0", Value(Decimal::Parse("99.5")), 13, "        99.50"},
      {"grouped", Value(Decimal::Parse("1234567.6")), 12, "   1,234,568"},
      {"grouped", Value(Decimal::Parse("1.49")), 12, "           1"},
      {"grouped", Value(Decimal::Parse("-1000")), 12, "      -1,000"},
      {"short date", Value(std::int64_t{DateFromYmd(2026, 12, 13)}), 16, "13/12/2026"},
      {"short date", Value(std::int64_t{0}), 16, ""},
      {"short time", Value(std::int64_t{TimeFromHms(14, 5, 9)}), 12, "14:05"},
      {"short time", Value(std::int64_t{0}), 12, ""},
      {"pairs", Value(Decimal::Parse("123456")), 8, "12-34-56"},
      {"pairs", Value(Decimal::Parse("7")), 8, "00-00-07"},
      {"pairs", Value(Decimal::Parse("0")), 8, "00-00-00"},
      // A number too wide for its column is shown as '#'s, never cut short.
      {"whole", Value(std::int64_t{123456}), 4, "####"},
  };
  for (const Case& c : cases) {
    MergeFormat f = FindMergeFormat(c.format);
    // An unknown name gives a null pointer, so this must stop the test before the call.
    ASSERT_NE(f, nullptr) << c.format;
    EXPECT_EQ(f(c.value, c.width), c.text) << c.format << " " << c.value.ToString();
  }
  EXPECT_EQ(FindMergeFormat("percent"), nullptr);
}

TEST(MergeColumns, RowFromSourcesByLabel) {
  SetRegional(Regional{});
  auto columns = Table();
  std::map<std::string, Value> record = {
      {"QTE:Number", Value(std::int64_t{1042})},
      {"QTE:SellingPrice1", Value(Decimal::Parse("0"))},
      {"QTE:SellingPrice2", Value(Decimal::Parse("0"))},
      {"QTE:SellingPrice3", Value(Decimal::Parse("250.499"))},
      {"CUR:SellRate", Value(Decimal::Parse("1.6"))},
      {"CMPY:BankSort", Value("123456")},
      {"QTE:Version", Value(Decimal::Parse("2.50"))},
      {"CLI:Terms", Value("30")},
      {"CLI:Employees", Value("12.4")},
  };
  // A label the record does not hold reads as an empty text, which is what most of the 122 columns
  // get here.
  auto row = MergeRow(columns, [&](const std::string& label) {
    auto it = record.find(label);
    return it == record.end() ? Value("") : it->second;
  });
  ASSERT_EQ(row.size(), 122u);
  std::map<std::string, std::string> by_column;
  for (std::size_t i = 0; i < columns.size(); ++i) by_column[columns[i].column] = row[i];
  EXPECT_EQ(by_column["NUMBER"], "    1042");
  // Both prices are zero, but only the first column shows it. The second has a format that leaves
  // zero blank.
  EXPECT_EQ(by_column["PRICE1"], "         0.00");
  EXPECT_EQ(by_column["PRICE2"], "");
  EXPECT_EQ(by_column["PRICE3"], "       250.50");
  EXPECT_EQ(by_column["CURRRATIO"], "           2");
  // The record holds this as text, but the column takes it as a number, which the pairs format
  // needs.
  EXPECT_EQ(by_column["OURBANKSRT"], "12-34-56");
  EXPECT_EQ(by_column["VERSION"], "2.50");
  EXPECT_EQ(by_column["TERMS"], "30");
  EXPECT_EQ(by_column["EMPLOYEES"], "    12");
  EXPECT_EQ(by_column["SPEC"], "");
}

TEST(MergeColumns, BadTablesAreRefusedWithTheLine) {
  struct Case {
    const char* tsv;
    const char* message;
  } cases[] = {
      {"# header\nSPEC\t254\tQTE:Spec\t\tpercent\tSpec\t\n", "line 2: unknown format \"percent\""},
      {"SPEC\t300\tQTE:Spec\t\ttext\tSpec\t\n", "line 1: width out of range"},
      {"SPEC\t254\tQTE:Spec\ttext\tSpec\n", "line 1: 7 tab-separated values expected"},
      {"SPEC\t254\tQTE:Spec\tdate\ttext\tSpec\t\n", "unknown source reading \"date\""},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseMergeColumns(c.tsv, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace tv::output
