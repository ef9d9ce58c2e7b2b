#pragma once
// The per-thread file object: a schema, the record buffer it fills, and the
// thread's connection. Everything that reads or writes a data file goes through
// it: fetch by key, key walks from a position, scans over a range, insert,
// update (the whole buffer, as fetched), delete, counts.
//
// Rows are decoded straight into the packed record buffer: one prepared SELECT
// per walk or scan, stepped row by row. Values reach the database only as
// bound parameters. The same file works on either driver (driver.h).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/fieldref.h"
#include "platform/core/value.h"
#include "platform/data/database.h"
#include "platform/data/driver.h"
#include "platform/data/read_set.h"
#include "platform/data/scan.h"
#include "platform/data/schema.h"

namespace tv::data {

class FetchMemo;
class File;
class RowCache;

// A value bound to an SQL statement set on a file. With a field (an index
// into the file's schema) the value goes in the form of that field's column,
// as the rows it is compared with hold it: a DATE's day number as the stored
// date, a DECIMAL exact, a text cut to the field. Without one it goes as it
// is: a whole number, a real, a decimal's text or a text.
struct SqlParam {
  Value value;
  int field = -1;
};

// While one lives on this thread, a prefetch (File::Prefetch, and
// File::PrefetchWalks by the leading values alone) whose records the memo
// lacks sends its statement ahead and returns false, waiting for nothing;
// the same prefetch asked later for the same records takes that answer
// instead of asking again (File::RunOrSend). A run that knows what it reads
// next asks for it while it works on what it has.
class PrefetchAhead {
 public:
  PrefetchAhead();
  ~PrefetchAhead();
  PrefetchAhead(const PrefetchAhead&) = delete;
  PrefetchAhead& operator=(const PrefetchAhead&) = delete;
  static bool Active();
};

class File {
 public:
  File(std::shared_ptr<const Schema> schema, std::span<std::byte> buffer);
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  const Schema& schema() const { return *schema_; }
  const std::shared_ptr<const Schema>& schema_ptr() const { return schema_; }
  std::span<std::byte> buffer() const { return buffer_; }

  // Field by label ("LBR:Code", "code"), element `element` of a dimensioned
  // field (0-based). Invalid FieldRef when unknown.
  FieldRef Field(std::string_view label, int element = 0) const;
  FieldRef Field(int index, int element = 0) const;
  int FindField(std::string_view label) const { return schema_->FindField(label); }
  int FindKey(std::string_view name) const { return schema_->FindKey(name); }

  // Opening creates the table and indexes when the database lacks them. The
  // file keeps the connection alive until it is closed.
  Status Open(std::shared_ptr<Database> db);
  // Opens on the database `open` is open on, over the same records, without
  // asking it about the table again (`open`'s own open did: on a server a
  // round trip each); else as Open does.
  Status OpenBeside(const File& open);
  void Close();
  // A key walk lets go of its statement, so that the connection holds no
  // read for it; its next step picks up after the row it last read.
  void Park();
  bool IsOpen() const { return db_ != nullptr; }
  Database* database() const { return db_.get(); }
  // A mark of what is read now of the file's table (read_mark.h); one that
  // never stands on the database file.
  pg::ReadMark Mark() const;
  const std::shared_ptr<Database>& shared_database() const { return db_; }

  // Blank record: STRING blanks, everything else zero.
  void Clear();
  // The same blank record, for a row that has none (a join without a match):
  // a buffer holding a row read through a set blanks only the set's fields,
  // its others being blank already, and has no row left to complete.
  void ClearRead();

  // The first row, in the key's order, whose leading key components equal
  // `values` (all components when `values` has as many). NotFound leaves the
  // buffer as it was. With a read set only its fields load.
  Status Fetch(int key, std::span<const Value> values, const std::shared_ptr<const ReadSet>& read = nullptr);
  // The same with the key's values taken from the buffer (the runtime's GET).
  Status Fetch(int key);
  // What Fetch(key, values, read) finds for each of `keys` (every one giving
  // all of the key's components), in one statement: a run on a server that
  // fetches rows one at a time waits on the server once a row. Each answer
  // is the buffer as that fetch would leave it (schema().size bytes,
  // packed: packed_image.h; with a read set, the bytes it loads, as KeepRead
  // keeps them) and the row, or no image for a key no record has. The buffer
  // and the current row are left to the caller to set (Recall, RecallKept). False, with
  // nothing read, where one statement does not serve: an embedded database
  // (its fetches wait on nothing), a key with other than whole numbers, a
  // value that is not one; `status` holds a failed read.
  struct Fetched {
    std::vector<std::byte> image;  // empty: no record
    std::int64_t row = 0;
  };
  bool FetchMany(int key, std::span<const std::vector<Value>> keys,
                 const std::shared_ptr<const ReadSet>& read, std::vector<Fetched>& out, Status& status);
  // FetchMany in two halves: its statement run on the server now
  // (Stmt::RunAhead), so that the server reads the records while the caller
  // works on, and its answer taken when wanted (TakeMany: the same answer
  // FetchMany gives then, the statement run afresh where the answer no
  // longer stands by pg/pending.h's rule, with a mark of the file's table).
  // False, with nothing asked, where it is not run ahead: FetchMany at the
  // use then.
  struct ManyAhead {
    std::string sql;          // empty: nothing to ask
    std::vector<Cell> binds;  // its values
    // Each distinct key asked for, by its values' bytes (KeyTuple), and its
    // answer's place; each asked key's place, in the order asked.
    std::unordered_map<std::string, std::size_t> wanted;
    std::vector<std::size_t> slot_of;
    std::shared_ptr<const ReadSet> read;
    int key = -1;
    bool all = false;                   // FetchAllWithLeading's rows, not FetchMany's answers
    bool following = false;             // FetchAllWithLeading's `following`
    std::vector<std::int64_t> leading;  // its leading values, rising, each once
    int run = 0;                        // the statement's run ahead (Stmt::RunsAhead)
    bool kept = false;                  // images as the read keeps them (KeepRead), not packed
  };
  bool FetchManyAhead(int key, std::span<const std::vector<Value>> keys,
                      const std::shared_ptr<const ReadSet>& read, ManyAhead& ahead);
  // What FetchManyAhead (or FetchAllWithLeadingAhead) asked for, as
  // FetchMany (FetchAllWithLeading) answers it; asked again where the
  // answer run ahead is no longer there.
  void TakeMany(ManyAhead& ahead, std::vector<Fetched>& out, Status& status);
  // What FetchManyAhead asked for is not wanted.
  void DropMany(const ManyAhead& ahead);
  // Every record whose key leads with one of `leading` (values of the key's
  // first component, a whole number), in the key's order, in one statement:
  // the records of a one-to-many member (an item's balances) for a batch of
  // rows, where a walk per row waits on the server once a row. Each answer
  // as FetchMany gives it. False, with nothing read, where one statement
  // does not serve (an embedded database, a key that does not lead with a
  // whole number, a value that is not one); `status` holds a failed read.
  // With `following`, the same statement also brings, for each of
  // `leading`, the first record after its records in the key's order (a
  // record of the next leading value the table holds, whichever it is), each
  // record once, all in the key's order: a walk of one leading value's
  // records reads that one last, as it ends at it. That asks a key whose
  // components are all whole numbers in rising order; else false, nothing read.
  // With `where` (not with `following`), only the records every condition
  // holds for, tested as a scan's conditions are (ScanSpec::where): a caller
  // that leaves records out by their fields is sent only those it keeps.
  bool FetchAllWithLeading(int key, std::span<const Value> leading,
                           const std::shared_ptr<const ReadSet>& read, std::vector<Fetched>& out,
                           Status& status, bool following = false,
                           std::span<const ScanSpec::Condition> where = {});
  // FetchAllWithLeading (without `following`) run ahead of its use, as
  // FetchManyAhead runs FetchMany; TakeMany takes its rows.
  bool FetchAllWithLeadingAhead(int key, std::span<const Value> leading,
                                const std::shared_ptr<const ReadSet>& read,
                                std::span<const ScanSpec::Condition> where, ManyAhead& ahead);

  // On a server whose fetch memo a run holds (fetch_memo.h): asks once, as
  // FetchMany does, for what Fetch(key, values, read) finds for each of
  // `keys`, and keeps each answer (a record or none) in the memo, so that
  // those fetches, by values or from the buffer, are answered without a round
  // trip each. The buffer and the current row stay as they were. False,
  // with nothing kept, where the memo is not held or one statement does not
  // serve, or where it was sent ahead (PrefetchAhead); `status` holds a
  // failed read (the fetches then ask themselves).
  bool Prefetch(int key, std::span<const std::vector<Value>> keys, const std::shared_ptr<const ReadSet>& read,
                Status& status);
  // On a server whose fetch memo a run holds: the key walks that start at
  // each of `leading` (SetFrom on a blank buffer holding the value in the
  // key's first component, through `read`) are asked at once, as
  // FetchAllWithLeading does with the records that follow, and each walk's
  // first batch is kept in the memo as far as it is known: the value's
  // records and the one after them. Such a walk (a document's lines, its
  // attachments, walked document after document) then reads those without
  // a round trip, and asks the server only for rows past them. The buffer and
  // the current row stay as they were. False, with nothing kept, where the
  // memo is not held or one statement does not serve. With `unique_key` (a
  // unique key of whole numbers) and whole rows, each record read also
  // answers its fetch by that key (a walk that collects ids, then fetches
  // each record by its id). With `then`, each walk starts at the value
  // followed by those of the key's next components (its others blank: a
  // walk of a job's items of one type, from a blank record holding the job
  // and the type); the key's other components may then be texts.
  bool PrefetchWalks(int key, std::span<const Value> leading, const std::shared_ptr<const ReadSet>& read,
                     Status& status, int unique_key = -1, std::span<const Value> then = {});

  // On a server, outside a run's fetch memo: what Set(key) followed by Next
  // reads first (the walk's first batch), and what Fetch(key) reads for the
  // key's values in the buffer, asked of the server now without waiting
  // (Stmt::AskAhead), so that reads which would each wait on the server in
  // turn (a login's) go to it together and that walk or fetch, made next
  // and unchanged meanwhile, takes the answer. Nothing else changes: no walk
  // is set, the buffer stays. False where nothing was asked (the embedded
  // database, a memo held, a walk set, a key whose values the buffer lacks).
  bool AskFirstBatchAhead(int key);
  bool AskFetchAhead(int key);

  // Key walks. Set positions before the first row in key order (or after the
  // last for Previous); SetFrom positions at the key values in the buffer, so
  // Next gives the first row at or after them and Previous the last row at or
  // before them. Next and Previous then step from the row last read.
  // With a read set the walk's rows load only its fields (a set that lacks
  // one of the key's fields is not used: the walk keeps its place by them).
  Status Set(int key, std::shared_ptr<const ReadSet> read = nullptr);
  Status SetFrom(int key, std::shared_ptr<const ReadSet> read = nullptr);
  Status Next();
  Status Previous();

  // An SQL statement set on the file: a SELECT over any tables, written with
  // ?1, ?2 ... for its values, which are bound (`params`, in order) and never
  // written into its text. It runs at once, so an error (a statement the
  // server refuses, a lost connection) is answered here and nothing is read.
  // Its rows then come through Next() into the record buffer, each column
  // into the field of its name (a trailing "_" ignored: Type_ is the Type
  // field); a field the statement does not select is blank, and "rowid", when
  // selected, makes the row the current one. Set, SetFrom and Close end it.
  Status SetSql(std::string_view sql, std::vector<SqlParam> params = {});
  bool HasSql() const;
  // The statement's text as set (for messages and the clipboard), empty when
  // none was set; SqlShown writes each value in as an SQL literal, for people
  // to read: it is never run.
  const std::string& SqlText() const { return sql_text_; }
  std::string SqlShown() const;

  // A scan must end before its file is closed or destroyed.
  Scan OpenScan(const ScanSpec& spec);

  // Insert the buffer as a new row. A zero autonumber field gets the next
  // number, and so does one still holding the number PrimeAutoNumber put
  // there: that number was read before the insert's lock, so another writer
  // may have taken it meanwhile. A number the caller set itself is kept.
  Status Insert();
  // Inserts `count` new rows as Insert would one after the other, `fill(i)`
  // setting the buffer for the i-th (from a cleared buffer, as Clear leaves
  // it). On a server they go in a few statements, their numbers taken under
  // one lock of the table; on the file, one transaction. No row is current
  // afterwards.
  Status InsertMany(std::size_t count, const std::function<void(std::size_t)>& fill);
  // Puts the next autonumber into the buffer (nothing is reserved: a primed
  // record that is never inserted gives its number back). The insert takes
  // the number again under its lock, so the buffer then holds the row's own.
  Status PrimeAutoNumber();
  // Writes back over the row last read the fields whose bytes the run changed
  // since it read (or last wrote) the row, in one statement, so that what
  // other clients of the database wrote to the other fields meanwhile, and
  // what a field could not hold whole when it was read (a longer text, a
  // character outside the code page), stays as stored. NotAvailable when no
  // row is current or the row is gone.
  Status Update();
  // The fields given (indexes into Schema::fields) alone, each written as
  // the buffer holds it, whatever the row was read as (another user may
  // have changed it since: a stamp is written whole); a change the run made
  // to any other field of the buffer is not written.
  Status Update(std::span<const int> fields);
  // Inside a transaction on a server: Update(fields), but what it writes is
  // kept (the buffer's image takes it at once) and sent by WriteKeptUpdates
  // with the other rows kept that change the same columns, one statement for
  // each such group, each row with its own values (bound, one parameter for
  // the group): a run's stamps, each with its own time, go in together,
  // their rows locked first in the order of their ids. Elsewhere,
  // Update(fields) itself. The rows' writes reach
  // the server in the order they were made: an update or delete of a row
  // whose update is kept sends the kept updates first; a row's update kept
  // again (a stored payment link after its stamp) joins the rest where its
  // group goes in after the row's earlier writes, and else sends them first.
  Status UpdateLater(std::span<const int> fields);
  // Sends the kept updates, before the transaction ends: the rows kept that
  // another user deleted meanwhile are added to `gone`. After a failed
  // statement the rest are not sent. What a write sent early (above) found
  // is answered here.
  Status WriteKeptUpdates(std::vector<std::int64_t>& gone);
  // Sets a text field to `cp1252` whole: a text longer than the field holds is
  // refused with an error naming the field, and the buffer keeps what it had.
  Status PutText(int field, std::string_view cp1252);
  Status Delete();
  std::int64_t Records(Status* status = nullptr);
  // Rows within a scan's range and bounds that meet its conditions (its
  // order, sorts and read set do not matter here).
  std::int64_t Count(const ScanSpec& range, Status* status = nullptr);
  Status DeleteRange(const ScanSpec& range);
  // Count(range) estimated from a sample of the table (a table that small
  // is counted whole), its rows tested by the range's own conditions: for a
  // progress total where the count would read every row of a large table
  // against conditions no index serves (the sample: Sample). -1 where
  // there is none (a statement the database refuses).
  std::int64_t EstimatedCount(const ScanSpec& range);
  // For a progress total of a range or bounds that may span most of a large
  // table (a whole period): the same sample tested by the range, its range
  // and bounds included, in one statement. Where the range and bounds alone
  // take a large share of the sampled rows, its count would read most of
  // the table, so the sample's estimate is the answer; a table the sample
  // reads whole answers its exact count. -1 where they take a small share
  // (the walk's own rows are few then) or where the database refuses it;
  // a range found to take a small share sets `narrow` (where given) to the
  // rows the part of the sample read estimates for it.
  std::int64_t WideRangeEstimate(const ScanSpec& range, std::int64_t* narrow = nullptr);

  // The row last read (its rowid), 0 when none.
  std::int64_t CurrentRow() const { return current_row_; }
  // Puts back a row read moments ago: `image` (the buffer as it stood after
  // that read, schema().size bytes) and its row, as if fetched again through
  // `read`. For readers that keep the few rows they read over and over.
  // Over a row read through the same set only the bytes outside its unread
  // fields are copied (those are blank in both).
  void Recall(std::span<const std::byte> image, std::int64_t row,
              std::shared_ptr<const ReadSet> read = nullptr);
  // The row just read through `read` (not null) in short: the bytes of the
  // ranges a row read through it holds, one after another, the unread
  // fields' left out (a wide record read for a few fields keeps those few).
  void KeepRead(const ReadSet& read, std::vector<std::byte>& out) const;
  // Puts such a row back as Recall puts back its whole image; false where
  // `kept` is not one (its length is not the ranges').
  bool RecallKept(std::span<const std::byte> kept, std::int64_t row,
                  const std::shared_ptr<const ReadSet>& read);
  // A whole record's image (schema().size bytes) as a read through `read`
  // leaves it: the fields the read does not load hold what it leaves in
  // them (their blanks, or the unread mark: platform/core/unread.h).
  void LeaveUnread(const ReadSet& read, std::span<std::byte> image) const;
  // The whole image of such a row, its unread fields blank (schema().size
  // bytes in `image`); false where `kept` is not one.
  bool ImageOfKept(std::span<const std::byte> kept, const ReadSet& read, std::span<std::byte> image) const;
  // Where, in such a row, the bytes of `field` (a reference into this
  // file's buffer) are, so that a reader of a few fields of many kept rows
  // takes them without putting each row back; false where the field is not
  // this buffer's or `read` leaves it out. `size`: the length of such a row.
  bool KeptAt(const ReadSet& read, const FieldRef& field, std::size_t& at, std::size_t& size) const;

  // The read set of the fields whose bytes any of `used` covers (references
  // into other buffers are ignored), plus the primary key's fields; every
  // field while WholeReadsForced().
  std::shared_ptr<const ReadSet> ReadSetFor(std::span<const FieldRef> used) const;
  // The read a fetch, a key walk or a read ahead takes when it names none
  // (null, the default: the whole record): a run that reads a file's records
  // for only some of its fields states them once for every read of the file,
  // its helpers' fetches and walks included. Set it back to null when the run ends.
  // A set of the same fields as the one held leaves that one (and the
  // statements and read-ahead made for it); answers whether the read changed.
  bool SetRunRead(std::shared_ptr<const ReadSet> read);
  const std::shared_ptr<const ReadSet>& RunRead() const { return run_read_; }
  // Whether the buffer holds a row read through a read set, not yet completed.
  bool Partial() const { return partial_ != nullptr; }
  // That read set (null: the buffer's row is whole), so that a row kept as
  // the buffer holds it is put back as read (Recall).
  const std::shared_ptr<const ReadSet>& BufferRead() const { return partial_; }
  // Loads the fields a narrowed read left blank from the current row, so the
  // buffer holds the whole record. A field set since the read (no longer
  // blank) keeps its new value. Nothing to do for a whole row.
  Status Complete();
  // The same for the fields whose bytes any of `used` covers alone: the
  // buffer stays narrowed, through a read that holds them too. Nothing to do
  // where the read holds them all.
  Status Complete(std::span<const FieldRef> used);

  // The last operation's outcome, as ERRORCODE()/ERROR() report it.
  const Status& LastStatus() const { return last_; }

 private:
  friend class Scan;
  struct Walk;
  Status Done(Status s);
  template <typename Binder>
  Status FetchWith(int key, std::size_t n, const std::shared_ptr<const ReadSet>& read, Binder bind);
  template <typename Binder>
  Status FetchCached(RowCache& rows, int key, std::size_t n, const std::shared_ptr<const ReadSet>& read,
                     Binder bind);
  static bool KeptThroughCache(const RowCache& rows, const ReadSet& read);
  template <typename Binder>
  Status FetchMemoized(FetchMemo& memo, int key, std::size_t n, const std::shared_ptr<const ReadSet>& read,
                       Binder bind);
  // Column 0 is rowid, then the stored columns of every field, or of the
  // read set's fields. A value a field cannot hold is an error naming it.
  Status LoadRow(Stmt& stmt, const std::shared_ptr<const ReadSet>& read);
  // The decoding of LoadRow into `record` (a buffer of the schema's size),
  // which it leaves as the row's for `read`'s fields (every stored field's
  // without one), `columns` the columns after rowid; touches no file.
  static Status DecodeRow(const Schema& schema, const ReadSet* read, std::size_t columns, Stmt& stmt,
                          std::vector<ColumnView>& views, std::byte* record, std::int64_t& row);
  // KeepRead of the row in `record`.
  static void KeepReadOf(const std::byte* record, const ReadSet& read, std::vector<std::byte>& out);
  // The fields whose bytes any of `used` covers, as flags by field (the
  // references into other buffers ignored), and the read set of the fields flagged.
  void MarkCovered(std::span<const FieldRef> used, std::vector<bool>& wanted) const;
  std::shared_ptr<const ReadSet> ReadSetOf(const std::vector<bool>& wanted) const;
  // Loads the stored `fields` of the current row beside the buffer and puts
  // those still blank in it (a field set since the read keeps its value),
  // and their stored values in the image.
  Status LoadUnread(std::span<const std::uint16_t> fields);
  // FetchMany's statement for `keys` and what it binds; false where one
  // statement does not serve.
  bool PlanMany(int key, std::span<const std::vector<Value>> keys, const std::shared_ptr<const ReadSet>& read,
                ManyAhead& plan) const;
  // The answers of FetchMany's statement, run, one per key planned.
  void ReadMany(Stmt& st, const ManyAhead& plan, std::vector<Fetched>& out, Status& status);
  // FetchAllWithLeading's statement and what it binds; false where one
  // statement does not serve (an empty `sql`: no value to ask for).
  bool PlanAll(int key, std::span<const Value> leading, const std::shared_ptr<const ReadSet>& read,
               bool following, std::span<const ScanSpec::Condition> where, ManyAhead& plan) const;
  // Its rows, run.
  void ReadAll(Stmt& st, const ManyAhead& plan, std::vector<Fetched>& out, Status& status);
  // The planned statement, its values bound; null with `status` where it
  // does not prepare.
  Stmt* BoundStatement(const ManyAhead& plan, Status& status);
  // The planned statement run ahead (Stmt::RunAhead); false where it is not.
  bool RunPlanAhead(ManyAhead& ahead);
  // `out` as the plan's answer holds it before any row (FetchMany's: one
  // empty answer a key), `status` cleared; true where the plan asks nothing.
  static bool NothingToAsk(const ManyAhead& plan, std::vector<Fetched>& out, Status& status);
  // The plan's rows from its statement run, as FetchMany or
  // FetchAllWithLeading gives them; RunPlan runs it now.
  void ReadPlan(Stmt& st, const ManyAhead& plan, std::vector<Fetched>& out, Status& status);
  void RunPlan(const ManyAhead& plan, std::vector<Fetched>& out, Status& status);
  // A prefetch's statement: its answer taken where the same statement was
  // sent ahead before (and the connection changed no rows since), else
  // sent ahead now while a PrefetchAhead is alive (false: nothing read),
  // else run and read now. `out` as FetchMany (FetchAllWithLeading) gives it.
  bool RunOrSend(ManyAhead& plan, std::vector<Fetched>& out, Status& status);
  // The most prefetches' statements a file keeps sent ahead.
  static constexpr std::size_t kMostSent = 32;
  void BlankUnread(const ReadSet& read);
  // A packed image (packed_image.h) of a row read through `read` (null:
  // whole) into the buffer, as unpacking it and taking the image would put
  // it, writing only the bytes the read loads; false where it is damaged.
  bool PutPacked(std::span<const std::byte> packed, const std::shared_ptr<const ReadSet>& read);
  void TakeImage(const std::vector<std::byte>& image, const std::shared_ptr<const ReadSet>& read);
  Stmt* KeyFetchStatement(int key, std::size_t n, const std::shared_ptr<const ReadSet>& read, Status& st);
  // The index such a fetch of `n` components reads alone, or "".
  std::string CoveringIndex(int key, std::size_t n, const ReadSet* read) const;
  Status StartWalk(int key, bool from_buffer, bool backward, std::shared_ptr<const ReadSet> read);
  Status Step(bool backward);
  Stmt* WalkStatement(Walk& w, bool backward, Status& status);
  std::vector<Cell> WalkPos(const Stmt& st) const;
  // PrefetchWalks' statement for walks that start at `start` (the key's
  // components after the first) from each of `values` (rising, each once):
  // each value's records at or after the start, then the first record of a
  // greater value, grouped by value in that order.
  bool PlanWalksFrom(int key, std::span<const std::int64_t> values, std::span<const Cell> start,
                     const std::shared_ptr<const ReadSet>& read, ManyAhead& plan) const;
  void BatchFromMemo(FetchMemo& memo);
  Status StepMemo(bool backward);
  Status StepSql();
  Status LoadSqlRow(Stmt& st);
  // A sample of the table for an estimated count: `from` the FROM of the
  // count (the table itself where the sample would read it whole) and
  // `share` the per cent of the table it reads, as SQL the count answers.
  // On a server about `pages` pages (TABLESAMPLE), the pages chosen by
  // `seed`, the same each time; on the database file about
  // a thousand rows, in runs of neighbours by row number spread evenly over
  // the table. False where the table cannot be asked.
  static constexpr int kSamplePages = 128;
  bool Sample(std::string& from, std::string& share, int pages, int seed) const;
  // The range on the order and the bounds as SQL, " WHERE ..." (empty when
  // none), and their parameters bound from 1 on; RangeParams counts them.
  std::string RangeWhere(const std::vector<KeyComponent>& order, const ScanSpec& spec) const;
  void BindRange(Stmt& st, const std::vector<KeyComponent>& order, const ScanSpec& spec) const;
  // The range's values, then the conditions' (ScanWhere's `where_values`) after them.
  void BindScan(Stmt& st, const std::vector<KeyComponent>& order, const ScanSpec& spec,
                const std::vector<const Cell*>& where_values) const;
  static int RangeParams(const std::vector<KeyComponent>& order, const ScanSpec& spec);
  // OpenScan's steps: the shape of a plain range scan (empty for any
  // other) and the statement of that shape given back, lent to `scan`; the
  // statement's text of any other scan, and its sort terms.
  std::string PlainScanShape(const ScanSpec& spec, const std::vector<KeyComponent>& order) const;
  bool LendIdleScan(const std::string& shape, const std::vector<KeyComponent>& order, const ScanSpec& spec,
                    Scan& scan);
  Status ScanSql(const ScanSpec& spec, const std::vector<KeyComponent>& order, std::string& sql,
                 std::string& uncounted, std::string& count, std::vector<const Cell*>& where_values) const;
  Status ScanSortTerms(const ScanSpec& spec, bool joined,
                       std::vector<std::pair<std::string, bool>>& terms) const;
  // The range and bounds, then the conditions, appended to `sql`; the
  // conditions' values (bound after the range's) into `where_values`. False
  // when a condition cannot be tested in SQL.
  bool ScanWhere(const std::vector<KeyComponent>& order, const ScanSpec& spec, std::string& sql,
                 std::vector<const Cell*>& where_values) const;

  std::shared_ptr<const Schema> schema_;
  std::span<std::byte> buffer_;
  std::shared_ptr<Database> db_;
  std::int64_t current_row_ = 0;
  // The fields of `only` (every field when empty) whose bytes differ from the
  // image, in rising order; a narrowed row is completed first when need be.
  Status ChangedFields(std::span<const int> only, std::vector<int>& changed);
  // UpdateLater's rows by the columns they change: the columns' assignments
  // ("a" = ?1, ...) and names, the rows and each row's values, in the run's
  // transaction of that count.
  struct KeptUpdate {
    std::uint64_t transaction = 0;
    std::string set;
    std::vector<std::string> columns;
    std::vector<std::string> types;  // each column's (pg::ValueType)
    std::vector<std::int64_t> rows;
    std::vector<std::vector<Cell>> values;  // each row's, as `rows`
  };
  std::vector<KeptUpdate> kept_updates_;
  // What the kept updates sent before WriteKeptUpdates found: the rows gone
  // and the first failure, which it answers.
  std::vector<std::int64_t> kept_gone_;
  Status kept_failed_;
  // Whether the open transaction's kept updates hold `row`, in the group
  // `from` or one begun after it (from the first group when not given).
  bool KeptRow(std::int64_t row) const { return KeptRow(row, kept_updates_.begin()); }
  bool KeptRow(std::int64_t row, std::vector<KeptUpdate>::const_iterator from) const;
  // Sends the kept updates now, ahead of a write of one of their rows.
  Status SendKeptEarly();
  Status SendKeptUpdates(std::vector<KeptUpdate>& kept, std::vector<std::int64_t>& gone);
  // Its steps: every kept row locked in the order of the ids, those found
  // answered in `present`, in rising order; one group's statement sent.
  Status LockKeptRows(const std::vector<KeptUpdate>& kept, std::vector<std::int64_t>& present);
  Status SendKeptGroup(const KeptUpdate& k, const std::vector<std::int64_t>& present,
                       std::vector<std::int64_t>& gone);
  std::shared_ptr<const ReadSet> partial_;  // the read set of the buffer's row; null when whole
  bool cleared_read_ = false;               // ClearRead blanked the buffer since partial_ was set
  void SetPartial(std::shared_ptr<const ReadSet> read) {
    partial_ = std::move(read);
    cleared_read_ = false;
  }
  const std::vector<std::byte>& Blank() const;
  // The buffer, its row and what an update compares it with, as a caller
  // left them, put back after reads that load rows into the buffer.
  struct HeldBuffer {
    explicit HeldBuffer(const File& f);
    void Restore(File& f) const;
    std::vector<std::byte> buffer;
    std::int64_t row;
    std::shared_ptr<const ReadSet> partial, image_read;
    std::vector<std::byte> image;
    bool cleared_read;
  };
  std::shared_ptr<const ReadSet> run_read_;  // SetRunRead's
  // Whether the buffer's row, read narrowed, holds every field of `key`: a
  // fetch or walk from its values then needs no completion first.
  bool KeyRead(int key) const;
  // The autonumber fields PrimeAutoNumber filled, each with the number it put
  // there; cleared by Clear and by an insert.
  std::vector<std::pair<std::size_t, std::int64_t>> primed_;
  // The current row as it was read or last written (schema().size bytes):
  // what an update compares the buffer with to find the fields the run changed.
  std::vector<std::byte> image_;
  // The read set whose unread fields the image holds blank (as partial_ does
  // for the buffer), so that a row read through it copies only the rest.
  std::shared_ptr<const ReadSet> image_read_;
  void Remember(const std::shared_ptr<const ReadSet>& read);
  Status WriteFields(std::span<const int> fields);
  std::unique_ptr<Walk> walk_;
  Status last_;
  // What a whole record's load reads and writes, made as the file is: the
  // select list "rowid, col, col, ...",
  // the stored elements of every field (the columns after rowid), and the
  // buffer's bytes the load writes (offset, length), all a row from the row
  // cache copies.
  struct WholeRecord {
    std::string select;
    std::size_t columns = 0;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> ranges;
  };
  static std::shared_ptr<const WholeRecord> WholeRecordOf(const std::shared_ptr<const Schema>& schema);
  std::shared_ptr<const WholeRecord> whole_;
  std::vector<ColumnView> views_;  // the row being loaded (LoadRow)
  std::string sql_text_;           // the statement set on the file, as set
  std::vector<SqlParam> sql_params_;
  struct StmtCache;
  std::unique_ptr<StmtCache> cache_;  // prepared fetch/insert/update statements
};

}  // namespace tv::data
