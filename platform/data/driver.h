#pragma once
// What a data file needs of a database driver: prepared statements with
// bound parameters, stepped row by row, and typed column values. The embedded
// database and the server each implement it; File, View and everything above
// them only ever speak to a Stmt.
//
// Statement texts are written once for both drivers: parameters as ?1, ?2 ...
// (the server's driver renumbers them), identifiers quoted. Where the two
// dialects differ (a case-insensitive key term, a record-order sort term,
// the id of a new row) File asks Database::IsServer().
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/data/pg/read_mark.h"
#include "platform/data/status.h"

namespace tv::data {

// A name as SQL writes it: quoted, its case kept, a quote in it doubled.
inline std::string QuoteIdent(std::string_view name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out.push_back('"');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

// A column's kind as a driver reports it. Numeric: an exact decimal the
// server keeps as NUMERIC, handed over as its text ("-12.50").
enum class ColumnKind : std::uint8_t { Null, Int, Real, Text, Blob, Numeric };

// One value to bind or one value kept (a walk's position).
struct Cell {
  ColumnKind kind = ColumnKind::Null;
  std::int64_t i = 0;
  double d = 0;
  std::string s;  // Text and Numeric: UTF-8; Blob: the bytes
};

// One column of the current row, valid until the statement steps again.
struct ColumnView {
  ColumnKind kind = ColumnKind::Null;
  std::int64_t i = 0;
  double d = 0;
  std::string_view s;  // Text, Numeric: the text; Blob: the bytes
};

class Stmt {
 public:
  virtual ~Stmt() = default;
  virtual void Bind(int index, const Cell& value) = 0;  // 1-based
  virtual void BindInt(int index, std::int64_t v) = 0;
  // Runs the statement at the first call after a reset, then moves to its
  // next row. Answers true at a row; false at the end (ok status) or on an
  // error, which it answers in `status`.
  virtual bool Step(Status& status) = 0;
  // Back to before the first row; bound values stay.
  virtual void Reset() = 0;
  // A server runs the statement now, with the values bound, ahead of its
  // first step, which then takes its rows: a walk asks for its next rows'
  // records while it works through the rows it has. Statements asked for
  // together go to the server in one exchange. False where it does not (the
  // embedded database, a statement not yet prepared on the server, one that
  // writes or reads through a cursor): the first step runs it as usual. A
  // bind or a reset before the first step drops what was run. Its rows stand
  // by the rule of pg/pending.h, with `read` the mark of what they cover:
  // the first step runs the statement afresh where they no longer do.
  virtual bool RunAhead(pg::ReadMark read) {
    (void)read;
    return false;
  }
  // Run ahead, its rows not yet taken by a step: the run's number, unique
  // on the connection (0: none).
  virtual int RunsAhead() const { return 0; }
  // A server runs the statement now, with the values bound, and keeps its
  // answer for the statement of the same text next run with the same values
  // (this one again after a reset and the same binds, or another of its
  // text): a read made soon, asked together with others that would each
  // wait on the server in turn. It stands by the rule of pg/pending.h, with
  // a mark of every table. False where it does not (as RunAhead).
  virtual bool AskAhead() { return false; }
  virtual ColumnView Column(int col) const = 0;
  // Columns first, first + 1 ... of the current row, one into each of `out`.
  virtual void Row(int first, std::span<ColumnView> out) const {
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = Column(first + static_cast<int>(i));
  }
  // The result's columns, after the first step.
  virtual int Columns() const = 0;
  virtual std::string Name(int col) const = 0;
  // Rows an INSERT, UPDATE or DELETE changed.
  virtual std::int64_t Changes() const = 0;
  // From the next run, the rows go to a list that shows them a page at a
  // time: a server sends `first_rows` rows first and more only as the steps
  // reach them, none asked for ahead. 0: as the statement was prepared. The
  // embedded database reads its rows as they are stepped anyway.
  virtual void Pages(int first_rows) { (void)first_rows; }
  // From the next run, whether its rows may be many (Database::Prepare's
  // `batches`), whatever the statement was prepared for.
  virtual void Batches(bool many) { (void)many; }
  // From the next run, whether the caller reads every row (a view's walk):
  // a server plans the statement for all its rows, not for its first ones.
  virtual void EveryRow(bool every) { (void)every; }
  // From the next run, about how many rows such a caller is to read (a
  // progress count's estimate; -1: not known): a server sends a walk of
  // very many over a session of its own, as the server makes them.
  virtual void ExpectRows(std::int64_t rows) { (void)rows; }
  // Of a statement whose rows carry their number (CarriedTotal): the same
  // statement with a blank in its place, and one that counts its rows, with
  // the same parameters. A driver that runs the walk on a session of its own
  // may run those two side by side rather than have the walk hold every row
  // to number it; the total is then the count's.
  // After its first step: its rows come over a session of their own, which
  // nothing else uses until they end. Its steps and its columns may then be
  // taken on another thread than the one that ran it (one thread at a time),
  // while the run's other statements go on; its reset comes back to the
  // thread that ran it, once that other thread is done with it.
  virtual bool StreamsApart() const { return false; }
  virtual void CountApart(std::string uncounted, std::string count) {
    (void)uncounted;
    (void)count;
  }
  // Runs the statement if it has not run (as a first step would), staying
  // before its first row (the next step hands it out), and answers its last
  // column's whole number in the first row: the number of rows in all,
  // where each row carries it. 0 when there is no row; -1 when the driver
  // cannot or on an error, which it answers in `status`.
  virtual std::int64_t CarriedTotal(Status& status) {
    status = {};
    return -1;
  }

  std::int64_t Int(int col) const { return Column(col).i; }
  Cell Keep(int col) const {
    ColumnView v = Column(col);
    return Cell{v.kind, v.i, v.d, std::string(v.s)};
  }
};

}  // namespace tv::data
