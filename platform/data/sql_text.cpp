// The SQL text a file builds: its key terms and orders, the fetch by key,
// the sort terms and the sort joins, the conditions of a scan as WHERE and
// the range on an order with its parameters.
#include "platform/data/sql_text.h"

#include <fmt/format.h>

#include <algorithm>
#include <set>

#include "platform/core/cp1252.h"
#include "platform/data/collation.h"
#include "platform/data/convert.h"
#include "platform/data/file_internal.h"
#include "platform/data/pg/ddl.h"
#include "platform/expr/text.h"

namespace tv::data {

namespace {

bool TextColumn(const FieldDef& f) {
  return f.storage == Storage::Text || f.storage == Storage::DateText || f.storage == Storage::TimeText;
}

}  // namespace

// A key component as rows are compared and ordered by it: a case-insensitive
// component folds A-Z alone on both drivers.
std::string KeyExpr(const Database& db, const Schema& s, const KeyComponent& c) {
  if (db.IsServer()) return pg::KeyTerm(s, c);
  std::string e = Ident(s.fields[c.field].columns[0]);
  if (c.nocase) e += " COLLATE NOCASE";
  return e;
}

// Parameter `n` as compared with that component.
std::string KeyParam(const Database& db, const Schema& s, const KeyComponent& c, std::size_t n) {
  if (db.IsServer() && c.nocase && TextColumn(s.fields[c.field])) return fmt::format("lower(?{}::text)", n);
  return fmt::format("?{}", n);
}

// A key's components and the row id after them, each with whether it
// descends.
std::vector<std::pair<std::string, bool>> OrderTerms(const Database& db, const Schema& s,
                                                     const std::vector<KeyComponent>& comps, bool backward) {
  std::vector<std::pair<std::string, bool>> terms;
  for (const auto& c : comps) terms.emplace_back(KeyExpr(db, s, c), c.descending != backward);
  terms.emplace_back("rowid", backward);
  return terms;
}

std::string OrderBy(const Database& db, const Schema& s, const std::vector<KeyComponent>& comps,
                    bool backward) {
  std::string o;
  for (const auto& [term, descending] : OrderTerms(db, s, comps, backward))
    o += fmt::format("{}{}{}", o.empty() ? "" : ", ", term, descending ? " DESC" : "");
  return o;
}

// The first row in key order whose first `n` components equal parameters
// 1..n: its `select` columns.
std::string KeyFetchSql(const Database& db, const Schema& s, std::string_view select, const KeyDef& k,
                        std::size_t n, std::string_view indexed_by) {
  std::string sql = fmt::format("SELECT {} FROM {}", select, Ident(s.table));
  if (!indexed_by.empty()) sql += fmt::format(" INDEXED BY {}", Ident(indexed_by));
  for (std::size_t i = 0; i < n; ++i)
    sql += fmt::format("{} {} = {}", i ? " AND" : " WHERE", KeyExpr(db, s, k.components[i]),
                       KeyParam(db, s, k.components[i], i + 1));
  // Through a covering index, a whole unique key's one row needs no order
  // (the index's order past the key is not the key's, which a sort would mend).
  if (!indexed_by.empty()) return sql + " LIMIT 1";
  return sql + " ORDER BY " + OrderBy(db, s, k.components, false) + " LIMIT 1";
}

// A text sort term in the runtime's order of texts: the record's
// Windows-1252 bytes, trailing blanks ignored, upper-cased first when asked.
// On a server without the order functions (ddl.h), the bytes themselves.
std::string TextSortExpr(const Database& db, std::string col, bool upper) {
  if (!db.IsServer())
    return fmt::format("{} COLLATE {}", col, upper ? kRecordUpperCollation : kRecordTextCollation);
  if (db.server()->OrderFunctions()) return pg::TextOrder(col, upper);
  if (upper) {
    static const std::string from_to = [] {
      std::string from, to;
      for (int b = 1; b < 256; ++b) {
        char c = static_cast<char>(b), u = expr::UpperChar(c);
        if (u == c) continue;
        from += Utf8FromCp1252({&c, 1});
        to += Utf8FromCp1252({&u, 1});
      }
      return pg::Literal(from) + ", " + pg::Literal(to);
    }();
    col = fmt::format("translate({}, {})", col, from_to);
  }
  return fmt::format("convert_to(rtrim({}, ' '), 'WIN1252')", col);
}

namespace {

bool WholeNumberColumn(const Schema& s, std::uint16_t field) {
  return field < s.fields.size() && s.fields[field].storage == Storage::Integer &&
         s.fields[field].Elements() == 1 && s.fields[field].columns.size() == 1;
}

// In the database file, the covering index of the joined file's unique key
// on the link's fields, when it holds `col`: a sub-select through it reads
// that index alone, where the query planner would take the key's own index
// and then the wide row, for every row sorted.
std::string LinkCoverIndex(Database& db, const Schema& js, const std::vector<std::uint16_t>& key,
                           const std::string& col) {
  for (std::size_t k = 0; k < js.keys.size(); ++k) {
    const auto& comps = js.keys[k].components;
    if (comps.size() != key.size() || !std::equal(comps.begin(), comps.end(), key.begin(),
                                                  [](const auto& c, auto f) { return c.field == f; }))
      continue;
    std::set<std::string> columns;
    std::string name = CoverIndexName(js, static_cast<int>(k), nullptr, &columns);
    if (!name.empty() && columns.count(col) && db.HasIndex(name)) return name;
  }
  return {};
}

// The column `col` of join `j`'s record for the scanned table's row: a
// sub-select by the join's unique whole-number link, whose link values are
// the scanned row's columns or, under a parent join, that join's record's
// columns (a sub-select again). Empty when a link cannot be written.
// In the database file (`file_db`), through the joined key's covering index
// where it holds the column.
std::string JoinedRecordColumn(const Schema& scanned, const std::vector<ScanSpec::SortJoin>& joins, int j,
                               const std::string& col, int depth, Database* file_db = nullptr) {
  const ScanSpec::SortJoin& join = joins[static_cast<std::size_t>(j)];
  if (!join.schema || join.link.empty() || join.link.size() != join.key.size() || join.parent >= j) return {};
  const Schema& js = *join.schema;
  const Schema* from = join.parent < 0 ? &scanned : joins[static_cast<std::size_t>(join.parent)].schema.get();
  if (!from) return {};
  const std::string alias = fmt::format("j{}", depth);
  std::string where;
  for (std::size_t i = 0; i < join.link.size(); ++i) {
    if (!WholeNumberColumn(*from, join.link[i]) || !WholeNumberColumn(js, join.key[i])) return {};
    const std::string& link_col = from->fields[join.link[i]].columns[0];
    std::string value = join.parent < 0
                            ? fmt::format("{}.{}", Ident(scanned.table), Ident(link_col))
                            : JoinedRecordColumn(scanned, joins, join.parent, link_col, depth + 1, file_db);
    if (value.empty()) return {};
    where +=
        fmt::format("{}{}.{} = {}", i ? " AND " : "", alias, Ident(js.fields[join.key[i]].columns[0]), value);
  }
  const std::string cover = file_db ? LinkCoverIndex(*file_db, js, join.key, col) : std::string();
  return fmt::format("(SELECT {}.{} FROM {} AS {}{} WHERE {} LIMIT 1)", alias, Ident(col), Ident(js.table),
                     alias, cover.empty() ? "" : " INDEXED BY " + Ident(cover), where);
}

}  // namespace

// The sort joins as outer joins of the scanned table on a server, each
// join's record a table of its own whose columns are named apart from the
// scanned table's ("tv_j<join>_<field>", under "tv_j<join>"), so that the
// statement's own columns, conditions and order keep their plain names. The
// server joins the records once for all rows (by a hash or the key's index,
// as it plans), where a sub-select per row runs once a row; a key being
// unique, a row still has one record at most. Empty when a join's link
// cannot be written (the sub-selects are taken then).
std::string SortJoinsFrom(const Schema& scanned, const std::vector<ScanSpec::SortJoin>& joins,
                          const std::vector<ScanSpec::SortTerm>& sort) {
  std::string from;
  for (std::size_t j = 0; j < joins.size(); ++j) {
    const ScanSpec::SortJoin& join = joins[j];
    if (JoinedRecordColumn(scanned, joins, static_cast<int>(j), "x", 0).empty()) return {};
    const Schema& js = *join.schema;
    // Its key, the links of the joins under it and the fields sorted by.
    std::vector<std::uint16_t> fields = join.key;
    for (const auto& k : joins)
      if (k.parent == static_cast<int>(j)) fields.insert(fields.end(), k.link.begin(), k.link.end());
    for (const auto& t : sort)
      if (t.join == static_cast<int>(j)) fields.push_back(t.field);
    std::sort(fields.begin(), fields.end());
    fields.erase(std::unique(fields.begin(), fields.end()), fields.end());
    std::string columns;
    for (const std::uint16_t f : fields) {
      if (f >= js.fields.size() || js.fields[f].columns.empty()) return {};
      columns +=
          fmt::format("{}{} AS tv_j{}_{}", columns.empty() ? "" : ", ", Ident(js.fields[f].columns[0]), j, f);
    }
    std::string on;
    for (std::size_t i = 0; i < join.link.size(); ++i) {
      const std::string value =
          join.parent < 0
              ? fmt::format("{}.{}", Ident(scanned.table), Ident(scanned.fields[join.link[i]].columns[0]))
              : fmt::format("tv_j{}.tv_j{}_{}", join.parent, join.parent, join.link[i]);
      on += fmt::format("{}tv_j{}.tv_j{}_{} = {}", i ? " AND " : "", j, j, join.key[i], value);
    }
    from += fmt::format(" LEFT JOIN (SELECT {} FROM {}) AS tv_j{} ON {}", columns, Ident(js.table), j, on);
  }
  return from;
}

// A joined file's field as a sort expression over the scanned table's row:
// the joined record's column, or the blank record's value when no record
// matches. With `joined`, the column of the join's table SortJoinsFrom
// added; else a sub-select. Empty when the join or the field cannot be
// sorted in SQL.
std::string SortJoinColumn(Database& db, const Schema& scanned, const std::vector<ScanSpec::SortJoin>& joins,
                           int j, std::uint16_t field, const FieldDef*& def, bool joined) {
  const ScanSpec::SortJoin& join = joins[static_cast<std::size_t>(j)];
  if (!join.schema) return {};
  const Schema& js = *join.schema;
  if (field >= js.fields.size() || !ScanSpec::SortsInSql(js.fields[field])) return {};
  const FieldDef& f = js.fields[field];
  const char* blank = nullptr;
  switch (f.storage) {
    case Storage::Integer:
    case Storage::ScaledInt:
      blank = "0";
      break;
    case Storage::Text:
    case Storage::DateText:
    case Storage::TimeText:
      blank = "''";
      break;
    default:
      return {};
  }
  std::string column = JoinedRecordColumn(scanned, joins, j, f.columns[0], 0, db.IsServer() ? nullptr : &db);
  if (column.empty()) return {};
  if (joined) column = fmt::format("tv_j{}.tv_j{}_{}", j, j, field);
  def = &f;
  return fmt::format("COALESCE({}, {})", column, blank);
}

// Integers and scaled decimals sort as numbers in SQLite, wide decimals are
// kept as text that sorts as the number, and texts sort with the record
// collations. A DATE's '' (no date) or a REAL's NaN would not sort as their
// values do, so those stay with the caller. This assumes the columns hold
// what the driver wrote: whole numbers within the field's width, texts within
// its length and, for a CSTRING, without a NUL.
bool ScanSpec::SortsInSql(const FieldDef& f) {
  if (f.Elements() != 1 || f.columns.size() != 1) return false;
  switch (f.storage) {
    case Storage::Integer:
    case Storage::ScaledInt:
    case Storage::DecimalText:
      return true;
    case Storage::Text:
      return f.type == FieldType::String || f.type == FieldType::CString;
    case Storage::DateText:
    case Storage::TimeText:
      return f.type == FieldType::Date || f.type == FieldType::Time;
    default:
      return false;
  }
}

bool SortsOnServer(const Database& db) { return db.IsServer() && db.server()->OrderFunctions(); }

bool ScanSpec::ComparesInSql(const FieldDef& f, bool /*server*/) {
  if (!SortsInSql(f)) return false;
  return f.storage != Storage::TimeText;
}

namespace {

// A scan's condition as SQL over the scanned table, its values as parameters
// from `param` on (collected in `values`, in order). Each leaf compares as
// the runtime compares the field's value: texts as their Windows-1252 bytes
// with trailing blanks ignored, dates as day numbers ('' the smallest),
// numbers as numbers. Empty when a leaf names a field that cannot compare.
bool ConditionSql(const Database& db, const Schema& s, const ScanSpec::Condition& c, int& param,
                  std::string& sql, std::vector<const Cell*>& values) {
  using Op = ScanSpec::Condition::Op;
  switch (c.op) {
    case Op::And:
    case Op::Or: {
      // An AND of nothing holds, an OR of nothing does not.
      if (c.kids.empty()) {
        sql += c.op == Op::And ? "1 = 1" : "1 = 0";
        return true;
      }
      sql += '(';
      for (std::size_t i = 0; i < c.kids.size(); ++i) {
        if (i) sql += c.op == Op::And ? " AND " : " OR ";
        if (!ConditionSql(db, s, c.kids[i], param, sql, values)) return false;
      }
      sql += ')';
      return true;
    }
    case Op::Not:
      if (c.kids.size() != 1) return false;
      sql += "NOT (";
      if (!ConditionSql(db, s, c.kids[0], param, sql, values)) return false;
      sql += ')';
      return true;
    default:
      break;
  }
  if (c.field >= s.fields.size() || !ScanSpec::ComparesInSql(s.fields[c.field], db.IsServer())) return false;
  const FieldDef& f = s.fields[c.field];
  const char* op = "=";
  switch (c.op) {
    case Op::Eq:
      op = "=";
      break;
    case Op::Ne:
      op = "<>";
      break;
    case Op::Lt:
      op = "<";
      break;
    case Op::Le:
      op = "<=";
      break;
    case Op::Gt:
      op = ">";
      break;
    case Op::Ge:
      op = ">=";
      break;
    default:
      return false;
  }
  const std::string col = Ident(f.columns[0]);
  const int n = ++param;
  values.push_back(&c.value);
  if (db.IsServer()) {
    if (f.storage == Storage::Text && c.op == Op::Ne)
      // Two texts differ in the record's order exactly when their bytes,
      // trailing blanks ignored, differ: the order maps each character to
      // one of its own. So the order function, which no index serves here,
      // is not called for every row (a filter of several kinds left out
      // called it once a kind and spelling).
      sql += fmt::format("rtrim({}, ' ') COLLATE \"C\" <> rtrim(?{}::text, ' ') COLLATE \"C\"", col, n);
    else if (f.storage == Storage::Text)
      sql += fmt::format("{} {} {}", TextSortExpr(db, col, false), op,
                         TextSortExpr(db, fmt::format("?{}::text", n), false));
    else if (f.storage == Storage::DateText)
      sql += fmt::format("{} {} ?{}::text", col, op, n);  // the column's "C" order: ISO dates, '' first
    else
      sql += fmt::format("{} {} ?{}", col, op, n);
  } else {
    if (f.storage == Storage::Text)
      sql += fmt::format("{} COLLATE {} {} ?{}", col, kRecordTextCollation, op, n);
    else if (f.storage == Storage::DateText)
      sql += fmt::format("{} COLLATE {} {} ?{}", col, kRecordDateCollation, op, n);
    else
      sql += fmt::format("{} {} ?{}", col, op, n);
  }
  return true;
}

// A stored value a record cannot hold (written by another tool) of a field
// the condition tests: such a row passes the condition, so that reading it
// reports the damage as a walk without the condition would, instead of a
// row left out without a word. Empty when no such test applies.
std::string DamageSql(const Database& db, const Schema& s, const ScanSpec::Condition& c) {
  std::vector<std::uint16_t> fields;
  std::vector<const ScanSpec::Condition*> todo{&c};
  while (!todo.empty()) {
    const auto* n = todo.back();
    todo.pop_back();
    if (n->kids.empty() && n->op != ScanSpec::Condition::Op::And && n->op != ScanSpec::Condition::Op::Or &&
        std::find(fields.begin(), fields.end(), n->field) == fields.end())
      fields.push_back(n->field);
    for (const auto& k : n->kids) todo.push_back(&k);
  }
  std::string out;
  for (auto fi : fields) {
    if (fi >= s.fields.size()) continue;
    const FieldDef& f = s.fields[fi];
    const std::string col = Ident(f.columns[0]);
    std::string test;
    if (f.storage == Storage::Integer) {
      std::int64_t lo = 0, hi = 0;
      switch (f.type) {
        case FieldType::Byte:
          hi = 0xFF;
          break;
        case FieldType::Short:
          lo = INT16_MIN;
          hi = INT16_MAX;
          break;
        case FieldType::UShort:
          hi = 0xFFFF;
          break;
        case FieldType::Long:
          lo = INT32_MIN;
          hi = INT32_MAX;
          break;
        case FieldType::ULong:
          hi = 0xFFFFFFFFLL;
          break;
        default:
          continue;
      }
      test = fmt::format("{0} < {1} OR {0} > {2}", col, lo, hi);
      if (!db.IsServer()) test = fmt::format("typeof({}) <> 'integer' OR ", col) + test;
    } else if (f.storage == Storage::Text) {
      test = fmt::format("length({}) > {}", col, f.ElementSize());
      if (!db.IsServer()) test = fmt::format("typeof({}) <> 'text' OR ", col) + test;
    } else {
      continue;
    }
    out += (out.empty() ? "" : " OR ") + test;
  }
  return out;
}

}  // namespace

// Each of `where` ANDed after `first` (" WHERE ", or " AND " after a
// statement's own tests), its values as parameters from `param` on; a row
// whose tested fields hold what a record cannot passes, as DamageSql says.
// False when a condition cannot be written.
bool WhereSql(const Database& db, const Schema& s, std::span<const ScanSpec::Condition> where,
              const char* first, int& param, std::string& sql, std::vector<const Cell*>& values) {
  // A test on a server that a text field differs from a value.
  const auto text_differs = [&](const ScanSpec::Condition& c) {
    return db.IsServer() && c.op == ScanSpec::Condition::Op::Ne && c.kids.empty() &&
           c.field < s.fields.size() && s.fields[c.field].storage == Storage::Text &&
           ScanSpec::ComparesInSql(s.fields[c.field], true);
  };
  for (std::size_t i = 0; i < where.size();) {
    const auto& c = where[i];
    sql += i == 0 ? first : " AND ";
    const std::string damage = DamageSql(db, s, c);
    if (!damage.empty()) sql += '(';
    std::size_t run = 1;
    if (text_differs(c))
      while (i + run < where.size() && text_differs(where[i + run]) && where[i + run].field == c.field) ++run;
    if (run > 1) {
      // Texts one after another that a field differs from (a report's kinds
      // left out, each in every spelling): the field trimmed once a row and
      // looked for among the texts, trimmed once a statement, as each test
      // alone compares them (its own trims, a row at a time, took a scan of
      // ten years' stock movements a third again as long).
      sql += fmt::format("rtrim({}, ' ') COLLATE \"C\" <> ALL ((SELECT ARRAY[",
                         Ident(s.fields[c.field].columns[0]));
      for (std::size_t k = 0; k < run; ++k) {
        values.push_back(&where[i + k].value);
        sql += fmt::format("{}rtrim(?{}::text, ' ')", k ? ", " : "", ++param);
      }
      sql += "])::text[])";
    } else if (!ConditionSql(db, s, c, param, sql, values)) {
      return false;
    }
    if (!damage.empty()) sql += " OR " + damage + ')';
    i += run;
  }
  return true;
}

std::string File::RangeWhere(const std::vector<KeyComponent>& order, const ScanSpec& spec) const {
  std::string where;
  std::size_t param = 0;
  auto between = [&](const KeyComponent& c, bool lo, bool hi) {
    auto col = KeyExpr(*db_, *schema_, c);
    if (lo)
      where +=
          fmt::format("{}{} >= {}", where.empty() ? "" : " AND ", col, KeyParam(*db_, *schema_, c, ++param));
    if (hi)
      where +=
          fmt::format("{}{} <= {}", where.empty() ? "" : " AND ", col, KeyParam(*db_, *schema_, c, ++param));
  };
  for (std::size_t i = 0; i < order.size(); ++i) {
    bool lo = i < spec.low.size(), hi = i < spec.high.size();
    if (!lo && !hi) break;
    between(order[i], lo, hi);
  }
  // A bound is written as its key's index holds the component, so that the
  // database can read the bound's rows alone.
  for (const auto& b : spec.bounds) {
    if (b.any_of.empty()) {
      between(b.component, true, true);
      continue;
    }
    where += fmt::format("{}{} IN (", where.empty() ? "" : " AND ", KeyExpr(*db_, *schema_, b.component));
    for (std::size_t i = 0; i < b.any_of.size(); ++i)
      where += (i ? ", " : "") + KeyParam(*db_, *schema_, b.component, ++param);
    where += ')';
  }
  return where.empty() ? where : " WHERE " + where;
}

int File::RangeParams(const std::vector<KeyComponent>& order, const ScanSpec& spec) {
  int n = 0;
  for (std::size_t i = 0; i < order.size() && (i < spec.low.size() || i < spec.high.size()); ++i)
    n += (i < spec.low.size()) + (i < spec.high.size());
  for (const auto& b : spec.bounds) n += b.any_of.empty() ? 2 : static_cast<int>(b.any_of.size());
  return n;
}

bool File::ScanWhere(const std::vector<KeyComponent>& order, const ScanSpec& spec, std::string& sql,
                     std::vector<const Cell*>& where_values) const {
  const std::string range = RangeWhere(order, spec);
  sql += range;
  if (spec.where.empty()) return true;
  // The condition's parameters follow the range's.
  int param = RangeParams(order, spec);
  return WhereSql(*db_, *schema_, spec.where, range.empty() ? " WHERE " : " AND ", param, sql, where_values);
}

void File::BindScan(Stmt& st, const std::vector<KeyComponent>& order, const ScanSpec& spec,
                    const std::vector<const Cell*>& where_values) const {
  BindRange(st, order, spec);
  int param = RangeParams(order, spec);
  for (const Cell* v : where_values) st.Bind(++param, *v);
}

void File::BindRange(Stmt& st, const std::vector<KeyComponent>& order, const ScanSpec& spec) const {
  int param = 0;
  const bool numeric = db_->IsServer();
  for (std::size_t i = 0; i < order.size(); ++i) {
    bool lo = i < spec.low.size(), hi = i < spec.high.size();
    if (!lo && !hi) break;
    const auto& f = schema_->fields[order[i].field];
    if (lo) st.Bind(++param, EncodeValue(f, spec.low[i], numeric));
    if (hi) st.Bind(++param, EncodeValue(f, spec.high[i], numeric));
  }
  for (const auto& b : spec.bounds) {
    const auto& f = schema_->fields[b.component.field];
    for (const auto& v : b.any_of) st.Bind(++param, EncodeValue(f, v, numeric));
    if (!b.any_of.empty()) continue;
    st.Bind(++param, EncodeValue(f, b.low, numeric));
    st.Bind(++param, EncodeValue(f, b.high, numeric));
  }
}

// The statement of a scan that is no plain range's: its select list, the
// sort joins, range and conditions, its sort terms and order, and where
// asked for the total its rows carry (`uncounted` and `count` set where the
// server counts them apart, Stmt::CountApart); the conditions' values
// bound after the range's into `where_values`. An error where SQL cannot
// test a condition or sort by a term.
Status File::ScanSql(const ScanSpec& spec, const std::vector<KeyComponent>& order, std::string& sql,
                     std::string& uncounted, std::string& count,
                     std::vector<const Cell*>& where_values) const {
  const bool total = spec.total;
  const std::string& select = spec.read ? spec.read->select : whole_->select;
  sql = " FROM " + Ident(schema_->table);
  // A server sorting by the record orders' functions joins the sorted
  // files' records once (the database file keeps its sub-selects).
  const std::string joined = !spec.joins.empty() && SortsOnServer(*db_)
                                 ? SortJoinsFrom(*schema_, spec.joins, spec.sort)
                                 : std::string();
  sql += joined;
  if (!ScanWhere(order, spec, sql, where_values))
    return Status::Of(Err::BadSchema, fmt::format("{}: a condition SQL cannot test", schema_->file));
  std::vector<std::pair<std::string, bool>> terms;
  if (Status bad = ScanSortTerms(spec, !joined.empty(), terms); !bad.ok()) return bad;
  for (auto& term : OrderTerms(*db_, *schema_, order, spec.reverse)) terms.push_back(std::move(term));
  const auto order_by = [&](std::string_view prefix) {
    std::string o = " ORDER BY ";
    for (std::size_t i = 0; i < terms.size(); ++i)
      o += fmt::format("{}{}{}", i ? ", " : "",
                       prefix.empty() ? terms[i].first : fmt::format("{}{}", prefix, i),
                       terms[i].second ? " DESC" : "");
    return o;
  };
  // The total, where asked for, follows the record's columns: a row loads
  // as it would without it.
  if (db_->IsServer() && !spec.sort.empty() && spec.first_rows == 0 &&
      (spec.many || spec.sort.front().join >= 0)) {
    // A walk the server sorts whole (of every row, or first by a joined
    // record's field, which no index orders): the terms lead the rows it
    // sorts, so that comparing two finds them at the rows' start, not by
    // stepping over every column before them (a third of a sort's time
    // where the first term ties often). The order is the same, planned for
    // every row, which a whole sort reads before it hands out its first.
    std::string keyed = "SELECT ";
    for (std::size_t i = 0; i < terms.size(); ++i) keyed += fmt::format("{} AS tv_k{}, ", terms[i].first, i);
    const auto sorted = [&](std::string_view number) {
      return fmt::format("SELECT {}{} FROM ({}{}{}{}{}) AS tv_s{}", select, total ? ", tv_total" : "", keyed,
                         select, number, sql, order_by("tv_k"), order_by("tv_s.tv_k"));
    };
    // Numbered by a window over every row, the sort's rows are held twice
    // before the first goes: a walk run on a session of its own is counted
    // beside it instead.
    if (total) {
      uncounted = sorted(", NULL::bigint AS tv_total");
      count = "SELECT count(*)" + sql;
    }
    sql = sorted(total ? ", count(*) OVER () AS tv_total" : "");
  } else {
    sql = fmt::format("SELECT {}{}{}{}", select, total ? ", count(*) OVER ()" : "", sql, order_by(""));
  }
  return {};
}

// The order's terms, each with whether it descends (`joined`: the sort
// joins are outer joins of the statement, SortJoinsFrom); an error where
// SQL cannot sort by a term.
Status File::ScanSortTerms(const ScanSpec& spec, bool joined,
                           std::vector<std::pair<std::string, bool>>& terms) const {
  for (const auto& t : spec.sort) {
    // Column names come from the schema, never from the caller's text.
    std::string column;
    const FieldDef* fd = nullptr;
    if (t.join < 0) {
      if (t.field < schema_->fields.size() && ScanSpec::SortsInSql(schema_->fields[t.field])) {
        fd = &schema_->fields[t.field];
        column = Ident(fd->columns[0]);
      }
    } else if (static_cast<std::size_t>(t.join) < spec.joins.size()) {
      column = SortJoinColumn(*db_, *schema_, spec.joins, t.join, t.field, fd, joined);
    }
    if (column.empty()) {
      return Status::Of(Err::BadSchema, fmt::format("{}: a field SQL cannot sort", schema_->file));
    }
    const FieldDef& f = *fd;
    std::string term;
    if (db_->IsServer()) {
      // The server sorts by the record orders' functions; without them, its
      // own table's texts and numbers alone (the view sorts the rest).
      const bool functions = SortsOnServer(*db_);
      if (!functions && (t.join >= 0 || f.storage == Storage::DateText || f.storage == Storage::TimeText)) {
        return Status::Of(Err::BadSchema, fmt::format("{}: a field SQL cannot sort", schema_->file));
      }
      if (f.storage == Storage::Text)
        term = TextSortExpr(*db_, column, t.upper);
      else if (f.storage == Storage::DateText)
        term = pg::DayOrder(column);
      else if (f.storage == Storage::TimeText)
        term = pg::TimeOrder(column);
      else
        term = column;
    } else {
      // The first term as an expression, which no index gives in order:
      // the table is read as stored and its rows sorted, rather than each
      // row fetched by a seek in an index's order (a page read per row once
      // the table outgrows the page cache). The order is the same.
      if (&t == &spec.sort.front()) term += '+';
      term += column;
      if (f.storage == Storage::Text)
        term += fmt::format(" COLLATE {}", t.upper ? kRecordUpperCollation : kRecordTextCollation);
      else if (f.storage == Storage::DateText)
        term += fmt::format(" COLLATE {}", kRecordDateCollation);
      else if (f.storage == Storage::TimeText)
        term += fmt::format(" COLLATE {}", kRecordTimeCollation);
    }
    terms.emplace_back(std::move(term), t.descending);
  }
  return {};
}

}  // namespace tv::data
