#include <gtest/gtest.h>

#include "platform/classlib/fuzzy.h"
#include "platform/ini/translator.h"

namespace tv {
namespace {

TEST(Translator, TablesFromStartUpWithBlanksKept) {
  static constexpr TranslationPair kTexts[] = {{"Title:", "Titel:"}, {"each", "je"}, {"each", "pro Stück"}};
  static constexpr TranslationPair kPics[] = {{"@D17", "@D6"}};
  TranslatorClass t;
  t.Init();
  t.Init(kTexts, kPics, 0);
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"Title:", "Titel:"},
               {"Title:    ", "Titel:    "},  // a fixed-width field keeps its width
               {"each", "pro Stück"},         // the later entry wins
               {"Run-on:", "Run-on:"},        // no entry: as it is
               {"", ""},
               {"   ", "   "}};
  for (const auto& c : cases) EXPECT_EQ(t.TranslateString(c.in), c.out) << c.in;
  EXPECT_EQ(t.TranslatePicture("@D17"), "@D6");
  EXPECT_EQ(t.TranslatePicture("@n6"), "@n6");
}

TEST(Translator, AFallbackCoversTextsTheTableLacks) {
  TranslatorClass t;
  t.Init();
  t.AddTranslation("Title:", "Kept");
  t.SetFallback([](std::string_view s) {
    std::string u(s);
    for (auto& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return u;
  });
  EXPECT_EQ(t.TranslateString("Title:"), "Kept");
  EXPECT_EQ(t.TranslateString("Optional extras: "), "OPTIONAL EXTRAS: ");
  t.Kill();
  EXPECT_EQ(t.TranslateString("each"), "each");
}

TEST(Fuzzy, OptionsDecideCaseAndWholeWords) {
  FuzzyClass f;
  f.Init();
  f.SetOption(1, 1);
  f.SetOption(2, 0);
  EXPECT_EQ(f.Match("acme print", "ACME Printers Ltd"), 100);
  f.SetOption(2, 1);
  EXPECT_EQ(f.Match("acme print", "ACME Printers Ltd"), 50);
  f.SetOption(1, 0);
  EXPECT_EQ(f.Match("acme", "ACME Printers Ltd"), 0);
  EXPECT_EQ(f.GetOption(1), 0);
  EXPECT_EQ(f.Match("", "anything"), 0);
}

}  // namespace
}  // namespace tv
