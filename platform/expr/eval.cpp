// Evaluation of parsed expressions and the closed list of functions.
#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/datetime.h"
#include "platform/core/fstring.h"
#include "platform/core/numtext.h"
#include "platform/core/picture.h"
#include "platform/expr/ast.h"
#include "platform/expr/compare.h"
#include "platform/expr/expression.h"
#include "platform/expr/text.h"

namespace tv::expr {
namespace {

// Truth values are LONG 1 or 0, so a comparison can serve as a number in arithmetic.
Value Bool(bool b) { return Value(std::int64_t{b ? 1 : 0}); }
Value Long(std::int64_t v) { return Value(v); }

// Walks one tree for one evaluation. failed is never reset, and once set each further Eval returns
// an empty text at once, so the walk unwinds without exceptions. Whoever starts it must test
// failed, because the value returned after a failure means nothing.
struct Evaluator {
  Error* error = nullptr;
  const std::string* text = nullptr;
  bool failed = false;

  // Keeps the first failure only. With no Error to fill, failed is still set, which EvaluateNode
  // relies on.
  void Fail(std::string msg, std::uint32_t pos) {
    if (failed) return;
    failed = true;
    if (error) {
      error->message = std::move(msg);
      error->position = pos;
      error->text = text ? *text : std::string();
    }
  }

  Value Eval(const Node& n) {
    if (failed) return Value(std::string());
    switch (n.op) {
      case Op::Const:
        return n.constant;
      case Op::Name:
        if (!n.binding->Alive()) {
          Fail("The name '" + n.binding->Name() + "' is no longer bound", n.pos);
          return Value(std::string());
        }
        return n.binding->Get();
      case Op::Neg:
        return Negate(Eval(n.kids[0]));
      case Op::Not:
        return Bool(!Eval(n.kids[0]).ToBool());
      case Op::And:
        // The right side is skipped when the left is false, so an unbound name there goes
        // unreported; Or does the same when the left is true.
        return Bool(Eval(n.kids[0]).ToBool() && Eval(n.kids[1]).ToBool());
      case Op::Or:
        return Bool(Eval(n.kids[0]).ToBool() || Eval(n.kids[1]).ToBool());
      case Op::Xor:
        return Bool(Eval(n.kids[0]).ToBool() != Eval(n.kids[1]).ToBool());
      case Op::Eq:
        return Bool(Cmp(n) == 0);
      case Op::Ne:
        return Bool(Cmp(n) != 0);
      case Op::Lt:
        return Bool(Cmp(n) < 0);
      case Op::Le:
        return Bool(Cmp(n) <= 0);
      case Op::Gt:
        return Bool(Cmp(n) > 0);
      case Op::Ge:
        return Bool(Cmp(n) >= 0);
      case Op::Add:
        return Add(Eval(n.kids[0]), Eval(n.kids[1]));
      case Op::Sub:
        return Subtract(Eval(n.kids[0]), Eval(n.kids[1]));
      case Op::Mul:
        return Multiply(Eval(n.kids[0]), Eval(n.kids[1]));
      case Op::Div:
        return Divide(Eval(n.kids[0]), Eval(n.kids[1]));
      case Op::Mod:
        return Modulo(Eval(n.kids[0]), Eval(n.kids[1]));
      case Op::Pow:
        return Power(Eval(n.kids[0]), Eval(n.kids[1]));
      case Op::Cat: {
        std::string s = Eval(n.kids[0]).ToString();
        s += Eval(n.kids[1]).ToString();
        return Value(std::move(s));
      }
      case Op::Call:
        return Call(n);
    }
    return Value();
  }

  // Separate statements evaluate the left side first, so if both sides fail the left one's error
  // is kept.
  int Cmp(const Node& n) {
    Value a = Eval(n.kids[0]);
    Value b = Eval(n.kids[1]);
    return CompareValues(a, b);
  }

  // dflt stands in only for an omitted argument; one that is present is evaluated even if its
  // value is 0 or blank.
  std::int64_t Arg(const Node& n, std::size_t i, std::int64_t dflt) {
    return i < n.kids.size() ? Eval(n.kids[i]).ToLong() : dflt;
  }

  // Arguments are evaluated where they are used, so branches not taken cost nothing and cannot
  // fail. arg does not check its index: the tree must already hold the arguments each function
  // requires.
  Value Call(const Node& n) {
    auto arg = [&](std::size_t i) { return Eval(n.kids[i]); };
    switch (n.fn) {
      case Fn::Upper: {
        // A number stays a number, so an order on UPPER(number) sorts numerically.
        Value v = arg(0);
        return v.IsString() ? Value(UpperText(v.Str())) : v;
      }
      case Fn::Lower: {
        Value v = arg(0);
        return v.IsString() ? Value(LowerText(v.Str())) : v;
      }
      case Fn::Clip:
        return Value(std::string(Clip(arg(0).ToString())));
      case Fn::Left:
      case Fn::Right:
      case Fn::Center:
        return Justify(n);
      case Fn::Sub:
        return Sub(n);
      case Fn::Instring:
        return Instring(n);
      case Fn::Len:
        return Long(static_cast<std::int64_t>(arg(0).ToString().size()));
      case Fn::Int: {
        Value v = AsNumber(arg(0));
        if (v.type() == Value::Type::Long) return v;
        // Cuts towards zero rather than down: INT(-2.7) gives -2.
        if (v.type() == Value::Type::Real) return Value(std::trunc(v.ToReal()));
        return Value(v.ToDecimal().Truncate(0));
      }
      case Fn::Round:
        return Round(n);
      case Fn::Abs: {
        Value v = AsNumber(arg(0));
        return CompareValues(v, Long(0)) < 0 ? Negate(v) : v;
      }
      case Fn::Today:
        return Long(Today());
      case Fn::Clock:
        return Long(Clock());
      case Fn::Date: {
        // The arguments come as month, day, year, while DateFromYmd takes the year first.
        auto m = Arg(n, 0, 0), d = Arg(n, 1, 0), y = Arg(n, 2, 0);
        // Narrowing a huge 64-bit number straight to int could wrap it into a plausible year or
        // day; clamping keeps it far out of range.
        auto clamp = [](std::int64_t v) {
          return static_cast<int>(std::clamp<std::int64_t>(v, -1000000, 1000000));
        };
        return Long(DateFromYmd(clamp(y), clamp(m), clamp(d)));
      }
      case Fn::Month:
        return Long(DateOrZero(Arg(n, 0, 0), MonthOf));
      case Fn::Year:
        return Long(DateOrZero(Arg(n, 0, 0), YearOf));
      case Fn::Day:
        return Long(DateOrZero(Arg(n, 0, 0), DayOf));
      case Fn::Age:
        return Age(n);
      case Fn::Choose: {
        auto i = Arg(n, 0, 0);
        auto count = static_cast<std::int64_t>(n.kids.size()) - 1;
        // With no choices given, the index itself is the answer.
        if (count == 0) return Long(i);
        // Out of range takes the last choice, as the runtime does.
        if (i < 1 || i > count) i = count;
        return arg(static_cast<std::size_t>(i));
      }
      case Fn::ChooseIf: {
        bool c = arg(0).ToBool();
        // With a condition alone the answer is its truth value; otherwise both alternatives must
        // be present, and only the chosen one is evaluated.
        if (n.kids.size() == 1) return Bool(c);
        return c ? arg(1) : arg(2);
      }
      case Fn::Inlist: {
        Value v = arg(0);
        // Positions count from 1 and the first match ends the search: INLIST('b','a','b') gives 2,
        // and later items are not evaluated.
        for (std::size_t i = 1; i < n.kids.size(); ++i)
          if (CompareValues(v, arg(i)) == 0) return Long(static_cast<std::int64_t>(i));
        return Long(0);
      }
      case Fn::Numeric:
        return Bool(IsNumericText(arg(0).ToString()));
      case Fn::Band:
        return Long(Arg(n, 0, 0) & Arg(n, 1, 0));
      case Fn::Bor:
        return Long(Arg(n, 0, 0) | Arg(n, 1, 0));
      case Fn::Bxor:
        return Long(Arg(n, 0, 0) ^ Arg(n, 1, 0));
      case Fn::Bshift: {
        auto v = static_cast<std::uint64_t>(Arg(n, 0, 0));
        auto s = Arg(n, 1, 0);
        // Shifting by the full width or more is undefined in C++, so such shifts answer 0 here. v
        // is unsigned so that right shifts fill with zeros: BSHIFT(-1,-60) gives 15.
        if (s >= 64 || s <= -64) return Long(0);
        return Long(static_cast<std::int64_t>(s >= 0 ? v << s : v >> -s));
      }
      case Fn::Val: {
        std::string s = arg(0).ToString();
        // The cast keeps bytes above 127 positive: byte 200 gives 200, not -56.
        return Long(s.empty() ? 0 : static_cast<unsigned char>(s[0]));
      }
      case Fn::Chr:
        // Only the low eight bits count, so CHR(321) gives the same byte as CHR(65).
        return Value(std::string(1, static_cast<char>(Arg(n, 0, 0) & 0xFF)));
      case Fn::All: {
        std::string s = arg(0).ToString();
        // ALL('ab',5) grows to 'ababab' and is then cut to 'ababa'. The length is 255 when omitted
        // and at most 65535; an empty text stays empty, since repeating it would never end.
        auto len = std::clamp<std::int64_t>(Arg(n, 1, 255), 0, 65535);
        std::string out;
        if (!s.empty())
          while (static_cast<std::int64_t>(out.size()) < len) out += s;
        out.resize(static_cast<std::size_t>(s.empty() ? 0 : len));
        return Value(std::move(out));
      }
      case Fn::Format:
        return Value(Format(arg(0), arg(1).ToString()));
      case Fn::Deformat: {
        std::string pic = n.kids.size() > 1 ? arg(1).ToString() : std::string();
        return Deformat(arg(0).ToString(), pic);
      }
      case Fn::Inrange: {
        Value v = arg(0);
        // Both bounds belong to the range, and the upper one is evaluated only if the lower one
        // holds.
        return Bool(CompareValues(v, arg(1)) >= 0 && CompareValues(v, arg(2)) <= 0);
      }
      case Fn::Sqrt: {
        double d = arg(0).ToReal();
        return Value(d < 0 ? 0.0 : std::sqrt(d));
      }
      case Fn::Log10: {
        double d = arg(0).ToReal();
        // Zero and negative numbers give 0, where log10 would give minus infinity or NaN.
        return Value(d <= 0 ? 0.0 : std::log10(d));
      }
    }
    return Value();
  }

  static int DateOrZero(std::int64_t d, int (*part)(DayNumber)) {
    // The range is checked on the 64-bit value before the cast to DayNumber; a blank date of 0
    // therefore has year, month and day 0.
    if (d <= 0 || d > MaxDayNumber()) return 0;
    return part(static_cast<DayNumber>(d));
  }

  Value Age(const Node& n) {
    auto birth = Arg(n, 0, 0);
    auto base = n.kids.size() > 1 ? Arg(n, 1, 0) : Today();
    if (birth <= 0 || base <= 0 || birth > MaxDayNumber() || base > MaxDayNumber() || base < birth)
      return Long(0);
    int y1, m1, d1, y2, m2, d2;
    YmdFromDate(static_cast<DayNumber>(birth), y1, m1, d1);
    YmdFromDate(static_cast<DayNumber>(base), y2, m2, d2);
    // One year comes off while the birthday is still ahead in the base year: born 15 June 1990, on
    // 14 June 2020 the age is 2020 - 1990 - 1 = 29, and a day later it is 30.
    int years = y2 - y1 - ((m2 < m1 || (m2 == m1 && d2 < d1)) ? 1 : 0);
    return Long(years);
  }

  // Strips blanks from both ends, then pads to the length, or to the original size when none is
  // given. A core that is too long loses its right end, even for RIGHT. CENTER puts the odd blank
  // on the right: 'ab' in 5 gets one before and two after.
  Value Justify(const Node& n) {
    std::string s = Eval(n.kids[0]).ToString();
    std::size_t len = n.kids.size() > 1
                          ? static_cast<std::size_t>(std::clamp<std::int64_t>(Arg(n, 1, 0), 0, 65535))
                          : s.size();
    auto first = s.find_first_not_of(' ');
    std::string core =
        first == std::string::npos ? std::string() : std::string(Clip(std::string_view(s).substr(first)));
    if (core.size() > len) core.resize(len);
    std::size_t pad = len - core.size();
    switch (n.fn) {
      case Fn::Left:
        return Value(core + std::string(pad, ' '));
      case Fn::Right:
        return Value(std::string(pad, ' ') + core);
      default:
        return Value(std::string(pad / 2, ' ') + core + std::string(pad - pad / 2, ' '));
    }
  }

  Value Sub(const Node& n) {
    std::string s = Eval(n.kids[0]).ToString();
    auto size = static_cast<std::int64_t>(s.size());
    auto start = Arg(n, 1, 1);
    // SUB('abcdef',-2) starts at 6 - 2 + 1 = 5 and gives 'ef'. A start still below 1 is then moved
    // to the first character.
    if (start < 0) start = size + start + 1;  // from the end
    if (start < 1) start = 1;
    auto len = n.kids.size() > 2 ? Arg(n, 2, 0) : size - start + 1;
    if (start > size || len <= 0) return Value(std::string());
    len = std::min(len, size - start + 1);
    return Value(s.substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(len)));
  }

  Value Instring(const Node& n) {
    std::string needle = Eval(n.kids[0]).ToString();
    std::string hay = Eval(n.kids[1]).ToString();
    auto step = Arg(n, 2, 1);
    auto start = Arg(n, 3, step < 0 ? static_cast<std::int64_t>(hay.size()) : 1);
    // A step of 0 would never move on from a position that does not match.
    if (step == 0 || needle.empty()) return Long(0);
    auto size = static_cast<std::int64_t>(hay.size()), nlen = static_cast<std::int64_t>(needle.size());
    for (std::int64_t p = start; p >= 1 && p + nlen - 1 <= size; p += step) {
      if (hay.compare(static_cast<std::size_t>(p - 1), static_cast<std::size_t>(nlen), needle) == 0) {
        // With a step above 1 the answer counts steps from the first character.
        return Long(step > 0 ? (p - 1) / step + 1 : p);
      }
      if (step < 0 && p + step < 1) break;
    }
    return Long(0);
  }

  Value Round(const Node& n) {
    Value v = AsNumber(Eval(n.kids[0]));
    Value order = n.kids.size() > 1 ? AsNumber(Eval(n.kids[1])) : Long(1);
    Decimal o = order.ToDecimal();
    // The sign of the order has no effect, and an order of 0 returns the value as it is, since the
    // division below needs a divisor.
    if (o.IsNegative()) o = -o;
    if (o.IsZero()) return v;
    Decimal d = v.ToDecimal();
    // Half away from zero, to a multiple of the order (1, 0.01, 5, ...).
    Decimal q = (d / o).Round(0);
    // ROUND(12,5) goes 12 / 5 = 2.4, then 2, then 2 * 5 = 10.
    Decimal r = q * o;
    // A LONG stays LONG only if the multiple is whole: ROUND(1,0.4) goes 2.5, 3, then 1.2 and
    // comes back as DECIMAL.
    if (v.type() == Value::Type::Long && r.Round(0) == r) return Long(r.ToInt());
    return Value(r);
  }
};

}  // namespace

// A failure returns an empty text, which can also be a genuine result, so only error tells them
// apart. Success leaves *error untouched; callers should pass one that starts out empty.
Value Expression::Evaluate(Error* error) const {
  Evaluator ev;
  ev.error = error;
  ev.text = &text_;
  Value v = ev.Eval(*root_);
  if (ev.failed) return Value(std::string());
  return v;
}

// A failed evaluation counts as false, so a condition that cannot be evaluated is not met.
bool Expression::Holds(Error* error) const {
  Evaluator ev;
  ev.error = error;
  ev.text = &text_;
  Value v = ev.Eval(*root_);
  return !ev.failed && v.ToBool();
}

// Reports failure as nullopt, without message or position.
std::optional<Value> EvaluateNode(const Node& node) {
  Evaluator ev;
  Value v = ev.Eval(node);
  if (ev.failed) return std::nullopt;
  return v;
}

// Compiles the text on each call against the calling thread's bound names. Compile and evaluation
// failures both give an empty string.
std::string EVALUATE(std::string_view text, Error* error) {
  auto e = Expression::Compile(text, Scope::Thread(), error);
  if (!e) return {};
  return e->Evaluate(error).ToString();
}

}  // namespace tv::expr
