#pragma once
// What the sources of View (view.cpp, view_filter.cpp, view_walk.cpp,
// view_ahead.cpp, view_sort.cpp, view_total.cpp) share and no caller sees:
// a member's state in the walk, the filters compiled, and what an open
// view holds of its run.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/data/file.h"
#include "platform/data/sorted_rows.h"
#include "platform/data/view.h"
#include "platform/expr/ast.h"

namespace tv::data {

struct View::Node {
  File* file = nullptr;
  int parent = -1;
  int key = -1;
  std::vector<FieldRef> link;  // the parent's fields, one per leading key component
  // Taken when every link field is blank: fields of an earlier member.
  std::vector<FieldRef> link_else;
  int else_member = -1;
  // The fields the current row links by.
  const std::vector<FieldRef>& Link() const {
    if (link_else.empty()) return link;
    for (const auto& r : link)
      if (r.Get().ToBool()) return link;
    return link_else;
  }
  bool inner = false;
  bool unique_fetch = false;
  std::shared_ptr<const ReadSet> read;  // null: whole rows
  bool to_one = false;                  // only the first matching record joins
  // Not read in this run: an outer join that brings one record at most to a
  // row, of which nothing is read, changes no row, so it is left out of the
  // walk (its buffer stays blank).
  bool skipped = false;

  // Cursor over the rows that match the parent's current row.
  Scan scan;
  bool single_pending = false;
  bool any = false;
  bool null_done = false;
  // Under a parent that gave its row without a record: no record either, as
  // for a link that finds none (the parent's cleared link fields are no
  // value to look for: they would find a record linked to 0).
  bool orphaned = false;

  // What a unique fetch or a to-one join found during this run, by the bytes
  // of the parent's link fields: a list joins the same few departments or
  // clients to thousands of rows, and many rows link to none at all. An
  // empty image is a record found missing. Images are kept packed: a run
  // of documents joins thousands of wide records once each.
  struct Found {
    std::vector<std::byte> image;
    std::int64_t row = 0;
    bool ahead = false;  // fetched ahead, not yet used (fetch_ahead)
  };
  std::unordered_map<std::string, Found> found;
  std::vector<std::byte> unpacked;  // a found record, for its file's buffer
  // The entry `unpacked` holds, while it is in `found`: rows in a listing's
  // order link to the same record many times running.
  const Found* unpacked_from = nullptr;
  // The entry of `found` the last row's link found, and those link bytes,
  // while it is there: rows in a listing's order link to the same record
  // many times running, and a look-up by the bytes is a hash of them.
  Found* last_found = nullptr;
  std::string last_link;
  static constexpr std::size_t kMaxFound = 4096;
  // Where the file's own row cache answers the whole records let go here,
  // the memo keeps fewer: a run over years of rows holds what a run over one
  // does. A server's rows have no such cache: each record let go is asked for
  // again.
  static constexpr std::size_t kMaxFoundCached = 1024;
  // On a server, records of `found` fetched ahead for the primary rows read
  // ahead (View::ReadPrimaryAhead), not yet used (Found::ahead): they stand
  // by the rule of pg/read_mark.h (Compiled::primary_mark), else they are
  // dropped before their use. Whether `found` may hold any.
  bool fetch_ahead = false;
  bool any_ahead = false;

  // On a server, a join that may bring many records to a row (a currency
  // by its code) keeps what each link found, packed, so that rows sharing a
  // link wait on the server once, not once a row. It stands by the rule of
  // pg/read_mark.h (`many_mark`, of the member's table), else it is dropped
  // whole. A link with very many records is not kept.
  bool many_kept = false;
  using FoundList = std::vector<Found>;
  std::unordered_map<std::string, std::shared_ptr<const FoundList>> many;
  std::size_t many_records = 0;  // records held in `many`
  pg::ReadMark many_mark;
  std::shared_ptr<const FoundList> many_rows;  // the current row's records
  std::size_t many_next = 0;
  // Of those, a join from the primary file by one whole number that leads
  // its key (a job's sections): its records for the primary rows read ahead
  // come into `many` in one statement (File::FetchAllWithLeading), where a
  // walk per row waits on the server once a row.
  bool many_ahead = false;
  // Where `read` leaves the key's leading field out: the set it reads those
  // records through, the field then blanked as `read` leaves it.
  std::shared_ptr<const ReadSet> many_read;
  static constexpr std::size_t kMaxManyRecords = 16384;
  static constexpr std::size_t kMaxManyPerLink = 256;
};

struct View::CompiledFilter {
  std::string text;
  Labels allowed;
  std::vector<const expr::BindTable*> scopes;
  std::vector<std::uint64_t> generations;  // of the view's names, each scope and the thread's names
  expr::Expression expression;
};

struct View::Compiled {
  std::vector<expr::Expression> filters;
  expr::Order order;
  std::vector<Range> row_ranges;  // checked row by row
  Scan primary_scan;
  // The primary scan's range, bounds and conditions: what Selected counts.
  ScanSpec count;
  // The primary scan as it was opened, on a server (TotalFromWalk).
  std::optional<ScanSpec> walk;

  // Rows collected for an order text, sorted: the sort key and, per member,
  // the primary key values to fetch it again (none for a blank outer member)
  // and, on a server, a narrowed member's record as the walk read it
  // (TakeSortedMember), put back as the row is handed out while
  // `collected_mark` stands (pg/read_mark.h): no second read of it.
  std::unique_ptr<SortedRows> rows;
  std::string payload;
  std::vector<Value> values;
  bool sorted = false;
  pg::ReadMark collected_mark;
  bool all_kept = false;  // every member's records go through the sort

  // On a server, the sorted rows' records are fetched a batch of rows at a
  // time, each member's in one statement (File::FetchMany), rather than one
  // exchange with the server a member and a row. The rows taken from `rows`
  // and not yet handed out, with each member's primary key values (none
  // for a blank outer member) and what the batch's fetch found.
  struct Ahead {
    std::vector<char> blank;               // per member
    std::vector<std::vector<Value>> keys;  // per member
    std::vector<File::Fetched> kept;       // per member, as the walk read it (no image: not kept)
    std::vector<File::Fetched> found;      // per member, when fetched in the batch
    std::vector<char> fetched;             // per member: `found` holds its answer
  };
  bool batched = false;
  std::vector<Ahead> ahead;
  std::size_t ahead_next = 0;
  std::size_t batch = 0;         // rows the next batch takes
  pg::ReadMark batch_mark;       // taken as the batch was fetched (pg/read_mark.h)
  std::vector<char> one_by_one;  // per member: its key is not fetched in batches
  // Per member fetched one at a time: what its fetches found during this
  // batch, by the key's values (encoded), so that rows of the batch that
  // share a record (a sales rep's, a currency's) wait on the server once.
  std::vector<std::unordered_map<std::string, File::Fetched>> one_found;

  // On a server, the primary rows read ahead of the walk, so that the
  // records the joins fetch by key for them come in one statement a join
  // (Node::fetch_ahead) rather than one a row; the walk takes them in turn.
  bool primary_ahead = false;
  bool looks_ahead = false;  // for a caller of PrimaryKeysAhead (View::LooksAhead)
  std::vector<File::Fetched> primary_rows;
  std::size_t primary_next = 0;
  std::size_t primary_batch = 0;
  int first_rows = 0;  // a list's page (View::FirstRows), as the walk opened
  bool primary_done = false;
  // The walk's failure past primary_rows: said once the rows before it are
  // out, as a walk a row at a time says it.
  Status primary_failed;
  pg::ReadMark primary_mark;  // of the members' tables, as their records were fetched ahead
  // The batch after primary_rows, read while the walk hands those out
  // (View::AskNextBatch), with what its direct joins asked of the server
  // then, and a mark taken at the asking: the answers are used while it
  // stands (pg/read_mark.h).
  struct NextBatch {
    bool held = false;
    std::vector<File::Fetched> rows;
    bool done = false;
    Status status;  // the scan's failure after the rows
    struct Asked {
      std::size_t member = 0;
      File::ManyAhead many;
      std::vector<std::string> bytes;  // the links asked for, as StartMember keys them
    };
    std::vector<Asked> asked;
    pg::ReadMark mark;
    // The direct joins' answers taken halfway (AskNextThrough), and what the
    // joins through them were asked then, with a mark taken then.
    bool through = false;
    std::vector<Asked> through_asked;
    pg::ReadMark through_mark;
    Status through_status;
  } next;
};

// A field of one column of whole numbers: what a sort's join links by.
inline bool WholeNumber(const FieldDef& f) {
  return f.storage == Storage::Integer && f.Elements() == 1 && f.columns.size() == 1;
}

}  // namespace tv::data
