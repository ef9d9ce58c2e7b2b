/*
 * Turns conditions typed by a user into filter text for a report. TC_ADDFIELDSQUEUEDATA loads the
 * offered fields from a definition string and TC_INITFIELDSQUEUE numbers them; TC_QWIZARD then
 * asks for conditions, and BuildQuery splits them into tokens, checks each against its field's row
 * and writes an expression and a readable description. An accepted query is kept in the settings
 * file under its name, and the answer "saved" brings it back. TC_CHILDQUERY tests whether a child
 * view has a row matching a query. Outcome and error text are thread-local, while the settings
 * folder is shared under a mutex.
 */
#include "platform/querywizard/querywizard.h"

#include <algorithm>
#include <mutex>

#include "platform/core/control_text.h"
#include "platform/core/datetime.h"
#include "platform/core/decimal.h"
#include "platform/core/strfun.h"
#include "platform/data/view.h"
#include "platform/expr/names.h"
#include "platform/expr/quote.h"
#include "platform/expr/text.h"
#include "platform/ini/ini.h"
#include "platform/ui/session.h"

namespace tv::querywizard {
namespace {

constexpr char kRecordEnd = '\xAB';
constexpr char kCellSeparator = '\xA6';
constexpr int kCells = 10;

std::mutex g_folder_mutex;
std::filesystem::path g_folder;

thread_local std::int32_t t_response = 0;
thread_local bool t_refused = false;
thread_local std::string t_error_text;

std::string SettingsPath() { return SettingsFile().string(); }

// Keeps empty pieces, so n separators give n + 1 pieces and cell positions hold: "a||b" split at
// '|' gives "a", "" and "b". The pieces are views into text and last only as long as it does.
std::vector<std::string_view> Split(std::string_view text, char sep) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t at = text.find(sep, start);
    if (at == std::string_view::npos) {
      out.push_back(text.substr(start));
      return out;
    }
    out.push_back(text.substr(start, at - start));
    start = at + 1;
  }
}

// Digits only: no sign, no blanks, no empty text. Nine digits at most keep std::stol inside a
// 32-bit long. When the number is above max the result is false, but out is already written.
bool ParseUnsigned(std::string_view s, long max, long& out) {
  if (s.empty() || s.size() > 9 ||
      !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  out = std::stol(std::string(s));
  return out <= max;
}

// One record of the definitions into a row; false and `why` when bad.
bool ParseRecord(std::string_view record, FieldRow& row, std::string& why) {
  auto cells = Split(record, kCellSeparator);
  if (cells.size() != kCells) {
    why = "it has " + std::to_string(cells.size()) + " cells, not 10";
    return false;
  }
  long length = 0, type = 0, ctl = 0;
  if (Trim(cells[2]).empty()) {
    why = "no field label";
    return false;
  }
  if (!ParseUnsigned(cells[4], 65535, length)) {
    why = "the length \"" + std::string(cells[4]) + "\" is not a number";
    return false;
  }
  if (!ParseUnsigned(cells[5], 255, type) || (type != 1 && type != 2 && type != 4 && type != 5)) {
    why = "the data type \"" + std::string(cells[5]) + "\" is not 1, 2, 4 or 5";
    return false;
  }
  if (!ParseUnsigned(cells[6], 255, ctl) || ctl < 1 || ctl > 3) {
    why = "the control \"" + std::string(cells[6]) + "\" is not 1, 2 or 3";
    return false;
  }
  // The row is touched only after the checks have passed. Cells 1, 7 and 9, counted from 0, must
  // be present but are not stored.
  row = FieldRow{};
  row.QWFLDDESC = cells[0];
  row.QWFLDNAME = cells[2];
  row.QWFLDPICTURE = cells[3];
  row.QWFLDLENGTH = static_cast<std::uint16_t>(length);
  row.QWFLDDATATYPE = static_cast<std::uint8_t>(type);
  row.QWFLDCONTROL = static_cast<std::uint8_t>(ctl);
  row.QWFLDOPTIONS = cells[8];
  return true;
}

// --- the user's conditions ---

struct Token {
  std::string text;
  // Tells a quoted 'and' or '=' from the join or operator of the same spelling.
  bool quoted = false;
};

// The text Qty>=5 and CST:Name = 'O''Neill' gives Qty, >=, 5, and, CST:Name, = and the quoted
// O'Neill; blanks around operators are optional. The one failure is a quote left open.
std::optional<std::vector<Token>> Tokenize(std::string_view s, std::string& error) {
  std::vector<Token> out;
  std::size_t i = 0;
  while (i < s.size()) {
    char c = s[i];
    if (c == ' ' || c == '\t') {
      ++i;
      continue;
    }
    Token t;
    // A quote opens a value only as the first character of a token. Two quotes with nothing
    // between them give a quoted token with empty text, which is how an empty value is asked for.
    if (c == '\'' || c == '"') {
      t.quoted = true;
      ++i;
      for (;;) {
        if (i >= s.size()) {
          error = "a quoted value is not closed";
          return std::nullopt;
        }
        if (s[i] == c) {
          if (i + 1 < s.size() && s[i + 1] == c) {
            t.text += c;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        t.text += s[i++];
      }
    } else if (c == '<' || c == '>' || c == '=') {
      t.text += c;
      ++i;
      // Takes the longer operator where there is one, so <= is not read as < and =. The pair ==
      // also forms here, and Operator then refuses it.
      if (i < s.size() && (s[i] == '=' || (c == '<' && s[i] == '>'))) t.text += s[i++];
    } else {
      // A quote inside a word is part of it (o'neill).
      while (i < s.size() && s[i] != ' ' && s[i] != '\t' && s[i] != '<' && s[i] != '>' && s[i] != '=')
        t.text += s[i++];
    }
    out.push_back(std::move(t));
  }
  return out;
}

bool IsJoin(const Token& t) {
  if (t.quoted) return false;
  auto u = Upper(t.text);
  return u == "AND" || u == "OR";
}

const char* kOperators[] = {"=", "<>", "<", "<=", ">", ">=", "CONTAINS", "BEGINS"};

std::optional<std::string> Operator(const Token& t) {
  if (t.quoted) return std::nullopt;
  auto u = Upper(t.text);
  for (const char* op : kOperators)
    if (u == op) return u;
  return std::nullopt;
}

// Five characters exactly: 09:30 passes, 9:30 does not, and 24:00 exceeds the limit of 23.
bool ValidTime(std::string_view v, TimeNumber& out) {
  if (v.size() != 5 || v[2] != ':') return false;
  long h = 0, m = 0;
  if (!ParseUnsigned(v.substr(0, 2), 23, h) || !ParseUnsigned(v.substr(3, 2), 59, m)) return false;
  out = TimeFromHms(static_cast<int>(h), static_cast<int>(m), 0);
  return true;
}

bool ValidDate(std::string_view v, DayNumber& out) {
  if (v.size() != 10 || v[4] != '-' || v[7] != '-') return false;
  long y = 0, m = 0, d = 0;
  if (!ParseUnsigned(v.substr(0, 4), 9999, y) || !ParseUnsigned(v.substr(5, 2), 12, m) ||
      !ParseUnsigned(v.substr(8, 2), 31, d) || y < 1801 || m < 1 || d < 1)
    return false;
  DayNumber day = DateFromYmd(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d));
  // Converting back shows whether the day exists: if 2023-02-30 rolled over into March, the parts
  // would no longer match those typed in.
  int yy = 0, mm = 0, dd = 0;
  YmdFromDate(day, yy, mm, dd);
  if (yy != y || mm != m || dd != d) return false;  // 31 April and the like
  out = day;
  return true;
}

// One condition as filter text, or nullopt and `error`.
std::optional<std::string> Condition(const FieldRow& row, const std::string& op, const std::string& value,
                                     std::string& shown, std::string& error) {
  const std::string label(row.QWFLDNAME.clipped());
  const bool text_op = op == "CONTAINS" || op == "BEGINS";
  Value literal;
  // The description shows the value as given: an empty text as the quotes
  // that gave it, or "CST:Code <> ''" would read "CST:Code <>".
  shown = value.empty() ? "''" : value;
  // The control decides before the data type: a check box or drop list applies its own test
  // whatever type the field has.
  if (row.QWFLDCONTROL == control::Check) {
    if (value != "0" && value != "1") {
      error = label + " takes 0 or 1";
      return std::nullopt;
    }
    literal = Value(value == "1" ? 1 : 0);
  } else if (row.QWFLDCONTROL == control::DropList) {
    // A choice is matched and filed as shown, without the "&" that marks its
    // keyboard letter: the records hold "Print", never "&Print".
    std::optional<std::string> choice;
    const std::string typed = WithoutAmpersand(value);
    std::string choices;  // as the list shows them, for a refusal
    // With the options "&Print|Pre&view" the value "preview" matches, and the choice becomes
    // "Preview". The value is compared both as typed and without its ampersand; an empty piece is
    // no choice.
    for (auto c : Split(row.QWFLDOPTIONS.clipped(), '|')) {
      const std::string shown_choice(Trim(WithoutAmpersand(c)));
      if (shown_choice.empty()) continue;
      if (EqualsNoCase(shown_choice, value) || EqualsNoCase(shown_choice, typed)) choice = shown_choice;
      choices += (choices.empty() ? "" : ", ") + shown_choice;
    }
    if (!choice) {
      error = label + " takes one of " + choices;
      return std::nullopt;
    }
    shown = *choice;
    // A text field holds no more of a choice than its width: a longer choice
    // is compared as the field holds it, or it would never match.
    const std::size_t width = row.QWFLDLENGTH.get();
    // For a text field of length 3 the choice "Print" is compared as "Pri", while the description
    // keeps the whole word.
    literal = Value(row.QWFLDDATATYPE == datatype::Text && width != 0 && choice->size() > width
                        ? choice->substr(0, width)
                        : *choice);
  } else {
    switch (row.QWFLDDATATYPE) {
      case datatype::Number: {
        Decimal d;
        if (value.empty() || !Decimal::TryParse(value, d)) {
          error = label + " takes a number, not \"" + value + "\"";
          return std::nullopt;
        }
        literal = Value(d);
        break;
      }
      case datatype::Date: {
        DayNumber d = 0;
        if (!ValidDate(value, d)) {
          error = label + " takes a date as yyyy-mm-dd, not \"" + value + "\"";
          return std::nullopt;
        }
        literal = Value(static_cast<std::int64_t>(d));
        break;
      }
      case datatype::Time: {
        TimeNumber t = 0;
        if (!ValidTime(value, t)) {
          error = label + " takes a time as hh:mm, not \"" + value + "\"";
          return std::nullopt;
        }
        literal = Value(static_cast<std::int64_t>(t));
        break;
      }
      default:
        literal = Value(value);
    }
  }
  // Taken from the literal, not from the field: a drop list gives text even where the data type is
  // a number.
  const bool is_text = literal.IsString();
  if (text_op && !is_text) {
    error = "\"" + Lower(op) + "\" needs a text field; " + label + " is not one";
    return std::nullopt;
  }
  if (is_text) {
    // Texts compare without regard to case or trailing blanks.
    const std::string v = expr::Literal(Value(Upper(literal.ToString())));
    const std::string f = "UPPER(CLIP(" + label + "))";
    // INSTRING answers the position of the first match, or 0. For "abc" in a field holding "xabc"
    // it is 2, so CONTAINS holds and BEGINS, which needs 1, does not.
    if (op == "CONTAINS") return "INSTRING(" + v + ", " + f + ", 1, 1) > 0";
    if (op == "BEGINS") return "INSTRING(" + v + ", " + f + ", 1, 1) = 1";
    return f + " " + op + " " + v;
  }
  return label + " " + op + " " + expr::Literal(literal);
}

std::string QuerySection(std::string_view name) { return "Query " + std::string(Trim(name)); }

}  // namespace

// ---------------------------------------------------------------------------

const FieldRow* FieldsQueue::Find(std::string_view label) const {
  // Rows of length 0 are passed over, as in Labels, so they cannot be used in a condition. The
  // first match wins.
  for (const FieldRow& r : *this)
    if (r.QWFLDLENGTH.get() != 0 && EqualsNoCase(r.QWFLDNAME.clipped(), Trim(label))) return &r;
  return nullptr;
}

// Upper-cased because TC_QWIZARD compares these with the names in a kept expression by exact
// spelling.
std::vector<std::string> FieldsQueue::Labels() const {
  std::vector<std::string> out;
  for (const FieldRow& r : *this)
    if (r.QWFLDLENGTH.get() != 0) out.push_back(Upper(r.QWFLDNAME.clipped()));
  return out;
}

void Features::Clear() {
  // Zero bytes first, then blanks over the text members. The memset here and the copy in Assign
  // treat the struct as plain bytes, so it must stay free of pointers and owning members.
  std::memset(static_cast<void*>(this), 0, sizeof *this);
  VAZUDEVUV.fill(' ');
  ZIRIVUZIRA.fill(' ');
  REREDADEVA.options.fill(' ');
}

void Features::Assign(std::string_view text) {
  Clear();
  // A shorter text leaves the tail as Clear set it; a longer one is cut at the struct's size.
  std::memcpy(static_cast<void*>(this), text.data(), std::min(text.size(), sizeof *this));
}

void SetDataFolder(const std::filesystem::path& folder) {
  std::lock_guard lock(g_folder_mutex);
  g_folder = folder;
}

std::filesystem::path SettingsFile() {
  std::lock_guard lock(g_folder_mutex);
  return g_folder.empty() ? std::filesystem::path(kSettingsFileName) : g_folder / kSettingsFileName;
}

std::string QWGETFEATURES() { return FeaturesFrom(SettingsPath()); }

std::string FeaturesFrom(const std::string& file) {
  Features f;
  f.Clear();
  f.REREDADEVA.REREDADEVANAME = file;
  // An absent key reads as 0, so each switch is off unless the file turns it on.
  auto sw = [&](const char* key) { return static_cast<std::int32_t>(GetIniLong("Features", key, 0, file)); };
  auto& t = f.DADIDEZEVORE;
  t.TRANENABLED = sw("TranEnabled");
  t.FIELDDESC = sw("FieldDesc");
  t.FIELDPICTURE = sw("FieldPicture");
  t.FIELDCHOICES = sw("FieldChoices");
  t.SORTFIELDDESC = sw("SortFieldDesc");
  t.SORTKEYDESC = sw("SortKeyDesc");
  t.EXCELFORMAT = sw("ExcelFormat");
  t.DISABLEFORQW = sw("DisableForQW");
  return std::string(f.Text());
}

std::string QWGETINIFILENAME(Features& features) {
  std::string name(features.REREDADEVA.REREDADEVANAME.view());
  if (name.empty()) name = SettingsPath();
  if (name.size() > 260) name.resize(260);
  return name;
}

// All or nothing: rows are parsed into a local list and reach the queue only when the last one is
// good. On failure error is the number of the bad record, counted from 1, and ErrorText gives the
// reason. On success error is not written, so the caller sets it beforehand.
void TC_ADDFIELDSQUEUEDATA(FieldsQueue& queue, std::int32_t& error, std::string_view definitions) {
  t_error_text.clear();
  std::vector<FieldRow> rows;
  auto fail = [&](std::size_t number, const std::string& why) {
    error = static_cast<std::int32_t>(number);
    t_error_text = "Field definition " + std::to_string(number) + ": " + why;
  };
  // This test is what lets the find below succeed for each record: the last character is a record
  // end, so end is never npos.
  if (definitions.empty() || definitions.back() != kRecordEnd) {
    fail(1, "the definitions do not end with a record end");
    return;
  }
  std::size_t number = 0, start = 0;
  while (start < definitions.size()) {
    std::size_t end = definitions.find(kRecordEnd, start);
    ++number;
    FieldRow row;
    std::string why;
    if (!ParseRecord(definitions.substr(start, end - start), row, why)) {
      fail(number, why);
      return;
    }
    rows.push_back(row);
    start = end + 1;
  }
  for (const auto& r : rows) {
    queue.buffer = r;
    queue.Add();
  }
}

const std::string& ErrorText() { return t_error_text; }

// Runs after the rows are added, since it gives each its 1-based position. Get loads a row into
// buffer and Put writes it back.
void TC_INITFIELDSQUEUE(FieldsQueue& queue, std::string_view query_name) {
  queue.query_name = std::string(Trim(query_name));
  for (std::size_t i = 1; i <= queue.Records(); ++i) {
    queue.Get(i);
    queue.buffer.QWFLDQPOINTER = static_cast<std::int16_t>(i);
    queue.buffer.QWFLDFIELDPOINTER = static_cast<std::int16_t>(i);
    queue.Put();
  }
}

// The lookup key is trimmed, but a fallback returns the text as given, blanks included. An empty
// entry counts as no translation.
std::string TranslatedBy(std::string_view text, const std::string& settings) {
  std::string key(Trim(text));
  if (key.empty()) return std::string(text);
  std::string t = GetIni("Translation", key, "", settings);
  return t.empty() ? std::string(text) : t;
}

std::string Translator::Translate(std::string_view text) const { return TranslatedBy(text, SettingsPath()); }

Translator& ZEZERARO() {
  static Translator translator;
  return translator;
}

std::uint8_t TC_QWPREACTION() {
  // A script that goes straight to its query has answered "run the wizard".
  auto& session = ui::Session::Current();
  // Peek leaves the step in the script for TC_QWIZARD to take.
  if (const auto* step = session.GetScript().Peek();
      step && step->kind == ui::Step::Kind::Choose && EqualsNoCase(step->target, "TC_QWIZARD"))
    return preaction::Run;
  auto choice = session.Choose("TC_QWPREACTION");
  long v = 0;
  if (!choice || !ParseUnsigned(Trim(*choice), 255, v) || v < 1 || v > 4) return preaction::Skip;
  return static_cast<std::uint8_t>(v);
}

// Reads field, operator and value, then a join and the next condition: CST:Qty > 5 or CST:Qty = 0
// becomes two parenthesized tests with OR between them. Conditions stand in typed order with no
// grouping across joins, so a mix of AND and OR follows the precedence of the expression language.
// error may be null and is written only on failure.
std::optional<Built> BuildQuery(const FieldsQueue& queue, std::string_view conditions, std::string* error) {
  std::string why;
  auto fail = [&](std::string message) -> std::optional<Built> {
    if (error) *error = std::move(message);
    return std::nullopt;
  };
  auto tokens = Tokenize(conditions, why);
  if (!tokens) return fail(why);
  if (tokens->empty()) return fail("no condition");
  Built out;
  std::size_t i = 0;
  for (;;) {
    if (i >= tokens->size()) return fail("a condition is missing after the last \"and\"/\"or\"");
    const Token& field = (*tokens)[i];
    const FieldRow* row = field.quoted ? nullptr : queue.Find(field.text);
    if (!row) return fail("\"" + field.text + "\" is not a field offered here");
    if (++i >= tokens->size()) return fail("no operator after " + field.text);
    auto op = Operator((*tokens)[i]);
    if (!op) return fail("\"" + (*tokens)[i].text + "\" is not an operator");
    if (++i >= tokens->size()) return fail("no value after " + field.text + " " + (*tokens)[i - 1].text);
    // The value runs to the next "and"/"or" that starts another condition.
    std::string value;
    bool quoted = (*tokens)[i].quoted;
    value = (*tokens)[i++].text;
    if (!quoted) {
      // In CST:Name = Smith and Sons and CST:City = York the first "and" is not followed by a
      // field, so the value is Smith and Sons; the second one ends it. Plain words are joined by a
      // single blank, so wider spacing survives only in quotes.
      while (i < tokens->size() && !(IsJoin((*tokens)[i]) && i + 1 < tokens->size() &&
                                     !(*tokens)[i + 1].quoted && queue.Find((*tokens)[i + 1].text))) {
        if ((*tokens)[i].quoted) return fail("a value mixes quoted and plain words");
        value += " " + (*tokens)[i++].text;
      }
    }
    std::string shown;
    auto text = Condition(*row, *op, value, shown, why);
    if (!text) return fail(why);
    out.expression += "(" + *text + ")";
    out.description +=
        std::string(row->QWFLDDESC.clipped()) + " " + ((*op)[0] >= 'A' ? Lower(*op) : *op) + " " + shown;
    if (i >= tokens->size()) break;
    // Fails only after a quoted value, since a plain one runs on until a join or the end of the
    // text.
    if (!IsJoin((*tokens)[i]))
      return fail("\"" + (*tokens)[i].text + "\" where \"and\" or \"or\" was expected");
    const std::string join = Upper((*tokens)[i].text);
    out.expression += " " + join + " ";
    out.description += " " + Lower(join) + " ";
    ++i;
  }
  return out;
}

// Three outcomes: no answer leaves the response 0 and the refused flag false; a refusal sets the
// flag; success sets the response to 1. query and description are written only on success, so the
// caller's earlier values stand otherwise.
void TC_QWIZARD(FieldsQueue& queue, std::string_view query_name, std::string& query, std::size_t query_size,
                std::string& description, std::size_t description_size, std::uint8_t /*flags*/,
                std::uint8_t /*option1*/, std::optional<std::int32_t> /*option2*/,
                std::optional<std::uint8_t> /*option3*/, Features& /*features*/) {
  t_response = 0;
  t_refused = false;
  auto& session = ui::Session::Current();
  const std::string name(Trim(query_name));
  auto choice = session.Choose("TC_QWIZARD", name);
  if (!choice) return;
  const std::string file = SettingsPath();
  std::string expression, shown;
  if (EqualsNoCase(Trim(*choice), "saved")) {
    expression = GetIni(QuerySection(name), "Text", "", file);
    shown = GetIni(QuerySection(name), "Description", "", file);
    // A kept query is offered again only while it names fields of this queue.
    auto names = expression.empty() ? std::nullopt : expr::NamesIn(expression);
    // The fields offered may differ from those at the time the query was kept, and one unknown
    // name is enough to refuse it. An empty text takes the same path.
    const auto labels = queue.Labels();
    if (!names || std::any_of(names->begin(), names->end(), [&](const std::string& n) {
          return std::find(labels.begin(), labels.end(), n) == labels.end();
        })) {
      session.Refusal("No usable query is kept under " + name, "Query Wizard", "Exclamation");
      t_refused = true;
      return;
    }
  } else {
    std::string error;
    auto built = BuildQuery(queue, *choice, &error);
    if (!built) {
      // A condition that cannot stand is said, never dropped: the report
      // would otherwise run over more records than the user asked for.
      session.Refusal("The query is refused: " + error, "Query Wizard", "Exclamation");
      t_refused = true;
      return;
    }
    expression = std::move(built->expression);
    shown = std::move(built->description);
  }
  // Checked before anything is written: a cut expression could be invalid or select other records.
  if (expression.size() > query_size) {
    session.Refusal("The query is longer than " + std::to_string(query_size) + " characters", "Query Wizard",
                    "Exclamation");
    t_refused = true;
    return;
  }
  query = expression;
  query.resize(query_size, ' ');
  // At most description_size - 1 characters; the test for 0 keeps the subtraction from wrapping
  // round to a huge length.
  description = shown.substr(0, description_size > 0 ? description_size - 1 : 0);
  EditIni(file, [&](IniFile& ini) {
    ini.Set(QuerySection(name), "Text", expression);
    ini.Set(QuerySection(name), "Description", shown);
    return true;
  });
  // Set last, so an exception while the settings file is edited leaves the response at 0.
  t_response = 1;
}

std::int32_t& TCQW_Response() { return t_response; }
bool TCQW_Refused() { return t_refused; }

// Tells whether the child view has at least one row that fits both link and query. False means
// either no such row or a view that would not open; only the latter writes error, so a caller that
// must tell them apart passes one.
bool TC_CHILDQUERY(data::View& child, std::string_view key, std::string_view query, std::string_view link,
                   const expr::BindTable* parent, const std::vector<std::string>& allowed,
                   std::string* error) {
  child.Close();
  // "QTEA:QuoteIDKey" or "QuoteIDKey".
  std::string_view k = key.substr(key.find(':') == std::string_view::npos ? 0 : key.find(':') + 1);
  child.SetOrderKey(k);
  // Drops what an earlier call for another parent row left, which would otherwise narrow this one
  // too.
  child.ClearFilters();
  child.ClearRanges();
  if (parent) child.AddScope(*parent);
  // A link "CHILD:Field = PARENT:Field" reads only the linked rows, by range;
  // any other link is a filter over the child's rows.
  bool ranged = false;
  // Exactly one '=' is required. In CHILD:Qty >= PARENT:Qty the left side becomes "CHILD:Qty >",
  // which names no field, so the link stays a filter.
  if (auto eq = link.find('=');
      parent && eq != std::string_view::npos && link.find('=', eq + 1) == std::string_view::npos) {
    const std::string left(Trim(link.substr(0, eq))), right(Trim(link.substr(eq + 1)));
    const auto colon = left.find(':');
    auto source = parent->Find(right);
    data::File& primary = child.Member(data::View::kPrimary);
    if (source && colon != std::string::npos &&
        EqualsNoCase(left.substr(0, colon), primary.schema().prefix) &&
        primary.FindField(left.substr(colon + 1)) >= 0)
      ranged = child.AddRange(left.substr(colon + 1), source->Get());
  }
  // Also reached when AddRange declines, so the link applies in one form or the other.
  if (!ranged) child.SetFilter(link, "link");
  // The allowed names go with the query only; the link is set without them.
  child.SetFilter(query, "query", allowed);
  if (!child.Open()) {
    if (error) *error = child.LastError();
    return false;
  }
  // One row settles the answer, so no more are read.
  bool found = child.Next();
  child.Close();
  return found;
}

}  // namespace tv::querywizard
