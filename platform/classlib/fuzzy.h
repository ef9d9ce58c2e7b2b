#pragma once
// FuzzyClass: scores how well a query matches a text, for look-ups that
// forgive word order and case. Option 1 is case-insensitive matching
// (default on), option 2 whole-word matching (default off).
#include <string_view>

namespace tv {

class FuzzyClass {
 public:
  static constexpr int kCaseInsensitive = 1;
  static constexpr int kWholeWord = 2;

  virtual ~FuzzyClass() = default;
  void Init();
  void Kill() {}
  void SetOption(int option, int value);
  int GetOption(int option) const;
  // 0 (no word of the query found) to 100 (every word found).
  virtual int Match(std::string_view query, std::string_view text) const;

 private:
  bool case_insensitive_ = true;
  bool whole_word_ = false;
};

}  // namespace tv
