#pragma once
// The SQL text a file builds (sql_text.cpp), shared by the sources of File:
// the same on both drivers where it can be, each driver's own form where it
// must (a case-insensitive key, the record's order of texts).
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/data/database.h"
#include "platform/data/driver.h"
#include "platform/data/file.h"
#include "platform/data/schema.h"

namespace tv::data {

// A key component as rows are compared and ordered by it, and parameter `n`
// as compared with it.
std::string KeyExpr(const Database& db, const Schema& s, const KeyComponent& c);
std::string KeyParam(const Database& db, const Schema& s, const KeyComponent& c, std::size_t n);
// A key's components and the row id after them, each with whether it
// descends; and the same as an ORDER BY's terms.
std::vector<std::pair<std::string, bool>> OrderTerms(const Database& db, const Schema& s,
                                                     const std::vector<KeyComponent>& comps, bool backward);
std::string OrderBy(const Database& db, const Schema& s, const std::vector<KeyComponent>& comps,
                    bool backward);
// The first row in key order whose first `n` components equal parameters
// 1..n: its `select` columns (through the index `indexed_by`, where given).
std::string KeyFetchSql(const Database& db, const Schema& s, std::string_view select, const KeyDef& k,
                        std::size_t n, std::string_view indexed_by = {});
// A text sort term in the runtime's order of texts.
std::string TextSortExpr(const Database& db, std::string col, bool upper);
// The sort joins as outer joins of the scanned table on a server (empty
// where a link cannot be written), and a joined file's field as a sort
// expression.
std::string SortJoinsFrom(const Schema& scanned, const std::vector<ScanSpec::SortJoin>& joins,
                          const std::vector<ScanSpec::SortTerm>& sort);
std::string SortJoinColumn(Database& db, const Schema& scanned, const std::vector<ScanSpec::SortJoin>& joins,
                           int j, std::uint16_t field, const FieldDef*& def, bool joined);
// Each of `where` ANDed after `first`, its values as parameters from
// `param` on; false when a condition cannot be written.
bool WhereSql(const Database& db, const Schema& s, std::span<const ScanSpec::Condition> where,
              const char* first, int& param, std::string& sql, std::vector<const Cell*>& values);

}  // namespace tv::data
