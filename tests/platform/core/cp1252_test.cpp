#include "platform/core/cp1252.h"

#include <gtest/gtest.h>

namespace tv {
namespace {

TEST(Cp1252, ToUtf8AndBack) {
  struct Case { const char* cp; const char* utf8; };
  const Case cases[] = {
      {"abc", "abc"},
      {"\xA3" "5", "\xC2\xA3" "5"},           // pound sign
      {"\x80", "\xE2\x82\xAC"},               // euro sign
      {"\xBB", "\xC2\xBB"},                   // »
      {"caf\xE9", "caf\xC3\xA9"},
      {"\x93q\x94", "\xE2\x80\x9Cq\xE2\x80\x9D"},  // curly quotes
      {"\x81", "\xC2\x81"},                   // undefined byte survives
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
  EXPECT_EQ(Cp1252FromUtf8("\xE2\x98\x83"), "?");              // snowman
  EXPECT_EQ(Cp1252FromUtf8("\xF0\x9F\x98\x80", '_'), "_");     // emoji
  EXPECT_EQ(Cp1252FromUtf8("a\xE9z"), "a\xE9z");               // stray Latin-1 byte kept
  EXPECT_EQ(Cp1252FromUtf8("\xE2\x82"), "\xE2\x82");           // cut sequence kept bytewise
  EXPECT_EQ(Cp1252FromUtf16(u"\U0001F600"), "?");
  EXPECT_EQ(Cp1252OfCodePoint(0x20AC), 0x80);
  EXPECT_EQ(Cp1252OfCodePoint(0x0100), -1);
}

}  // namespace
}  // namespace tv
