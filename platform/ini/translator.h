#pragma once
// TranslatorClass: the texts a window or report shows pass through it on the
// way to the user. Tables are handed over at start-up; a text without an
// entry is shown as it is.
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

namespace tv {

struct TranslationPair {
  std::string_view from;
  std::string_view to;
};

class TranslatorClass {
 public:
  TranslatorClass() = default;
  virtual ~TranslatorClass() = default;
  TranslatorClass(const TranslatorClass&) = delete;
  TranslatorClass& operator=(const TranslatorClass&) = delete;

  // Empty tables: every text stays as it is.
  void Init();
  // The text table, the picture table and the caller's flag (kept, unused).
  // Later entries for one text replace earlier ones.
  void Init(std::span<const TranslationPair> texts, std::span<const TranslationPair> pictures, int flag);
  void Kill();

  void AddTranslation(std::string_view from, std::string_view to);
  void AddPicture(std::string_view from, std::string_view to);
  // Consulted for texts the table does not hold (a whole language rule, a
  // test's upper-caser); answers the text unchanged by default.
  void SetFallback(std::function<std::string(std::string_view)> fallback) { fallback_ = std::move(fallback); }

  // The translation of one text. Trailing blanks do not take part in the
  // look-up and are kept, so that fixed-width fields keep their width.
  virtual std::string TranslateString(std::string_view text) const;
  std::string TranslatePicture(std::string_view picture) const;

  int Flag() const { return flag_; }
  std::size_t Size() const { return texts_.size(); }

 private:
  std::map<std::string, std::string, std::less<>> texts_;
  std::map<std::string, std::string, std::less<>> pictures_;
  std::function<std::string(std::string_view)> fallback_;
  int flag_ = 0;
};

}  // namespace tv
