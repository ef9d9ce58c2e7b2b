// A view's walk: nested loops over the members' rows in join order, each
// join's rows for its parent's row (a scan, a fetch, or what was kept or
// read ahead), the rows that pass handed out by Next.
#include <algorithm>
#include <cstring>

#include "platform/data/database.h"
#include "platform/data/packed_image.h"
#include "platform/data/pg/connection.h"
#include "platform/data/row_cache.h"
#include "platform/data/view.h"
#include "platform/data/view_internal.h"
#include "platform/expr/compare.h"

namespace tv::data {

// Readies member k's rows for the row its parent now stands on; StepMember then hands them out.
// They come from one remembered record (single_pending), a kept list (many_rows) or an open scan.
// Finding no match still returns true: false means Fail was called and the walk must stop.
bool View::StartMember(int k) {
  Node& n = *members_[static_cast<std::size_t>(k)];
  n.any = false;
  n.null_done = false;
  n.single_pending = false;
  if (n.skipped) return true;
  n.scan = Scan();
  const Node* parent = n.parent > kPrimary ? members_[static_cast<std::size_t>(n.parent)].get() : nullptr;
  // The parent itself had no match and its fields were cleared, so a lookup with those fields
  // could find an unrelated record. An orphaned member reads nothing and leaves StepMember to give
  // its empty row.
  n.orphaned = parent && parent->null_done && !parent->any;
  if (n.orphaned) return true;
  if (n.unique_fetch || n.to_one) {
    // The link fields' bytes decide the values bound, so equal bytes find the
    // same record (a second link's marked apart).
    const auto& link = n.Link();
    std::string link_bytes(&link == &n.link ? 0 : 1, '\x01');
    for (const auto& r : link) link_bytes.append(static_cast<const char*>(r.addr), r.size);
    // Neighbouring parent rows often share a link, so the last entry is compared before the map is
    // searched.
    Node::Found* hit = n.last_found && n.last_link == link_bytes ? n.last_found : nullptr;
    if (!hit)
      if (auto at = n.found.find(link_bytes); at != n.found.end()) {
        hit = &at->second;
        n.last_found = hit;
        n.last_link = link_bytes;
      }
    if (hit) {
      hit->ahead = false;
      // An empty image is a remembered miss: no record has this link, and the walk learns that
      // without asking the file again.
      n.single_pending = !hit->image.empty();
      if (n.single_pending && n.read) {
        if (n.file->RecallKept(hit->image, hit->row, n.read)) return true;
      } else if (n.single_pending) {
        // n.unpacked may still hold this very entry from the last parent row, and then it is not
        // unpacked again.
        if (n.unpacked_from != hit) {
          n.unpacked.resize(n.file->schema().size);
          n.unpacked_from = UnpackImage(hit->image, n.unpacked) ? hit : nullptr;
        }
        if (n.unpacked_from) {
          n.file->Recall(n.unpacked, hit->row, n.read);
          return true;
        }
      } else {
        return true;
      }
      // The kept image could not be put back, so it is dropped and the record is read afresh
      // below. last_found goes first, as it points at the entry being erased.
      n.last_found = nullptr;
      n.found.erase(link_bytes);
    }
    std::vector<Value> values;
    values.reserve(link.size());
    for (const auto& r : link) values.push_back(r.Get());
    Status st;
    if (n.unique_fetch) {
      st = n.file->Fetch(n.key, values, n.read);
    } else {
      // The first record in the key's order, from a scan of the parent's matches.
      ScanSpec spec = ScanSpec::ByKey(n.file->schema().keys[static_cast<std::size_t>(n.key)]);
      spec.low = values;
      spec.high = values;
      spec.read = n.read;
      Scan scan = n.file->OpenScan(spec);
      st = scan.Next()          ? Status{}
           : scan.status().ok() ? Status::Of(Err::NotFound, n.file->schema().file)
                                : scan.status();
    }
    n.single_pending = st.ok();
    // NotFound is an ordinary answer, stored below with an empty image; any other status ends the
    // walk.
    if (!st.ok() && st.code != Err::NotFound) {
      Fail("Cannot read " + n.file->schema().file + ": " + st.message);
      return false;
    }
    const RowCache* rows = n.file->shared_database() ? n.file->shared_database()->row_cache() : nullptr;
    const bool cached = n.unique_fetch && !n.read && rows && rows->Enabled();
    // A full map is emptied whole rather than entry by entry. unpacked_from points into it and
    // must be cleared too, or a new entry at the same address would pass for one already unpacked.
    if (n.found.size() >= (cached ? Node::kMaxFoundCached : Node::kMaxFound)) {
      n.found.clear();
      n.any_ahead = false;
      n.unpacked_from = nullptr;
    }
    n.last_link = link_bytes;
    Node::Found& kept = n.found[std::move(link_bytes)];
    n.last_found = &kept;
    if (st.ok()) {
      KeepRow(*n.file, n.read, kept.image);
      kept.row = n.file->CurrentRow();
    }
    return true;
  }
  n.many_rows.reset();
  std::string link_bytes;
  if (n.many_kept) {
    // Kept lists count only while the file's mark stands. The new mark is taken before any list is
    // read under it.
    if (!n.many_mark.Stands()) {
      n.many.clear();
      n.many_records = 0;
      n.many_mark = n.file->Mark();
    }
    const auto& link = n.Link();
    link_bytes.assign(&link == &n.link ? 0 : 1, '\x01');
    for (const auto& r : link) link_bytes.append(static_cast<const char*>(r.addr), r.size);
    if (auto hit = n.many.find(link_bytes); hit != n.many.end()) {
      // The list is shared, so emptying n.many later does not take it from the walk that is using
      // it.
      n.many_rows = hit->second;
      n.many_next = 0;
      return true;
    }
  }
  std::vector<Value> values;
  values.reserve(n.link.size());
  for (const auto& r : n.Link()) values.push_back(r.Get());
  ScanSpec spec = ScanSpec::ByKey(n.file->schema().keys[static_cast<std::size_t>(n.key)]);
  spec.low = values;
  spec.high = values;
  spec.read = n.read;
  n.scan = n.file->OpenScan(spec);
  if (!n.scan.status().ok()) {
    Fail("Cannot read " + n.file->schema().file + ": " + n.scan.status().message);
    return false;
  }
  // Where lists are not kept, the scan stays open and StepMember draws from it row by row.
  if (!n.many_kept) return true;
  // The link's records, read whole now: the walk hands them out in turn.
  auto rows = std::make_shared<Node::FoundList>();
  while (n.scan.Next()) {
    Node::Found& kept = rows->emplace_back();
    PackImage(n.file->buffer().first(n.file->schema().size), kept.image);
    kept.image.shrink_to_fit();
    kept.row = n.file->CurrentRow();
  }
  // Next returns false at the end and on an error alike. Checking here keeps a half-read list from
  // being stored as the link's full set.
  if (!n.scan.status().ok()) {
    Fail("Cannot read " + n.file->schema().file + ": " + n.scan.status().message);
    return false;
  }
  n.scan = Scan();
  // A list over the per-link limit still serves this parent row but is not remembered, so one
  // large group cannot push out all the others.
  if (rows->size() <= Node::kMaxManyPerLink) {
    if (n.many_records + rows->size() > Node::kMaxManyRecords || n.many.size() >= Node::kMaxFound) {
      n.many.clear();
      n.many_records = 0;
    }
    n.many_records += rows->size();
    n.many.emplace(std::move(link_bytes), rows);
  }
  n.many_rows = std::move(rows);
  n.many_next = 0;
  return true;
}

// Moves member k to its next row. False means it has run out or the view has failed, so callers
// that care must look at failed_.
bool View::StepMember(int k) {
  if (failed_) return false;
  if (k == 0) {
    if (compiled_->primary_ahead) return NextPrimaryAhead();
    bool ok = compiled_->primary_scan.Next();
    if (!ok && !compiled_->primary_scan.status().ok())
      Fail("Cannot read " + members_[0]->file->schema().file + ": " +
           compiled_->primary_scan.status().message);
    if (ok) ++rows_read_;
    return ok;
  }
  Node& n = *members_[static_cast<std::size_t>(k)];
  bool got = false;
  if (n.orphaned) {
    got = false;
  } else if (n.unique_fetch || n.to_one) {
    // The single record is given once; clearing the flag makes the next step report the end.
    got = n.single_pending;
    n.single_pending = false;
  } else if (n.many_rows) {
    got = n.many_next < n.many_rows->size();
    if (got) {
      const Node::Found& row = (*n.many_rows)[n.many_next++];
      n.unpacked.resize(n.file->schema().size);
      // The buffer now holds a list row, so it no longer matches any entry of n.found.
      n.unpacked_from = nullptr;
      if (!UnpackImage(row.image, n.unpacked)) {
        Fail("Cannot read back the records of " + n.file->schema().file);
        return false;
      }
      n.file->Recall(n.unpacked, row.row, n.read);
    }
  } else {
    got = n.scan.Next();
    if (!got && !n.scan.status().ok()) {
      Fail("Cannot read " + n.file->schema().file + ": " + n.scan.status().message);
      return false;
    }
  }
  if (got) {
    n.any = true;
    return true;
  }
  // With no matches an outer join steps true (fields cleared), then false; with two matches it
  // steps true, true, false. null_done stops the empty row from coming twice.
  if (!n.any && !n.inner && !n.null_done) {
    // An outer join without a match still gives its parent's row once.
    n.null_done = true;
    if (!n.skipped) n.file->ClearRead();
    return true;
  }
  return false;
}

// Nested loops over the members in join order: the deepest member moves
// first; a member that runs out moves its predecessor on and starts again.
bool View::NextJoined() {
  const int count = Members();
  int k;
  if (!started_) {
    started_ = true;
    if (!StepMember(0)) return false;
    k = 1;
  } else {
    // Backs up to the deepest member that still has a row; those after it start again below. With
    // members 0, 1 and 2, if 2 has run out and 1 moves on, only 2 is restarted. After a failure
    // each step returns false, so k reaches -1.
    k = count - 1;
    while (k >= 0 && !StepMember(k)) --k;
    if (k < 0) return false;
    ++k;
  }
  while (k < count) {
    if (!StartMember(k)) return false;
    if (StepMember(k)) {
      ++k;
      continue;
    }
    // Tested before backing up, so that a read error is not taken for a member without rows.
    if (failed_) return false;
    --k;
    while (k >= 0 && !StepMember(k)) --k;
    if (k < 0) return false;
    ++k;
  }
  return true;
}

bool View::Passes() {
  for (const auto& r : compiled_->row_ranges) {
    Value v = r.ref.Get();
    // Both ends belong to the range: with 5 to 10, the values 5 and 10 pass while 4 and 11 do not.
    if (expr::CompareValues(v, r.low) < 0 || expr::CompareValues(v, r.high) > 0) return false;
  }
  for (const auto& f : compiled_->filters) {
    expr::Error err;
    // False without a message is a row that does not match; with a message the filter itself
    // failed, and Next stops on failed_.
    if (!f.Holds(&err)) {
      if (!err.message.empty()) {
        Fail("Filter failed: " + err.Describe(), err);
      }
      return false;
    }
  }
  return true;
}

// Reads on past rows the filters reject, so one call may read many. False stands for both the end
// and a failure.
bool View::Next() {
  if (!open_ || failed_) return false;
  auto& c = *compiled_;
  if (!c.sorted) {
    while (NextJoined()) {
      if (Passes()) return true;
      if (failed_) return false;
    }
    return false;
  }
  return NextSorted();
}

}  // namespace tv::data
