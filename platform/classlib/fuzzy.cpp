/*
 * Scores a text by the share of the query's space-separated words found in it, as a whole
 * percentage. Two options held in the object decide whether Match folds case and how it compares
 * words.
 */
#include "platform/classlib/fuzzy.h"

#include <string>
#include <vector>

#include "platform/core/strfun.h"

namespace tv {
namespace {
std::vector<std::string_view> Split(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    std::size_t j = i;
    while (j < s.size() && s[j] != ' ') ++j;
    if (j > i) out.push_back(s.substr(i, j - i));
    i = j;
  }
  return out;
}
}  // namespace

void FuzzyClass::Init() {
  case_insensitive_ = true;
  whole_word_ = false;
}

void FuzzyClass::SetOption(int option, int value) {
  if (option == kCaseInsensitive)
    case_insensitive_ = value != 0;
  else if (option == kWholeWord)
    whole_word_ = value != 0;
}

int FuzzyClass::GetOption(int option) const {
  if (option == kCaseInsensitive) return case_insensitive_ ? 1 : 0;
  if (option == kWholeWord) return whole_word_ ? 1 : 0;
  return 0;
}

int FuzzyClass::Match(std::string_view query, std::string_view text) const {
  std::string q = case_insensitive_ ? Upper(query) : std::string(query);
  std::string t = case_insensitive_ ? Upper(text) : std::string(text);
  // The words are views into q and t, so both strings must outlive them.
  auto words = Split(q);
  if (words.empty()) return 0;
  auto text_words = Split(t);
  int found = 0;
  for (auto w : words) {
    bool hit = false;
    if (whole_word_) {
      for (auto tw : text_words) hit = hit || tw == w;
    } else {
      // A word also hits inside a longer one: CAT is found in CATALOG.
      hit = t.find(w) != std::string::npos;
    }
    found += hit ? 1 : 0;
  }
  // Integer division rounds down: two of three words found gives 200 / 3 = 66.
  return found * 100 / static_cast<int>(words.size());
}

}  // namespace tv
