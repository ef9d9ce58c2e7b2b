// Lexer and recursive-descent parser of run-time expressions.
#include <array>
#include <cctype>
#include <string>
#include <vector>

#include "platform/core/decimal.h"
#include "platform/expr/ast.h"
#include "platform/expr/expression.h"
#include "platform/expr/text.h"

namespace tv::expr {
namespace {

enum class Tok : std::uint8_t {
  End,
  Number,
  Text,
  Name,
  LParen,
  RParen,
  Comma,
  Eq,
  Ne,
  Lt,
  Le,
  Gt,
  Ge,
  NotLt,
  NotGt,
  Plus,
  Minus,
  Star,
  Slash,
  Percent,
  Caret,
  Amp,
  Tilde,
  And,
  Or,
  Xor,
  Not,
};

// A default token is End, which is how Advance reports the end of the text. For operators and
// punctuation the text stays empty.
struct Token {
  Tok kind = Tok::End;
  std::uint32_t pos = 0;
  std::string text;  // name (as written), literal text, or number digits
};

// One callable function with the argument counts that ParseCall enforces while parsing.
struct FnDef {
  const char* name;
  Fn fn;
  int min_args;
  int max_args;  // -1: any number
};

// A name followed by a bracket must be in this table or the parse fails. Fn::ChooseIf has no row
// because it has no spelling of its own: ParseCall swaps it in for some calls of CHOOSE.
constexpr std::array kFunctions = {
    FnDef{"UPPER", Fn::Upper, 1, 1},       FnDef{"LOWER", Fn::Lower, 1, 1},
    FnDef{"CLIP", Fn::Clip, 1, 1},         FnDef{"LEFT", Fn::Left, 1, 2},
    FnDef{"RIGHT", Fn::Right, 1, 2},       FnDef{"CENTER", Fn::Center, 1, 2},
    FnDef{"SUB", Fn::Sub, 2, 3},           FnDef{"INSTRING", Fn::Instring, 2, 4},
    FnDef{"LEN", Fn::Len, 1, 1},           FnDef{"INT", Fn::Int, 1, 1},
    FnDef{"ROUND", Fn::Round, 1, 2},       FnDef{"ABS", Fn::Abs, 1, 1},
    FnDef{"TODAY", Fn::Today, 0, 0},       FnDef{"CLOCK", Fn::Clock, 0, 0},
    FnDef{"DATE", Fn::Date, 3, 3},         FnDef{"MONTH", Fn::Month, 1, 1},
    FnDef{"YEAR", Fn::Year, 1, 1},         FnDef{"DAY", Fn::Day, 1, 1},
    FnDef{"AGE", Fn::Age, 1, 2},           FnDef{"CHOOSE", Fn::Choose, 1, -1},
    FnDef{"INLIST", Fn::Inlist, 2, -1},    FnDef{"NUMERIC", Fn::Numeric, 1, 1},
    FnDef{"BAND", Fn::Band, 2, 2},         FnDef{"BOR", Fn::Bor, 2, 2},
    FnDef{"BXOR", Fn::Bxor, 2, 2},         FnDef{"BSHIFT", Fn::Bshift, 2, 2},
    FnDef{"VAL", Fn::Val, 1, 1},           FnDef{"CHR", Fn::Chr, 1, 1},
    FnDef{"ALL", Fn::All, 1, 2},           FnDef{"FORMAT", Fn::Format, 2, 2},
    FnDef{"DEFORMAT", Fn::Deformat, 1, 2}, FnDef{"INRANGE", Fn::Inrange, 3, 3},
    FnDef{"SQRT", Fn::Sqrt, 1, 1},         FnDef{"LOG10", Fn::Log10, 1, 1},
};

// The match is exact, so the caller must pass the name in upper case. The pointer leads into the
// constant table and stays valid; null means no such function.
const FnDef* FindFunction(std::string_view upper) {
  for (const auto& f : kFunctions)
    if (upper == f.name) return &f;
  return nullptr;
}

// ChooseIf is answered before the search, which would not find it. Both forms of CHOOSE therefore
// look the same in a dump.
const char* FunctionName(Fn fn) {
  if (fn == Fn::ChooseIf) return "CHOOSE";
  for (const auto& f : kFunctions)
    if (f.fn == fn) return f.name;
  return "?";
}

// The cast matters: isalpha is undefined for a negative char, which a byte above 127 can be.
bool NameStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
// The colon may follow but not start a name, so QTE:COMPANYNO is read as a single name.
bool NameChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':'; }
bool Digit(char c) { return c >= '0' && c <= '9'; }

// Holds one token of lookahead. Each Parse method starts with tok_ on its first token and leaves
// tok_ on the first token it did not use; an empty result means the error is already recorded.
// Each binary level calls the next tighter one for its operands and loops over its own operators,
// so operators of equal rank group from the left. One Parser serves one text.
class Parser {
 public:
  // Neither argument is copied, so text and scope must outlive the parser. Compile meets this by
  // keeping the parser local.
  Parser(std::string_view text, const Scope& scope) : src_(text), scope_(scope) {}

  std::optional<Node> Run(Error& err) {
    if (!Advance()) return Fail(err);
    if (tok_.kind == Tok::End) {
      SetError("The expression is empty", 0);
      return Fail(err);
    }
    auto n = ParseOr(0);
    if (!n) return Fail(err);
    // A complete expression may still be followed by leftovers: in "A B" the parse ends after A,
    // and B is refused here.
    if (tok_.kind != Tok::End) {
      SetError("Unexpected '" + TokenText() + "'", tok_.pos);
      return Fail(err);
    }
    return n;
  }

 private:
  std::optional<Node> Fail(Error& err) {
    err = error_;
    err.text = std::string(src_);
    return std::nullopt;
  }

  // The first error wins, so the place where parsing really stopped is what gets reported,
  // whatever a later call adds.
  void SetError(std::string msg, std::uint32_t pos) {
    if (!failed_) {
      error_.message = std::move(msg);
      error_.position = pos;
      failed_ = true;
    }
  }

  std::string TokenText() const {
    if (tok_.kind == Tok::End) return "end of text";
    // While tok_ is current, pos_ stands just behind it, so the slice shows the token as written,
    // quotes included. tok_.text would not do: it is empty for operators and may have been moved
    // away.
    return std::string(src_.substr(tok_.pos, std::max<std::size_t>(1, pos_ - tok_.pos)));
  }

  // Reads the next token into tok_. False on a lexical error.
  bool Advance() {
    while (pos_ < src_.size() &&
           (src_[pos_] == ' ' || src_[pos_] == '\t' || src_[pos_] == '\r' || src_[pos_] == '\n'))
      ++pos_;
    tok_ = Token{};
    tok_.pos = static_cast<std::uint32_t>(pos_);
    if (pos_ >= src_.size()) return true;
    char c = src_[pos_];
    // Answers a zero character past the end, so the two-character tests below need no bounds check
    // of their own.
    auto peek = [&](std::size_t k) { return pos_ + k < src_.size() ? src_[pos_ + k] : '\0'; };
    auto two = [&](Tok k) {
      tok_.kind = k;
      pos_ += 2;
      return true;
    };
    auto one = [&](Tok k) {
      tok_.kind = k;
      pos_ += 1;
      return true;
    };
    if (c == '\'') {
      std::string lit;
      ++pos_;
      for (;;) {
        if (pos_ >= src_.size()) {
          // Reported at the opening quote, since the end of the text would not show which quote
          // was left open.
          SetError("Text not closed by a quote", tok_.pos);
          return false;
        }
        if (src_[pos_] == '\'') {
          // Two quotes stand for one and the literal goes on: 'it''s' yields it's. The lone quote
          // after the s then ends it.
          if (peek(1) == '\'') {
            lit += '\'';
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        lit += src_[pos_++];
      }
      tok_.kind = Tok::Text;
      tok_.text = std::move(lit);
      return true;
    }
    // Both .5 and 5. are numbers. A point with no digit after it, and none before, falls through
    // to the unexpected-character error.
    if (Digit(c) || (c == '.' && Digit(peek(1)))) {
      std::size_t start = pos_;
      while (pos_ < src_.size() && Digit(src_[pos_])) ++pos_;
      if (pos_ < src_.size() && src_[pos_] == '.') {
        ++pos_;
        while (pos_ < src_.size() && Digit(src_[pos_])) ++pos_;
      }
      // Without this check 12AB would split into the number 12 and the name AB and give a less
      // clear error later.
      if (pos_ < src_.size() && NameChar(src_[pos_])) {
        SetError("Malformed number", tok_.pos);
        return false;
      }
      tok_.kind = Tok::Number;
      tok_.text = std::string(src_.substr(start, pos_ - start));
      return true;
    }
    if (NameStart(c)) {
      std::size_t start = pos_;
      while (pos_ < src_.size() && NameChar(src_[pos_])) ++pos_;
      tok_.text = std::string(src_.substr(start, pos_ - start));
      // Keywords are compared only after the whole name is read, so ORDER does not start with an
      // OR. The token keeps the spelling as typed for messages.
      std::string up = UpperName(tok_.text);
      if (up == "AND")
        tok_.kind = Tok::And;
      else if (up == "OR")
        tok_.kind = Tok::Or;
      else if (up == "XOR")
        tok_.kind = Tok::Xor;
      else if (up == "NOT")
        tok_.kind = Tok::Not;
      else
        tok_.kind = Tok::Name;
      return true;
    }
    switch (c) {
      case '(':
        return one(Tok::LParen);
      case ')':
        return one(Tok::RParen);
      case ',':
        return one(Tok::Comma);
      case '+':
        return one(Tok::Plus);
      case '-':
        return one(Tok::Minus);
      case '*':
        return one(Tok::Star);
      case '/':
        return one(Tok::Slash);
      case '%':
        return one(Tok::Percent);
      case '^':
        return one(Tok::Caret);
      case '&':
        return one(Tok::Amp);
      case '=':
        // Both orders of the two characters are accepted: =< and <= give the same token, as do =>
        // and >=.
        if (peek(1) == '<') return two(Tok::Le);
        if (peek(1) == '>') return two(Tok::Ge);
        return one(Tok::Eq);
      case '<':
        if (peek(1) == '>') return two(Tok::Ne);
        if (peek(1) == '=') return two(Tok::Le);
        return one(Tok::Lt);
      case '>':
        if (peek(1) == '=') return two(Tok::Ge);
        return one(Tok::Gt);
      case '~':
        // Two-character forms are tried first. A bare ~ is a NOT, so ~A negates while A ~= B
        // compares.
        if (peek(1) == '=') return two(Tok::Ne);
        if (peek(1) == '<') return two(Tok::NotLt);
        if (peek(1) == '>') return two(Tok::NotGt);
        return one(Tok::Tilde);
      default:
        break;
    }
    SetError(std::string("Unexpected character '") + c + "'", tok_.pos);
    return false;
  }

  bool Next() { return Advance(); }

  // Depth grows by one for each bracket, function argument, NOT or sign entered. With the limit at
  // 200, the 201st nested bracket is refused. ParseAnd and the binary levels below NOT pass the
  // depth on unchanged and so do not check it again.
  bool Deeper(int depth) {
    if (depth > kMaxDepth) {
      SetError("Expression nested too deeply", tok_.pos);
      return false;
    }
    return true;
  }

  // For an operator, pos is the place of the operator itself, not of its left operand.
  static Node Make(Op op, std::uint32_t pos, std::vector<Node> kids) {
    Node n;
    n.op = op;
    n.pos = pos;
    n.kids = std::move(kids);
    return n;
  }

  // OR and XOR share one level and group from the left: A OR B XOR C becomes (XOR (OR A B) C).
  std::optional<Node> ParseOr(int depth) {
    if (!Deeper(depth)) return std::nullopt;
    auto left = ParseAnd(depth);
    while (left && (tok_.kind == Tok::Or || tok_.kind == Tok::Xor)) {
      Op op = tok_.kind == Tok::Or ? Op::Or : Op::Xor;
      // Kind and position must be saved before Next(), which overwrites tok_.
      auto pos = tok_.pos;
      if (!Next()) return std::nullopt;
      auto right = ParseAnd(depth);
      if (!right) return std::nullopt;
      left = Make(op, pos, {std::move(*left), std::move(*right)});
    }
    return left;
  }

  // A chain leans to the left: A AND B AND C becomes (AND (AND A B) C), the form that Conjuncts
  // takes apart again.
  std::optional<Node> ParseAnd(int depth) {
    auto left = ParseNot(depth);
    while (left && tok_.kind == Tok::And) {
      auto pos = tok_.pos;
      if (!Next()) return std::nullopt;
      auto right = ParseNot(depth);
      if (!right) return std::nullopt;
      left = Make(Op::And, pos, {std::move(*left), std::move(*right)});
    }
    return left;
  }

  // Here NOT takes a whole comparison: NOT A = 1 becomes (NOT (= A 1)). It calls itself for the
  // operand, so NOT NOT A works too.
  std::optional<Node> ParseNot(int depth) {
    if (!Deeper(depth)) return std::nullopt;
    if (tok_.kind == Tok::Not || tok_.kind == Tok::Tilde) {
      auto pos = tok_.pos;
      if (!Next()) return std::nullopt;
      auto operand = ParseNot(depth + 1);
      if (!operand) return std::nullopt;
      return Make(Op::Not, pos, {std::move(*operand)});
    }
    return ParseCompare(depth);
  }

  // Comparisons chain from the left instead of forming a range test: 1 < A < 9 becomes (< (< 1 A)
  // 9), which compares the outcome of the first with 9.
  std::optional<Node> ParseCompare(int depth) {
    auto left = ParseConcat(depth);
    for (;;) {
      if (!left) return std::nullopt;
      Op op;
      switch (tok_.kind) {
        case Tok::Eq:
          op = Op::Eq;
          break;
        case Tok::Ne:
          op = Op::Ne;
          break;
        case Tok::Lt:
          op = Op::Lt;
          break;
        case Tok::Le:
          op = Op::Le;
          break;
        case Tok::Gt:
          op = Op::Gt;
          break;
        case Tok::Ge:
          op = Op::Ge;
          break;
        case Tok::NotLt:
          // The negated forms are folded into their opposites here, so a reader of the tree meets
          // six comparison operators, not eight.
          op = Op::Ge;
          break;  // ~< is >=
        case Tok::NotGt:
          op = Op::Le;
          break;  // ~> is <=
        default:
          return left;
      }
      auto pos = tok_.pos;
      if (!Next()) return std::nullopt;
      auto right = ParseConcat(depth);
      if (!right) return std::nullopt;
      left = Make(op, pos, {std::move(*left), std::move(*right)});
    }
  }

  // Concatenation binds looser than arithmetic: 'N' & 1 + 2 becomes (& 'N' (+ 1 2)).
  std::optional<Node> ParseConcat(int depth) {
    auto left = ParseAdditive(depth);
    while (left && tok_.kind == Tok::Amp) {
      auto pos = tok_.pos;
      if (!Next()) return std::nullopt;
      auto right = ParseAdditive(depth);
      if (!right) return std::nullopt;
      left = Make(Op::Cat, pos, {std::move(*left), std::move(*right)});
    }
    return left;
  }

  // Grouping from the left matters for minus: 10 - 3 - 2 is (- (- 10 3) 2), which is 5 and not 9.
  std::optional<Node> ParseAdditive(int depth) {
    auto left = ParseTerm(depth);
    while (left && (tok_.kind == Tok::Plus || tok_.kind == Tok::Minus)) {
      Op op = tok_.kind == Tok::Plus ? Op::Add : Op::Sub;
      auto pos = tok_.pos;
      if (!Next()) return std::nullopt;
      auto right = ParseTerm(depth);
      if (!right) return std::nullopt;
      left = Make(op, pos, {std::move(*left), std::move(*right)});
    }
    return left;
  }

  // The three operators rank equally, so 2 * 7 % 4 is 14 % 4, not 2 * 3.
  std::optional<Node> ParseTerm(int depth) {
    auto left = ParsePower(depth);
    while (left && (tok_.kind == Tok::Star || tok_.kind == Tok::Slash || tok_.kind == Tok::Percent)) {
      Op op = tok_.kind == Tok::Star ? Op::Mul : (tok_.kind == Tok::Slash ? Op::Div : Op::Mod);
      auto pos = tok_.pos;
      if (!Next()) return std::nullopt;
      auto right = ParsePower(depth);
      if (!right) return std::nullopt;
      left = Make(op, pos, {std::move(*left), std::move(*right)});
    }
    return left;
  }

  // Unlike usual mathematics, powers group from the left and a sign binds tighter: 2 ^ 3 ^ 2 is 8
  // ^ 2, and -2 ^ 2 is (^ (NEG 2) 2). As the right operand is a unary too, 2 ^ -1 needs no
  // brackets.
  std::optional<Node> ParsePower(int depth) {
    auto left = ParseUnary(depth);
    while (left && tok_.kind == Tok::Caret) {
      auto pos = tok_.pos;
      if (!Next()) return std::nullopt;
      auto right = ParseUnary(depth);
      if (!right) return std::nullopt;
      left = Make(Op::Pow, pos, {std::move(*left), std::move(*right)});
    }
    return left;
  }

  std::optional<Node> ParseUnary(int depth) {
    if (!Deeper(depth)) return std::nullopt;
    if (tok_.kind == Tok::Minus || tok_.kind == Tok::Plus) {
      bool minus = tok_.kind == Tok::Minus;
      auto pos = tok_.pos;
      if (!Next()) return std::nullopt;
      auto operand = ParseUnary(depth + 1);
      if (!operand) return std::nullopt;
      // A plus sign leaves no node behind, so +A and A give the same tree.
      if (!minus) return operand;
      return Make(Op::Neg, pos, {std::move(*operand)});
    }
    // NOT inside an operand ("a = NOT b") takes the next operand only.
    if (tok_.kind == Tok::Not || tok_.kind == Tok::Tilde) {
      // Unlike ParseNot, this leaves a following comparison outside: a = NOT b = c becomes (= (= a
      // (NOT b)) c).
      auto pos = tok_.pos;
      if (!Next()) return std::nullopt;
      auto operand = ParseUnary(depth + 1);
      if (!operand) return std::nullopt;
      return Make(Op::Not, pos, {std::move(*operand)});
    }
    return ParsePrimary(depth);
  }

  std::optional<Node> ParsePrimary(int depth) {
    if (!Deeper(depth)) return std::nullopt;
    Node n;
    n.pos = tok_.pos;
    switch (tok_.kind) {
      case Tok::Number: {
        n.op = Op::Const;
        // This refers into tok_, so the digits must be used up before Next() replaces the token.
        const std::string& digits = tok_.text;
        // Any 18 digits fit a 64-bit integer, whose maximum has 19, so stoll cannot overflow here.
        // Longer numbers and those with a point, such as 12.50, become a Decimal.
        if (digits.find('.') == std::string::npos && digits.size() <= 18) {
          n.constant = Value(static_cast<std::int64_t>(std::stoll(digits)));
        } else {
          Decimal d;
          if (!Decimal::TryParse(digits, d)) {
            SetError("Number out of range", tok_.pos);
            return std::nullopt;
          }
          n.constant = Value(d);
        }
        if (!Next()) return std::nullopt;
        return n;
      }
      case Tok::Text:
        n.op = Op::Const;
        n.constant = Value(std::move(tok_.text));
        if (!Next()) return std::nullopt;
        return n;
      case Tok::LParen: {
        if (!Next()) return std::nullopt;
        // Inside brackets the parse starts again at the loosest level. The brackets get no node;
        // they only shape the tree: (A OR B) AND C becomes (AND (OR A B) C).
        auto inner = ParseOr(depth + 1);
        if (!inner) return std::nullopt;
        if (tok_.kind != Tok::RParen) {
          SetError(tok_.kind == Tok::End ? "Missing ')'" : "Expected ')' instead of '" + TokenText() + "'",
                   tok_.pos);
          return std::nullopt;
        }
        if (!Next()) return std::nullopt;
        return inner;
      }
      case Tok::Name: {
        // Name and position are saved first, because only the token after the name tells a call
        // from a plain name. TODAY without brackets is therefore looked up in the scope, not
        // called.
        std::string name = std::move(tok_.text);
        auto pos = tok_.pos;
        if (!Next()) return std::nullopt;
        if (tok_.kind == Tok::LParen) return ParseCall(name, pos, depth);
        // Names are resolved in text order and the first unknown one ends the parse. NamesIn
        // relies on this to learn the names one pass at a time.
        auto b = scope_.Find(name);
        if (!b) {
          SetError("Unknown name '" + name + "'", pos);
          return std::nullopt;
        }
        n.op = Op::Name;
        n.binding = std::move(b);
        return n;
      }
      case Tok::End:
        SetError("Expression ends too early", tok_.pos);
        return std::nullopt;
      default:
        SetError("Unexpected '" + TokenText() + "'", tok_.pos);
        return std::nullopt;
    }
  }

  // Judges by the top operator alone, for the choice between the two forms of CHOOSE: CHOOSE(A =
  // 1, 'x', 'y') picks by truth, while CHOOSE(A, 'x', 'y') picks by position, even if A is meant
  // as a flag.
  static bool IsLogical(const Node& n) {
    switch (n.op) {
      case Op::Eq:
      case Op::Ne:
      case Op::Lt:
      case Op::Le:
      case Op::Gt:
      case Op::Ge:
      case Op::And:
      case Op::Or:
      case Op::Xor:
      case Op::Not:
        return true;
      default:
        return false;
    }
  }

  // Expects tok_ on the opening bracket. An unknown function is refused before its arguments are
  // read, so errors inside them do not hide it.
  std::optional<Node> ParseCall(const std::string& name, std::uint32_t pos, int depth) {
    const FnDef* def = FindFunction(UpperName(name));
    if (!def) {
      SetError("Unknown function '" + name + "'", pos);
      return std::nullopt;
    }
    if (!Next()) return std::nullopt;  // past '('
    Node n;
    n.op = Op::Call;
    n.fn = def->fn;
    n.pos = pos;
    // Skipping the loop lets TODAY() have no arguments. After a comma an argument is required, so
    // SUB(A,) fails at the closing bracket.
    if (tok_.kind != Tok::RParen) {
      for (;;) {
        auto arg = ParseOr(depth + 1);
        if (!arg) return std::nullopt;
        n.kids.push_back(std::move(*arg));
        if (tok_.kind == Tok::Comma) {
          if (!Next()) return std::nullopt;
          continue;
        }
        break;
      }
    }
    if (tok_.kind != Tok::RParen) {
      SetError(tok_.kind == Tok::End ? "Missing ')' after the arguments of " + std::string(def->name)
                                     : "Expected ',' or ')' instead of '" + TokenText() + "'",
               tok_.pos);
      return std::nullopt;
    }
    if (!Next()) return std::nullopt;
    int argc = static_cast<int>(n.kids.size());
    // Counted after the closing bracket but reported at the function's name: SUB(A) has 1 argument
    // where at least 2 are needed. A negative maximum turns the upper check off.
    if (argc < def->min_args || (def->max_args >= 0 && argc > def->max_args)) {
      SetError("Wrong number of arguments for " + std::string(def->name), pos);
      return std::nullopt;
    }
    // CHOOSE(condition, a, b) picks by truth; CHOOSE(n, a, b, ...) by position.
    if (def->fn == Fn::Choose && (argc == 1 || argc == 3) && IsLogical(n.kids[0])) n.fn = Fn::ChooseIf;
    return n;
  }

  std::string_view src_;
  const Scope& scope_;
  // Offset of the first byte not yet read, just behind tok_.
  std::size_t pos_ = 0;
  Token tok_;
  Error error_;
  bool failed_ = false;
};

// Gives one spelling per operator however it was typed, so A ~< 1 dumps as (>= A 1). DumpNode
// handles constants, names and calls itself.
const char* OpName(Op op) {
  switch (op) {
    case Op::Neg:
      return "NEG";
    case Op::Not:
      return "NOT";
    case Op::And:
      return "AND";
    case Op::Or:
      return "OR";
    case Op::Xor:
      return "XOR";
    case Op::Eq:
      return "=";
    case Op::Ne:
      return "<>";
    case Op::Lt:
      return "<";
    case Op::Le:
      return "<=";
    case Op::Gt:
      return ">";
    case Op::Ge:
      return ">=";
    case Op::Add:
      return "+";
    case Op::Sub:
      return "-";
    case Op::Mul:
      return "*";
    case Op::Div:
      return "/";
    case Op::Mod:
      return "%";
    case Op::Pow:
      return "^";
    case Op::Cat:
      return "&";
    default:
      return "?";
  }
}

// Writes a node before its operands and appends to out, so one string serves the whole recursion.
// With shape set, SUB(A,1,2) = 'x' gives (= (SUB A ? ?) ?).
void DumpNode(const Node& n, bool shape, std::string& out) {
  switch (n.op) {
    case Op::Const:
      if (shape) {
        out += '?';
      } else if (n.constant.IsString()) {
        out += '\'';
        for (char c : n.constant.Str()) {
          out += c;
          // Doubling the quote keeps a value from seeming to end its literal: O'Neil is written
          // 'O''Neil'.
          if (c == '\'') out += '\'';
        }
        out += '\'';
      } else {
        out += n.constant.ToString();
      }
      return;
    case Op::Name:
      // Uses the binding's own name in upper case, not the spelling in the text. The parser
      // creates a name node only with a binding, so there is one to ask.
      out += UpperName(n.binding->Name());
      return;
    case Op::Call:
      out += '(';
      out += FunctionName(n.fn);
      break;
    default:
      out += '(';
      out += OpName(n.op);
      break;
  }
  for (const Node& k : n.kids) {
    out += ' ';
    DumpNode(k, shape, out);
  }
  out += ')';
}

}  // namespace

std::string Error::Describe() const {
  // The stored offset counts from 0 and the message from 1: an unknown X in "A = X" has offset 4
  // and is shown at position 5.
  return message + " at position " + std::to_string(position + 1) + " in \"" + text + "\"";
}

std::optional<Expression> Expression::Compile(std::string_view text, const Scope& scope, Error* error) {
  Parser p(text, scope);
  Error err;
  auto root = p.Run(err);
  if (!root) {
    if (error) *error = std::move(err);
    return std::nullopt;
  }
  // The text is copied, so the caller's buffer may go. The tree is constant from here on, which
  // lets copies of the expression share it.
  return Expression(std::make_shared<const Node>(std::move(*root)), std::string(text));
}

std::string Expression::Dump() const {
  std::string out;
  DumpNode(*root_, false, out);
  return out;
}

namespace {
// Visits the tree from left to right. A field read twice is listed twice, and names bound to
// something other than a field are left out.
void CollectFields(const Node& n, std::vector<FieldRef>& out) {
  if (n.op == Op::Name && n.binding && n.binding->IsField()) out.push_back(n.binding->Ref());
  for (const auto& k : n.kids) CollectFields(k, out);
}
}  // namespace

std::vector<FieldRef> Expression::Fields() const {
  std::vector<FieldRef> out;
  CollectFields(*root_, out);
  return out;
}

// Uses its own stack instead of recursion. For (AND (AND A B) C) it takes the root and stacks C
// below the inner AND, then stacks B below A, so the result is A, B, C. An AND beneath an OR or a
// NOT is not split.
std::vector<Expression> Expression::Conjuncts() const {
  std::vector<Expression> out;
  std::vector<const Node*> stack{root_.get()};
  while (!stack.empty()) {
    const Node* n = stack.back();
    stack.pop_back();
    if (n->op == Op::And && n->kids.size() == 2) {
      // Right first, so the left operand comes out first.
      stack.push_back(&n->kids[1]);
      stack.push_back(&n->kids[0]);
      continue;
    }
    // The pointer leads to the part but shares ownership of the whole tree, so a conjunct stays
    // valid after the original expression is gone. Its Text() is still the full text, which the
    // node positions refer to.
    out.push_back(Expression(std::shared_ptr<const Node>(root_, n), text_));
  }
  return out;
}

std::string Expression::Shape() const {
  std::string out;
  DumpNode(*root_, true, out);
  return out;
}

}  // namespace tv::expr
