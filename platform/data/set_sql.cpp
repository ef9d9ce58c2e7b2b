// A statement set on a file (File::SetSql): one SELECT, its values bound,
// its rows read into the buffer by their columns' names; and its text shown
// with its values written in.
#include <fmt/format.h>

#include <cctype>
#include <unordered_map>

#include "platform/core/cp1252.h"
#include "platform/data/convert.h"
#include "platform/data/file.h"
#include "platform/data/file_internal.h"
#include "platform/data/sql_params.h"
#include "platform/expr/text.h"

namespace tv::data {

namespace {

// Whether `sql` is one SELECT: its first word, and no second statement after
// a semicolon outside quotes and names. A statement set on a file only reads.
bool OneSelect(std::string_view sql) {
  std::size_t i = 0;
  while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
  std::string word;
  // The word ends at the first character that is not a letter, so "select*" passes, while
  // "SELECTED" or a text that opens with WITH or a bracket is refused.
  while (i < sql.size() && std::isalpha(static_cast<unsigned char>(sql[i])))
    word.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++]))));
  if (word != "SELECT") return false;
  char quote = 0;
  for (; i < sql.size(); ++i) {
    const char c = sql[i];
    // A doubled quote needs no case of its own: in 'it''s' the second mark closes the text and the
    // third opens it again at once.
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
      return false;  // a comment could hide the rest from a reader of the text
    } else if (c == ';') {
      // A closing semicolon may be followed by blanks only: "SELECT 1; " passes, "SELECT 1; SELECT
      // 2" does not.
      for (++i; i < sql.size(); ++i)
        if (!std::isspace(static_cast<unsigned char>(sql[i]))) return false;
    }
  }
  return quote == 0;
}

// A parameter tied to a field with a column goes through that field's encoding, so that it
// compares with what the column holds: ScaledInt with two places keeps 12.50 as 1250. With a
// negative or out-of-range field, or one without a column, the value's own type picks the cell.
Cell ParamCell(const Schema& s, const SqlParam& p, bool numeric) {
  if (p.field >= 0 && static_cast<std::size_t>(p.field) < s.fields.size() &&
      s.fields[static_cast<std::size_t>(p.field)].storage != Storage::None)
    return EncodeValue(s.fields[static_cast<std::size_t>(p.field)], p.value, numeric);
  switch (p.value.type()) {
    case Value::Type::Long:
      return Cell{ColumnKind::Int, p.value.ToLong(), 0, {}};
    case Value::Type::Real:
      return Cell{ColumnKind::Real, 0, p.value.ToReal(), {}};
    case Value::Type::Decimal:
      // For the server the decimal travels as its digits and stays exact; the other branch turns
      // it into a double.
      if (numeric) return Cell{ColumnKind::Numeric, 0, 0, p.value.ToString()};
      return Cell{ColumnKind::Real, 0, p.value.ToReal(), {}};
    case Value::Type::String:
      break;
  }
  return Cell{ColumnKind::Text, 0, 0, Utf8FromCp1252(p.value.ToString())};
}

// A bound value as an SQL literal in the runtime's characters, for reading.
std::string LiteralOf(const Cell& c) {
  switch (c.kind) {
    case ColumnKind::Null:
      return "NULL";
    case ColumnKind::Int:
      return fmt::format("{}", c.i);
    case ColumnKind::Real:
      return fmt::format("{}", c.d);
    case ColumnKind::Numeric:
      return c.s;
    case ColumnKind::Blob: {
      std::string out = "X'";
      // The byte is taken as unsigned so that one above 0x7F prints as two hex digits and not as a
      // negative number: 0A FF gives X'0AFF'.
      for (unsigned char b : c.s) out += fmt::format("{:02X}", b);
      return out + "'";
    }
    case ColumnKind::Text:
      break;
  }
  std::string out = "'";
  for (char ch : Cp1252FromUtf8(c.s)) {
    if (ch == '\'') out.push_back('\'');
    out.push_back(ch);
  }
  return out + "'";
}

}  // namespace

Status File::SetSql(std::string_view sql, std::vector<SqlParam> params) {
  // The former walk goes first, so that after any failure below HasSql is false. The text and
  // values are stored before the checks, so SqlShown can still show a statement that was refused.
  walk_.reset();
  current_row_ = 0;
  SetPartial(nullptr);
  sql_text_.assign(sql);
  sql_params_ = std::move(params);
  if (!db_) return Done(Status::Of(Err::NotOpen, schema_->file));
  if (!OneSelect(sql_text_))
    return Done(
        Status::Of(Err::Driver, fmt::format("{}: a statement set on a file is one SELECT", schema_->file)));
  Status st;
  Stmt* stmt = cache_->Get(*db_, sql_text_, st);
  if (!stmt) return Done(In(*schema_, st));
  const bool numeric = db_->IsServer();
  for (std::size_t i = 0; i < sql_params_.size(); ++i)
    stmt->Bind(static_cast<int>(i + 1), ParamCell(*schema_, sql_params_[i], numeric));
  auto w = std::make_unique<Walk>();
  w->sql = stmt;
  // Run now: an error belongs to the statement, not to a later Next.
  if (stmt->Step(st)) {
    w->sql_row = true;
    // Maps each column name in upper case to its field and element, so the SELECT may list columns
    // in any order. Should two names collide, emplace keeps the first.
    std::unordered_map<std::string, std::pair<int, int>> by_name;
    for (std::size_t i = 0; i < schema_->fields.size(); ++i)
      for (std::size_t e = 0; e < schema_->fields[i].columns.size(); ++e)
        by_name.emplace(expr::UpperText(schema_->fields[i].columns[e]),
                        std::pair<int, int>(static_cast<int>(i), static_cast<int>(e)));
    for (int c = 0; c < stmt->Columns(); ++c) {
      std::string name = expr::UpperText(stmt->Name(c));
      std::pair<int, int> to{-1, 0};
      if (name == "ROWID") {
        to = {-2, 0};
      } else if (auto it = by_name.find(name); it != by_name.end()) {
        to = it->second;
      } else if (!name.empty() && name.back() == '_') {
        // Tried only after the exact name failed: "TYPE_" then finds the column "Type", while a
        // column really named with a final underscore still wins. A name that matches nothing
        // stays at -1 and is skipped when rows load.
        name.pop_back();
        if (auto jt = by_name.find(name); jt != by_name.end()) to = jt->second;
      }
      w->sql_cols.push_back(to);
    }
  } else if (!st.ok()) {
    stmt->Reset();
    return Done(In(*schema_, st));
  } else {
    w->sql_done = true;
  }
  walk_ = std::move(w);
  return Done({});
}

bool File::HasSql() const { return walk_ && walk_->sql; }

std::string File::SqlShown() const {
  std::string out;
  const bool numeric = db_ && db_->IsServer();
  // Values pass through the same ParamCell as when they were bound. A number with no value, such
  // as ?5 of three, is written back as a mark.
  EachSqlParam(sql_text_, '?', out, [&](int n) {
    if (n >= 1 && static_cast<std::size_t>(n) <= sql_params_.size())
      out += LiteralOf(ParamCell(*schema_, sql_params_[static_cast<std::size_t>(n - 1)], numeric));
    else
      out += fmt::format("?{}", n);
    return true;
  });
  return out;
}

Status File::LoadSqlRow(Stmt& st) {
  // Cleared first, so that fields the SELECT does not return hold nothing of the previous row.
  Clear();
  std::int64_t row = 0;
  for (std::size_t c = 0; c < walk_->sql_cols.size(); ++c) {
    auto [field, element] = walk_->sql_cols[c];
    if (field == -2) row = st.Int(static_cast<int>(c));
    if (field < 0) continue;
    const auto& f = schema_->fields[static_cast<std::size_t>(field)];
    ColumnView v = st.Column(static_cast<int>(c));
    Unfit why = DecodeElement(
        f, v, buffer_.data() + f.offset + f.ElementSize() * static_cast<std::uint32_t>(element));
    if (why != Unfit::None) {
      // A value that does not fit its field empties the buffer again, so no half-loaded row is
      // left behind.
      Clear();
      current_row_ = 0;
      return UnfitStatus(*schema_, f, element, row, v, why);
    }
  }
  current_row_ = row;
  Remember(nullptr);
  return {};
}

Status File::StepSql() {
  Walk& w = *walk_;
  if (w.sql_done) return Done(Status::Of(Err::NotAvailable, fmt::format("{}: end of file", schema_->file)));
  Status st;
  // SetSql has already stepped to the first row; sql_row makes the first call here load that one
  // instead of stepping past it.
  if (!w.sql_row && !w.sql->Step(st)) {
    w.sql_done = true;
    w.sql->Reset();
    if (st.ok()) return Done(Status::Of(Err::NotAvailable, fmt::format("{}: end of file", schema_->file)));
    return Done(In(*schema_, st));
  }
  w.sql_row = false;
  if (auto ls = LoadSqlRow(*w.sql); !ls.ok()) {
    // A row that cannot be loaded ends the walk: the next call reports end of file.
    w.sql_done = true;
    w.sql->Reset();
    return Done(ls);
  }
  return Done({});
}

}  // namespace tv::data
