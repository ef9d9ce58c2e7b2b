#pragma once
// A schema's table on the server: names, column types, key indexes and the
// ORDER BY of a key walk.
//
// Names are the schema's in lower case, so that statements written with
// unquoted names (CentreLinks, Entries) find them. Values are kept as on the
// embedded database except decimals, which are NUMERIC of the field's digits
// and places (exact, and summed as numbers by statements run on the server).
// Texts, dates ("YYYY-MM-DD") and times ("HH:MM:SS.hh") are UTF-8 texts with
// the collation "C": byte order of UTF-8, as the embedded database compares
// them. A case-insensitive key component orders by lower() of its text, which
// under "C" folds A-Z alone, as the embedded database's NOCASE does. Every
// walk breaks ties by the row id, so both drivers give the same rows in the
// same order.
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/data/schema.h"

namespace tv::data::pg {

std::string Name(std::string_view name);          // lower case, as unquoted SQL folds it
std::string Ident(std::string_view name);         // Name(), quoted
std::string TableName(const Schema& s);           // Name(s.table)
std::string IndexName(const Schema& s, int key);  // at most 63 bytes
std::string ColumnType(const FieldDef& f);
// The column's own type without its collation, nullness and default
// ("BIGINT", "NUMERIC(12,2)", "TEXT" ...), as a statement names a value's.
std::string ValueType(const FieldDef& f);
// The type of an array of the field's column values ("BIGINT[]" ...), as a
// statement binds many rows' values of the column in one parameter.
std::string ArrayType(const FieldDef& f);
// A text literal of our own constants (never a value: values are bound).
std::string Literal(std::string_view utf8);

std::string TableDdl(const Schema& s);
std::string IndexDdl(const Schema& s, int key);
// The key component as the index and ORDER BY write it.
std::string KeyTerm(const Schema& s, const KeyComponent& c);
std::string OrderBy(const Schema& s, const std::vector<KeyComponent>& comps, bool backward);

// The records' orders as the server's own functions, made with the schema:
// IMMUTABLE, so that an index can hold them, and each equal to the order
// the database file's collations give (collation.h).
// - tv_record_text(t): a text's Windows-1252 bytes, trailing blanks ignored,
//   as a text that sorts the same under COLLATE "C" (the 27 characters of
//   0x80-0x9F taken back to U+0080-U+009F, so code points follow the bytes);
// - tv_record_upper(t): the same of the text upper-cased by the runtime's
//   table;
// - tv_record_day(t): a stored date ("YYYY-MM-DD") as a text that sorts
//   as its day under COLLATE "C" ('' for '' and for a text that is no
//   calendar day, as a record's field reads it: day 0);
// - tv_record_time(t): a stored time the same way (24:00 is midnight, the
//   earliest; '' for '' and for a text that is no time).
// The last two take a plain form as it is, inlined where they are used, and
// call tv_record_day_of and tv_record_time_of for any other, named with the
// schema they are made in: the server's own maintenance (its analysis of an
// index over a day, a restored dump) reads them with no schema searched.
// A character the code page lacks (never written by this driver) sorts
// after every one it has.
inline constexpr const char* kOrderFunctions[] = {"tv_record_text", "tv_record_upper",  "tv_record_day",
                                                  "tv_record_time", "tv_record_day_of", "tv_record_time_of"};
// The statements that make (or replace) the functions; with `utf8` (the
// server's characters), the first two take a text of ASCII alone the short
// way, found by kAsciiAlone, which their source then holds; with
// `listed_days` (a server that keeps a list of constants as a hash table,
// version 14 on) the day order takes a plain day by looking it up in lists,
// and its source holds kListedDays, else by a match, and its source holds
// kMatchedDays.
// `schema` names the schema they are made in (the one a connection's
// unqualified names reach); empty, the readers are called unqualified.
std::vector<std::string> OrderFunctionsDdl(bool utf8 = true, bool listed_days = true,
                                           std::string_view schema = {});
inline constexpr const char* kListedDays = "= ANY('{-01-01,";
inline constexpr const char* kMatchedDays = "-(29|30)|";
// What the day and time orders' source holds where they name their readers
// with the schema.
inline constexpr const char* kNamedDayReader = ".tv_record_day_of(";
inline constexpr const char* kNamedTimeReader = ".tv_record_time_of(";
inline constexpr const char* kAsciiAlone = "octet_length(t) = length(t)";
// A text column or expression in the record order, as an ORDER BY term or
// an operand of a comparison ("tv_record_text(x) COLLATE \"C\"").
std::string TextOrder(std::string_view expr, bool upper);
std::string DayOrder(std::string_view expr);
std::string TimeOrder(std::string_view expr);

// A field the reports sort by, as the first term of an order: the file
// whose table holds it (an alias's base), its name and whether the order
// takes it upper-cased.
struct OrderTerm {
  const char* file;
  const char* field;
  bool upper;
};
// The first terms of every order the library's code and the query wizard's
// sort tables write, read from them as the library is built
// (cmake/record_order_terms.py).
std::span<const OrderTerm> ReportOrderTerms();

// A key whose index on the server also holds fields a walk reads by batch
// (a key's "server_covers" in the dictionary's schema): the records of many
// rows' keys are then read from the index alone, not from the rows of a
// wide table scattered over its pages. `fields` are the fields' names,
// joined by commas.
struct CoveredKey {
  const char* file;
  const char* key;
  const char* fields;
};
std::span<const CoveredKey> ReportCoveredKeys();

// The indexes the library makes beside the keys': a date the reports sort
// by (ReportOrderTerms) that no key's index begins with has an index of the
// column as stored, for the periods a condition tests on it (sql_text.cpp's
// ConditionSql compares the stored days); then the covering index of each
// key ReportCoveredKeys names: the key's terms and the row id, holding the
// fields besides. (name, statement) of those of `s` or of the file it is an
// alias of, each made with IF NOT EXISTS. The sorts have no index of their
// own: the server sorts a walk's rows.
std::vector<std::pair<std::string, std::string>> LibraryIndexesDdl(const Schema& s);
// The same of `terms` and `covers`.
std::vector<std::pair<std::string, std::string>> LibraryIndexesDdl(const Schema& s,
                                                                   std::span<const OrderTerm> terms,
                                                                   std::span<const CoveredKey> covers = {});

}  // namespace tv::data::pg
