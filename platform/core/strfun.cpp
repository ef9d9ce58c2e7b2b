#include "platform/core/strfun.h"

#include <algorithm>

#include "platform/core/cp1252.h"
#include "platform/core/numtext.h"

namespace tv {

std::string Upper(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = static_cast<char>(UpperCp1252(static_cast<unsigned char>(c)));
  return r;
}

std::string Lower(std::string_view s) {
  std::string r(s);
  for (auto& c : r) c = static_cast<char>(LowerCp1252(static_cast<unsigned char>(c)));
  return r;
}

namespace {
std::string Fit(std::string r, std::size_t n) {
  r.resize(n, ' ');
  return r;
}
std::string_view SkipLeading(std::string_view s) {
  auto p = s.find_first_not_of(' ');
  return p == std::string_view::npos ? std::string_view{} : s.substr(p);
}
}  // namespace

std::string Left(std::string_view s) { return Left(s, s.size()); }
std::string Left(std::string_view s, std::size_t n) { return Fit(std::string(SkipLeading(s)), n); }

std::string Right(std::string_view s) { return Right(s, s.size()); }
std::string Right(std::string_view s, std::size_t n) {
  std::string_view c = Clip(s);
  if (c.size() >= n) return std::string(c.substr(0, n));  // too long: cut, as LEFT does
  return std::string(n - c.size(), ' ') + std::string(c);
}

std::string Center(std::string_view s) { return Center(s, s.size()); }
std::string Center(std::string_view s, std::size_t n) {
  std::string_view c = Clip(SkipLeading(s));
  if (c.size() >= n) return std::string(c.substr(0, n));
  std::size_t pad = (n - c.size()) / 2;
  return Fit(std::string(pad, ' ') + std::string(c), n);
}

std::string_view Trim(std::string_view s) { return Clip(SkipLeading(s)); }

std::string Sub(std::string_view s, std::int64_t start, std::int64_t length) {
  auto n = static_cast<std::int64_t>(s.size());
  if (start < 0) start = n + start + 1;
  if (start < 1) {
    length -= 1 - start;
    start = 1;
  }
  if (length < 1 || start > n) return {};
  std::int64_t count = std::min(length, n - start + 1);
  return std::string(s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(count)));
}

std::int64_t InString(std::string_view sub, std::string_view s, std::int64_t step, std::int64_t start) {
  auto n = static_cast<std::int64_t>(s.size());
  auto m = static_cast<std::int64_t>(sub.size());
  if (m == 0 || step < 1 || start < 1 || start > n) return 0;
  for (std::int64_t p = start; p + m - 1 <= n; p += step) {
    if (s.compare(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(m), sub) == 0)
      return (p - 1) / step + 1;
  }
  return 0;
}

std::string All(std::string_view s, std::size_t n) {
  if (s.empty()) return {};
  std::string r;
  r.reserve(n);
  while (r.size() < n) r.append(s.substr(0, std::min(s.size(), n - r.size())));
  return r;
}

bool Numeric(std::string_view s) { return IsNumericText(s); }

int Val(std::string_view s) { return s.empty() ? 0 : static_cast<unsigned char>(s.front()); }

std::string Chr(std::int64_t code) {
  return std::string(1, static_cast<char>(static_cast<unsigned char>(code & 0xFF)));
}

std::int64_t InList(std::string_view s, std::initializer_list<std::string_view> items) {
  std::int64_t i = 1;
  for (auto item : items) {
    if (CompareText(s, item) == 0) return i;
    ++i;
  }
  return 0;
}

int CompareText(std::string_view a, std::string_view b) {
  a = Clip(a);
  b = Clip(b);
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int CompareTextNoCase(std::string_view a, std::string_view b) {
  a = Clip(a);
  b = Clip(b);
  std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    auto x = UpperCp1252(static_cast<unsigned char>(a[i])), y = UpperCp1252(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  // Texts of different lengths once their trailing blanks are cut are never
  // equal: most of the names a caller looks through differ already there.
  a = Clip(a);
  b = Clip(b);
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] &&
        UpperCp1252(static_cast<unsigned char>(a[i])) != UpperCp1252(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  if (from.empty()) return std::string(s);
  std::string r;
  std::size_t pos = 0;
  for (;;) {
    auto hit = s.find(from, pos);
    if (hit == std::string_view::npos) break;
    r.append(s.substr(pos, hit - pos));
    r.append(to);
    pos = hit + from.size();
  }
  r.append(s.substr(pos));
  return r;
}

std::string EscapeMarkup(std::string_view s, bool blank_controls) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        if (blank_controls && static_cast<unsigned char>(c) < 0x20 && c != '\t')
          out.push_back(' ');
        else
          out.push_back(c);
    }
  }
  return out;
}

}  // namespace tv
