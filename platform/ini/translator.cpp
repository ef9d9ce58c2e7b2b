/*
 * Holds two look-up tables, one for texts and one for pictures, and gives back the input when
 * neither a table nor the fallback has an answer. Texts are stored and looked up without trailing
 * blanks, while pictures must match exactly.
 */
#include "platform/ini/translator.h"

namespace tv {
namespace {
std::string_view ClipBlanks(std::string_view s) {
  auto n = s.find_last_not_of(' ');
  return n == std::string_view::npos ? std::string_view{} : s.substr(0, n + 1);
}
}  // namespace

void TranslatorClass::Init() {
  texts_.clear();
  pictures_.clear();
  flag_ = 0;
}

void TranslatorClass::Init(std::span<const TranslationPair> texts, std::span<const TranslationPair> pictures,
                           int flag) {
  // Adds to the tables already held; call the Init without arguments first for a fresh start.
  for (const auto& p : texts) AddTranslation(p.from, p.to);
  for (const auto& p : pictures) AddPicture(p.from, p.to);
  flag_ = flag;
}

// Drops the fallback but leaves the flag, whereas the Init without arguments resets the flag and
// leaves the fallback.
void TranslatorClass::Kill() {
  texts_.clear();
  pictures_.clear();
  fallback_ = nullptr;
}

void TranslatorClass::AddTranslation(std::string_view from, std::string_view to) {
  auto key = ClipBlanks(from);
  if (key.empty()) return;  // a blank text is never translated
  texts_[std::string(key)] = std::string(to);
}

void TranslatorClass::AddPicture(std::string_view from, std::string_view to) {
  if (from.empty()) return;
  pictures_[std::string(from)] = std::string(to);
}

std::string TranslatorClass::TranslateString(std::string_view text) const {
  auto key = ClipBlanks(text);
  if (key.empty()) return std::string(text);
  // The blanks clipped from the key go back on after the translation: with "Name" stored as "Nom",
  // "Name  " gives "Nom  ".
  std::string_view tail = text.substr(key.size());
  auto it = texts_.find(key);
  if (it != texts_.end()) return it->second + std::string(tail);
  // The fallback sees the text without its trailing blanks.
  if (fallback_) return fallback_(key) + std::string(tail);
  return std::string(text);
}

std::string TranslatorClass::TranslatePicture(std::string_view picture) const {
  auto it = pictures_.find(picture);
  return it == pictures_.end() ? std::string(picture) : it->second;
}

}  // namespace tv
