#pragma once
// QUEUE: an owned, ordered list of rows with a row buffer.
//
// The buffer is the queue's one current row: Add copies it in, Get copies a
// row out into it, Put writes it back where the last Get or Add was. It
// persists between adds (a procedure may set a few fields and add again).
// Positions are 1-based, as POINTER and GET(queue, n) count.
//
//   tv::Queue<Line> q;
//   q.buffer.id = 7; q.Add();                   // appended
//   q.Add(tv::By(&Line::name));                 // in key order, after equal keys
//   q.Get(3);                                   // by position
//   q.buffer.id = 7; q.Get(tv::By(&Line::id));  // first row with that key
//   q.Sort(tv::By(&Line::name), tv::Desc(&Line::amount));
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/core/decimal.h"
#include "platform/core/fstring.h"
#include "platform/core/strfun.h"

namespace tv {

// Three-way comparison of field values as the runtime compares them: texts
// byte-wise with trailing blanks ignored, numbers by value.
inline int CompareField(std::string_view a, std::string_view b) { return CompareText(a, b); }
inline int CompareField(const std::string& a, const std::string& b) { return CompareText(a, b); }
inline int CompareField(const char* a, const char* b) { return CompareText(a, b); }
template <std::size_t N>
int CompareField(const FString<N>& a, const FString<N>& b) {
  return CompareText(a.view(), b.view());
}
template <std::size_t N>
int CompareField(const CString<N>& a, const CString<N>& b) {
  return CompareText(a.view(), b.view());
}
inline int CompareField(const Decimal& a, const Decimal& b) {
  auto c = a <=> b;
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}
template <typename T>
requires std::is_arithmetic_v<T>
int CompareField(T a, T b) { return a < b ? -1 : (b < a ? 1 : 0); }
// Anything else convertible to a number (the little-endian fields, packed
// decimals, dates): compared through its value.
template <typename T>
requires(!std::is_arithmetic_v<T> && requires(const T& t) { t.get(); }) int CompareField(const T& a,
                                                                                         const T& b) {
  return CompareField(a.get(), b.get());
}

// One sort or key component: a projection and a direction.
template <typename Proj>
struct KeyPart {
  Proj proj;
  bool descending = false;
  template <typename Row>
  int Compare(const Row& a, const Row& b) const {
    int c = CompareField(std::invoke(proj, a), std::invoke(proj, b));
    return descending ? -c : c;
  }
};
template <typename Proj>
KeyPart<Proj> By(Proj p) {
  return {p, false};
}
template <typename Proj>
KeyPart<Proj> Desc(Proj p) {
  return {p, true};
}
template <std::size_t N>
std::string_view ViewOf(const FString<N>& s) {
  return s.view();
}
template <std::size_t N>
std::string_view ViewOf(const CString<N>& s) {
  return s.view();
}
inline std::string_view ViewOf(std::string_view s) { return s; }
// Case-insensitive text component (a key declared without case).
template <typename Proj>
auto ByNoCase(Proj p) {
  auto f = [p](const auto& row) { return Upper(std::string_view(ViewOf(std::invoke(p, row)))); };
  return KeyPart<decltype(f)>{f, false};
}

template <typename Row>
class Queue {
 public:
  Row buffer{};

  // RECORDS(queue)
  std::size_t Records() const { return rows_.size(); }
  bool empty() const { return rows_.empty(); }
  // POINTER(queue): the position of the last row got, added or put; 0 when none.
  std::size_t Pointer() const { return pointer_; }
  // FREE(queue): every row goes; the buffer stays as it is.
  void Free() {
    rows_.clear();
    pointer_ = 0;
  }
  // CLEAR(queue): the buffer to zeros and blanks; the rows stay.
  void Clear() { buffer = Row{}; }

  // ADD(queue): the buffer appended.
  void Add() {
    rows_.push_back(buffer);
    pointer_ = rows_.size();
  }
  // ADD(queue, position): inserted before `pos` (beyond the end: appended).
  void AddAt(std::size_t pos) {
    if (pos < 1 || pos > rows_.size()) {
      Add();
      return;
    }
    rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(pos - 1), buffer);
    pointer_ = pos;
  }
  // ADD(queue, +key, ...): inserted in key order, after the rows whose keys
  // equal its own.
  template <typename... Parts>
  void Add(const Parts&... key) {
    static_assert(sizeof...(Parts) > 0);
    auto it = std::upper_bound(rows_.begin(), rows_.end(), buffer,
                               [&](const Row& a, const Row& b) { return Cmp(a, b, key...) < 0; });
    pointer_ = static_cast<std::size_t>(it - rows_.begin()) + 1;
    rows_.insert(it, buffer);
  }

  // GET(queue, n): row n into the buffer. False (buffer unchanged) when
  // there is no row n.
  bool Get(std::size_t pos) {
    if (pos < 1 || pos > rows_.size()) return false;
    buffer = rows_[pos - 1];
    pointer_ = pos;
    return true;
  }
  // GET(queue, key, ...): the first row whose key equals the buffer's.
  template <typename... Parts>
  requires(sizeof...(Parts) > 0 && !(std::is_integral_v<Parts> || ...)) bool Get(const Parts&... key) {
    for (std::size_t i = 0; i < rows_.size(); ++i) {
      if (Cmp(rows_[i], buffer, key...) == 0) {
        buffer = rows_[i];
        pointer_ = i + 1;
        return true;
      }
    }
    return false;
  }
  // The first row that `match` accepts, from position `from` on.
  template <typename Match>
  bool GetIf(Match match, std::size_t from = 1) {
    for (std::size_t i = from ? from - 1 : 0; i < rows_.size(); ++i) {
      if (match(rows_[i])) {
        buffer = rows_[i];
        pointer_ = i + 1;
        return true;
      }
    }
    return false;
  }

  // PUT(queue): the buffer written back to the row of the last get or add.
  bool Put() {
    if (pointer_ < 1 || pointer_ > rows_.size()) return false;
    rows_[pointer_ - 1] = buffer;
    return true;
  }
  // PUT(queue, key, ...): written back and moved to its place in key order.
  template <typename... Parts>
  bool Put(const Parts&... key) {
    if (!Delete()) return false;
    Add(key...);
    return true;
  }
  // DELETE(queue): the row of the last get or add goes. The pointer stays on
  // the position, so a loop from the end deletes safely.
  bool Delete() {
    if (pointer_ < 1 || pointer_ > rows_.size()) return false;
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(pointer_ - 1));
    return true;
  }
  bool DeleteAt(std::size_t pos) {
    if (pos < 1 || pos > rows_.size()) return false;
    rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(pos - 1));
    pointer_ = pos;
    return true;
  }

  // SORT(queue, key, ...): stable, so rows with equal keys keep their order.
  template <typename... Parts>
  void Sort(const Parts&... key) {
    std::stable_sort(rows_.begin(), rows_.end(),
                     [&](const Row& a, const Row& b) { return Cmp(a, b, key...) < 0; });
  }
  template <typename Less>
  void SortWith(Less less) {
    std::stable_sort(rows_.begin(), rows_.end(), less);
  }

  // Direct reading, 1-based like GET, without touching the buffer.
  const Row& At(std::size_t pos) const { return rows_.at(pos - 1); }
  Row& At(std::size_t pos) { return rows_.at(pos - 1); }
  auto begin() const { return rows_.begin(); }
  auto end() const { return rows_.end(); }
  auto begin() { return rows_.begin(); }
  auto end() { return rows_.end(); }

 private:
  static int Cmp(const Row&, const Row&) { return 0; }
  template <typename P, typename... Rest>
  static int Cmp(const Row& a, const Row& b, const P& p, const Rest&... rest) {
    int c = p.Compare(a, b);
    return c != 0 ? c : Cmp(a, b, rest...);
  }

  std::vector<Row> rows_;
  std::size_t pointer_ = 0;
};

}  // namespace tv
