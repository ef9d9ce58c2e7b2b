/*
 * Turns values into text by a picture string and reads such text back, comparing both directions
 * with exact expected strings. Most tests are tables: a row gives a picture, a value and the text,
 * and a loop runs Format or Deformat over the rows. Dates and times also depend on regional
 * settings that SetRegional changes for the whole program, so the fixture resets them around each
 * test. Bytes such as \xA3 in the tables are single characters and count as one place of the
 * width.
 */
#include "platform/core/picture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/datetime.h"
#include "platform/core/regional.h"

namespace tv {
namespace {

// Parses from text so that the expected values are exact decimals and carry no binary rounding.
Decimal Dec(std::string_view s) { return Decimal::Parse(s); }

// Puts the default regional settings back before and after each test. Without this, a test that
// sets American dates would change what the next one gets from "@d17".
class PictureTest : public ::testing::Test {
 protected:
  void SetUp() override { SetRegional(Regional{}); }
  void TearDown() override { SetRegional(Regional{}); }
};

// One row of a number table. The value is text, which the loops pass through Dec; the pattern test
// uses the same type.
struct NumCase {
  const char* picture;
  const char* value;
  const char* text;
};

// The width counts everything shown: digits, grouping, sign, currency and unit. With "@n10.2",
// 1234.5 becomes the 8 characters "1,234.50" and two blanks go in front. With "@n12.2~kilos~",
// 1500 needs 8 + 5 = 13 characters, one too many, so twelve marks appear. Sign and blank-when-zero
// are decided after rounding: -0.004 at two places shows "0.00" without a minus, and 0.004 under a
// picture ending in B shows only blanks. A picture without a width gets no padding.
TEST_F(PictureTest, NumericPictures) {
  const NumCase cases[] = {
      // width, grouping, places
      {"@n3", "5", "  5"},
      {"@n3", "0", "  0"},
      {"@n6", "1234", " 1,234"},
      {"@n10.2", "1234.5", "  1,234.50"},
      {"@n13.2", "1234567.891", " 1,234,567.89"},
      {"@n12.6", "1.5", "    1.500000"},
      {"@n10.4", "-3.14159", "    3.1416"},  // no sign indicator: no sign
      {"@n11.0", "2.5", "          3"},
      {"@n8", "12345678", "########"},  // does not fit
      {"@n4", "12345", "####"},
      {"@n", "1234.56", "1,235"},
      {"@n10.2", "0.5", "      0.50"},
      // no grouping, zero fill
      {"@n_8", "1234567", " 1234567"},
      {"@n_6", "-42", "    42"},
      {"@n04B", "7", "0007"},
      {"N03", "12", "012"},
      {"@n_8.2", "1234.5", " 1234.50"},
      // signs
      {"@n-14", "-1234567", "    -1,234,567"},
      {"@n-14", "1234567", "     1,234,567"},
      {"@n-12.2", "-0.004", "        0.00"},
      {"@n-11.2B", "-1234.5", "  -1,234.50"},
      {"@n-11.2B", "0", "           "},
      {"@n-11.2B", "0.004", "           "},
      {"@n12.2-", "-5", "       5.00-"},
      {"@n12.2-", "5", "       5.00 "},
      {"@n(12.2)", "-5", "      (5.00)"},
      {"@n(12.2)", "5", "       5.00 "},
      // blank when zero
      {"@n12.2B", "0", "            "},
      {"@n12.2B", "0.01", "        0.01"},
      {"@n10B", "0", "          "},
      {"@n3B", "0", "   "},
      // currency in front, unit behind
      {"@n~\xA3~14.2B", "1234.5",
       "     \xA3"
       "1,234.50"},
      {"@n~\xA3~14.2B", "0", "              "},
      {"@N~\xA3~14.2B", "-1234.5",
       "     \xA3"
       "1,234.50"},
      {"@n~\x80~13.2", "99",
       "       \x80"
       "99.00"},
      {"@n-9.2~%~", "-12.5", "  -12.50%"},
      {"@n-9.2~%~B", "-12.5", "  -12.50%"},
      {"@n-9.2~%~B", "0", "         "},
      {"@n7.2~%~", "17.5", " 17.50%"},
      {"@n9.2~hrs~", "7.25", "  7.25hrs"},
      {"@n13.2~kilos~", "1500", "1,500.00kilos"},
      {"@n12.2~kilos~", "1500", "############"},
      {"@n~\xA3~", "1234.56",
       "\xA3"
       "1,235"},
      {"@n~\xA3~10.2", "1234.5",
       " \xA3"
       "1,234.50"},
      {"@n$10.2", "2347.25", " $2,347.25"},
      // other grouping and decimal characters
      {"@n12_", "4550000", "   4 550 000"},
      {"@n12.", "4550000", "   4.550.000"},
      {"@n12`2", "1234.5", "    1.234,50"},
      {"@n*9", "4550", "****4,550"},
      // the plain form without "@"
      {"n13.2B", "1234.5", "     1,234.50"},
      {"n_8", "20", "      20"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Format(Value(Dec(c.value)), c.picture), c.text) << c.picture << " " << c.value;
}

TEST_F(PictureTest, NumericPicturesTakeEveryValueKind) {
  EXPECT_EQ(Format(Value(1234), "@n8"), "   1,234");
  // The double sum is slightly above 0.3; two places hide the difference.
  EXPECT_EQ(Format(Value(0.1 + 0.2), "@n6.2"), "  0.30");
  // The double nearest to 2.675 lies just below it, so rounding its binary value directly would
  // give 2.67.
  EXPECT_EQ(Format(Value(2.675), "@n6.2"), "  2.68");  // through the REAL's 15-digit text
  // Text counts as the number it begins with. The next case has no leading number, so it counts as
  // zero, and B blanks it.
  EXPECT_EQ(Format(Value("12.5abc"), "@n6.1"), "  12.5");
  EXPECT_EQ(Format(Value("abc"), "@n6.1B"), "      ");
}

// Reading back removes grouping, currency and unit, and takes the sign from a leading minus, a
// trailing minus or parentheses. The picture decides which character is the decimal one: under
// "@n12`2" the text "1.234,50" is 1234.50. With an empty picture the stray "$", "," and "a" of the
// last row are dropped, and the sign, digits and point remain.
TEST_F(PictureTest, NumericDeformat) {
  struct Case {
    const char* picture;
    const char* text;
    const char* value;
  };
  const Case cases[] = {
      {"@n10.2", "  1,234.50", "1234.50"},
      {"@n-10.2", " -1,234.50", "-1234.50"},
      {"@n12.2-", "5.00-", "-5.00"},
      {"@n(12.2)", "(5.00)", "-5.00"},
      {"@n~\xA3~14.2B",
       "\xA3"
       "1,234.50",
       "1234.50"},
      {"@n-9.2~%~", "-12.50%", "-12.50"},
      {"@n13.2~m2~", "12.00m2", "12.00"},
      {"@n12`2", "1.234,50", "1234.50"},
      {"@n8", "1,234", "1234"},
      {"@n8", "", "0"},
      {"", "$-1,2a3.5", "-123.5"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Deformat(c.text, c.picture).ToDecimal(), Dec(c.value)) << c.picture << " " << c.text;
  // Round trip of every numeric picture case above with a sign.
  for (const char* pic : {"@n-14.2", "@n-12.4", "@n~\xA3~-14.2", "@n(12.2)"}) {
    // These values have at most two places and every picture in the list keeps at least two and
    // can show a sign, so nothing is lost on the way out and back.
    for (const char* v : {"-1234.5", "0", "17.25"}) {
      EXPECT_EQ(Deformat(Format(Value(Dec(v)), pic), pic).ToDecimal(), Dec(v)) << pic << " " << v;
    }
  }
}

TEST_F(PictureTest, NumericPicturesDoNotDependOnWhatWasFormattedBefore) {
  // More pictures than a run usually has, in turn, forwards and backwards:
  // each gives its own text whatever came before it.
  std::vector<std::string> pictures;
  // The sign, width and places repeat together after 20 steps, so the list holds 20 different
  // pictures, each twice. It starts with "@n10.0", "@n-11.1", "@n12.2".
  for (int k = 0; k < 40; ++k)
    pictures.push_back("@n" + std::string(k % 2 ? "-" : "") + std::to_string(10 + k % 5) + "." +
                       std::to_string(k % 4));
  const Value v(Dec("-1234.5678"));
  std::vector<std::string> first;
  for (const auto& p : pictures) first.push_back(Format(v, p));
  // The index is unsigned, so it is tested before it is decreased: the loop visits 39 down to 0
  // and stops without wrapping round into the body.
  for (std::size_t k = pictures.size(); k-- > 0;) EXPECT_EQ(Format(v, pictures[k]), first[k]) << pictures[k];
  // The same picture is used on both sides of a different one; its places and width must not carry
  // over in either direction.
  EXPECT_EQ(Format(v, "@n-12.2"), "   -1,234.57");
  EXPECT_EQ(Format(v, "@n-10.0"), "    -1,235");
  EXPECT_EQ(Format(v, "@n-12.2"), "   -1,234.57");
}

// A width pads with blanks on the right or cuts the text to fit; unlike a number, text that is too
// long gives no overflow marks. Without a width the text passes unchanged, trailing blanks
// included.
TEST_F(PictureTest, StringPictures) {
  EXPECT_EQ(Format(Value("abc"), "@s5"), "abc  ");
  EXPECT_EQ(Format(Value("abcdef"), "@s3"), "abc");
  EXPECT_EQ(Format(Value("abc  "), "@s"), "abc  ");
  EXPECT_EQ(Format(Value(""), "@s2"), "  ");
  // A decimal is turned into its plain text first, which drops the trailing zero, and "12.5" is
  // then padded to ten characters.
  EXPECT_EQ(Format(Value(Dec("12.50")), "@s10"), "12.5      ");
  EXPECT_EQ(Format(Value("x"), "@S50@"), std::string("x") + std::string(49, ' '));
  // Reading back keeps the trailing blank; callers that want it gone must clip it themselves.
  EXPECT_EQ(Deformat("abc ", "@s10").ToString(), "abc ");
}

// A picture and its expected text for one fixed value that the test holds; the time test uses it
// as well.
struct DateCase {
  const char* picture;
  const char* text;
};

// The seventh of March is a day whose number is also a valid month, so swapped day and month show
// up as wrong text and not as a refused date. A character after the picture number replaces the
// separator: "@d6-" gives 07-03-2026 and "@d6_" puts blanks there.
TEST_F(PictureTest, DatePictures) {
  DayNumber d = DateFromYmd(2026, 3, 7);  // a Saturday
  const DateCase cases[] = {
      {"@d1", "03/07/26"},    {"@d2", "03/07/2026"},  {"@d3", "Mar 07, 2026"},   {"@d4", "March 07, 2026"},
      {"@d5", "07/03/26"},    {"@d6", "07/03/2026"},  {"@d7", "07 Mar 26"},      {"@d8", "07 Mar 2026"},
      {"@d9", "26/03/07"},    {"@d10", "2026/03/07"}, {"@d11", "260307"},        {"@d12", "20260307"},
      {"@d13", "03/26"},      {"@d14", "03/2026"},    {"@d15", "26/03"},         {"@d16", "2026/03"},
      {"@d17", "07/03/2026"}, {"@D17", "07/03/2026"}, {"@D18", "07 March 2026"}, {"@d6-", "07-03-2026"},
      {"@d6.", "07.03.2026"}, {"@d6_", "07 03 2026"}, {"@D6B", "07/03/2026"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Format(Value(d), c.picture), c.text) << c.picture;
    // Every form that holds the day reads back to the date.
    std::string_view pic = c.picture;
    // These four pictures show only month and year, so the day cannot be recovered from their
    // text. The two-digit years of the other forms must read back as 2026.
    if (pic != "@d13" && pic != "@d14" && pic != "@d15" && pic != "@d16") {
      EXPECT_EQ(Deformat(c.text, c.picture).ToLong(), d) << c.picture;
    }
  }
}

TEST_F(PictureTest, DateBlankAndRegional) {
  // Day number 0 means no date. It formats as empty text even where the picture has no B, and
  // empty text reads back as 0.
  EXPECT_EQ(Format(Value(0), "@d17"), "");
  EXPECT_EQ(Format(Value(0), "@D6B"), "");
  EXPECT_EQ(Deformat("", "@d17").ToLong(), 0);
  // A refused date also gives 0, so the result alone does not tell it from an empty entry;
  // NotADate does.
  EXPECT_EQ(Deformat("31/02/2026", "@d6").ToLong(), 0);  // no such day
  Regional us;
  us.short_date = "M/d/yyyy";
  us.long_date = "dddd, MMMM d, yyyy";
  SetRegional(us);
  // Day 13 cannot be a month, so these cases pass only if the month-first order of the new
  // settings is used in both directions.
  DayNumber d = DateFromYmd(2026, 12, 13);
  EXPECT_EQ(Format(Value(d), "@d17"), "12/13/2026");
  EXPECT_EQ(Format(Value(d), "@D18"), "Sunday, December 13, 2026");
  EXPECT_EQ(Deformat("12/13/2026", "@d17").ToLong(), d);
  // Reading by the long form has to get past the weekday name before it reaches the month.
  EXPECT_EQ(Deformat("Sunday, December 13, 2026", "@D18").ToLong(), d);
}

// Deformat gives 0 both for no date and for an impossible one; NotADate separates them. It is true
// only when a date picture meets text that is neither a real day nor a way of writing none. Empty
// text, blanks, "0" and "00/00/0000" are none. 29 February passes for 2024 and 31 February fails.
// The rows with "@s10" and "@n10" are not refused, since those pictures are not for dates.
TEST_F(PictureTest, ATypedDateThatDoesNotExistIsKnownFromNoDate) {
  struct Case {
    const char* text;
    const char* picture;
    bool refused;
  } cases[] = {
      {"31/02/2025", "@d6", true},  {"13/13/2025", "@d6", true},   {"32/01/2025", "@d17", true},
      {"soon", "@d6", true},        {"28/02/2025", "@d6", false},  {"29/02/2024", "@d6", false},
      {"", "@d6", false},           {"  ", "@d6", false},          {"0", "@d6", false},
      {"00/00/0000", "@d6", false}, {"31/02/2025", "@s10", false}, {"31/02/2025", "@n10", false},
  };
  for (const auto& c : cases) EXPECT_EQ(NotADate(c.text, c.picture), c.refused) << c.text << " " << c.picture;
}

TEST_F(PictureTest, TimePictures) {
  TimeNumber t = TimeFromHms(17, 5, 9, 0);
  const DateCase cases[] = {
      {"@t1", "17:05"},    {"@t2", "1705"},      {"@t3", "5:05PM"}, {"@t4", "17:05:09"},
      {"@t5", "170509"},   {"@t6", "5:05:09PM"}, {"@t7", "17:05"},  {"@T7", "17:05"},
      {"@T8", "17:05:09"}, {"@t1.", "17.05"},    {"@T7B", "17:05"},
  };
  for (const auto& c : cases) EXPECT_EQ(Format(Value(t), c.picture), c.text) << c.picture;
  // Time numbers start at 1 for midnight, which leaves 0 free to mean no time. Code that tests a
  // time for zero therefore does not lose midnight.
  EXPECT_EQ(Format(Value(1), "@t4"), "00:00:00");  // midnight
  EXPECT_EQ(Format(Value(0), "@t7"), "");          // no time
  // In the twelve-hour form hour 0 is written as 12 with AM, and reading "12:30AM" must turn it
  // back into hour 0.
  EXPECT_EQ(Format(Value(TimeFromHms(0, 30, 0)), "@t3"), "12:30AM");
  EXPECT_EQ(Deformat("17:05", "@t7").ToLong(), TimeFromHms(17, 5, 0));
  EXPECT_EQ(Deformat("17:05:09", "@T8").ToLong(), t);
  EXPECT_EQ(Deformat("5:05PM", "@t3").ToLong(), TimeFromHms(17, 5, 0));
  EXPECT_EQ(Deformat("12:30AM", "@t3").ToLong(), TimeFromHms(0, 30, 0));
  EXPECT_EQ(Deformat("1705", "@t2").ToLong(), TimeFromHms(17, 5, 0));
  EXPECT_EQ(Deformat("", "@t7").ToLong(), 0);
  // An hour outside the day reads as 0, the same result as empty text.
  EXPECT_EQ(Deformat("25:00", "@t7").ToLong(), 0);
}

// A value too wide for its picture shows the overflow marks across the
// width, never its low digits or a rounded, plausible number.
TEST_F(PictureTest, TooWideForThePictureIsOverflowMarks) {
  // Holds a Value and not text, so that a row can carry the 64-bit limits, huge doubles, infinity
  // and NaN in their own kinds.
  struct Case {
    Value value;
    const char* picture;
    const char* text;
  };
  // The fit is judged on the finished text: 99999999.999 rounds to 100,000,000.00 at two places,
  // which needs 14 characters and not 10. INT64_MIN under "@n_30" has no sign place, so its
  // magnitude is shown. That magnitude, 9223372036854775808, is one more than a signed 64-bit
  // integer can hold, so negating it in that type would overflow.
  const Case cases[] = {
      {Value(std::int64_t{1000}), "@n3", "###"},
      {Value(std::int64_t{INT64_MAX}), "@n-14.2", "##############"},
      {Value(std::int64_t{INT64_MIN}), "@n-14.2", "##############"},
      {Value(std::int64_t{INT64_MIN}), "@n_30", "           9223372036854775808"},
      {Value(1e300), "@n20.2", "####################"},
      {Value(-1e300), "@n-20.2", "####################"},
      {Value(1e300), "@n_6", "######"},
      {Value(std::numeric_limits<double>::infinity()), "@n10.2", "##########"},
      {Value(std::numeric_limits<double>::quiet_NaN()), "@n10.2", "##########"},
      {Value(Dec("99999999.999")), "@n-10.2", "##########"},
      {Value(Dec("368547758.07")), "@n10.2", "##########"},
      {Value(1e300), "@e8.2", "########"},
      {Value(std::int64_t{123456}), "@p<<#p", "###"},
      {Value(1e300), "@p<<#p", "###"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Format(c.value, c.picture), c.text) << c.picture << " " << c.value.ToString();
}

// "<" is a digit place that shows a blank for a leading zero, while "#" shows the zero: 42 in
// "###-###" is 000-042, and 5 in "<# days" is " 5 days". Other characters are copied. If the
// digits do not fit, the marks cover the fixed text too: 123 has three digits for two places, so
// all seven characters become "#".
TEST_F(PictureTest, PatternPictures) {
  const NumCase cases[] = {
      {"@p<# daysp", "5", " 5 days"},
      {"@p<# daysp", "12", "12 days"},
      {"@p<<# daysp", "7", "  7 days"},
      {"@p<<# daysp", "0", "  0 days"},
      {"@pT#p", "5", "T5"},
      {"@p<# daysp", "123", "#######"},
      {"@p###-###p", "42", "000-042"},
      {"@p<#pB", "0", "  "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Format(Value(Dec(c.value)), c.picture), c.text) << c.picture << " " << c.value;
  // Only the digits count when reading back; the fixed text and the blank place are skipped.
  EXPECT_EQ(Deformat("12 days", "@p<# daysp").ToLong(), 12);
  EXPECT_EQ(Deformat(" 5 days", "@p<# daysp").ToLong(), 5);
}

TEST_F(PictureTest, ExponentAndUnknownPictures) {
  // "1.235e+04" takes 9 characters and is set to the right in 12. It cannot fit in 5, so the next
  // case shows marks.
  EXPECT_EQ(Format(Value(12345.678), "@e12.3"), "   1.235e+04");
  EXPECT_EQ(Format(Value(12345.678), "@e5.3"), "#####");
  // Digits rounded away by the picture do not come back: the text gives 12350, not 12345.678.
  EXPECT_DOUBLE_EQ(Deformat("1.235e+04", "@e12.3").ToReal(), 12350.0);
  EXPECT_EQ(Format(Value(Dec("12.50")), ""), "12.5");
  // A picture of an unknown kind leaves the value's plain text as it is, with no error.
  EXPECT_EQ(Format(Value("text"), "@x9"), "text");
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// The locale name picks the forms behind "@d17" and "@t7". An encoding or modifier after the name,
// as in "de_DE.UTF-8@euro", does not prevent the match, and "C" gives day-first dates. The
// American row has no leading zeros and a blank before PM, and must still read back to the same
// day and time.
TEST_F(PictureTest, LocaleTable) {
  DayNumber d = DateFromYmd(2026, 3, 7);
  struct Case {
    const char* locale;
    const char* short_date;
    const char* short_time;
  };
  const Case cases[] = {
      {"en_GB.UTF-8", "07/03/2026", "17:05"},
      {"en_US", "3/7/2026", "5:05 PM"},
      {"de_DE.UTF-8@euro", "07.03.2026", "17:05"},
      {"C", "07/03/2026", "17:05"},
  };
  for (const auto& c : cases) {
    SetRegional(RegionalForLocale(c.locale));
    EXPECT_EQ(Format(Value(d), "@d17"), c.short_date) << c.locale;
    EXPECT_EQ(Format(Value(TimeFromHms(17, 5, 0)), "@t7"), c.short_time) << c.locale;
    EXPECT_EQ(Deformat(c.short_date, "@d17").ToLong(), d) << c.locale;
    EXPECT_EQ(Deformat(c.short_time, "@t7").ToLong(), TimeFromHms(17, 5, 0)) << c.locale;
  }
}

}  // namespace
}  // namespace tv
