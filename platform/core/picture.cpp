// FORMAT and DEFORMAT with the runtime's display pictures.
//
// Picture forms (the leading "@" may be left out, as report structures
// sometimes write "n13.2B"; letters are case-insensitive):
//
//   @s[n]     text, cut or blank-padded to n characters (no n: as it is).
//   @n...     numbers:  @n [~cur~|$] [-|(] [0|_|*] width [.places|`places|vplaces]
//                       [-|)] [~unit~] [B]
//             - "-" before the width: a leading minus for negatives; "-" after
//               it: a trailing minus; "(" ... ")": parentheses. Without a sign
//               indicator a negative shows without sign, as the runtime does.
//               Positive numbers keep a blank where a trailing sign would go.
//             - "0": zero-filled, "*": asterisk-filled, "_": no thousands
//               separators (blank-filled). Otherwise thousands are grouped
//               with ",". After the width, "." not followed by a digit groups
//               with "." (decimals then follow "`"), "_" groups with blanks;
//               "`" before the places gives a decimal comma and "." grouping,
//               "v" no decimal character at all.
//             - width: the whole text's width, currency, sign and unit text
//               included; a value that does not fit fills the width with "#".
//               No width: as wide as the text needs.
//             - places: the value is rounded half away from zero to them.
//             - ~text~ before the sign and width is a currency text in front of
//               the number, after the places a unit text behind it.
//             - B: blank (the width in blanks) when the rounded value is zero.
//   @e w.p    exponential: p places in the mantissa, right-justified in w.
//   @d n [sep] [B]   dates, n = 1 to 18 (17: the short date, 18: the long
//             date of the regional settings); sep is "." "-" "_" (blank) or
//             "'" (comma) in place of "/". Day number 0 (no date) gives "".
//   @t n [sep] [B]   times, n = 1 to 8 (7: short time, 8: long time).
//             Time 0 (no time) gives "".
//   @p pattern p [B] pattern: "#" a digit, "<" a digit blank when it is a
//             leading zero, any other character stands for itself; the
//             value's whole digits fill the digit places from the right; a
//             value with more digits than places fills with "#".
//
// An empty picture, or one that is none of these, gives the value's plain text.
#include "platform/core/picture.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <mutex>
#include <vector>

#include "platform/core/datetime.h"
#include "platform/core/numtext.h"
#include "platform/core/regional.h"
#include "platform/core/strfun.h"

namespace tv {

// ---------------------------------------------------------------------------
// Regional settings.
// ---------------------------------------------------------------------------

namespace {
std::mutex g_regional_mu;
Regional& RegionalStore() {
  static Regional r;
  return r;
}
const char* const kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};
const char* const kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
}  // namespace

const Regional& GetRegional() {
  std::lock_guard lock(g_regional_mu);
  return RegionalStore();
}

void SetRegional(const Regional& r) {
  std::lock_guard lock(g_regional_mu);
  RegionalStore() = r;
}

const char* MonthName(int month) { return month >= 1 && month <= 12 ? kMonths[month - 1] : ""; }
const char* DayName(int weekday) { return weekday >= 0 && weekday <= 6 ? kDays[weekday] : ""; }

namespace {

// Walks a Windows date/time pattern: calls `field(letter, count)` for each run
// of a pattern letter and `lit(text)` for literal text.
template <typename Field, typename Lit>
void WalkPattern(const std::string& p, Field field, Lit lit) {
  for (std::size_t i = 0; i < p.size();) {
    char c = p[i];
    if (c == '\'') {
      auto end = p.find('\'', i + 1);
      if (end == std::string::npos) end = p.size();
      if (end == i + 1 && end < p.size()) {
        lit("'");  // '' is a quote
      } else {
        lit(std::string_view(p).substr(i + 1, end - i - 1));
      }
      i = end + 1;
      continue;
    }
    if (c == 'd' || c == 'M' || c == 'y' || c == 'h' || c == 'H' || c == 'm' || c == 's' || c == 't' ||
        c == 'g') {
      std::size_t j = i;
      while (j < p.size() && p[j] == c) ++j;
      field(c, static_cast<int>(j - i));
      i = j;
      continue;
    }
    lit(std::string_view(&p[i], 1));
    ++i;
  }
}

// `v` in at least `width` digits, zero-filled, added to `out` in place: a
// listing formats a date on every line.
void AppendNum(std::string& out, int v, int width) {
  if (v < 0) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, v);
    out += buf;
    return;
  }
  char digits[16];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v > 0);
  if (width > n) out.append(static_cast<std::size_t>(width - n), '0');
  while (n > 0) out.push_back(digits[--n]);
}

std::string Num(int v, int width) {
  std::string out;
  AppendNum(out, v, width);
  return out;
}

}  // namespace

std::string FormatDatePattern(int date, const std::string& pattern) {
  int y, m, d;
  YmdFromDate(date, y, m, d);
  if (y == 0) return {};
  std::string out;
  out.reserve(pattern.size() + 8);
  WalkPattern(
      pattern,
      [&](char c, int n) {
        switch (c) {
          case 'd':
            if (n <= 2)
              AppendNum(out, d, n);
            else if (n == 3)
              out += std::string_view(DayName(DayOfWeek(date))).substr(0, 3);
            else
              out += DayName(DayOfWeek(date));
            break;
          case 'M':
            if (n <= 2)
              AppendNum(out, m, n);
            else if (n == 3)
              out += std::string_view(MonthName(m)).substr(0, 3);
            else
              out += MonthName(m);
            break;
          case 'y':
            if (n <= 2)
              AppendNum(out, y % 100, n == 1 ? 1 : 2);
            else
              AppendNum(out, y, 4);
            break;
          default:
            break;  // time letters and eras mean nothing in a date
        }
      },
      [&](std::string_view t) { out += t; });
  return out;
}

std::string FormatTimePattern(int time, const std::string& pattern, const Regional& r) {
  if (time < 1) return {};
  int h, mi, s, c;
  HmsFromTime(time, h, mi, s, c);
  std::string out;
  WalkPattern(
      pattern,
      [&](char ch, int n) {
        switch (ch) {
          case 'H':
            out += n == 1 ? std::to_string(h) : Num(h, 2);
            break;
          case 'h': {
            int h12 = h % 12 == 0 ? 12 : h % 12;
            out += n == 1 ? std::to_string(h12) : Num(h12, 2);
            break;
          }
          case 'm':
            out += n == 1 ? std::to_string(mi) : Num(mi, 2);
            break;
          case 's':
            out += n == 1 ? std::to_string(s) : Num(s, 2);
            break;
          case 't': {
            const std::string& ap = h < 12 ? r.am : r.pm;
            out += n == 1 ? ap.substr(0, 1) : ap;
            break;
          }
          default:
            break;
        }
      },
      [&](std::string_view t) { out += t; });
  return out;
}

// ---------------------------------------------------------------------------
// Picture parsing.
// ---------------------------------------------------------------------------

namespace {

struct NumPic {
  std::string pre, post;  // currency text in front, unit text behind
  bool lead_minus = false, trail_minus = false, parens = false;
  char fill = ' ';  // ' ', '0', '*'
  bool grouping = true;
  char group_char = ',';
  char dec_char = '.';  // '\0': no separator (v)
  int width = -1;       // -1: as wide as needed
  int places = 0;
  bool blank_zero = false;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int ReadNumber(std::string_view s, std::size_t& i) {
  int v = 0;
  while (i < s.size() && IsDigit(s[i])) {
    v = v * 10 + (s[i] - '0');
    if (v > 100000) v = 100000;
    ++i;
  }
  return v;
}

bool ReadTilde(std::string_view s, std::size_t& i, std::string& out) {
  if (i >= s.size() || s[i] != '~') return false;
  auto end = s.find('~', i + 1);
  if (end == std::string_view::npos) {
    // An unclosed currency text (a damaged picture) takes the rest.
    out = std::string(s.substr(i + 1));
    i = s.size();
    return true;
  }
  out = std::string(s.substr(i + 1, end - i - 1));
  i = end + 1;
  return true;
}

// `s` is the picture after the "n".
NumPic ParseNum(std::string_view s) {
  NumPic p;
  std::size_t i = 0;
  if (i < s.size() && s[i] == '$') {
    p.pre = "$";
    ++i;
  } else {
    ReadTilde(s, i, p.pre);
  }
  if (i < s.size() && s[i] == '-') {
    p.lead_minus = true;
    ++i;
  } else if (i < s.size() && s[i] == '(') {
    p.parens = true;
    ++i;
  }
  if (i < s.size() && (s[i] == '0' || s[i] == '_' || s[i] == '*')) {
    // "0" alone before the end or the places is a width of 0 only when no
    // digits follow; otherwise it asks for zero fill.
    if (s[i] == '0') {
      p.fill = '0';
      p.grouping = false;
    } else if (s[i] == '_') {
      p.grouping = false;
    } else {
      p.fill = '*';
    }
    ++i;
  }
  if (i < s.size() && IsDigit(s[i])) p.width = ReadNumber(s, i);
  // Grouping character other than the comma.
  if (i < s.size() && s[i] == '.' && (i + 1 >= s.size() || !IsDigit(s[i + 1]))) {
    p.group_char = '.';
    p.grouping = true;
    p.dec_char = ',';
    ++i;
  } else if (i < s.size() && s[i] == '_' && p.width >= 0) {
    p.group_char = ' ';
    p.grouping = true;
    ++i;
  }
  if (i < s.size() && (s[i] == '.' || s[i] == '`' || s[i] == 'v' || s[i] == 'V')) {
    p.dec_char = s[i] == '.' ? (p.group_char == '.' ? ',' : '.') : s[i] == '`' ? ',' : '\0';
    // A decimal comma takes the period for grouping.
    if (p.dec_char == ',' && p.group_char == ',') p.group_char = '.';
    ++i;
    p.places = std::min(ReadNumber(s, i), 30);
  }
  if (i < s.size() && s[i] == '-') {
    p.trail_minus = true;
    p.lead_minus = false;
    ++i;
  } else if (i < s.size() && s[i] == ')') {
    p.parens = true;
    ++i;
  }
  if (i < s.size() && s[i] == '$') {
    p.post = "$";
    ++i;
  } else {
    ReadTilde(s, i, p.post);
  }
  if (i < s.size() && s[i] == '-' && !p.trail_minus) {
    p.trail_minus = true;
    p.lead_minus = false;
    ++i;
  }
  if (i < s.size() && (s[i] == 'B' || s[i] == 'b')) p.blank_zero = true;
  return p;
}

// The parsed form of a number picture. Reports format the same few pictures
// over and over, so the last ones parsed are kept (per thread); the answer
// holds until the next call.
const NumPic& ParsedNum(std::string_view s) {
  struct Slot {
    std::string text;
    NumPic pic;
  };
  constexpr std::size_t kSlots = 16;
  thread_local std::array<Slot, kSlots> slots;
  thread_local std::size_t used = 0, next = 0;
  for (std::size_t i = 0; i < used; ++i)
    if (slots[i].text == s) return slots[i].pic;
  Slot& slot = slots[next];
  next = (next + 1) % kSlots;
  used = std::max(used, next == 0 ? kSlots : next);
  slot.text.assign(s);
  slot.pic = ParseNum(s);
  return slot.pic;
}

// `digits` into `out`, with `sep` between each group of three from the right.
void AppendGrouped(std::string& out, std::string_view digits, char sep) {
  const std::size_t n = digits.size();
  for (std::size_t k = 0; k < n; ++k) {
    if (k > 0 && (n - k) % 3 == 0) out.push_back(sep);
    out.push_back(digits[k]);
  }
}

thread_local std::uint64_t t_numbers_not_shown = 0;
thread_local std::string t_last_not_shown;

// The overflow marks of a number `width` wide: counted for NumbersNotShown.
std::string NotShown(std::size_t width) {
  ++t_numbers_not_shown;
  t_last_not_shown.clear();  // until its printer names it
  return std::string(width, '#');
}

std::string FormatNum(const Value& v, const NumPic& p) {
  // A REAL beyond what a DECIMAL holds (or no number at all) fits no
  // picture: it shows the overflow marks, never the 0 it would convert to.
  if (v.type() == Value::Type::Real) {
    const double x = v.ToReal();
    if (!std::isfinite(x) || std::fabs(x) >= 1e36)
      return NotShown(p.width > 0 ? static_cast<std::size_t>(p.width) : 1);
  }
  Decimal d = v.ToDecimal().Round(p.places);
  const bool zero = d.IsZero();
  if (zero && p.blank_zero) return std::string(p.width > 0 ? static_cast<std::size_t>(p.width) : 0, ' ');
  const bool neg = d.IsNegative();
  char plain_buf[Decimal::kMaxChars];
  const std::string_view plain(plain_buf,
                               static_cast<std::size_t>((neg ? -d : d).ToChars(plain_buf) - plain_buf));
  std::string_view whole = plain, frac;
  if (auto dot = whole.find('.'); dot != std::string_view::npos) {
    frac = whole.substr(dot + 1);
    whole = whole.substr(0, dot);
  }
  const auto places = static_cast<std::size_t>(p.places);
  if (frac.size() > places) frac = frac.substr(0, places);
  // The digits go straight into the answer; only their length is needed first.
  const std::size_t seps = p.grouping && !whole.empty() ? (whole.size() - 1) / 3 : 0;
  const std::size_t number = whole.size() + seps + (places > 0 ? (p.dec_char ? 1 : 0) + places : 0);
  auto append_number = [&](std::string& out) {
    if (p.grouping)
      AppendGrouped(out, whole, p.group_char);
    else
      out.append(whole);
    if (places > 0) {
      if (p.dec_char) out.push_back(p.dec_char);
      out.append(frac);
      out.append(places - frac.size(), '0');
    }
  };
  std::string_view lead, trail;
  if (p.parens) {
    lead = neg ? "(" : "";
    trail = neg ? ")" : " ";
    if (!neg && p.width < 0) trail = {};
  } else if (p.lead_minus) {
    lead = neg ? "-" : "";
  } else if (p.trail_minus) {
    trail = neg ? "-" : " ";
    if (!neg && p.width < 0) trail = {};
  }
  const std::size_t core = lead.size() + p.pre.size() + number + p.post.size() + trail.size();
  std::string out;
  if (p.width < 0) {
    out.reserve(core);
    out.append(lead).append(p.pre);
    append_number(out);
    out.append(p.post).append(trail);
    return out;
  }
  const auto width = static_cast<std::size_t>(p.width);
  if (core > width) return NotShown(width);
  const std::size_t pad = width - core;
  out.reserve(width);
  if (p.fill == '0' || p.fill == '*') {
    // Fill goes between the sign and currency and the digits.
    out.append(lead).append(p.pre).append(pad, p.fill);
  } else {
    out.append(pad, ' ').append(lead).append(p.pre);
  }
  append_number(out);
  out.append(p.post).append(trail);
  return out;
}

// ---- @e ------------------------------------------------------------------

std::string FormatExp(const Value& v, std::string_view s) {
  std::size_t i = 0;
  int width = IsDigit(i < s.size() ? s[i] : 'x') ? ReadNumber(s, i) : -1;
  int places = 2;
  if (i < s.size() && s[i] == '.') {
    ++i;
    places = std::min(ReadNumber(s, i), 20);
  }
  bool blank = i < s.size() && (s[i] == 'B' || s[i] == 'b');
  double x = v.ToReal();
  if (x == 0 && blank) return std::string(width > 0 ? static_cast<std::size_t>(width) : 0, ' ');
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*e", places, x);
  std::string t = buf;
  if (width < 0) return t;
  if (t.size() > static_cast<std::size_t>(width)) return std::string(static_cast<std::size_t>(width), '#');
  return std::string(static_cast<std::size_t>(width) - t.size(), ' ') + t;
}

// ---- @d and @t -------------------------------------------------------------

struct DtPic {
  int form = 0;
  char sep = 0;  // 0: the form's own
  bool blank_zero = false;
};

DtPic ParseDt(std::string_view s) {
  DtPic p;
  std::size_t i = 0;
  p.form = ReadNumber(s, i);
  if (i < s.size()) {
    switch (s[i]) {
      case '.':
        p.sep = '.';
        ++i;
        break;
      case '-':
        p.sep = '-';
        ++i;
        break;
      case '_':
        p.sep = ' ';
        ++i;
        break;
      case '\'':
        p.sep = ',';
        ++i;
        break;
      case '/':
        p.sep = '/';
        ++i;
        break;
      default:
        break;
    }
  }
  if (i < s.size() && (s[i] == 'B' || s[i] == 'b')) p.blank_zero = true;
  return p;
}

std::string DatePatternFor(const DtPic& p, const Regional& r) {
  std::string sep(1, p.sep ? p.sep : '/');
  switch (p.form) {
    case 1:
      return "MM" + sep + "dd" + sep + "yy";
    case 2:
      return "MM" + sep + "dd" + sep + "yyyy";
    case 3:
      return "MMM dd, yyyy";
    case 4:
      return "MMMM dd, yyyy";
    case 5:
      return "dd" + sep + "MM" + sep + "yy";
    case 6:
      return "dd" + sep + "MM" + sep + "yyyy";
    case 7:
      return "dd MMM yy";
    case 8:
      return "dd MMM yyyy";
    case 9:
      return "yy" + sep + "MM" + sep + "dd";
    case 10:
      return "yyyy" + sep + "MM" + sep + "dd";
    case 11:
      return "yyMMdd";
    case 12:
      return "yyyyMMdd";
    case 13:
      return "MM" + sep + "yy";
    case 14:
      return "MM" + sep + "yyyy";
    case 15:
      return "yy" + sep + "MM";
    case 16:
      return "yyyy" + sep + "MM";
    case 17:
      return r.short_date;
    case 18:
      return r.long_date;
    default:
      return r.short_date;
  }
}

std::string TimePatternFor(const DtPic& p, const Regional& r) {
  std::string sep(1, p.sep ? p.sep : ':');
  switch (p.form) {
    case 1:
      return "HH" + sep + "mm";
    case 2:
      return "HHmm";
    case 3:
      return "h" + sep + "mmtt";
    case 4:
      return "HH" + sep + "mm" + sep + "ss";
    case 5:
      return "HHmmss";
    case 6:
      return "h" + sep + "mm" + sep + "sstt";
    case 7:
      return r.short_time;
    case 8:
      return r.long_time;
    default:
      return r.short_time;
  }
}

// ---- @p ------------------------------------------------------------------

struct PatPic {
  std::string pattern;
  bool blank_zero = false;
};

PatPic ParsePat(std::string_view s) {
  PatPic p;
  // The pattern ends at the last "p" or "P"; a "B" may follow it.
  std::size_t end = std::string_view::npos;
  for (std::size_t k = s.size(); k-- > 0;) {
    if (s[k] == 'p' || s[k] == 'P') {
      end = k;
      break;
    }
  }
  if (end == std::string_view::npos) {
    p.pattern = std::string(s);
    return p;
  }
  p.pattern = std::string(s.substr(0, end));
  std::string_view rest = s.substr(end + 1);
  if (!rest.empty() && (rest[0] == 'B' || rest[0] == 'b')) p.blank_zero = true;
  return p;
}

bool IsDigitPlace(char c) { return c == '#' || c == '<'; }

std::string FormatPat(const Value& v, const PatPic& p) {
  std::int64_t n = v.ToLong();
  if (n < 0) n = -n;
  if (n == 0 && p.blank_zero) return std::string(p.pattern.size(), ' ');
  std::string digits = std::to_string(n);
  int places = static_cast<int>(std::count_if(p.pattern.begin(), p.pattern.end(), IsDigitPlace));
  if (static_cast<int>(digits.size()) > places) return std::string(p.pattern.size(), '#');
  digits.insert(0, static_cast<std::size_t>(places) - digits.size(), '0');
  std::string out = p.pattern;
  std::size_t k = 0;
  bool leading = true;
  for (auto& c : out) {
    if (!IsDigitPlace(c)) continue;
    char dgt = digits[k++];
    bool last = k == digits.size();
    if (dgt != '0' || last) leading = false;
    c = (c == '<' && leading) ? ' ' : dgt;
  }
  return out;
}

// ---- picture kind ---------------------------------------------------------

enum class PicKind { None, Str, Num, Exp, Date, Time, Pat };

PicKind KindOf(std::string_view pic, std::string_view& rest) {
  if (!pic.empty() && pic.front() == '@') pic.remove_prefix(1);
  if (pic.empty()) return PicKind::None;
  rest = pic.substr(1);
  switch (pic.front()) {
    case 's':
    case 'S':
      return PicKind::Str;
    case 'n':
    case 'N':
      return PicKind::Num;
    case 'e':
    case 'E':
      return PicKind::Exp;
    case 'd':
    case 'D':
      return PicKind::Date;
    case 't':
    case 'T':
      return PicKind::Time;
    case 'p':
    case 'P':
      return PicKind::Pat;
    default:
      return PicKind::None;
  }
}

}  // namespace

std::uint64_t NumbersNotShown() { return t_numbers_not_shown; }
void NoteNotShown(std::string what) { t_last_not_shown = std::move(what); }
const std::string& LastNotShown() { return t_last_not_shown; }

std::string Format(const Value& value, std::string_view picture) {
  std::string_view rest;
  switch (KindOf(picture, rest)) {
    case PicKind::None:
      return value.ToString();
    case PicKind::Str: {
      std::string s = value.ToString();
      std::size_t i = 0;
      if (rest.empty() || !IsDigit(rest[0])) return s;
      auto n = static_cast<std::size_t>(ReadNumber(rest, i));
      s.resize(n, ' ');
      return s;
    }
    case PicKind::Num:
      return FormatNum(value, ParsedNum(rest));
    case PicKind::Exp:
      return FormatExp(value, rest);
    case PicKind::Date: {
      DtPic p = ParseDt(rest);
      auto date = static_cast<int>(value.ToLong());
      if (date == 0) return {};
      return FormatDatePattern(date, DatePatternFor(p, GetRegional()));
    }
    case PicKind::Time: {
      DtPic p = ParseDt(rest);
      auto time = static_cast<int>(value.ToLong());
      if (time == 0) return {};
      const Regional& r = GetRegional();
      return FormatTimePattern(time, TimePatternFor(p, r), r);
    }
    case PicKind::Pat:
      return FormatPat(value, ParsePat(rest));
  }
  return value.ToString();
}

// ---------------------------------------------------------------------------
// DEFORMAT
// ---------------------------------------------------------------------------

namespace {

// The numeric characters of a text: digits, one decimal point and a sign
// (a "-" anywhere or parentheses make it negative). `dec` is the picture's
// decimal character.
Value DeformatNumber(std::string_view text, char dec, int places, std::string_view pre,
                     std::string_view post) {
  std::string t(text);
  // Currency and unit texts may hold digits or signs of their own ("~m2~").
  if (!pre.empty())
    if (auto k = t.find(pre); k != std::string::npos) t.erase(k, pre.size());
  if (!post.empty())
    if (auto k = t.rfind(post); k != std::string::npos) t.erase(k, post.size());
  bool neg = false, dot = false;
  std::string digits;
  for (char c : t) {
    if (IsDigit(c)) {
      digits.push_back(c);
    } else if (c == dec && dec != '\0' && !dot) {
      digits.push_back('.');
      dot = true;
    } else if (c == '-' || c == '(') {
      neg = true;
    }
  }
  if (digits.empty() || digits == ".") return Value(std::int64_t{0});
  Decimal d = Decimal::Parse(digits);
  if (neg) d = -d;
  if (places <= 0 && d.Places() == 0) return Value(d.ToInt());
  if (places > 0) d = d.Round(std::max(places, d.Places()));
  return Value(d);
}

int MonthFromName(std::string_view word) {
  if (word.size() < 3) return 0;
  for (int m = 1; m <= 12; ++m) {
    std::string_view name = kMonths[m - 1];
    if (word.size() <= name.size() && EqualsNoCase(word, name.substr(0, word.size()))) return m;
  }
  return 0;
}

int WindowYear(int yy) {
  // A two-digit year lies in the 100 years ending century_future years after now.
  const Regional& r = GetRegional();
  int now = YearOf(Today());
  if (now == 0) now = 2000;
  int top = now + r.century_future;
  int y = top - ((top - yy) % 100 + 100) % 100;
  return y;
}

// Reads the numbers and month names of a date text and puts them into day,
// month and year in the order the pattern gives.
DayNumber DeformatDate(std::string_view text, const std::string& pattern) {
  // Order of the fields in the pattern and whether it is one run of digits.
  std::string order;
  std::vector<int> widths;
  WalkPattern(
      pattern,
      [&](char c, int n) {
        if (c == 'd' && n <= 2)
          order.push_back('d'), widths.push_back(2);
        else if (c == 'M')
          order.push_back('M'), widths.push_back(n <= 2 ? 2 : 0);
        else if (c == 'y')
          order.push_back('y'), widths.push_back(n <= 2 ? 2 : 4);
      },
      [](std::string_view) {});
  std::vector<std::string> tokens;
  std::vector<bool> numeric;
  std::string cur;
  int kind = 0;  // 1 digits, 2 letters
  auto flush = [&] {
    if (!cur.empty()) tokens.push_back(cur), numeric.push_back(kind == 1);
    cur.clear();
    kind = 0;
  };
  for (char c : text) {
    int k = IsDigit(c)                                                                               ? 1
            : (std::isalpha(static_cast<unsigned char>(c)) || static_cast<unsigned char>(c) >= 0x80) ? 2
                                                                                                     : 0;
    if (k != kind) flush();
    if (k) cur.push_back(c), kind = k;
  }
  flush();
  if (tokens.empty()) return 0;
  int day = 0, month = 0, year = -1;
  // Month names anywhere; day names are skipped.
  std::vector<std::string> nums;
  for (std::size_t k = 0; k < tokens.size(); ++k) {
    if (numeric[k])
      nums.push_back(tokens[k]);
    else if (int m = MonthFromName(tokens[k]); m && !month)
      month = m;
  }
  // One run of digits ("20261213", "131226"): split it by the pattern widths.
  if (nums.size() == 1 && nums[0].size() > 2 && order.size() >= 2) {
    std::string run = nums[0];
    nums.clear();
    std::size_t pos = 0;
    for (std::size_t k = 0; k < order.size() && pos < run.size(); ++k) {
      std::size_t w = widths[k] ? static_cast<std::size_t>(widths[k]) : 2;
      if (order[k] == 'y' && run.size() - pos == 4 && k == order.size() - 1) w = 4;
      nums.push_back(run.substr(pos, w));
      pos += w;
    }
  }
  std::size_t ni = 0;
  bool year_digits4 = false;
  for (char f : order) {
    if (f == 'M' && month) continue;
    if (ni >= nums.size()) break;
    int v = std::atoi(nums[ni].c_str());
    if (f == 'd')
      day = v;
    else if (f == 'M')
      month = v;
    else {
      year = v;
      year_digits4 = nums[ni].size() > 2;
    }
    ++ni;
  }
  if (year < 0)
    year = YearOf(Today());
  else if (!year_digits4)
    year = WindowYear(year);
  if (day == 0 && order.find('d') == std::string::npos) day = 1;  // month-and-year forms
  if (month < 1 || month > 12 || day < 1 || day > 31) return 0;
  DayNumber n = DateFromYmd(year, month, day);
  return MonthOf(n) == month ? n : 0;
}

TimeNumber DeformatTime(std::string_view text) {
  std::vector<int> nums;
  std::vector<std::size_t> lens;
  bool pm = false, am = false;
  std::string cur;
  auto flush = [&] {
    if (!cur.empty()) nums.push_back(std::atoi(cur.c_str())), lens.push_back(cur.size());
    cur.clear();
  };
  const Regional& r = GetRegional();
  std::string up = Upper(text);
  for (std::size_t k = 0; k < up.size(); ++k) {
    char c = up[k];
    if (IsDigit(c)) {
      cur.push_back(c);
      continue;
    }
    flush();
  }
  flush();
  if (up.find(Upper(r.pm)) != std::string::npos || up.find('P') != std::string::npos)
    pm = true;
  else if (up.find(Upper(r.am)) != std::string::npos || up.find('A') != std::string::npos)
    am = true;
  if (nums.empty()) return 0;
  int h = 0, m = 0, s = 0, c = 0;
  if (nums.size() == 1 && lens[0] >= 3) {
    // "1730" or "173015"
    int v = nums[0];
    if (lens[0] <= 4)
      h = v / 100, m = v % 100;
    else
      h = v / 10000, m = v / 100 % 100, s = v % 100;
  } else {
    h = nums[0];
    if (nums.size() > 1) m = nums[1];
    if (nums.size() > 2) s = nums[2];
    if (nums.size() > 3) c = lens[3] == 1 ? nums[3] * 10 : nums[3] % 100;
  }
  if (pm && h < 12) h += 12;
  if (am && h == 12) h = 0;
  if (h > 23 || m > 59 || s > 59) return 0;
  return TimeFromHms(h, m, s, c);
}

}  // namespace

bool NotADate(std::string_view text, std::string_view picture) {
  std::string_view rest;
  if (KindOf(picture, rest) != PicKind::Date) return false;
  // Blank, or zeros alone ("0", "00/00/0000"): no date, as meant.
  if (std::all_of(text.begin(), text.end(),
                  [](char c) { return !std::isalnum(static_cast<unsigned char>(c)) || c == '0'; }))
    return false;
  return Deformat(text, picture).ToLong() == 0;
}

Value Deformat(std::string_view text, std::string_view picture) {
  std::string_view rest;
  switch (KindOf(picture, rest)) {
    case PicKind::None:
      return DeformatNumber(text, '.', 0, {}, {});
    case PicKind::Str:
      return Value(std::string(text));
    case PicKind::Num: {
      NumPic p = ParseNum(rest);
      if (Clip(text).empty()) return Value(std::int64_t{0});
      return DeformatNumber(text, p.dec_char, p.places, p.pre, p.post);
    }
    case PicKind::Exp:
      return Value(std::strtod(std::string(Trim(text)).c_str(), nullptr));
    case PicKind::Date: {
      if (Trim(text).empty()) return Value(std::int64_t{0});
      DtPic p = ParseDt(rest);
      return Value(std::int64_t{DeformatDate(text, DatePatternFor(p, GetRegional()))});
    }
    case PicKind::Time: {
      if (Trim(text).empty()) return Value(std::int64_t{0});
      return Value(std::int64_t{DeformatTime(text)});
    }
    case PicKind::Pat: {
      PatPic p = ParsePat(rest);
      std::string digits;
      for (std::size_t k = 0; k < text.size() && k < p.pattern.size(); ++k)
        if (IsDigitPlace(p.pattern[k]) && IsDigit(text[k])) digits.push_back(text[k]);
      if (digits.empty())
        for (char c : text)
          if (IsDigit(c)) digits.push_back(c);
      return Value(LeadingDecimal(digits).ToInt());
    }
  }
  return Value(std::string(text));
}

}  // namespace tv
