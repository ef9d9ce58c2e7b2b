#pragma once
// A data file's table on the server: made from its schema, checked before
// use, rows written from and read into the file's packed record buffer.
//
// Values travel as bound text parameters in the column's form (see ddl.h);
// a value read back that its field cannot hold is an error naming the file,
// the field and the record, never a cut-down value.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <span>
#include <string>

#include "platform/data/pg/connection.h"
#include "platform/data/schema.h"

namespace tv::data::pg {

// One element of a field in the column's text form (NULL for nothing stored).
Param EncodeElement(const FieldDef& f, const std::byte* p);
// A column's text into one element of a field; an error text when the field
// cannot hold it, empty when loaded. A NULL loads the field's empty value.
std::string DecodeElement(const FieldDef& f, std::string_view text, bool null, std::byte* p);

class Table {
 public:
  Table(Connection& conn, std::shared_ptr<const Schema> schema);
  // Frees the statements the table prepared on the server.
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  const Schema& schema() const { return *schema_; }
  const std::string& name() const { return name_; }

  // Makes the table and its key indexes (the database is being built).
  Status Create();
  // The table as a run uses it: present, with every column and key index.
  // Nothing is made or changed.
  Status Check();
  // Asks in one question what the checks of these tables will need, and
  // keeps each answer for the table's next Check on the connection: a run
  // that knows which files it opens waits on the server once rather than
  // once a file. A table whose answer is held already is not asked again.
  static Status CheckAhead(Connection& conn, std::span<const Schema* const> schemas);
  // The same question sent without waiting for its answer, which the first
  // check of one of the tables takes in: the server answers while the run
  // does other work. Nothing is sent where it cannot go so (CheckAhead then
  // asks, or each check does).
  static void AskAhead(Connection& conn, std::span<const Schema* const> schemas);
  // Has the server plan, without waiting, a statement over each of these
  // tables: the first plan of a table with many indexes reads them all into
  // the server's caches, which a new session starts without; sent as a run
  // starts, that reading goes on while the run loads what it needs.
  static void PlanAhead(Connection& conn, std::span<const Schema* const> schemas);
  // The same by the tables' names (as their schemas name them), for a run
  // that knows its tables before it has made their schemas.
  static void PlanAhead(Connection& conn, std::span<const std::string_view> tables);

  // Inserts a record; a `rowid` above zero keeps the row's id (a copy of
  // another database), zero lets the server number it.
  Status Insert(std::span<const std::byte> record, std::int64_t rowid = 0);
  // After copying rows with their ids: new rows are numbered past them.
  Status ContinueRowIds();

  // Walks a key (forward, or from its end), loading each row into `buffer`
  // and calling `row` with its id; `row` answers false to stop.
  using RowFn = std::function<bool(std::int64_t rowid)>;
  Status Walk(int key, bool backward, std::span<std::byte> buffer, const RowFn& row);

  // Loads one row of a result whose column 0 is the row id and the others
  // the stored columns in schema order.
  Status LoadRow(const Result& r, int row, std::span<std::byte> buffer, std::int64_t* rowid) const;
  const std::string& select_list() const { return select_list_; }

 private:
  // What `columns` and `indexes` (the existing ones of the keys' indexes)
  // lack of the table (nothing: ok).
  Status Lacking(const std::set<std::string>& columns, const std::set<std::string>& indexes) const;
  // Makes the library's own indexes (ddl.h) the table lacks, of those `has_index`
  // does not name.
  void MakeLibraryIndexes(const std::set<std::string>& has_index);
  Connection& conn_;
  std::shared_ptr<const Schema> schema_;
  std::string name_;
  std::string select_list_;  // rowid, then every stored column
  int columns_ = 0;
  std::string insert_, insert_with_id_;  // prepared statement names
};

}  // namespace tv::data::pg
