#pragma once
// Views: a primary file walked in a key's order, files joined to it (and to
// each other) by key, filters held under ids, ranges on key components and
// orders appended as text.
//
// Filters are parsed into expression trees. The parts SQL decides exactly
// become conditions of the primary file's read with their values bound as
// parameters (a filter's text never becomes SQL); the rest is evaluated
// here, over the files' record buffers and the thread's bound names. Every non-empty filter (each id's and
// the view's own) must hold for a row: they are one conjunction of separately parsed trees, so no filter can
// widen another. A filter or order that does not parse makes the view yield nothing and says why; it never
// falls back to "no filter".
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/value.h"
#include "platform/data/file.h"
#include "platform/data/sorted_rows.h"
#include "platform/expr/bind.h"
#include "platform/expr/expression.h"
#include "platform/expr/order.h"

namespace tv::data {

class View {
 public:
  static constexpr int kPrimary = 0;

  explicit View(File& primary);
  ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;

  // Joins `file` to an earlier member (`parent`) by `key` of `file`. The key's
  // leading components take the parent's `link` fields, in order; with no
  // link fields given, each component takes the parent's field of the same
  // name. An outer join keeps a row whose file has no match (with that
  // file's buffer blank); an inner join drops it. A key that is unique and
  // fully linked fetches one record; otherwise every matching record makes a
  // row of its own. Answers the member's number, or -1 (and LastError) when
  // the key or a link field is unknown.
  int Join(File& file, std::string_view key, std::vector<std::string> link = {}, bool inner = false,
           int parent = kPrimary);
  // Gives a joined member a second link: fields of an earlier member `from`
  // (one per link field) that it links by when its own link fields are all
  // blank (zero or spaces): a costing line without a department of its own
  // takes its material's. False (and LastError) for an unknown member or
  // field, a `from` not before the member, or a count unlike the link's.
  bool JoinElse(int member, int from, const std::vector<std::string>& link);
  // Makes a joined member a to-one join: of the records matching its
  // parent's row only the first in its key's order joins, so a parent row is
  // never repeated for the member. False for the primary or an unknown member.
  bool JoinToOne(int member);

  // Order: a key of the primary file (empty: its primary key), then the
  // appended order texts, which decide (the key breaks their ties).
  bool SetOrderKey(std::string_view key);
  void AppendOrder(std::string_view order_text);
  void ClearOrder();

  // One filter per id; setting an id again replaces it, an empty (blank) text
  // removes it. The empty id is the view's own filter.
  void SetFilter(std::string_view text, std::string_view id = {});
  // A filter that may name only the labels given (any case): a query a user
  // composed is held to the fields offered to them. Naming anything else
  // makes Open fail, so the view yields no rows rather than all.
  void SetFilter(std::string_view text, std::string_view id, const std::vector<std::string>& allowed);
  std::string GetFilter(std::string_view id = {}) const;
  void ClearFilters();

  // Rows whose field lies between low and high, inclusive. A range on the
  // leading components of the order key narrows the read itself; any other
  // is checked row by row, and one on the field another key of the primary
  // file leads with bounds the read through that key as well (the order
  // stays the order key's).
  bool AddRange(std::string_view field, Value low, Value high);
  bool AddRange(std::string_view field, Value value) { return AddRange(field, value, value); }
  void ClearRanges();

  // Narrowed reads: from the next Open each member loads only the fields the
  // view's filters, orders, ranges and joins read, the fields `used` names
  // (what the caller reads of the rows: a report's controls, a record step's
  // fields) and its primary key; the rest of its buffer stays blank. An
  // outer join that gives a row one record at most, of which nothing is
  // read (nor by the members joined to it), is not read at all: its buffer
  // stays blank through the run. Close
  // completes the rows left in the buffers, and anything that writes a row
  // completes it first (File::Complete). Only a caller that knows every field
  // it reads may narrow. ReadWholeRecords goes back to whole rows.
  void ReadFields(std::vector<FieldRef> used);
  void ReadWholeRecords();
  bool Narrowed() const { return narrow_; }

  // Compiles the filters and orders and starts the walk. False when a text
  // is invalid or the read cannot start: the view then yields nothing, and
  // LastError() (and the error handler) say why.
  bool Open();
  // Ends the walk; the members' buffers are left whole (a row read narrowed
  // is completed), as a procedure expects them after a view. Without
  // `complete`, for a walk opened again at once (a list read afresh, a
  // process started over), whose first row takes the buffers: a row left
  // narrowed is completed when the view closes for good.
  void Close(bool complete = true);
  // The members' buffers holding a row read narrowed, completed: all of
  // them, or those of `files` alone.
  void CompleteMembers();
  void CompleteMembers(std::span<const File* const> files);
  bool IsOpen() const { return open_; }
  // The next row into the buffers. False at the end, and after any failure.
  bool Next();

  // Rows of the primary file, for the progress estimate (not the filtered count).
  std::int64_t Records();
  // Once open: the rows the walk will take as far as the database decides
  // them (the range, bounds and conditions of the primary file's read, in
  // one count); exact when the view sorted its rows itself. Filters left to
  // the view and joins that repeat or drop a row are not counted. -1 when
  // not open or the count fails.
  std::int64_t Selected();
  // The progress bar's total once open, at no full read: the rows sorted
  // here, counted; where the primary file's read has conditions and neither
  // a key range nor bounds (an index) to narrow them, the count estimated
  // from a sample of the table (File::EstimatedCount), and so a range or
  // bounds that take most of the table; a narrower one's counted by the
  // walk's own statement as it reads them, before the first row is handed
  // out (ScanSpec::total); else Selected(). -1 when there is none.
  std::int64_t ProgressTotal();
  // Whether a key of the primary file leads with the field (a label).
  bool LeadsKey(std::string_view field) const;
  // The primary keys (each the primary file's primary key values) of the
  // rows the walk has read ahead and not yet handed out, in the walk's
  // order, `most` at most: a caller that reads records of its own for each
  // row (an item's balances) reads them for these rows together. Empty
  // where the walk reads nothing ahead (on an embedded database).
  std::vector<std::vector<Value>> PrimaryKeysAhead(std::size_t most) const;
  // From the next Open, a walk on a server reads its primary rows a batch
  // ahead even when no join fetches records for them, for a caller that
  // asks for PrimaryKeysAhead.
  void LooksAhead(bool on) { looks_ahead_ = on; }
  // From the next Open, the walk feeds a list shown a page at a time (a
  // browse): on a server it reads `rows` primary rows first, and more only
  // as the walk reaches them. 0: a walk of every row, read in growing
  // batches ahead of it.
  void FirstRows(int rows) { first_rows_ = rows > 0 ? rows : 0; }
  std::int64_t RowsRead() const { return rows_read_; }

  // Further names filters may read after the members' fields (the fields of
  // a parent view, for a child query). The table must outlive the view's use.
  void AddScope(const expr::BindTable& table);
  void ClearScopes() { scopes_.clear(); }
  // The names filters may use: every named field of every member, by label.
  const expr::BindTable& Fields() const { return fields_; }
  File& Member(int index) const;
  int Members() const { return static_cast<int>(members_.size()); }

  // Filters and ranges that SQL decides exactly (a field against a literal or
  // a bound value, and AND, OR, NOT of those) become conditions of the
  // primary file's read; the rest is evaluated here. Off: everything is
  // evaluated here (to compare the two). Conditions pushed by the last Open:
  void PushFilters(bool on) { pushdown_ = on; }
  // Reads the whole walk at Open and hands its rows out from memory, so that
  // no read of the view stays open between rows: a caller that writes
  // between rows (another program's write lock to wait out) needs that, as a
  // read left open keeps the database from waiting for the lock.
  void ReadAhead(bool on) { read_ahead_ = on; }
  // The memory the rows a view sorts itself (or reads ahead) may take
  // before they go to a temporary file in sorted runs, merged as the rows
  // are handed out (SortedRows): the same rows in the same order either way.
  void SortBudget(std::size_t bytes) { sort_budget_ = bytes; }
  int PushedConditions() const { return pushed_; }

  bool Failed() const { return failed_; }
  const std::string& LastError() const { return last_error_; }
  const std::optional<expr::Error>& LastExprError() const { return last_expr_error_; }
  // Called once per failure with the text that a message box should show.
  void SetErrorHandler(std::function<void(const std::string&)> handler) { on_error_ = std::move(handler); }

 private:
  struct Node;
  struct Range {
    FieldRef ref;
    int component = -1;  // index in the order key, -1 when not a leading component
    Value low, high;
  };
  struct Compiled;

  void BindMemberFields(File& f);
  // The steps of Open, in their order: the filters and orders compiled
  // against the view's names (`scope` filled); the primary scan's range on
  // the order key and the bounds of other keys; the filters and ranges SQL
  // decides moved into the scan; each member's read set; whether the scan
  // sorts (the rest sorted here, after the walk); and the joins' ways of
  // reading ahead for the run.
  bool CompileFilters(Compiled& c, expr::Scope& scope);
  ScanSpec KeyRange(Compiled& c) const;
  void PushDown(Compiled& c, ScanSpec& spec, std::vector<FieldRef>& pushed_fields);
  void NarrowReads(const Compiled& c, const std::vector<FieldRef>& pushed_fields, ScanSpec& spec);
  bool ChooseSort(Compiled& c, const expr::Scope& scope, ScanSpec& spec) const;
  void PrepareJoins();
  void Fail(std::string message, std::optional<expr::Error> err = std::nullopt);
  bool StartMember(int k);
  bool StepMember(int k);
  bool NextJoined();
  bool Passes();
  bool Collect();
  // A mark of what is read now of every member's table (pg/read_mark.h).
  pg::ReadMark MembersMark() const;
  bool NextSorted();
  // The sorted rows on a server: handed out from batches fetched ahead.
  bool FillSortedBatch();
  bool NextBatched();
  // The primary rows on a server: read a batch ahead, with their joins'
  // records fetched together.
  bool NextPrimaryAhead();
  bool ReadPrimaryAhead();
  // The primary scan's next `batch` rows, packed; false where the scan
  // ended, its failure in `status`.
  bool ReadPrimaryRows(std::size_t batch, std::vector<File::Fetched>& rows, Status& status);
  // The batch after the one the walk hands out, read now, and the records
  // its direct joins link to asked of the server (File::FetchManyAhead), so
  // that the server reads them while the run works through the batch.
  void AskNextBatch();
  // Halfway through the batch handed out, the answers its direct joins were
  // asked for the batch after it are taken, and the records those link to
  // (a join through a joined record: the client of a row's header) asked in
  // turn: the next batch then starts with every join's records on the way,
  // rather than waiting on the server for the joins through others.
  void AskNextThrough();
  // The answers asked ahead for the next batch (its direct joins', or with
  // `through` those of the joins through them), taken in turn, each kept
  // while their mark stands; on a failure, what failed,
  // the answers after it left asked.
  Status TakeNextAsked(bool through);
  // The links of `rows` (packed primary rows) join n has not found, each
  // once: their values and their bytes as StartMember keys them; false on
  // a row that does not unpack. Read from the rows and the records found
  // for them as kept, where those keep them (LinkInKept); else each row is
  // put back, leaving the rows' records in the buffers.
  bool LinksNotFound(Node& n, const std::vector<File::Fetched>& rows, std::vector<std::vector<Value>>& keys,
                     std::vector<std::string>& bytes);
  // Where a join's link fields sit in the kept records it links through
  // (File::KeptAt): the join's in its parent's record, its parent's in the
  // grandparent's, up to the primary row, so that a batch's links are read
  // from the rows and their joins' records as kept, none of them put back
  // in a buffer. False where a record on the way is kept whole (packed),
  // leaves a link field out, or is not fetched ahead.
  struct KeptLink {
    struct Step {
      const Node* node = nullptr;
      std::vector<std::size_t> at;  // each link field's place in the parent's record
      std::size_t size = 0;         // the length of the parent's record
    };
    std::vector<Step> steps;  // from the join up to the one the primary links to
    // Whether `row` is kept as the primary's read keeps it (its places hold).
    bool Holds(const File::Fetched& row) const {
      return !steps.empty() && row.image.size() == steps.back().size;
    }
    // `link` (the join's link fields) pointed at their bytes in `record`,
    // the join's parent's record as kept.
    void Point(const std::vector<std::byte>& record, std::vector<FieldRef>& link) const {
      for (std::size_t i = 0; i < link.size(); ++i)
        link[i].addr = const_cast<std::byte*>(record.data() + steps[0].at[i]);
    }
  };
  bool LinkInKept(const Node& n, KeptLink& kept) const;
  // The record the join's link is read from for `row` (a kept primary row of
  // the length `kept` says), found through the members between; null where
  // one has no record for the row, as PlaceAhead finds none.
  const std::vector<std::byte>* KeptParent(const KeptLink& kept, const File::Fetched& row) const;
  // Into join n's records found, those fetched for the links `bytes`.
  void KeepFound(Node& n, std::vector<std::string>& bytes, std::vector<File::Fetched>& found);
  // The walk's rows, counted by the walk's own statement as it runs (`expected`:
  // about how many the sample says, or -1).
  std::int64_t TotalFromWalk(std::int64_t expected);
  // ProgressTotal's count or estimate.
  std::int64_t EstimatedTotal();
  // The most rows by the sample a walk on the database file carries its
  // count for (more take the sample's estimate).
  static constexpr std::int64_t kMostCarriedOnFile = 10000;
  // The walk's rows as a sample of the primary table estimates them, where
  // counting them would read most of it; -1 where it does not (a narrow
  // range: `narrow`, where given, then holds the sample's estimate of it).
  std::int64_t SampledTotal(std::int64_t* narrow = nullptr);
  // Puts into member k's buffer (and its parents') the record fetched
  // ahead for the primary row in the buffer; false when there is none.
  bool PlaceAhead(int k);
  // Whether a join links by one field of whole numbers of its parent to a
  // key whose leading field holds whole numbers.
  static bool LinksByWholeNumber(const File& parent, const Node& n);
  // Into a join's kept records (Node::many_ahead), what each primary row read
  // ahead links to; false on a failed read.
  bool ReadManyAhead(Node& n);
  // Puts back a row kept packed (File::FetchMany's form) into its file.
  // A row kept as KeepRow keeps it (the bytes a narrowed read loads, else the
  // packed record) into its file's buffer, and back.
  bool RecallRow(File& f, const File::Fetched& row, const std::shared_ptr<const ReadSet>& read);
  static void KeepRow(const File& f, const std::shared_ptr<const ReadSet>& read,
                      std::vector<std::byte>& image);
  // A primary row read ahead (ReadPrimaryRows) put back into the primary
  // file's buffer; its whole image into `image`.
  bool RecallPrimary(const File::Fetched& row);
  bool PrimaryImage(const File::Fetched& row, std::span<std::byte> image) const;
  std::vector<std::byte> unpacked_;
  // The order texts as the primary scan's sort terms, when every term is a
  // plain field that SQL sorts as its values compare, of the primary file or
  // of a file joined to it, directly or through such files, by a unique key
  // on whole numbers (one record a row).
  bool SqlSort(const expr::Scope& scope, ScanSpec& spec) const;
  // Bounds on the key of the primary file whose leading fields the filters
  // fix by equality and whose next field they or a range bound, as that
  // key's index holds them: a month of one type's rows is read alone. With
  // no such key, a key whose leading field they bound at both ends.
  void FixedKeyBounds(const Compiled& c, ScanSpec& spec) const;
  // Marks the members a narrowed run need not read (see Node::skipped),
  // given every field the run reads but the join links.
  void SkipUnread(const std::vector<FieldRef>& used);

  std::vector<std::unique_ptr<Node>> members_;
  bool looks_ahead_ = false;
  int first_rows_ = 0;
  expr::BindTable fields_;
  int order_key_ = -1;
  std::vector<std::string> order_texts_;
  std::map<std::string, std::string> filters_;  // id -> text
  using Labels = std::shared_ptr<const std::vector<std::string>>;
  std::map<std::string, Labels> allowed_;  // id -> upper-case labels it may name
  // The last list given per id and its upper-cased form: a caller that sets
  // the same list again for every open (a child query) does not pay for it.
  std::map<std::string, std::pair<std::vector<std::string>, Labels>> allowed_given_;
  // Filters compiled by earlier opens, by id, reused while their text, their
  // labels and the names they are read against stay the same.
  struct CompiledFilter;
  std::map<std::string, std::unique_ptr<CompiledFilter>> compiled_filters_;
  std::vector<const expr::BindTable*> scopes_;
  std::vector<Range> ranges_;
  bool narrow_ = false;
  std::vector<FieldRef> used_;
  bool pushdown_ = true;
  bool read_ahead_ = false;
  std::size_t sort_budget_ = SortedRows::kDefaultBudget;
  int pushed_ = 0;

  std::unique_ptr<Compiled> compiled_;
  bool open_ = false;
  bool started_ = false;
  bool failed_ = false;
  std::int64_t rows_read_ = 0;
  std::string last_error_;
  std::optional<expr::Error> last_expr_error_;
  std::function<void(const std::string&)> on_error_;
};

}  // namespace tv::data
