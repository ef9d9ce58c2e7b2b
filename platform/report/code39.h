#pragma once
// Code 39 bars for a text control whose font is a Code 39 barcode font. The
// font draws each character as its own glyph; the designs put the start and
// stop character "*" around the text themselves ("*5001*"), as they would for
// the font, and the bars are those the font would draw, character for
// character, one narrow gap between characters.
#include <optional>
#include <string_view>
#include <vector>

namespace tv::report {

// One bar of the code: where it starts and how wide it is, in narrow
// modules from the code's left edge (a wide element is three narrow).
struct Code39Bar {
  int start = 0;
  int width = 0;
};
struct Code39Pattern {
  std::vector<Code39Bar> bars;
  int modules = 0;  // the whole code's width in narrow modules
};

// The bars of a text; nullopt when a character has no glyph in the font
// (lower-case letters are the upper-case ones, as the fonts map them).
std::optional<Code39Pattern> Code39(std::string_view text);

}  // namespace tv::report
