/*
 * Stores report designs in database tables and moves them in and out as JSON text files. A save
 * checks the design, makes sure the tables exist, then finds or creates the type and the design
 * and rewrites the content rows inside one Work; import and the installers parse their texts first
 * and end in that same save. Loading goes the other way, refuses damaged rows and checks the
 * finished design before handing it over, and export writes what loading returns. Lookups report
 * failure through an optional status pointer, while the larger operations return a Status. The
 * type and design tables are locked before new numbers are taken from them.
 */
#include "platform/designer/store.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <fstream>
#include <limits>
#include <sstream>
#include <system_error>

#include "platform/data/driver.h"
#include "platform/data/schema.h"

namespace tv::designer {

namespace {

using data::Err;
using data::Status;

// One prepared statement; values go in only as bound parameters. It runs on
// either driver of the database (the file or the server).
class Stmt {
 public:
  // Prepared in the body and not in the initialiser list: status_ is declared after st_, so it
  // would not yet be constructed when Prepare writes to it.
  Stmt(data::Database& db, const std::string& sql) { st_ = db.Prepare(sql, status_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;

  // Parameters count from 1, while the column readers below count from 0. After a failed prepare
  // the binds do nothing, so a whole chain can be written without checks and the error comes out
  // of Run() or status().
  Stmt& Bind(int i, long long v) {
    if (ok()) st_->BindInt(i, v);
    return *this;
  }
  Stmt& Bind(int i, std::string_view v) {
    if (ok()) st_->Bind(i, data::Cell{data::ColumnKind::Text, 0, 0, std::string(v)});
    return *this;
  }
  // true with a row; false at the end or on an error (see status()).
  bool Row() { return ok() && st_->Step(status_); }
  // Steps once, which is enough for a statement that returns no rows. Row() answers false both for
  // a finished write and for an error, so the result is taken from the status instead.
  Status Run() {
    Row();
    return status();
  }
  // Lenient reading: a real loses its fraction, and a text or NULL becomes 0. Where 0 would hide a
  // damaged row, test the column with ExactInt first, as LoadDesign does through DamagedColumn.
  // The column readers do not test st_ as Bind and Row do, so call them only after Row() answered
  // true.
  int Int(int col) const {
    auto v = st_->Column(col);
    return v.kind == data::ColumnKind::Int    ? static_cast<int>(v.i)
           : v.kind == data::ColumnKind::Real ? static_cast<int>(v.d)
                                              : 0;
  }
  // A stored integer as it is: nullopt for anything else (a text, a real, a
  // NULL, a number an int cannot hold), which a row edited by hand may hold.
  std::optional<int> ExactInt(int col) const {
    auto v = st_->Column(col);
    if (v.kind != data::ColumnKind::Int) return std::nullopt;
    // Tested before the cast, which would otherwise change the number silently: a stored
    // 5000000000 answers nullopt, not some other int.
    if (v.i < std::numeric_limits<int>::min() || v.i > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(v.i);
  }
  std::string Name(int col) const { return st_->Name(col); }
  // Numbers are turned into digits, so a text column in which a database kept the integer 12 still
  // reads as "12". DamagedColumn relies on this to quote a value of the wrong kind.
  std::string Text(int col) const {
    auto v = st_->Column(col);
    if (v.kind == data::ColumnKind::Int) return fmt::format("{}", v.i);
    if (v.kind == data::ColumnKind::Real) return fmt::format("{}", v.d);
    return std::string(v.s);
  }
  Status status() const { return status_; }

 private:
  // False after a failed prepare, which leaves no statement, and after a failed step. From then on
  // Bind and Row do nothing, and the first error stays in status_.
  bool ok() const { return st_ && status_.ok(); }
  std::unique_ptr<data::Stmt> st_;
  Status status_;
};

// A name compared without regard to case, on either driver.
std::string Nocase(const data::Database& db, std::string_view column) {
  // The answer is SQL text that goes straight into a statement, so pass a fixed column name and no
  // user input. TypeName becomes "lower(TypeName)" on a server and "TypeName COLLATE NOCASE" in
  // the embedded database, where NOCASE folds the ASCII letters alone.
  return db.IsServer() ? fmt::format("lower({})", column) : fmt::format("{} COLLATE NOCASE", column);
}
// The other side of a Nocase comparison; use the two together. On a server both sides must be
// lowered, and the cast gives the parameter a type. In the embedded database the collation on the
// column covers the whole comparison, so a bare placeholder will do.
std::string NocaseParam(const data::Database& db) { return db.IsServer() ? "lower(?::text)" : "?"; }

// The tables whose numbers a design's save takes, locked in this order.
const std::array<std::string, 2> kDesignTables{"R_TYPES", "R_DESIGN"};

// A unit of work that is all or nothing. Inside a caller's transaction it is
// a savepoint, so a failed import never rolls back the caller's own writes.
class Work {
 public:
  // InTransaction is asked before anything is opened, and the answer decides how Commit and Undo
  // end the work. Units may nest under the one savepoint name, because RELEASE and ROLLBACK TO act
  // on the newest savepoint of that name. InstallTexts depends on this: its Work stays open while
  // each SaveDesign opens another. Check status() before writing, since a failed start leaves no
  // unit to undo.
  explicit Work(data::Database& db) : db_(db) {
    nested_ = db.InTransaction();
    status_ = nested_ ? db.Exec("SAVEPOINT tv_designer") : db.Begin(std::chrono::seconds(10));
    open_ = status_.ok();
  }
  // Makes an early return enough to abandon the work: a Work that goes out of scope without a
  // Commit takes its writes back.
  ~Work() {
    if (open_) Undo();
  }
  const Status& status() const { return status_; }
  Status Commit() {
    open_ = false;
    return nested_ ? db_.Exec("RELEASE tv_designer") : db_.Commit();
  }

 private:
  void Undo() {
    if (nested_) {
      // ROLLBACK TO undoes the writes but leaves the savepoint standing, so the RELEASE after it
      // is needed to remove it from the caller's transaction.
      db_.Exec("ROLLBACK TO tv_designer");
      db_.Exec("RELEASE tv_designer");
    } else if (db_.InTransaction()) {
      // Reached only while a transaction is still open, because some errors make the database end
      // the transaction by itself, and there is then nothing left to roll back.
      db_.Rollback();
    }
  }
  data::Database& db_;
  Status status_;
  bool nested_ = false;
  // True from a successful start until Commit is called; it tells the destructor whether there is
  // something to undo.
  bool open_ = false;
};

// The three files of the design list as the dictionary describes them; used
// only to create them in a database that lacks them.
constexpr std::string_view kListSchemas[] = {
    R"({"file":"R_TYPES","prefix":"R_T","layout":"ours","size":41,"fields":[
      {"name":"TypeNumber","type":"LONG","offset":0,"size":4},
      {"name":"TypeName","type":"STRING","offset":4,"size":32},
      {"name":"StandardDesign","type":"LONG","offset":36,"size":4},
      {"name":"NumberOfDetails","type":"BYTE","offset":40,"size":1}],
     "keys":[{"name":"TypeNumberKey","components":[{"field":"TypeNumber"}],"unique":true,"primary":true,"autonumber":true},
             {"name":"TypeNameKey","components":[{"field":"TypeName"}],"unique":false}]})",
    R"({"file":"R_DESIGN","prefix":"R_D","layout":"ours","size":40,"fields":[
      {"name":"DesignNumber","type":"LONG","offset":0,"size":4},
      {"name":"TypeNumber","type":"LONG","offset":4,"size":4},
      {"name":"DesignName","type":"STRING","offset":8,"size":32}],
     "keys":[{"name":"DesignNumberKey","components":[{"field":"DesignNumber"}],"unique":true,"primary":true,"autonumber":true}]})",
    R"({"file":"R_STDDES","prefix":"R_S","layout":"ours","size":8,"fields":[
      {"name":"TypeNr","type":"LONG","offset":0,"size":4},
      {"name":"StandardDesign","type":"LONG","offset":4,"size":4}],
     "keys":[{"name":"TypeNumberKey","components":[{"field":"TypeNr"}],"unique":true,"primary":true}]})",
};

// The order matters: CopyDesignContent takes the statement at index t for the table at index t of
// kDesignContentTables, so the two lists must change together. IF NOT EXISTS leaves an existing
// table as it is, whatever its columns, so a new column also needs a step like the one for Hidden
// in EnsureDesignTables. In R_DESIGNCTRL, Sequence is part of the key and numbers the controls
// within one band and detail.
constexpr const char* kContentDdl[] = {
    "CREATE TABLE IF NOT EXISTS R_DESIGNRPT ("
    " DesignNumber INTEGER PRIMARY KEY,"
    " Units TEXT NOT NULL DEFAULT 'thousandths',"
    " Paper INTEGER NOT NULL DEFAULT 9,"
    " Landscape INTEGER NOT NULL DEFAULT 0,"
    " MarginLeft INTEGER NOT NULL DEFAULT 0, MarginTop INTEGER NOT NULL DEFAULT 0,"
    " MarginRight INTEGER NOT NULL DEFAULT 0, MarginBottom INTEGER NOT NULL DEFAULT 0,"
    " FontFace TEXT NOT NULL DEFAULT 'Arial', FontSize INTEGER NOT NULL DEFAULT 10,"
    " FontStyle INTEGER NOT NULL DEFAULT 400, FontColour INTEGER NOT NULL DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS R_DESIGNBAND ("
    " DesignNumber INTEGER NOT NULL, Band INTEGER NOT NULL, Detail INTEGER NOT NULL DEFAULT 0,"
    " Height INTEGER NOT NULL DEFAULT 0,"
    " PRIMARY KEY (DesignNumber, Band, Detail))",
    "CREATE TABLE IF NOT EXISTS R_DESIGNCTRL ("
    " DesignNumber INTEGER NOT NULL, Band INTEGER NOT NULL, Detail INTEGER NOT NULL DEFAULT 0,"
    " Sequence INTEGER NOT NULL, Kind INTEGER NOT NULL DEFAULT 2,"
    " XPos INTEGER NOT NULL DEFAULT 0, YPos INTEGER NOT NULL DEFAULT 0,"
    " Width INTEGER NOT NULL DEFAULT 0, Height INTEGER NOT NULL DEFAULT 0,"
    " FontFace TEXT NOT NULL DEFAULT '', FontSize INTEGER NOT NULL DEFAULT 0,"
    " FontStyle INTEGER NOT NULL DEFAULT 0, FontColour INTEGER NOT NULL DEFAULT 0,"
    " Background INTEGER NOT NULL DEFAULT -1, Alignment TEXT NOT NULL DEFAULT 'left',"
    " ControlText TEXT NOT NULL DEFAULT '', Picture TEXT NOT NULL DEFAULT '',"
    " UseName TEXT NOT NULL DEFAULT '', Special TEXT NOT NULL DEFAULT '',"
    " Hidden INTEGER NOT NULL DEFAULT 0,"
    " PRIMARY KEY (DesignNumber, Band, Detail, Sequence))",
};

// Removes spaces at both ends but no tabs or line ends. For "  Invoice " the first kept position
// is 2 and the last is 8, so 7 characters are taken.
std::string Trimmed(std::string_view s) {
  auto b = s.find_first_not_of(' ');
  // A text that is empty or all spaces has no first position, and substr would throw if it were
  // given npos.
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

// The status pointer of the lookups is optional. A caller that passes null cannot tell a failed
// query from a row that is not there.
void Report(Status* out, Status s) {
  if (out) *out = std::move(s);
}

// The first of the columns [from, to) that does not hold an integer an int
// can hold, as "Width holds 'wide'"; empty when all do. A damaged row is
// refused whole rather than read as a plausible control.
std::string DamagedColumn(const Stmt& q, int from, int to) {
  // The range is half open: 1 to 7 checks columns 1 to 6. The value is cut to 40 characters so
  // that a long text in a damaged column does not swamp the message.
  for (int col = from; col < to; ++col)
    if (!q.ExactInt(col)) return fmt::format("{} holds \"{}\"", q.Name(col), q.Text(col).substr(0, 40));
  return {};
}

// Whether the control table holds the Hidden column: a database made before
// it existed is read without it, every control shown.
bool HasHiddenColumn(data::Database& db, Status* status) {
  // On a server, the catalogue itself for the table the control queries
  // name (its view of every schema's columns took milliseconds each run).
  Stmt q(db,
         db.IsServer()
             ? "SELECT COUNT(*) FROM pg_catalog.pg_attribute WHERE attrelid = "
               "to_regclass('r_designctrl') AND attname = 'hidden' AND attnum > 0 AND NOT attisdropped"
             : "SELECT COUNT(*) FROM pragma_table_info('R_DESIGNCTRL') WHERE name = 'Hidden' COLLATE NOCASE");
  // COUNT(*) gives a row even when nothing matches, so a missing column, or a missing table, reads
  // as 0 and answers false without an error. The server query asks for 'hidden' in lower case
  // because PostgreSQL folds unquoted names, and the table is created with unquoted ones.
  const bool has = q.Row() && q.Int(0) > 0;
  Report(status, q.status());
  return has;
}

// Reads by position: the SELECT lists of FindType and FindTypeNumber must keep this column order,
// and those that use DesignFrom must keep number, type, name.
ReportType TypeFrom(const Stmt& q) { return {q.Int(0), q.Text(1), q.Int(2), q.Int(3)}; }
DesignRecord DesignFrom(const Stmt& q) { return {q.Int(0), q.Int(1), q.Text(2)}; }

// Replaces the content of a design: the old rows of the three content tables go first, then the
// new ones are inserted. It opens no unit of work itself, so it must run inside one, as in
// SaveDesign; otherwise a failure halfway would leave the design without part of its rows.
Status WriteContent(data::Database& db, int number, const Design& d) {
  for (const char* sql :
       {"DELETE FROM R_DESIGNRPT WHERE DesignNumber = ?", "DELETE FROM R_DESIGNBAND WHERE DesignNumber = ?",
        "DELETE FROM R_DESIGNCTRL WHERE DesignNumber = ?"}) {
    if (auto st = Stmt(db, sql).Bind(1, number).Run(); !st.ok()) return st;
  }
  const auto& r = d.report;
  {
    Stmt q(
        db,
        "INSERT INTO R_DESIGNRPT (DesignNumber, Units, Paper, Landscape, MarginLeft, MarginTop, MarginRight,"
        " MarginBottom, FontFace, FontSize, FontStyle, FontColour) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)");
    q.Bind(1, number).Bind(2, UnitsName(r.units)).Bind(3, r.paper).Bind(4, r.landscape ? 1 : 0);
    q.Bind(5, r.margin_left).Bind(6, r.margin_top).Bind(7, r.margin_right).Bind(8, r.margin_bottom);
    q.Bind(9, r.font.face).Bind(10, r.font.size).Bind(11, r.font.style).Bind(12, r.font.colour);
    if (auto st = q.Run(); !st.ok()) return st;
  }
  for (const auto& b : d.bands) {
    Stmt q(db, "INSERT INTO R_DESIGNBAND (DesignNumber, Band, Detail, Height) VALUES (?,?,?,?)");
    if (auto st = q.Bind(1, number).Bind(2, b.band).Bind(3, b.detail).Bind(4, b.height).Run(); !st.ok())
      return st;
  }
  // Counts the controls written so far for each pair of band and detail. A design has few such
  // pairs, so a linear search is enough.
  std::vector<std::pair<std::pair<int, int>, int>> sequence;
  for (const auto& c : d.controls) {
    auto key = std::pair{c.band, c.detail};
    auto it = std::find_if(sequence.begin(), sequence.end(), [&](const auto& e) { return e.first == key; });
    // insert may move the vector's storage, so the iterator it returns replaces the old one.
    if (it == sequence.end()) it = sequence.insert(sequence.end(), {key, 0});
    // Sequence starts at 1 in each band and follows the order of d.controls. Controls in bands
    // (5,0), (7,1), (5,0) get 1, 1 and 2. The order between different bands is not stored:
    // LoadDesign returns the controls grouped by band and detail.
    int seq = ++it->second;
    Stmt q(db,
           "INSERT INTO R_DESIGNCTRL (DesignNumber, Band, Detail, Sequence, Kind, XPos, YPos, Width, Height,"
           " FontFace, FontSize, FontStyle, FontColour, Background, Alignment, ControlText, Picture, UseName,"
           " Special, Hidden) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    q.Bind(1, number).Bind(2, c.band).Bind(3, c.detail).Bind(4, seq).Bind(5, c.kind);
    q.Bind(6, c.x).Bind(7, c.y).Bind(8, c.width).Bind(9, c.height);
    q.Bind(10, c.font.face).Bind(11, c.font.size).Bind(12, c.font.style).Bind(13, c.font.colour);
    q.Bind(14, c.background).Bind(15, AlignName(c.align)).Bind(16, c.text).Bind(17, c.picture);
    q.Bind(18, c.use).Bind(19, c.special).Bind(20, c.hidden ? 1 : 0);
    if (auto st = q.Run(); !st.ok()) return st;
  }
  return {};
}

// The standard design is recorded twice, in R_TYPES and as a row of R_STDDES, and the two must
// agree: FindType reads the first and StandardDesignOf the second. Run it inside a unit of work so
// that a failure cannot leave one changed without the other.
Status SetStandard(data::Database& db, int type_number, int design_number) {
  if (auto st = Stmt(db, "UPDATE R_TYPES SET StandardDesign = ? WHERE TypeNumber = ?")
                    .Bind(1, design_number)
                    .Bind(2, type_number)
                    .Run();
      !st.ok())
    return st;
  // Deleting and then inserting gives one row for the type whether or not it had one before.
  if (auto st = Stmt(db, "DELETE FROM R_STDDES WHERE TypeNr = ?").Bind(1, type_number).Run(); !st.ok())
    return st;
  return Stmt(db, "INSERT INTO R_STDDES (TypeNr, StandardDesign) VALUES (?, ?)")
      .Bind(1, type_number)
      .Bind(2, design_number)
      .Run();
}

int NextNumber(data::Database& db, const char* sql, Status& st) {
  Stmt q(db, sql);
  // max over an empty table gives one row holding NULL, which Int reads as 0, so numbering starts
  // at 1. With 3 and 7 stored the next number is 8; gaps are not filled, but the highest number is
  // given out again once its row is deleted. A failed query also answers 1, so check st before
  // using the number. Two writers would read the same maximum without the lock taken beforehand in
  // SaveDesign.
  int n = q.Row() ? q.Int(0) + 1 : 1;
  st = q.status();
  return n;
}

// A design file read whole: a regular file of at most kMaxDesignFileSize
// bytes. Its size is what is read, not what the file system states, so that
// a device or a file that grows is refused rather than read without end.
Status ReadFile(const std::filesystem::path& file, std::string& out) {
  // The kind of file is checked before opening, because opening a FIFO for reading can wait until
  // something writes to it. A path that does not exist passes this check and is reported by the
  // open below as a missing file.
  std::error_code ec;
  const auto status = std::filesystem::status(file, ec);
  if (!ec && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
    return Status::Of(Err::Access, fmt::format("{} is not a file (a folder, device or FIFO)", file.string()));
  std::ifstream in(file, std::ios::binary);
  if (!in) return Status::Of(Err::NoFile, fmt::format("cannot open {}", file.string()));
  out.clear();
  char chunk[1 << 16];
  while (in) {
    in.read(chunk, sizeof chunk);
    // The last read usually comes up short and fails the stream, yet gcount still tells how many
    // bytes arrived. They are appended before the loop tests the stream, so the tail of the file
    // is kept.
    out.append(chunk, static_cast<std::size_t>(in.gcount()));
    // Tested after each chunk of 65536 bytes, so memory use goes past the limit by one chunk at
    // most. On this or a later error, out holds what was read so far.
    if (out.size() > kMaxDesignFileSize)
      return Status::Of(Err::BadSchema, fmt::format("{}: the file has more than {} bytes", file.string(),
                                                    kMaxDesignFileSize));
  }
  // Reaching the end of the file also sets the fail state, so only bad() marks a real read error
  // here.
  if (in.bad()) return Status::Of(Err::Access, fmt::format("cannot read {}", file.string()));
  return {};
}

}  // namespace

// Can be called again on a database that is already complete: it creates what is missing and keeps
// existing rows. SaveDesign calls it before opening its own unit of work, so outside a caller's
// transaction the tables remain even if the save then fails.
Status EnsureDesignTables(data::Database& db) {
  for (auto json : kListSchemas) {
    std::string error;
    auto schema = data::LoadSchemaJson(json, error);
    if (!schema) return Status::Of(Err::BadSchema, error);
    if (auto st = db.EnsureTable(*schema); !st.ok()) return st;
  }
  for (const char* sql : kContentDdl)
    if (auto st = db.Exec(sql); !st.ok()) return st;
  // A database made before controls could be hidden gains the column; its
  // controls stay shown.
  Status st;
  const bool has_hidden = HasHiddenColumn(db, &st);
  if (!st.ok()) return st;
  // Asked for only when the column is missing, since adding it twice is an error. The default is
  // required: a NOT NULL column cannot be added to a table with rows unless it has a value for
  // them.
  if (!has_hidden) return db.Exec("ALTER TABLE R_DESIGNCTRL ADD COLUMN Hidden INTEGER NOT NULL DEFAULT 0");
  return {};
}

// Replaces the content tables of `to` with those of `from`; whatever `to` held in them is dropped.
// The types, the design list and the standard designs are not copied, so the design numbers must
// already mean the same in both databases. It opens no unit of work: a caller that needs all or
// nothing must provide one.
Status CopyDesignContent(data::Database& from, data::Database& to) {
  const auto& kTables = kDesignContentTables;
  for (std::size_t t = 0; t < std::size(kTables); ++t) {
    if (auto st = to.Exec(fmt::format("DROP TABLE IF EXISTS {}", kTables[t])); !st.ok()) return st;
    if (auto st = to.Exec(kContentDdl[t]); !st.ok()) return st;
    Status st;
    auto rows = from.Prepare(fmt::format("SELECT * FROM {}", kTables[t]), st);
    if (!rows) return st;
    std::unique_ptr<data::Stmt> insert;
    while (rows->Step(st)) {
      const int n = rows->Columns();
      // Prepared at the first row, from the column names the source reports; an empty table needs
      // no insert. Four columns give the marks "?1, ?2, ?3, ?4". Naming the columns lets a source
      // without Hidden be copied too: the new table fills in its default of 0.
      if (!insert) {
        std::string cols, marks;
        for (int c = 0; c < n; ++c) {
          cols += (c ? ", " : "") + rows->Name(c);
          marks += fmt::format("{}?{}", c ? ", " : "", c + 1);
        }
        insert =
            to.Prepare(fmt::format("INSERT INTO {} ({}) VALUES ({})", kTables[t], cols, marks), st, true);
        if (!insert) return st;
      }
      for (int c = 0; c < n; ++c) insert->Bind(c + 1, rows->Keep(c));
      insert->Reset();
      insert->Step(st);
      if (!st.ok()) return st;
    }
    // Step answers false at the end of the rows and on an error alike, so the status decides
    // whether the table was copied whole.
    if (!st.ok()) return st;
  }
  return {};
}

// The first row of a lookup made into a record, nullopt when there is none;
// the statement's fault, if any, goes to *status.
template <class T, class From>
std::optional<T> FirstRow(Stmt& q, From from, Status* status) {
  std::optional<T> out;
  if (q.Row()) out = from(q);
  Report(status, q.status());
  return out;
}

// Case is ignored, but an exact spelling wins, and after that the lowest number. With "invoice" as
// 2 and "Invoice" as 5, asking for "Invoice" finds 5, while "INVOICE" matches neither exactly and
// finds 2. The name is bound twice because the statement has two placeholders, one to match and
// one to sort.
std::optional<ReportType> FindType(data::Database& db, std::string_view name, Status* status) {
  Stmt q(db, fmt::format("SELECT TypeNumber, TypeName, StandardDesign, NumberOfDetails FROM R_TYPES"
                         " WHERE {} = {} ORDER BY TypeName = ? DESC, TypeNumber LIMIT 1",
                         Nocase(db, "TypeName"), NocaseParam(db)));
  auto clipped = Trimmed(name);
  q.Bind(1, clipped).Bind(2, clipped);
  return FirstRow<ReportType>(q, TypeFrom, status);
}

std::optional<ReportType> FindTypeNumber(data::Database& db, int number, Status* status) {
  Stmt q(db,
         "SELECT TypeNumber, TypeName, StandardDesign, NumberOfDetails FROM R_TYPES WHERE TypeNumber = ?");
  q.Bind(1, number);
  return FirstRow<ReportType>(q, TypeFrom, status);
}

std::optional<DesignRecord> FindDesign(data::Database& db, int number, Status* status) {
  Stmt q(db, "SELECT DesignNumber, TypeNumber, DesignName FROM R_DESIGN WHERE DesignNumber = ?");
  q.Bind(1, number);
  return FirstRow<DesignRecord>(q, DesignFrom, status);
}

// The same choice as in FindType, but within one type: designs of different types may share a
// name.
std::optional<DesignRecord> FindDesignByName(data::Database& db, int type_number, std::string_view name,
                                             Status* status) {
  Stmt q(db, fmt::format("SELECT DesignNumber, TypeNumber, DesignName FROM R_DESIGN WHERE TypeNumber = ?"
                         " AND {} = {} ORDER BY DesignName = ? DESC, DesignNumber LIMIT 1",
                         Nocase(db, "DesignName"), NocaseParam(db)));
  auto clipped = Trimmed(name);
  q.Bind(1, type_number).Bind(2, clipped).Bind(3, clipped);
  return FirstRow<DesignRecord>(q, DesignFrom, status);
}

// Reads R_STDDES, not the copy in R_TYPES. No row answers nullopt, which is distinct from a stored
// 0.
std::optional<int> StandardDesignOf(data::Database& db, int type_number, Status* status) {
  Stmt q(db, "SELECT StandardDesign FROM R_STDDES WHERE TypeNr = ?");
  q.Bind(1, type_number);
  std::optional<int> out;
  if (q.Row()) out = q.Int(0);
  Report(status, q.status());
  return out;
}

// Ordered by name without regard to case, then by number, so equal names keep a fixed order. If
// the query fails partway, the rows read so far are returned, and only *status shows that the list
// is incomplete.
std::vector<DesignRecord> DesignsOfType(data::Database& db, int type_number, Status* status) {
  Stmt q(db, fmt::format("SELECT DesignNumber, TypeNumber, DesignName FROM R_DESIGN WHERE TypeNumber = ?"
                         " ORDER BY {}, DesignNumber",
                         Nocase(db, "DesignName")));
  q.Bind(1, type_number);
  std::vector<DesignRecord> out;
  while (q.Row()) out.push_back(DesignFrom(q));
  Report(status, q.status());
  return out;
}

// Builds the design in a local and moves it to out as the last step, so a failed load leaves the
// caller's design untouched.
Status LoadDesign(data::Database& db, int design_number, Design& out) {
  Status st;
  auto rec = FindDesign(db, design_number, &st);
  if (!st.ok()) return st;
  if (!rec) return Status::Of(Err::NotFound, fmt::format("design {} does not exist", design_number));
  Design d;
  d.name = rec->name;
  // A design whose type is gone is no error: type_name stays empty, and only a failed query ends
  // the load.
  if (auto type = FindTypeNumber(db, rec->type_number, &st)) d.type_name = type->name;
  if (!st.ok()) return st;
  {
    Stmt q(db,
           "SELECT Units, Paper, Landscape, MarginLeft, MarginTop, MarginRight, MarginBottom, FontFace, "
           "FontSize,"
           " FontStyle, FontColour FROM R_DESIGNRPT WHERE DesignNumber = ?");
    q.Bind(1, design_number);
    // Without a report row the report settings keep the defaults of a new Design.
    if (q.Row()) {
      std::string fault = DamagedColumn(q, 1, 7);  // FontFace, column 7, is a text
      // Columns 8 to 10: font size, style and colour. Checking first is what makes the lenient Int
      // calls below exact.
      if (fault.empty()) fault = DamagedColumn(q, 8, 11);
      if (!fault.empty())
        return Status::Of(Err::BadSchema,
                          fmt::format("design {}: the report row is damaged: {}", design_number, fault));
      auto units = UnitsFromName(q.Text(0));
      if (!units)
        return Status::Of(Err::BadSchema,
                          fmt::format("design {}: unknown units \"{}\"", design_number, q.Text(0)));
      auto& r = d.report;
      r.units = *units;
      r.paper = q.Int(1);
      r.landscape = q.Int(2) != 0;
      r.margin_left = q.Int(3);
      r.margin_top = q.Int(4);
      r.margin_right = q.Int(5);
      r.margin_bottom = q.Int(6);
      r.font = {q.Text(7), q.Int(8), q.Int(9), q.Int(10)};
    }
    if (auto s = q.status(); !s.ok()) return s;
  }
  {
    Stmt q(db, "SELECT Band, Detail, Height FROM R_DESIGNBAND WHERE DesignNumber = ? ORDER BY Band, Detail");
    q.Bind(1, design_number);
    while (q.Row()) {
      // The position in the message counts from 1 in reading order: with two sizes already read, a
      // damaged third is "band size 3".
      if (auto fault = DamagedColumn(q, 0, 3); !fault.empty())
        return Status::Of(Err::BadSchema, fmt::format("design {}: band size {} is damaged: {}", design_number,
                                                      d.bands.size() + 1, fault));
      d.bands.push_back({q.Int(0), q.Int(1), q.Int(2)});
    }
    if (auto s = q.status(); !s.ok()) return s;
  }
  {
    const bool has_hidden = HasHiddenColumn(db, &st);
    if (!st.ok()) return st;
    Stmt q(db,
           fmt::format("SELECT Band, Detail, Kind, XPos, YPos, Width, Height, FontFace, FontSize, FontStyle,"
                       " FontColour, Background, Alignment, ControlText, Picture, UseName, Special, {}"
                       " FROM R_DESIGNCTRL WHERE DesignNumber = ? ORDER BY Band, Detail, Sequence",
                       has_hidden ? "Hidden" : "0"));
    // On a database without the Hidden column the query selects a constant 0 in its place, so
    // column 17 exists either way and the loop needs no second form.
    q.Bind(1, design_number);
    while (q.Row()) {
      // Columns 0 to 6, 8 to 11 and 17 are numbers.
      std::string fault = DamagedColumn(q, 0, 7);
      if (fault.empty()) fault = DamagedColumn(q, 8, 12);
      if (fault.empty()) fault = DamagedColumn(q, 17, 18);
      if (!fault.empty())
        return Status::Of(Err::BadSchema, fmt::format("design {}: control row {} is damaged: {}",
                                                      design_number, d.controls.size() + 1, fault));
      Control c;
      c.band = q.Int(0);
      c.detail = q.Int(1);
      c.kind = q.Int(2);
      c.x = q.Int(3);
      c.y = q.Int(4);
      c.width = q.Int(5);
      c.height = q.Int(6);
      c.font = {q.Text(7), q.Int(8), q.Int(9), q.Int(10)};
      c.background = q.Int(11);
      auto align = AlignFromName(q.Text(12));
      if (!align)
        return Status::Of(Err::BadSchema,
                          fmt::format("design {}: unknown alignment \"{}\"", design_number, q.Text(12)));
      c.align = *align;
      c.text = q.Text(13);
      c.picture = q.Text(14);
      c.use = q.Text(15);
      c.special = q.Text(16);
      c.hidden = q.Int(17) != 0;
      d.controls.push_back(std::move(c));
    }
    if (auto s = q.status(); !s.ok()) return s;
  }
  // A design edited by hand is checked as an imported one is, so that the
  // reader never hands a report a control it cannot make.
  Design check = d;
  if (check.type_name.empty()) check.type_name = "?";  // a design whose type was deleted still reads
  // Validate sees the copy, so the "?" put in for a missing type name does not reach the design
  // that is returned.
  if (auto fault = Validate(check); !fault.empty())
    return Status::Of(Err::BadSchema, fmt::format("design {}: {}", design_number, fault));
  out = std::move(d);
  return {};
}

// Finds or makes the type, then the design, then writes the content, in one unit of work; any
// error return in between undoes it. The design is validated before the database is touched.
// *design_number is written only after the commit, so on failure it keeps its old value.
Status SaveDesign(data::Database& db, const Design& d, const SaveOptions& options, int* design_number) {
  if (auto fault = Validate(d); !fault.empty()) return Status::Of(Err::BadSchema, fault);
  if (auto st = EnsureDesignTables(db); !st.ok()) return st;
  Work work(db);
  if (!work.status().ok()) return work.status();
  // The embedded database's work holds its one write lock already; a server's
  // writers take the tables' lock first, so that two workstations saving at
  // once never make the same type twice nor read the same largest number.
  if (auto st = db.LockTables(kDesignTables); !st.ok()) return st;

  Status st;
  auto type = FindType(db, d.type_name, &st);
  if (!st.ok()) return st;
  if (!type) {
    if (!options.create_type)
      return Status::Of(Err::NotFound, fmt::format("Report type not found: {}", Trimmed(d.type_name)));
    // A new type takes its number of details from the options, or, when that is 0, from the
    // design, but at least 1: a design with no detail bands makes a type with 1, one with three
    // makes 3.
    type = ReportType{NextNumber(db, "SELECT max(TypeNumber) FROM R_TYPES", st), Trimmed(d.type_name), 0,
                      options.details ? options.details : std::max(1, d.DetailCount())};
    if (!st.ok()) return st;
    st = Stmt(db,
              "INSERT INTO R_TYPES (TypeNumber, TypeName, StandardDesign, NumberOfDetails) VALUES (?,?,0,?)")
             .Bind(1, type->number)
             .Bind(2, type->name)
             .Bind(3, type->details)
             .Run();
    if (!st.ok()) return st;
  }
  int number = 0;
  // A failed lookup also answers nullopt and skips this block, so the status test after it must
  // come before a new number is taken.
  if (auto existing = FindDesignByName(db, type->number, d.name, &st)) {
    if (!options.replace)
      return Status::Of(Err::DuplicateKey, fmt::format("the report type \"{}\" already has a design \"{}\"",
                                                       type->name, existing->name));
    // Replacing keeps the design's number and its row in R_DESIGN, so a standard design that
    // refers to it stays valid and the name keeps its stored spelling.
    number = existing->number;
  }
  if (!st.ok()) return st;
  // 0 stands for no existing design; NextNumber starts at 1.
  if (number == 0) {
    number = NextNumber(db, "SELECT max(DesignNumber) FROM R_DESIGN", st);
    if (!st.ok()) return st;
    st = Stmt(db, "INSERT INTO R_DESIGN (DesignNumber, TypeNumber, DesignName) VALUES (?,?,?)")
             .Bind(1, number)
             .Bind(2, type->number)
             .Bind(3, Trimmed(d.name))
             .Run();
    if (!st.ok()) return st;
  }
  if (st = WriteContent(db, number, d); !st.ok()) return st;
  if (options.make_standard)
    if (st = SetStandard(db, type->number, number); !st.ok()) return st;
  if (st = work.Commit(); !st.ok()) return st;
  if (design_number) *design_number = number;
  return {};
}

// Removes the content, the list row and both records of the design as a standard, so no type is
// left pointing to it. The type itself stays, with 0 as its standard in R_TYPES. A number that
// does not exist deletes nothing and still succeeds.
Status DeleteDesign(data::Database& db, int design_number) {
  Work work(db);
  if (!work.status().ok()) return work.status();
  for (const char* sql :
       {"DELETE FROM R_DESIGNRPT WHERE DesignNumber = ?", "DELETE FROM R_DESIGNBAND WHERE DesignNumber = ?",
        "DELETE FROM R_DESIGNCTRL WHERE DesignNumber = ?", "DELETE FROM R_DESIGN WHERE DesignNumber = ?",
        "DELETE FROM R_STDDES WHERE StandardDesign = ?",
        "UPDATE R_TYPES SET StandardDesign = 0 WHERE StandardDesign = ?"}) {
    // Each statement in the list has exactly one placeholder, the design number; a statement added
    // there must keep to that.
    if (auto st = Stmt(db, sql).Bind(1, design_number).Run(); !st.ok()) return st;
  }
  return work.Commit();
}

Status ExportDesign(data::Database& db, int design_number, const std::filesystem::path& file) {
  Design d;
  if (auto st = LoadDesign(db, design_number, d); !st.ok()) return st;
  // Written under a second name in the same folder and then renamed, so an existing export keeps
  // its content until the new text is complete.
  auto tmp = file;
  tmp += ".part";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return Status::Of(Err::Access, fmt::format("cannot write {}", file.string()));
    out << DesignText(d);
    // Buffered text may reach the disk only on closing, so a full disk can show up here. The
    // stream is therefore tested after close and before the rename.
    out.close();
    if (!out) {
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
      return Status::Of(Err::Access, fmt::format("cannot write {}", file.string()));
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    return Status::Of(Err::Access, fmt::format("cannot write {}: {}", file.string(), ec.message()));
  }
  return {};
}

// Both names are looked up as FindType and FindDesignByName do it, without regard to case or outer
// spaces, and an unknown type and an unknown design give different messages.
Status ExportDesign(data::Database& db, std::string_view type_name, std::string_view design_name,
                    const std::filesystem::path& file) {
  Status st;
  auto type = FindType(db, type_name, &st);
  if (!st.ok()) return st;
  if (!type) return Status::Of(Err::NotFound, fmt::format("Report type not found: {}", Trimmed(type_name)));
  auto design = FindDesignByName(db, type->number, design_name, &st);
  if (!st.ok()) return st;
  if (!design)
    return Status::Of(Err::NotFound, fmt::format("the report type \"{}\" has no design \"{}\"", type->name,
                                                 Trimmed(design_name)));
  return ExportDesign(db, design->number, file);
}

Status ImportDesign(data::Database& db, const std::filesystem::path& file, const SaveOptions& options,
                    int* design_number) {
  std::error_code ec;
  // An early refusal that saves reading a large file. An error here is ignored: ReadFile reports a
  // file it cannot open, and it holds to the same limit by counting the bytes it reads.
  const auto size = std::filesystem::file_size(file, ec);
  if (!ec && size > kMaxDesignFileSize)
    return Status::Of(Err::BadSchema, fmt::format("{}: the file has {} bytes, more than {}", file.string(),
                                                  size, kMaxDesignFileSize));
  std::string text;
  if (auto st = ReadFile(file, text); !st.ok()) return st;
  std::string error;
  auto d = ParseDesign(text, &error);
  if (!d) return Status::Of(Err::BadSchema, fmt::format("{}: {}", file.string(), error));
  return SaveDesign(db, *d, options, design_number);
}

namespace {

// The comparison of the name lookups, done in memory: " invoice" equals "Invoice ". The form of
// std::equal with both ends answers false for different lengths instead of reading past the
// shorter name. The casts are needed because tolower is undefined for a negative char.
bool SameName(std::string_view a, std::string_view b) {
  const std::string x = Trimmed(a), y = Trimmed(b);
  return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](char l, char r) {
    return std::tolower(static_cast<unsigned char>(l)) == std::tolower(static_cast<unsigned char>(r));
  });
}

// Installs the designs of `files`; with `only_type`, only those of that type,
// and only when the database lacks the type, as found under the lock the
// writes take.
Status InstallTexts(data::Database& db, const std::vector<std::pair<std::string, std::string>>& files,
                    int* installed, std::string_view only_type = {}) {
  // Every file is parsed before anything is written: one bad file installs nothing.
  std::vector<Design> designs;
  for (const auto& [name, text] : files) {
    std::string error;
    auto d = ParseDesign(text, &error);
    if (!d) return Status::Of(Err::BadSchema, fmt::format("{}: {}", name, error));
    if (only_type.empty() || SameName(d->type_name, only_type)) designs.push_back(std::move(*d));
  }
  // Asking for a type that none of the files describes is an error, not an installation of
  // nothing.
  if (!only_type.empty() && designs.empty())
    return Status::Of(Err::NotFound, fmt::format("Report type not found: {}", Trimmed(only_type)));
  // For a single type the tables are not created here: the lock and the FindType below go straight
  // to them, so they must already exist.
  if (only_type.empty())
    if (auto st = EnsureDesignTables(db); !st.ok()) return st;
  Work work(db);
  if (!work.status().ok()) return work.status();
  // The types are looked for under the lock their inserts take (the embedded
  // database's work holds its write lock already): two workstations
  // installing at once never both find a type missing.
  if (auto st = db.LockTables(kDesignTables); !st.ok()) return st;
  if (!only_type.empty()) {
    Status st;
    const bool there = FindType(db, only_type, &st).has_value();
    if (!st.ok()) return st;
    // The type is present, perhaps installed by another workstation while this one waited for the
    // lock. Nothing is written; the commit just ends the work.
    if (there) {
      if (installed) *installed = 0;
      return work.Commit();
    }
  }
  int count = 0;
  for (const auto& d : designs) {
    Status st;
    auto type = FindType(db, d.type_name, &st);
    if (!st.ok()) return st;
    // A design the users already keep under that name is theirs: it stays.
    if (type && FindDesignByName(db, type->number, d.name, &st)) continue;
    // Also covers the design lookup above, which answers nullopt when its query fails.
    if (!st.ok()) return st;
    SaveOptions options;
    options.create_type = true;
    // A design becomes the standard when its type is new, has no standard, or names one that no
    // longer exists. For a new type with two files the first is saved as the standard; the second
    // then finds that standard in place and leaves it. The order of the files therefore decides.
    options.make_standard = !type || type->standard_design == 0 || !FindDesign(db, type->standard_design);
    // SaveDesign finds the open transaction and works in a savepoint within it; returning its
    // error lets the outer Work undo the designs saved before it too.
    if (st = SaveDesign(db, d, options); !st.ok()) return st;
    ++count;
  }
  if (auto st = work.Commit(); !st.ok()) return st;
  // Set after the commit, so the count covers designs that are really stored. Designs skipped
  // because the name was taken are not counted.
  if (installed) *installed = count;
  return {};
}

}  // namespace

Status InstallDesigns(data::Database& db, std::span<const DesignFile> designs, int* installed) {
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& f : designs) files.emplace_back(std::string(f.name), std::string(f.text));
  return InstallTexts(db, files, installed);
}

Status InstallTypeDesigns(data::Database& db, std::span<const DesignFile> designs, std::string_view type_name,
                          int* installed) {
  // Set before anything can fail, so the count reads 0 after an error as well.
  if (installed) *installed = 0;
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& f : designs) files.emplace_back(std::string(f.name), std::string(f.text));
  return InstallTexts(db, files, installed, type_name);
}

Status InstallDesignsFrom(data::Database& db, const std::filesystem::path& folder, int* installed) {
  std::error_code ec;
  std::vector<std::filesystem::path> paths;
  // Takes regular files directly in the folder, not in subfolders, whose extension is exactly
  // ".json"; a name ending in ".JSON" is passed over.
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    if (e.is_regular_file() && e.path().extension() == ".json") paths.push_back(e.path());
  if (ec) return Status::Of(Err::NoFile, fmt::format("cannot read {}: {}", folder.string(), ec.message()));
  // The directory is listed in no defined order. Sorting gives the same result on each machine,
  // which matters because the first design of a new type becomes its standard.
  std::sort(paths.begin(), paths.end());
  std::vector<std::pair<std::string, std::string>> files;
  for (const auto& p : paths) {
    std::string text;
    // The files are read before InstallTexts opens its work, so one that cannot be read stops the
    // installation with nothing written.
    if (auto st = ReadFile(p, text); !st.ok()) return st;
    files.emplace_back(p.filename().string(), std::move(text));
  }
  return InstallTexts(db, files, installed);
}

}  // namespace tv::designer
