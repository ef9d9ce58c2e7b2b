/*
 * Keeps a page list as one 32-bit entry a page: the bare page number where the numbering would
 * spell the very same file name, otherwise an index into the stored names, marked by the top bit.
 * push_back makes that choice and Name undoes it, so callers get back the names they gave. Names
 * turn into numbers only after SetNumbering has set the stem.
 */
#include "platform/wmf/page_list.h"

#include <charconv>
#include <cstdio>

namespace tv::wmf {
namespace {

constexpr std::string_view kExtension = ".wmf";

std::string Stem(const std::filesystem::path& folder, std::string_view prefix) {
  // As folder / (prefix + "00001.wmf") spells it.
  std::string stem = (folder / "x").native();
  // The dummy "x" makes the path library put in the separator: "out" and "out/" both leave "out/",
  // and an empty folder leaves nothing.
  stem.pop_back();
  stem.append(prefix);
  return stem;
}

// Five digits is a minimum: 7 gives "00007.wmf", 123456 gives "123456.wmf".
void AppendNumber(std::string& out, std::uint32_t number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "%05u", static_cast<unsigned>(number));
  out.append(digits);
  out.append(kExtension);
}

}  // namespace

PageList::PageList(std::initializer_list<std::string_view> files) {
  for (auto f : files) push_back(f);
}

PageList::PageList(std::span<const std::filesystem::path> files) {
  reserve(files.size());
  for (const auto& f : files) push_back(f);
}

PageList::PageList(const std::vector<std::string>& files) {
  reserve(files.size());
  for (const auto& f : files) push_back(std::string_view(f));
}

std::string PageList::NumberedName(const std::filesystem::path& folder, std::string_view prefix,
                                   std::uint32_t number) {
  std::string name = Stem(folder, prefix);
  AppendNumber(name, number);
  return name;
}

void PageList::SetNumbering(const std::filesystem::path& folder, std::string_view prefix) {
  // Numbered entries are spelled from stem_, so changing it under them would rename pages already
  // listed.
  for (auto e : entries_)
    if (!(e & kNamed)) return;
  stem_ = Stem(folder, prefix);
  numbered_ = true;
}

void PageList::push_back(std::string_view file) {
  if (numbered_ && file.size() > stem_.size() + kExtension.size() && file.starts_with(stem_) &&
      file.ends_with(kExtension)) {
    const std::string_view digits = file.substr(stem_.size(), file.size() - stem_.size() - kExtension.size());
    std::uint32_t number = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // A number with the top bit set would read as a name index, so it is kept by name.
    if (ec == std::errc() && end == digits.data() + digits.size() && number < kNamed) {
      // Kept as a number only where the number gives back the very same name.
      std::string again;
      AppendNumber(again, number);
      // "00012" comes back from 12 unchanged; "12" and "000012" do not, and stay names.
      if (again.size() == digits.size() + kExtension.size() && again.compare(0, digits.size(), digits) == 0) {
        entries_.push_back(number);
        return;
      }
    }
  }
  // The index is taken before the name is appended, so it is the new name's place.
  entries_.push_back(kNamed | static_cast<std::uint32_t>(names_.size()));
  names_.emplace_back(file);
}

void PageList::clear() {
  entries_.clear();
  entries_.shrink_to_fit();
  names_.clear();
  names_.shrink_to_fit();
}

std::string PageList::Name(std::size_t index) const {
  const std::uint32_t e = entries_.at(index);
  if (e & kNamed) return names_[e & ~kNamed];
  std::string name = stem_;
  AppendNumber(name, e);
  return name;
}

std::vector<std::filesystem::path> PageList::Paths() const {
  std::vector<std::filesystem::path> out;
  out.reserve(size());
  for (std::size_t i = 0; i < size(); ++i) out.emplace_back(Name(i));
  return out;
}

// Compares spelled names, so a page kept as a number equals the same page kept by name.
bool operator==(const PageList& a, const PageList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a.Name(i) != b.Name(i)) return false;
  return true;
}

}  // namespace tv::wmf
