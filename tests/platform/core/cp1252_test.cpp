#include "platform/core/cp1252.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(Cp1252, ToUtf8AndBack) {
  struct Case {
    const char* cp;
    const char* utf8;
  };
  const Case cases[] = {
      {"abc", "abc"},
      {"\xA3"
       "5",
       "\xC2\xA3"
       "5"},                     // pound sign
      {"\x80", "\xE2\x82\xAC"},  // euro sign
      {"\xBB", "\xC2\xBB"},      // »
      {"caf\xE9", "caf\xC3\xA9"},
      {"\x93q\x94", "\xE2\x80\x9Cq\xE2\x80\x9D"},  // curly quotes
      {"\x81", "\xC2\x81"},                        // undefined byte survives
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8FromCp1252(c.cp), c.utf8) << c.cp;
    EXPECT_EQ(Cp1252FromUtf8(c.utf8), c.cp) << c.utf8;
  }
  // Every byte survives the round trip.
  std::string all;
  for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
  EXPECT_EQ(Cp1252FromUtf8(Utf8FromCp1252(all)), all);
  EXPECT_EQ(Cp1252FromUtf16(Utf16FromCp1252(all)), all);
}

TEST(Cp1252, WhatTheCodePageCannotHold) {
  EXPECT_EQ(Cp1252FromUtf8("\xE2\x98\x83"), "?");           // snowman
  EXPECT_EQ(Cp1252FromUtf8("\xF0\x9F\x98\x80", '_'), "_");  // emoji
  EXPECT_EQ(Cp1252FromUtf8("a\xE9z"), "a\xE9z");            // stray Latin-1 byte kept
  EXPECT_EQ(Cp1252FromUtf8("\xE2\x82"), "\xE2\x82");        // cut sequence kept bytewise
  EXPECT_EQ(Cp1252FromUtf16(u"\U0001F600"), "?");
  EXPECT_EQ(Cp1252OfCodePoint(0x20AC), 0x80);
  EXPECT_EQ(Cp1252OfCodePoint(0x0100), -1);
}

// Where text must be held as given or refused: the first character without a
// form is named, malformed UTF-8 names none.
TEST(Cp1252, ExactlyOrNotAtAll) {
  struct Case {
    const char* utf8;
    std::optional<std::string> cp;
    const char* offending;
  };
  const Case cases[] = {
      {"Caf\xC3\xA9 enquiry", std::string("Caf\xE9 enquiry"), ""},
      {"\xE2\x82\xAC 5 \xE2\x80\x93 \xC5\xA0", std::string("\x80 5 \x96 \x8A"), ""},
      {"\xC5\x81\xC3\xB3"
       "d\xC5\xBA Caf\xC3\xA9",
       std::nullopt, "\xC5\x81"},  // L with stroke
      {"ok \xF0\x9F\x98\x80", std::nullopt, "\xF0\x9F\x98\x80"},
      {"\xC2\x81", std::nullopt, "\xC2\x81"},  // a code point the code page leaves undefined
      {"Caf\xE9", std::nullopt, ""},           // Latin-1, not UTF-8
      {"", std::string(), ""},
  };
  for (const auto& c : cases) {
    std::string offending = "unset";
    EXPECT_EQ(Cp1252ExactlyFromUtf8(c.utf8, &offending), c.cp) << c.utf8;
    if (!c.cp) {
      EXPECT_EQ(offending, c.offending) << c.utf8;
    }
  }
}

}  // namespace
}  // namespace tv
