/*
 * Looks up each character's glyph and walks its nine elements, moving one running position along.
 * Bars are recorded with their start and width; spaces show only as the distance between bars. One
 * character without a glyph drops the whole result, so a caller never gets part of a code.
 */
#include "platform/report/code39.h"

#include <array>

namespace tv::report {
namespace {

constexpr int kWide = 3;

// Each glyph: nine elements, bar and space in turn from a bar; "1" is wide.
struct Glyph {
  char c;
  std::string_view elements;
};
// Three of the nine elements are wide in every glyph, so each takes 3 * 3 + 6 = 15 modules.
constexpr std::array<Glyph, 44> kGlyphs{{
    {'0', "000110100"}, {'1', "100100001"}, {'2', "001100001"}, {'3', "101100000"}, {'4', "000110001"},
    {'5', "100110000"}, {'6', "001110000"}, {'7', "000100101"}, {'8', "100100100"}, {'9', "001100100"},
    {'A', "100001001"}, {'B', "001001001"}, {'C', "101001000"}, {'D', "000011001"}, {'E', "100011000"},
    {'F', "001011000"}, {'G', "000001101"}, {'H', "100001100"}, {'I', "001001100"}, {'J', "000011100"},
    {'K', "100000011"}, {'L', "001000011"}, {'M', "101000010"}, {'N', "000010011"}, {'O', "100010010"},
    {'P', "001010010"}, {'Q', "000000111"}, {'R', "100000110"}, {'S', "001000110"}, {'T', "000010110"},
    {'U', "110000001"}, {'V', "011000001"}, {'W', "111000000"}, {'X', "010010001"}, {'Y', "110010000"},
    {'Z', "011010000"}, {'-', "010000101"}, {'.', "110000100"}, {' ', "011000100"}, {'*', "010010100"},
    {'$', "010101000"}, {'/', "010100010"}, {'+', "010001010"}, {'%', "000101010"},
}};

const Glyph* Find(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  for (const auto& g : kGlyphs)
    if (g.c == c) return &g;
  return nullptr;
}

}  // namespace

std::optional<Code39Pattern> Code39(std::string_view text) {
  if (text.empty()) return std::nullopt;
  Code39Pattern out;
  int at = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const Glyph* g = Find(text[i]);
    if (!g) return std::nullopt;
    if (i > 0) ++at;  // the narrow gap between glyphs
    for (std::size_t e = 0; e < g->elements.size(); ++e) {
      const int width = g->elements[e] == '1' ? kWide : 1;
      // Even elements are bars; odd ones only move the position on.
      if (e % 2 == 0) out.bars.push_back(Code39Bar{at, width});
      at += width;
    }
  }
  // No gap follows the last glyph: "*5001*" gives 6 * 15 + 5 = 95 modules.
  out.modules = at;
  return out;
}

}  // namespace tv::report
