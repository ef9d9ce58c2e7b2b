#pragma once
// A connection to a PostgreSQL server (libpq). One per thread, as with the
// embedded database: a transaction belongs to the thread that began it.
//
// The server is named as libpq names one: a URL ("postgresql://user@host/db",
// or a local socket: "postgresql://user@/db?host=/run/postgresql") or its
// keyword form ("service=shop", "host=/run/postgresql dbname=db"), with a
// service file and the environment for what it leaves out. The password
// never travels in the address: libpq takes it from its password file, a
// service file or the environment, and no message of ours ever holds it.
//
// Every value reaches the server as a bound parameter; statement texts are
// ours, built from schema names only. The one exception is a walk of many
// rows sent over the connection's second session (CopyOut), whose command
// takes no parameters: its values go in its text as literals the client
// library quotes.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/data/pg/pending.h"
#include "platform/data/pg/read_mark.h"
#include "platform/data/status.h"

struct pg_conn;
struct pg_result;

namespace tv::data::pg {

// Whether a database setting names a server rather than a file: a URL
// (postgresql://, postgres://) or libpq's keyword form, a text whose part
// before its first "=" is a word of letters and underscores, blanks allowed
// around it ("service=shop", "host=/tmp dbname=x"); anything else is a file.
bool IsServerUrl(std::string_view setting);
// The address as messages may show it: no password, whatever it held.
std::string RedactUrl(std::string_view url);

// One bound parameter in text form; `null` sends SQL NULL.
struct Param {
  std::string text;
  bool null = false;
};

// The rows of one statement (or one row, in a streamed walk).
class Result {
 public:
  Result() = default;
  explicit Result(pg_result* r);
  Result(Result&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
  Result& operator=(Result&& o) noexcept;
  ~Result();

  int Rows() const;
  int Columns() const;
  bool IsNull(int row, int col) const;
  std::string_view Text(int row, int col) const;
  pg_result* get() const { return r_; }

  // The rows every result of the process holds now, and the most they held
  // at once since the last reset: what a walk keeps of a table in memory.
  static std::int64_t RowsHeld();
  static std::int64_t PeakRowsHeld();
  static void ResetPeakRowsHeld();

 private:
  pg_result* r_ = nullptr;
};

class Connection {
 public:
  // Connects; a refused login, an unreachable server, a missing database or
  // an address that carries a password give null and a one-line Status naming
  // the cause (never the password). The login waits connect_timeout seconds
  // as the address, a service file or PGCONNECT_TIMEOUT gives it, else 10.
  static std::unique_ptr<Connection> Open(std::string_view url, Status& status);
  // Begins Open(url) on a thread of its own (the client library loaded, the
  // login, the connection's settings), so that the program goes on with its
  // own start-up meanwhile: a run pays the server's start-up and its own at
  // once rather than one after the other. The next Open of the same URL,
  // from any thread, takes that connection or its refusal, as Open would
  // have made it then. One is made ahead at a time; one no Open takes is
  // closed as the program ends. `then`, given, is called on that thread
  // with the connection once made, before any Open takes it: what the
  // program will surely ask first may be sent there without waiting.
  // `meanwhile`, given, is called on that thread first, while the caller
  // loads the client library: what `then` will send is made there, rather
  // than on the caller's thread before the library begins to load.
  static void OpenAhead(std::string_view url, std::function<void(Connection&)> then = {},
                        std::function<void()> meanwhile = {});
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  const std::string& where() const { return where_; }  // the redacted URL

  // A statement without parameters (DDL, transaction control).
  Status Exec(std::string_view sql);
  // A statement with bound parameters; its rows in `out`.
  Status Query(std::string_view sql, std::span<const Param> params, Result& out);
  // Prepares `sql` once a connection and answers its name: a text prepared
  // already (by another file open on the connection) answers the same name.
  Status Prepare(std::string_view sql, int params, std::string& name);
  Status RunPrepared(const std::string& name, std::span<const Param> params, Result& out);
  // A statement prepared under `name` is no longer wanted by one of its
  // users: once none wants it, it is freed before the connection's next
  // command.
  void Release(std::string name);
  // A cursor no longer read: it is closed before the connection's next
  // command, as released statements are freed.
  void CloseCursor(std::string name);
  // A held cursor over `sql` (parameters as Run takes them), named in
  // `name`. Outside the run's own transaction it is declared in one of the
  // connection's own, so that the server reads the rows as they are fetched
  // rather than every row before the first; any other command of the run
  // ends that transaction first, and the server then keeps the cursor's
  // remaining rows for it. Either way the rows are what they were when the
  // cursor was declared, whatever the run commits or rolls back meanwhile.
  // With `first`, its first `first_rows` rows come in the same exchange.
  // With `every_row` (a caller that reads every row), the server plans the
  // statement for all its rows, as a statement run whole is, rather than
  // for the first tenth a cursor is planned for by default (which would walk
  // an index in the order asked and test every row of the table against a
  // range another index serves, where reading the range and sorting it costs
  // a fraction of that).
  Status DeclareCursor(const std::string& sql, int n, const char* const* values, const int* lengths,
                       const int* formats, std::string& name, int first_rows = 0, Result* first = nullptr,
                       bool every_row = false);
  // The cursor feeds a list a page at a time (its next rows may never be
  // read): declared in the connection's own transaction, it is closed as
  // that transaction ends rather than held, since holding it would have the
  // server read every row it has left at the commit. Its reader asks
  // PageDropped before each fetch and declares it again from where it was.
  void PagedCursor(const std::string& cursor);
  // Whether the paged cursor was closed as its transaction ended (answered
  // once): its rows are then to be read afresh.
  bool PageDropped(const std::string& cursor);
  // A cursor's next `rows` rows.
  Status Fetch(const std::string& cursor, int rows, Result& out);
  // Asks for a cursor's next `rows` rows now, for its next Fetch: sent in
  // the pipeline (Send), the server reads and sends them while the run works
  // through the rows it has. Any other command takes them in first and keeps
  // them for the Fetch. Nothing is asked where the pipeline cannot be had.
  void FetchAhead(const std::string& cursor, int rows);
  // A statement sent ahead of its use (Send): its text; the statement it
  // runs as, prepared under `name` (prepared in the same pipeline, under the
  // name given here, where `name` is empty), or, with no `name`, sent as it
  // is, unprepared (its values written in, so that the server plans it for
  // them); and its `n` values, texts or bytes where `formats` says 1.
  struct Ask {
    const std::string& sql;
    std::string* name = nullptr;
    int n = 0;
    const char* const* values = nullptr;
    const int* lengths = nullptr;
    const int* formats = nullptr;
  };
  // Sends the statement now, ahead of its use: the server reads and sends
  // its rows while the run works on, and Take hands them over. Statements
  // sent before the next command go to the server together; any other
  // command (a fetch among them) takes their answers in first and keeps
  // them. The answer stands by the rule of pending.h, with `read` (by
  // default, a mark of every table; none for an answer of the catalogue's,
  // which the schema's changes drop where it is kept). None is sent (the handle is empty)
  // where a statement cannot go ahead: one that writes, the run's
  // transaction open, values too large to send beside others, a client
  // library without pipelines; the statement is then run when wanted.
  // A statement prepared in the pipeline that the server refuses is
  // forgotten as the answers come in (HoldsStatement then says so), and is
  // prepared again when it is run.
  Pending Send(const Ask& ask, std::optional<ReadMark> read);
  Pending Send(const Ask& ask) { return Send(ask, changes_.Mark()); }
  // The answer sent for `p`, which is then empty; false, with nothing
  // taken, where none stands or it failed (the statement is then run again,
  // and its failure answered then).
  bool Take(Pending& p, Result& out);
  // Whether `name` is a statement the connection holds prepared (or sent to
  // be, its answer not yet in).
  bool HoldsStatement(const std::string& name);
  // A read asked for ahead of the statement that will make it (a login's
  // reads, each of which would wait on the server in turn): sent now (as
  // Send sends it, prepared), its answer kept for whichever statement of
  // that text next runs with the same values (TakeAsked). False where it
  // cannot go ahead. A handful are kept at most.
  bool AskRead(const Ask& ask);
  bool HoldsAsked() const { return !asked_.empty(); }
  // The answer asked for the statement with these values (AskRead), for
  // Take; empty where none stands.
  Pending TakeAsked(const Ask& ask);
  // Runs `sql`, or the statement prepared under `name` when given, with `n`
  // parameters: texts, or bytes where `formats` says 1.
  Status Run(const std::string& sql, const std::string* name, int n, const char* const* values,
             const int* lengths, const int* formats, Result& out);
  // Runs `sql` as the statement prepared under `name`; with no name yet, it
  // is prepared (or found prepared, as Prepare does) and, where the client
  // library allows, prepared and run in one exchange with the server. A
  // statement that cannot be prepared leaves `name` empty.
  Status RunKept(const std::string& sql, std::string& name, int n, const char* const* values,
                 const int* lengths, const int* formats, Result& out);

  // A query whose rows come one at a time (nothing else may use the
  // connection until NextRow answers false). NextRow gives false at the end
  // or on an error, which `status` then holds.
  Status StartRows(std::string_view sql, std::span<const Param> params);
  bool NextRow(Result& row, Status& status);
  // Ends a streamed query early, dropping its remaining rows.
  void DropRows();

  // A second session of the same login beside this one, opened when first
  // asked for and kept while this one stands: a walk of many rows streams
  // over it (CopyOut) while the run's other statements go on here. Null
  // where none can be had (the server refused it, or this connection is
  // one); the run goes on without it. One that was dropped (a walk left
  // before its end) or lost is opened again.
  Connection* Side();
  // The second session is closed (a walk left with rows still on their
  // way: the server stops sending as the session goes).
  void DropSide() { side_.reset(); }
  // A query of only reads whose rows come one at a time, the server sending
  // them as it makes them: run whole, as a statement is (so the server may
  // share its work among processes), yet never held whole by the client,
  // unlike a statement's result. `sql` is the query with its `n` parameters,
  // which gives its columns' types (the server's) in `types` and their names
  // in `names`; `copy` the command that copies its rows out, its values in
  // its text as QuoteLiteral quotes them (the command takes no parameters).
  // Nothing else may use the connection until CopyRow answers 0 or less; a
  // query refused leaves it as it was.
  // With a `snapshot` (another session's, ExportSnapshot), the copy reads
  // in it: the rows that session's reads see.
  Status StartCopyOut(const std::string& sql, int n, const std::string& copy, std::vector<unsigned>& types,
                      std::vector<std::string>& names, const std::string& snapshot = {});
  // A text as the server reads it as a literal, quoted by the client library
  // (any text, its encoding checked), onto `out`; false where it cannot be.
  bool QuoteLiteral(std::string_view text, std::string& out);
  // The next row in the copy's text form (tab-separated, \N for a null,
  // escapes for a backslash and control characters), ending with a newline,
  // which the caller frees with FreeCopyRow; its length. 0 at the end, -1 on
  // a failure, which `status` holds; the connection is free again then.
  int CopyRow(char*& row, Status& status);
  static void FreeCopyRow(char* row);
  bool Copying() const { return copying_; }
  // A copy left before its end: true where the server had already sent its
  // end (the connection is free again); false where rows are still on their
  // way, and the connection is to be closed.
  bool CopyEnded();

  // Rows the statements' results have brought (a cursor's batches too): what
  // a run had the server send, which a walk keeps to the rows it reads.
  std::int64_t RowsReceived() const { return rows_received_.load(std::memory_order_relaxed); }
  void CountReceived(int rows) { rows_received_.fetch_add(rows, std::memory_order_relaxed); }
  // Exchanges with the server the run waited on (statements sent together
  // in one exchange count once; rows asked for ahead count with the fetch
  // that asked): what a run's round trips cost it.
  std::int64_t Exchanges() const { return exchanges_; }
  // With TOLVAN_SERVER_STATS set, a connection says on stderr as it closes
  // its round trips and the rows and bytes it received (for benchmarks and
  // tests that bound them). Numbers only.
  // The commands sent that may have changed rows (read_mark.h): what the
  // run keeps of what it read takes a mark of it (Changes().Mark()) and
  // stands while the mark does. Every command but a query's SELECT, a
  // cursor's declaration, fetches, settings and transaction control other
  // than a rollback counts as a change of any table.
  const ChangeLog& Changes() const { return changes_; }
  // A file's own write to `table` alone made the changes since `before`.
  void WroteTable(const std::string& table, const ReadMark& before) { changes_.Wrote(table, before); }
  // Counts the run's transactions begun (Begin): what a transaction holds
  // (its locks, the numbers it took under them) is the same while the count
  // and InTransaction stand. It says which transaction holds locks, not
  // whether what was read stands.
  std::uint64_t Transactions() const { return transactions_; }

  // How long (ms) a statement waits for a row another session holds before
  // it is refused as locked (55P03); never without end. A connection opens
  // waiting kLockTimeout, set in its first exchange; setting what it has
  // already sends nothing.
  static constexpr std::int64_t kLockTimeout = 5000;
  Status SetLockTimeout(std::int64_t ms);

  Status Begin();
  Status Commit();
  Status Rollback();
  bool InTransaction() const;
  // While held (a run, from its start to its end), the reads outside the
  // run's own transactions share one snapshot: a read-only transaction of
  // the connection's (REPEATABLE READ), begun by the first of them and held
  // until the connection sends anything else (a write, the run's Begin)
  // or the last hold ends; the next read then begins another. What other
  // users commit meanwhile is not seen by the run's reads.
  void HoldSnapshot(bool on);
  // The snapshot the run's reads see, for another session to read in it
  // (SET TRANSACTION SNAPSHOT): begun here if need be; empty where no
  // snapshot is held or none can be exported.
  std::string ExportSnapshot();

  // Of a table of the current schema: its columns (rows 'c', name) and
  // those of `indexes` (an array of texts) that exist (rows 'i', name), in
  // one question, prepared with the connection: every file a run opens is
  // checked, and each answer waits on the server.
  Status TableCatalogue(const std::string& table, const std::string& indexes, Result& out);

  // Of several tables, the answers TableCatalogue would give each, in one
  // question; `tables` and `indexes` are arrays of texts. Rows are
  // ('c', table, column) and ('i', index, index).
  Status TablesCatalogue(const std::string& tables, const std::string& indexes, Result& out);
  // An answer asked for ahead of a table's own check, kept for that check
  // alone: it serves once, and a statement that may change the schema
  // (anything Exec runs beyond transaction control) drops it. While checks
  // are held (HoldChecks: a run), an answer serves every check of its table
  // until the hold ends, and a check's own answer is kept as well.
  struct CheckedAhead {
    std::set<std::string> columns;
    std::set<std::string> indexes;  // those of the asked ones that exist
  };
  // Answers kept beside those still held from before.
  void KeepCheckedAhead(std::unordered_map<std::string, CheckedAhead> answers) {
    for (auto& [table, answer] : answers) checked_ahead_.insert_or_assign(table, std::move(answer));
  }
  // The tables a catalogue question asks of, each with the indexes asked.
  using CatalogueAsk = std::vector<std::pair<std::string, std::vector<std::string>>>;
  // From the catalogue's answer (TablesCatalogue) to `asked`, each table's
  // answer kept; a table the server lacks keeps none (its own check asks
  // again and says what is missing).
  void KeepCatalogue(const Result& r, const CatalogueAsk& asked);
  // Sends the catalogue question of `asked` (`tables` and `indexes` as
  // TablesCatalogue takes them) without waiting: the server answers while
  // the run goes on, and the first check of one of its tables takes the
  // answer in. False where it cannot be sent so (a question of the kind
  // already on its way, the run's transaction open, a client library
  // without pipelines): each table's check then asks as it would.
  bool AskCatalogueAhead(const std::string& tables, const std::string& indexes, CatalogueAsk asked);
  // Whether an answer for the table's next check is held, or on its way.
  bool HoldsCheckedAhead(const std::string& table) const;
  // The answer held for the table's check (one on its way taken in first);
  // null where none is. Valid until the next command.
  const CheckedAhead* CheckedAheadFor(const std::string& table);
  // The table's answer no longer serves (it was used, or did not find the
  // table whole).
  void DropCheckedAhead(const std::string& table) { checked_ahead_.erase(table); }
  // Holds the answers for the checks that follow, or (false) ends one hold:
  // as the last ends, every answer held goes.
  void HoldChecks(bool on);
  bool ChecksHeld() const { return checks_held_ > 0; }

  bool HasTable(std::string_view table, Status& status);
  // Lower-case column names of a table; empty when it has none or is missing.
  std::vector<std::string> TableColumns(std::string_view table, Status& status);
  bool HasIndex(std::string_view index, Status& status);

  // Whether the records' order functions (ddl.h: kOrderFunctions) are on
  // the server: asked once a connection, when first wanted or ahead
  // (AskOrderFunctionsAhead); a database made before them has them made
  // here, once (inside the run's transaction under a savepoint, so that a
  // refusal costs the run nothing), by a login that owns its tables. False
  // when they are missing and cannot be made: the caller then orders and
  // compares another way; a login that does not own the tables says so once
  // a run (SortsWithoutOrders).
  bool OrderFunctions();
  // Whether the login owns every table of the schema (or has its owner's
  // rights), as the question OrderFunctions asks found: only such a login
  // makes the order functions and the library's own indexes of the tables
  // (LibraryIndexesDdl).
  bool OwnsTables() const { return owns_tables_; }
  // That the database lacks order functions or indexes this login may not
  // make: said once a run, by what WhenSortingWithoutOrders set.
  void SortsWithoutOrders() const;
  // What the program says then, with the connection's address (redacted):
  // set before the first connection is made; none set, nothing is said.
  static void WhenSortingWithoutOrders(std::function<void(const std::string& where)> say);
  // The question OrderFunctions asks, sent now without waiting (as Send
  // sends a statement), its answer taken in when first wanted: the server
  // answers while the run goes on. Nothing where it is known or asked.
  void AskOrderFunctionsAhead();
  // Made with a schema's tables (the functions are then there).
  void OrderFunctionsMade() {
    order_functions_ = 1;
    order_forms_current_ = true;
  }
  // Runs `sql` so that its failure leaves the run's transaction as it was
  // (under a savepoint inside one): for what merely speeds the run up.
  Status ExecOptional(std::string_view sql);
  // Whether an optional statement was refused on this connection: what
  // speeds the run up is not asked for again on it.
  bool OptionalRefused() const { return optional_refused_; }

  // Whether the connection still stands (false once the server went away).
  bool Alive() const;

 private:
  Connection() = default;
  // Open's work, on the calling thread.
  static std::unique_ptr<Connection> OpenNow(std::string_view url, Status& status);
  Status FromResult(pg_result* r, std::string_view what = {});
  // The copy's snapshot transaction (StartCopyOut's), ended at the copy's
  // end or as it is left.
  void EndCopySnapshot();
  bool copy_snapshot_ = false;
  // The first failure of the run's transaction, which its commit answers.
  void KeepFirstFailure(const Status& failed);
  Status tx_failure_;
  Status Lost() const;
  // Why an exchange with the server failed where it gave no result to say
  // so: the connection lost, else the client library's first message.
  Status ExchangeFailed();
  // Before a command of the run's: rows asked for ahead are taken in, the
  // released statements and closed cursors freed and the connection's own
  // transaction ended; with `begin_own`, one is begun afresh. A statement
  // that only `reads` (a walk's declaration among them), with nothing to
  // free, runs in the open own transaction beside its cursors instead:
  // ending it, the server would make and store every row each cursor has
  // left before the commit returns, rather than as the walk reads them.
  void Settle(bool begin_own = false, bool reads = false);
  // Whether `sql` only reads rows (a SELECT that locks none).
  static bool OnlyReads(std::string_view sql);
  // After a statement that ran in the own transaction: when it failed, the
  // transaction ends, and its cursors answer why.
  Status AfterOwnRead(Status st);
  // Sends a statement (by `send`, with `bytes` of values) in the pipeline
  // of statements run ahead, opening it (settling first, with `settle`;
  // else only where nothing is to be settled); its ticket, or 0.
  int SendAhead(std::size_t bytes, bool settle, const std::function<bool()>& send);
  // Send's steps: the statement sent (its ticket, or 0), and a handle for
  // a ticket, its answer standing by `read` (none: by its transaction alone).
  int SendTicket(const Ask& ask);
  Pending Handle(int ticket, std::optional<ReadMark> read);
  // Whether the answer of `p` stands (pending.h); a ticket's answer is no
  // one's (Pending::Drop).
  bool Stands(const Pending& p) const;
  // The run's transaction open now, by its number (0: none).
  std::uint64_t RunTransaction() const { return InTransaction() ? transactions_ : 0; }
  friend class Pending;
  void DropTicket(int ticket) noexcept;
  // A statement prepared in the pipeline that the server refused (or never
  // reached): its name goes from the connection's statements.
  void ForgetPrepared(const std::string& name);
  // Takes in the rows asked for ahead, keeping them for their Fetch, and
  // the answers of the statements run ahead, for their statements.
  void TakeAhead();
  // Takes in the answers of the first `count` statements run ahead (fewer
  // than all), ending the pipeline first, and leaves the rest coming: an
  // answer early in a pipeline (the catalogue's, before a plan that takes
  // the server a while) is taken as soon as it is in.
  void TakeAheadThrough(std::size_t count);
  // One answer of the pipeline run ahead, the `i`th sent.
  void KeepAheadAnswer(std::size_t i, Result r);
  // Whether the client library can send statements in a pipeline, and the
  // first result of each of `count` statements sent in one and its end.
  static bool Pipelines();
  std::vector<Result> TakePipeline(int count);
  // After a failed exchange in the connection's own transaction: the
  // transaction ends, and the cursors declared in it answer `why`.
  void EndFailedOwn(const Status& why);

  pg_conn* conn_ = nullptr;
  std::string where_;
  bool catalogue_kept_ = false;   // the catalogue question is prepared
  bool catalogues_kept_ = false;  // and that of several tables
  std::unordered_map<std::string, CheckedAhead> checked_ahead_;
  // The catalogue question sent ahead (AskCatalogueAhead), its answer not yet in.
  struct {
    Pending answer;
    CatalogueAsk asked;
  } catalogue_ahead_;
  void TakeCatalogueAhead();
  void DropCatalogueAhead();
  int checks_held_ = 0;
  int next_statement_ = 0;
  // Counted by the thread that reads a walk's rows too (Stmt::StreamsApart).
  std::atomic<std::int64_t> rows_received_{0};
  std::int64_t exchanges_ = 0;
  ChangeLog changes_;
  std::uint64_t transactions_ = 0;
  // Tells the log of a command of `sql` unless it only reads.
  void CountWrite(std::string_view sql);
  bool streaming_ = false;
  // A CopyOut's rows are on their way: asked of a second session by the
  // run's thread while another thread may read its rows.
  std::atomic<bool> copying_{false};
  // The URL it was opened with (which holds no password), for its second session.
  std::string url_;
  std::unique_ptr<Connection> side_;
  bool is_side_ = false;
  bool side_refused_ = false;
  std::vector<std::string> released_;  // prepared statements to free
  std::vector<std::string> closing_;   // cursors to close
  int next_cursor_ = 0;
  // A transaction the connection began for its cursors alone (no command of
  // the run's has run in it), and the cursors declared in it.
  bool own_tx_ = false;
  // HoldSnapshot's holds; whether the own transaction is the run's
  // snapshot, and the snapshot's exported name (empty: not exported).
  int snapshot_held_ = 0;
  bool own_snapshot_ = false;
  std::string snapshot_name_;
  // The order functions: -1 not known, 0 missing and not made, 1 there.
  int order_functions_ = -1;
  // The order functions' question sent ahead, and its statement.
  Pending order_ask_;
  std::string order_ask_statement_;
  // false: the schema's day, time or text orders are of an earlier form (catalogue.cpp)
  bool order_forms_current_ = true;
  // From the counts of current day, text and time orders and of readers
  // the catalogue gave (OrderFunctionsAsk), and the schema they are in: the
  // text orders' short form is made on a server of UTF-8 characters only.
  void TakeOrderForms(std::string_view days, std::string_view texts, std::string_view times,
                      std::string_view readers, std::string_view schema) {
    order_forms_current_ = days != "0" && times != "0" && readers == "2" && (!Utf8() || texts == "2");
    schema_ = std::string(schema);
  }
  // The schema the connection's unqualified names reach (empty: none).
  std::string schema_;
  // Whether the server keeps its texts in UTF-8 (as it says when the connection opens).
  bool Utf8() const;
  // Whether the server keeps a list of constants a value is looked up in as a
  // hash table (version 14 on): the day order's form then (ddl.h).
  bool ListedDays() const;
  bool order_made_in_run_ = false;  // made inside the run's open transaction
  bool owns_tables_ = true;         // (OrderFunctions) the login owns the schema's tables
  bool optional_refused_ = false;
  std::int64_t lock_timeout_ = -1;  // as set on the server; -1 not known
  std::vector<std::string> own_cursors_;
  // Of those, the cursors a list reads a page at a time (PagedCursor), and
  // the paged cursors closed as the own transaction ended (PageDropped).
  std::set<std::string> paged_cursors_, dropped_pages_;
  // Cursors whose transaction failed, with what their next Fetch answers.
  std::unordered_map<std::string, Status> failed_cursors_;
  // A cursor's next rows asked for ahead (FetchAhead): for which cursor,
  // and their answer on its way in the pipeline.
  struct Ahead {
    std::string cursor;
    Pending sent;
  } ahead_;
  // The statements sent ahead (Send), outside the run's transaction:
  // sent in one pipeline not yet ended, their tickets in the order sent (0
  // for one dropped on its way), and their answers taken in.
  struct RunsAhead {
    bool open = false;
    // Opened inside the run's transaction (a cursor's rows alone go then),
    // and opened with cursors to close or statements to free still to be
    // settled (a statement that wants them settled first waits for its end).
    bool in_run_tx = false;
    bool unsettled = false;
    // Ended (the synchronisation sent) and its first `read` answers taken
    // in: the rest follow as the server sends them (TakeAheadThrough).
    bool synced = false;
    std::size_t read = 0;
    bool counted = true;  // every statement it holds a ticket for was sent
    Status failed;        // the first failure among the answers taken in
    std::vector<int> tickets;
    std::unordered_map<int, Result> answers;
    // The statements prepared in the pipeline, by the ticket of their
    // preparation: forgotten if it fails.
    std::unordered_map<int, std::string> prepares;
  } runs_ahead_;
  std::size_t runs_ahead_sent_ = 0;  // bytes of values the open pipeline sent
  // The reads asked for ahead (AskRead): by their text and values, their
  // answer (of any table: it stands by the rule of pending.h).
  struct Asked {
    std::string question;
    Pending answer;
  };
  std::vector<Asked> asked_;
  static constexpr std::size_t kMostAsked = 8;
  void DropStaleAsked();
  int next_ticket_ = 0;
  // The statements prepared: by text (and parameter count) their name and
  // how many hold it; by name their text.
  struct Prepared {
    std::string name;
    int users = 0;
  };
  std::unordered_map<std::string, Prepared> prepared_;
  std::unordered_map<std::string, std::string> text_of_;
  // DeclareCursor's steps. The declaration a cursor takes: its name's, and
  // the texts that declare it and fetch its first rows.
  struct Declaration {
    std::string declare, fetch;
  };
  Declaration NewDeclaration(const std::string& sql, int first_rows, std::string& name);
  // The commands that declare a cursor, in the order they go, written once
  // for both ways of sending them: the own transaction's BEGIN, the
  // planner's setting for every row around the declaration, the
  // declaration, its first rows.
  struct CursorStep {
    enum Kind { kBegin, kSetting, kDeclare, kFetchFirst } kind;
    std::string text;
  };
  std::vector<CursorStep> DeclareSteps(const Declaration& d, bool begin, bool every_row, bool first) const;
  // The declaration's values, bound to it.
  struct CursorValues {
    int n;
    const char* const* values;
    const int* lengths;
    const int* formats;
  };
  // The steps sent in one pipeline and their answers taken at once, or
  // sent one by one the plain way (without a pipeline: its BEGIN is
  // Settle's, its settings are not sent), each answering for its cursor.
  Status DeclarePipelined(const std::vector<CursorStep>& steps, const CursorValues& v, std::string& name,
                          Result* first);
  Status DeclarePlain(const std::vector<CursorStep>& steps, const CursorValues& v, std::string& name,
                      int first_rows, Result* first);
  // A cursor declared: the own transaction's where one is open.
  void CursorDeclared(const std::string& name);
};

}  // namespace tv::data::pg
