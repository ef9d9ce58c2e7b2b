/*
 * Pins down the rules for blanks, lengths and letter case that fixed-size strings and the free
 * string functions share. Trailing blanks do not count in comparisons, leading ones do, and
 * positions start at 1. Letters outside ASCII are single Windows-1252 bytes, written as escapes.
 * Most tests run a table of inputs and exact results, and the edge cases are empty text, zero or
 * negative lengths, and positions outside the text.
 */
#include <gtest/gtest.h>

#include "platform/core/fstring.h"
#include "platform/core/strfun.h"

namespace tv {
namespace {

TEST(FixedStrings, StringIsBlankPaddedAndCut) {
  FString<5> s("abc");
  EXPECT_EQ(s.view(), "abc  ");
  s = "abcdefgh";
  EXPECT_EQ(s.view(), "abcde");
  s = "";
  EXPECT_EQ(s.view(), "     ");
  EXPECT_EQ(s.clipped(), "");
  // Only trailing blanks are ignored, so the operands may differ in length; the leading blank in
  // the next case makes them unequal.
  EXPECT_TRUE(FString<5>("ab") == "ab      ");
  EXPECT_FALSE(FString<5>("ab") == " ab");
}

TEST(FixedStrings, CStringHoldsNMinusOneAndANul) {
  CString<4> c("abcdef");
  EXPECT_EQ(c.view(), "abc");
  EXPECT_EQ(c.bytes[3], '\0');
  // Assigning a shorter text also zeroes the bytes behind it, so nothing of the earlier "abc" is
  // left in the field.
  c = "x";
  EXPECT_EQ(c.view(), "x");
  EXPECT_EQ(c.bytes[1], '\0');
  EXPECT_EQ(c.bytes[2], '\0');
  // With one byte there is room only for the NUL, so any text is cut to nothing.
  CString<1> empty("abc");
  EXPECT_EQ(empty.view(), "");
  EXPECT_TRUE(CString<10>("ab ") == "ab");
}

// Without a width, Left, Right and Center keep the length of the input and only move its blanks.
// When the blanks cannot be split evenly, Center puts the odd one on the right: " a" becomes "a ".
TEST(StringFunctions, ClipAndJustify) {
  struct Case {
    const char* in;
    const char* clip;
    const char* left;
    const char* right;
    const char* center;
  };
  const Case cases[] = {
      {"  ab  ", "  ab", "ab    ", "    ab", "  ab  "},
      {"", "", "", "", ""},
      {"     ", "", "     ", "     ", "     "},
      {"abc", "abc", "abc", "abc", "abc"},
      {" a", " a", "a ", " a", "a "},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Clip(c.in), c.clip) << '"' << c.in << '"';
    EXPECT_EQ(Left(c.in), c.left) << '"' << c.in << '"';
    EXPECT_EQ(Right(c.in), c.right) << '"' << c.in << '"';
    EXPECT_EQ(Center(c.in), c.center) << '"' << c.in << '"';
  }
  // Long blank tails are dropped eight at a time: every split of text and
  // blanks around those steps, against the plain rule; a tab or a NUL is no blank.
  for (std::size_t text = 0; text <= 20; ++text)
    for (std::size_t blanks = 0; blanks <= 20; ++blanks)
      for (char last : {'x', '\t', '\0'}) {
        // The text part is blanks ending in the character under test, with an "a" in front once it
        // is longer than 2. Blanks inside the text must survive while those behind it go. With
        // text 0 the string is all blanks and the result is empty.
        std::string s(text, ' ');
        if (text > 0) s[text - 1] = last;
        if (text > 2) s[0] = 'a';
        s += std::string(blanks, ' ');
        const std::size_t end = s.find_last_not_of(' ');
        EXPECT_EQ(Clip(s),
                  end == std::string::npos ? std::string_view() : std::string_view(s).substr(0, end + 1))
            << text << " " << blanks;
      }
  // Leading blanks are removed before the width is applied, so the cut gives "ab" and not two
  // blanks.
  EXPECT_EQ(Left("  abc", 2), "ab");
  EXPECT_EQ(Left("  abc", 6), "abc   ");
  EXPECT_EQ(Right("abc  ", 6), "   abc");
  // Right cuts at the end as well: a text that is too long keeps its first characters.
  EXPECT_EQ(Right("abcdef", 3), "abc");
  EXPECT_EQ(Center("ab", 6), "  ab  ");
  EXPECT_EQ(Trim("  a b  "), "a b");
}

TEST(StringFunctions, UpperLowerFollowTheCodePage) {
  EXPECT_EQ(Upper("abc xyz 09"), "ABC XYZ 09");
  EXPECT_EQ(Lower("ABC"), "abc");
  // The distance between cases is not constant: \xE9 to \xC9 is 0x20, \x9A to \x8A is 0x10 and
  // \xFF to \x9F is 0x60. Subtracting one fixed number would be wrong here.
  EXPECT_EQ(Upper("caf\xE9 \x9A\xFF"), "CAF\xC9 \x8A\x9F");
  EXPECT_EQ(Lower("CAF\xC9"), "caf\xE9");
  EXPECT_EQ(Upper("\xF7\xDF"), "\xF7\xDF");  // division sign and sharp s stay
  EXPECT_EQ(Upper(""), "");
}

// A negative start counts from the end, so -2 in "abcdef" is position 5. Places in front of the
// text use up length without giving characters: start -10 is position -3, and 6 places from there
// end at position 2, giving "ab". Start 0 with length 2 gives "a" for the same reason.
TEST(StringFunctions, Sub) {
  struct Case {
    const char* s;
    std::int64_t start, len;
    const char* out;
  };
  const Case cases[] = {
      {"abcdef", 1, 3, "abc"},       {"abcdef", 4, 10, "def"}, {"abcdef", 6, 1, "f"},
      {"abcdef", 7, 1, ""},          {"abcdef", 2, 0, ""},     {"abcdef", 2, -1, ""},
      {"abcdef", -2, 2, "ef"},       {"abcdef", -1, 5, "f"},   {"abcdef", 0, 2, "a"},
      {"abcdef", -10, 12, "abcdef"}, {"abcdef", -10, 6, "ab"}, {"", 1, 1, ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Sub(c.s, c.start, c.len), c.out) << c.s << " " << c.start << " " << c.len;
}

// With a step above 1 only every step-th position is tried and the result is the number of the
// group: "ghi" starts at position 7, the third group of three, so the answer is 3. "efg" starts
// inside a group and is not found. With step 1 the result is counted from the beginning of the
// text, even when the search starts later.
TEST(StringFunctions, InString) {
  struct Case {
    const char* sub;
    const char* s;
    std::int64_t step, start, out;
  };
  const Case cases[] = {
      {"cd", "abcdef", 1, 1, 3},     {"x", "abcdef", 1, 1, 0}, {"ab", "abab", 1, 2, 3},
      {"", "abc", 1, 1, 0},          {"abc", "ab", 1, 1, 0},   {"a", "abc", 1, 4, 0},
      {"a", "abc", 1, 0, 0},         {"a", "abc", 0, 1, 0},    {"ghi", "abcdefghi", 3, 1, 3},
      {"efg", "abcdefghi", 3, 1, 0}, {"10", "1,10,", 1, 1, 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(InString(c.sub, c.s, c.step, c.start), c.out) << c.sub << " in " << c.s;
  // The child-prefix test: a child's path starts with the parent's.
  EXPECT_EQ(InString("1.2.", "1.2.5."), 1);
}

TEST(StringFunctions, OthersAtTheirEdges) {
  EXPECT_EQ(Len("ab  "), 4);
  EXPECT_EQ(Len(Clip("ab  ")), 2);
  EXPECT_EQ(Len(""), 0);
  EXPECT_EQ(All("ab", 5), "ababa");
  EXPECT_EQ(All("ab", 0), "");
  EXPECT_EQ(All("", 5), "");
  EXPECT_EQ(All("-").size(), 255u);
  EXPECT_EQ(Val("A"), 65);
  EXPECT_EQ(Val(""), 0);
  EXPECT_EQ(Val("\xFF"), 255);
  EXPECT_EQ(Chr(65), "A");
  // Only the low byte counts: 322 - 256 = 66, which is "B".
  EXPECT_EQ(Chr(256 + 66), "B");
  // The second entry matches although it ends in a blank, so the answer is 2 and not 3.
  EXPECT_EQ(InList("b", {"a", "b ", "b"}), 2);
  EXPECT_EQ(InList("z", {"a"}), 0);
  EXPECT_EQ(ReplaceAll("a.b.c", ".", "::"), "a::b::c");
  // An empty search text changes nothing.
  EXPECT_EQ(ReplaceAll("abc", "", "x"), "abc");
}

// Markup text: the four characters markup reads as its own become entities;
// control characters stay unless they are to be blanked (tab always stays).
TEST(StringFunctions, EscapeMarkup) {
  // One input with both results. Existing entities are not recognised, so "&amp;" is escaped
  // again, and the "&" of a newly made "&lt;" must not be escaped a second time.
  const struct {
    std::string_view in;
    std::string_view kept, blanked;
  } cases[] = {
      {"plain", "plain", "plain"},
      {"a<b>&\"c\"", "a&lt;b&gt;&amp;&quot;c&quot;", "a&lt;b&gt;&amp;&quot;c&quot;"},
      {"it's", "it's", "it's"},
      {"&amp;", "&amp;amp;", "&amp;amp;"},
      {"a\tb\nc\x01", "a\tb\nc\x01", "a\tb c "},
      {"\xC3\xA9", "\xC3\xA9", "\xC3\xA9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EscapeMarkup(c.in), c.kept) << c.in;
    EXPECT_EQ(EscapeMarkup(c.in, true), c.blanked) << c.in;
  }
}

// Blanks around a number are allowed but not inside it, and grouping commas are refused. At least
// one digit is needed, so "-" alone fails while ".5" passes.
TEST(StringFunctions, Numeric) {
  for (const char* yes : {"12", " 12 ", "-1.5", ".5", "+3", "0"}) EXPECT_TRUE(Numeric(yes)) << yes;
  for (const char* no : {"", "   ", "12a", "1,000", "1.2.3", "-", "abc", "1 2"})
    EXPECT_FALSE(Numeric(no)) << no;
}

TEST(StringFunctions, ComparisonIgnoresTrailingBlanksAndIsBytewise) {
  EXPECT_EQ(CompareText("abc", "abc   "), 0);
  EXPECT_LT(CompareText("", "a"), 0);
  EXPECT_LT(CompareText("", " a"), 0);     // an empty text compares below a leading blank
  EXPECT_GT(CompareText("\xE9", "z"), 0);  // bytes compare unsigned
  EXPECT_LT(CompareText("ab", "abc"), 0);
  EXPECT_LT(CompareText("B", "a"), 0);  // case counts
  EXPECT_EQ(CompareTextNoCase("caf\xE9", "CAF\xC9  "), 0);
  EXPECT_TRUE(EqualsNoCase("ORD:DateIn", "ord:datein"));
  EXPECT_FALSE(EqualsNoCase("ab", "abc"));
  // Equality is the comparison's: trailing blanks cut, Windows-1252 letters
  // in either case, a leading blank kept.
  const std::pair<const char*, const char*> pairs[] = {{"caf\xE9", "CAF\xC9  "},
                                                       {"\x9A\x9C\xFF", "\x8A\x8C\x9F"},
                                                       {"a ", "A"},
                                                       {" a", "a"},
                                                       {"", "   "},
                                                       {"a", "b"},
                                                       {"\xE9", "e"},
                                                       {"ab", "ab c"}};
  // Equality and comparison must agree on each pair, and swapping the sides must not matter.
  // Different lengths alone do not prove a difference, as the first pair shows with 4 and 6 bytes.
  for (const auto& [a, b] : pairs) {
    EXPECT_EQ(EqualsNoCase(a, b), CompareTextNoCase(a, b) == 0) << a << " | " << b;
    EXPECT_EQ(EqualsNoCase(b, a), EqualsNoCase(a, b)) << a << " | " << b;
  }
}

}  // namespace
}  // namespace tv

namespace tv {
namespace {

// The operators follow the same rules for fields of different sizes and plain text. An empty
// FString<5> holds five blanks, yet it sorts below " a" because its trailing blanks are cut first.
TEST(FixedStrings, Ordering) {
  EXPECT_TRUE(FString<5>("abc") == FString<8>("abc"));
  EXPECT_TRUE(FString<5>("abc") < std::string_view("abd"));
  EXPECT_TRUE(FString<5>("") < std::string_view(" a"));
  EXPECT_TRUE(FString<5>("\xE9") > std::string_view("z"));
  EXPECT_TRUE(CString<5>("ab") < std::string_view("abc"));
  EXPECT_TRUE((FString<3>("ab") <=> std::string_view("ab   ")) == 0);
}

}  // namespace
}  // namespace tv
