#pragma once
// The pages of a report, in page order, as a list of page files. The print
// engine names its pages by number in one folder (<folder>/<prefix>00001.wmf,
// <prefix>00002.wmf ...), so the list keeps the folder and prefix once and
// four bytes a page: a report of a hundred thousand pages costs no more than
// its numbers. A page file named otherwise (one given by name, such as a
// marked page or a test's file) is kept by its name.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <iterator>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tv::wmf {

class PageList {
 public:
  PageList() = default;
  PageList(std::initializer_list<std::string_view> files);
  explicit PageList(std::span<const std::filesystem::path> files);
  explicit PageList(const std::vector<std::string>& files);

  // The folder and prefix of numbered pages. Pages already listed keep their
  // names; a list that already holds numbered pages keeps its numbering.
  void SetNumbering(const std::filesystem::path& folder, std::string_view prefix);
  // The file name of page `number` under a numbering (as the print engine names it).
  static std::string NumberedName(const std::filesystem::path& folder, std::string_view prefix,
                                  std::uint32_t number);

  // Appends a page file by name; a name of the list's numbering is kept as its number.
  void push_back(std::string_view file);
  void push_back(const std::filesystem::path& file) { push_back(std::string_view(file.native())); }
  void push_back(const std::string& file) { push_back(std::string_view(file)); }
  void push_back(const char* file) { push_back(std::string_view(file)); }
  void reserve(std::size_t n) { entries_.reserve(n); }

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear();

  // The file of the index'th page (0-based), made when asked.
  std::string Name(std::size_t index) const;
  std::filesystem::path operator[](std::size_t index) const { return Name(index); }
  std::vector<std::filesystem::path> Paths() const;

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::filesystem::path;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::filesystem::path;
    const_iterator() = default;
    const_iterator(const PageList* list, std::size_t index) : list_(list), index_(index) {}
    std::filesystem::path operator*() const { return (*list_)[index_]; }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) {
      auto old = *this;
      ++index_;
      return old;
    }
    bool operator==(const const_iterator& other) const { return index_ == other.index_; }

   private:
    const PageList* list_ = nullptr;
    std::size_t index_ = 0;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, entries_.size()}; }

  friend bool operator==(const PageList& a, const PageList& b);

 private:
  // An entry is a page number, or (top bit set) an index into names_.
  static constexpr std::uint32_t kNamed = 0x80000000u;
  std::string stem_;  // folder and prefix of the numbered pages
  bool numbered_ = false;
  std::vector<std::uint32_t> entries_;
  std::vector<std::string> names_;
};

}  // namespace tv::wmf
