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
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/schema.h"

namespace tv::data::pg {

std::string Name(std::string_view name);          // lower case, as unquoted SQL folds it
std::string Ident(std::string_view name);         // Name(), quoted
std::string TableName(const Schema& s);           // Name(s.table)
std::string IndexName(const Schema& s, int key);  // at most 63 bytes
std::string ColumnType(const FieldDef& f);

std::string TableDdl(const Schema& s);
std::string IndexDdl(const Schema& s, int key);
// The key component as the index and ORDER BY write it.
std::string KeyTerm(const Schema& s, const KeyComponent& c);
std::string OrderBy(const Schema& s, const std::vector<KeyComponent>& comps, bool backward);

}  // namespace tv::data::pg
