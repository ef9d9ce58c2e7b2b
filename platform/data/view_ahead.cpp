// The batch read-ahead of a view's joins on a server: primary rows read
// ahead of the walk, and the records their joins take fetched for the
// batch in one statement a join, the next batch asked while this one is
// handed out.
#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "platform/data/convert.h"
#include "platform/data/database.h"
#include "platform/data/packed_image.h"
#include "platform/data/pg/connection.h"
#include "platform/data/view.h"
#include "platform/data/view_internal.h"

namespace tv::data {

namespace {

// Primary rows of the first batch read ahead, and at most.
constexpr std::size_t kFirstPrimaryBatch = 64;
constexpr std::size_t kPrimaryBatch = 1024;

}  // namespace

bool View::RecallRow(File& f, const File::Fetched& row, const std::shared_ptr<const ReadSet>& read) {
  if (read) {
    if (f.RecallKept(row.image, row.row, read)) return true;
    Fail("Cannot read back the rows of " + f.schema().file + " read ahead");
    return false;
  }
  unpacked_.resize(f.schema().size);
  if (!UnpackImage(row.image, unpacked_)) {
    Fail("Cannot read back the rows of " + f.schema().file + " read ahead");
    return false;
  }
  f.Recall(unpacked_, row.row, read);
  return true;
}

bool View::NextPrimaryAhead() {
  auto& c = *compiled_;
  File& pf = *members_[0]->file;
  if (c.primary_next >= c.primary_rows.size()) {
    if (!c.primary_failed.ok()) {
      Fail("Cannot read " + pf.schema().file + ": " + std::exchange(c.primary_failed, {}).message);
      return false;
    }
    if (c.primary_done || !ReadPrimaryAhead()) return false;
    if (c.primary_rows.empty()) return false;
  } else if (c.next.held && !c.next.through && c.primary_next * 2 >= c.primary_rows.size()) {
    // Between two rows handed out: the buffers the asking fills are the
    // next row's to fill again.
    AskNextThrough();
  }
  if (!c.primary_mark.Stands()) {
    // Records fetched ahead and not yet used are fetched again at their use.
    for (auto& m : members_) {
      if (!m->any_ahead) continue;
      std::erase_if(m->found, [](const auto& entry) { return entry.second.ahead; });
      m->unpacked_from = m->last_found = nullptr;
      m->any_ahead = false;
    }
    c.primary_mark = MembersMark();
  }
  const File::Fetched& row = c.primary_rows[c.primary_next++];
  if (!RecallPrimary(row)) return false;
  ++rows_read_;
  return true;
}

bool View::PlaceAhead(int k) {
  if (k == kPrimary) return true;
  Node& m = *members_[static_cast<std::size_t>(k)];
  if (!m.fetch_ahead || !PlaceAhead(m.parent)) return false;
  std::string link_bytes;
  for (const auto& r : m.link) link_bytes.append(static_cast<const char*>(r.addr), r.size);
  auto hit = m.found.find(link_bytes);
  // No record: the members joined to it have none either (StartMember).
  if (hit == m.found.end() || hit->second.image.empty()) return false;
  m.unpacked_from = nullptr;
  const auto buffer = m.file->buffer().first(m.file->schema().size);
  return m.read ? m.file->ImageOfKept(hit->second.image, *m.read, buffer)
                : UnpackImage(hit->second.image, buffer);
}

bool View::LinksByWholeNumber(const File& parent, const Node& n) {
  const Schema& s = parent.schema();
  const auto& comps = n.file->schema().keys[static_cast<std::size_t>(n.key)].components;
  if (comps.empty() || !WholeNumber(n.file->schema().fields[comps[0].field])) return false;
  for (int i = 0; i < static_cast<int>(s.fields.size()); ++i) {
    const FieldRef x = parent.Field(i);
    if (x.valid() && x.addr == n.link[0].addr && x.size == n.link[0].size && x.kind == n.link[0].kind)
      return WholeNumber(s.fields[static_cast<std::size_t>(i)]);
  }
  return false;
}

bool View::ReadManyAhead(Node& n) {
  auto& c = *compiled_;
  // The links of the rows not yet kept, by value, with the bytes StartMember
  // keys them by.
  std::vector<Value> leading;
  std::unordered_map<std::int64_t, std::string> bytes_of;
  // Read where each row keeps it, as LinksNotFound reads a direct join's link.
  KeptLink kept;
  const bool from_kept = LinkInKept(n, kept) && kept.steps.size() == 1;
  std::vector<FieldRef> kept_link = n.link;
  for (const auto& row : c.primary_rows) {
    const bool is_kept = from_kept && kept.Holds(row);
    if (is_kept)
      kept.Point(row.image, kept_link);
    else if (!RecallPrimary(row))
      return false;
    const FieldRef& r = is_kept ? kept_link[0] : n.link[0];
    std::string link_bytes(static_cast<const char*>(r.addr), r.size);
    if (n.many.count(link_bytes)) continue;
    const Value v = r.Get();
    if (bytes_of.emplace(v.ToLong(), link_bytes).second) leading.push_back(v);
  }
  if (leading.empty()) return true;
  std::vector<File::Fetched> found;
  Status st;
  if (!n.file->FetchAllWithLeading(n.key, leading, n.many_read ? n.many_read : n.read, found, st)) {
    n.many_ahead = false;
    return true;
  }
  if (!st.ok()) {
    Fail("Cannot read " + n.file->schema().file + ": " + st.message);
    return false;
  }
  // What each link found, in the key's order as a walk of the link finds it.
  std::unordered_map<std::int64_t, std::shared_ptr<Node::FoundList>> lists;
  for (const auto& [value, link_bytes] : bytes_of) lists[value] = std::make_shared<Node::FoundList>();
  const auto& comps = n.file->schema().keys[static_cast<std::size_t>(n.key)].components;
  const FieldRef lead = n.file->Field(static_cast<int>(comps[0].field));
  std::vector<std::byte> image(n.file->schema().size);
  for (auto& row : found) {
    if (!UnpackImage(row.image, image)) {
      Fail("Cannot read back the records of " + n.file->schema().file);
      return false;
    }
    FieldRef at = lead;
    at.addr = image.data() + (static_cast<const std::byte*>(lead.addr) - n.file->buffer().data());
    auto it = lists.find(at.Get().ToLong());
    if (it == lists.end()) {
      // Not a link asked for: the read left the field out. Each row walks
      // its own link.
      n.many_ahead = false;
      return true;
    }
    if (n.many_read) {
      // As the member's own read leaves it: the link the batch read besides unread again.
      n.file->LeaveUnread(*n.read, image);
      PackImage(image, row.image);
      row.image.shrink_to_fit();
    }
    it->second->push_back(Node::Found{std::move(row.image), row.row});
  }
  if (!n.many_mark.Stands()) {
    n.many.clear();
    n.many_records = 0;
    n.many_mark = n.file->Mark();
  }
  if (n.many_records + found.size() > Node::kMaxManyRecords ||
      n.many.size() + lists.size() > Node::kMaxFound) {
    n.many.clear();
    n.many_records = 0;
  }
  for (auto& [value, list] : lists) {
    // A link with very many records is walked at its row, as it is not kept.
    if (list->size() > Node::kMaxManyPerLink) continue;
    n.many_records += list->size();
    n.many.emplace(bytes_of[value], std::move(list));
  }
  return true;
}

bool View::ReadPrimaryRows(std::size_t batch, std::vector<File::Fetched>& rows, Status& status) {
  auto& c = *compiled_;
  File& pf = *members_[0]->file;
  status = {};
  const auto& read = members_[0]->read;
  while (rows.size() < batch) {
    // A narrowed row as its read keeps it: each is put back as it is handed
    // out (RecallPrimary), so the scan may read them on a thread of its own.
    File::Fetched& kept = rows.emplace_back();
    if (!(read ? c.primary_scan.NextKept(kept.image, kept.row) : c.primary_scan.Next())) {
      rows.pop_back();
      status = c.primary_scan.status();
      return false;
    }
    if (!read) {
      KeepRow(pf, read, kept.image);
      kept.row = pf.CurrentRow();
    }
  }
  return true;
}

bool View::RecallPrimary(const File::Fetched& row) {
  return RecallRow(*members_[0]->file, row, members_[0]->read);
}

void View::KeepRow(const File& f, const std::shared_ptr<const ReadSet>& read, std::vector<std::byte>& image) {
  // A narrowed row keeps the bytes its read loads, not the whole record.
  if (read) {
    f.KeepRead(*read, image);
  } else {
    PackImage(f.buffer().first(f.schema().size), image);
    image.shrink_to_fit();
  }
}

bool View::PrimaryImage(const File::Fetched& row, std::span<std::byte> image) const {
  const auto& read = members_[0]->read;
  return read ? members_[0]->file->ImageOfKept(row.image, *read, image) : UnpackImage(row.image, image);
}

void View::KeepFound(Node& n, std::vector<std::string>& bytes, std::vector<File::Fetched>& found) {
  if (n.found.size() + bytes.size() > Node::kMaxFound) {
    n.found.clear();
    n.unpacked_from = nullptr;
    n.last_found = nullptr;
  }
  for (std::size_t i = 0; i < bytes.size() && i < found.size(); ++i) {
    Node::Found& kept = n.found[std::move(bytes[i])];
    kept.image = std::move(found[i].image);
    kept.row = found[i].row;
    kept.ahead = true;
  }
  n.any_ahead = n.any_ahead || (!bytes.empty() && !found.empty());
}

bool View::LinksNotFound(Node& n, const std::vector<File::Fetched>& rows,
                         std::vector<std::vector<Value>>& keys, std::vector<std::string>& bytes) {
  keys.clear();
  bytes.clear();
  std::unordered_set<std::string> asked;
  KeptLink kept;
  const bool from_kept = LinkInKept(n, kept);
  std::vector<FieldRef> kept_link = n.link;
  for (const auto& row : rows) {
    // The link read where the records it links through keep it (the bytes
    // those records put back would hold), else from the row put back.
    const bool is_kept = from_kept && kept.Holds(row);
    if (is_kept) {
      // A join to a joined member links by that member's record for the row.
      const std::vector<std::byte>* parent = KeptParent(kept, row);
      if (!parent) continue;
      kept.Point(*parent, kept_link);
    } else {
      if (!RecallPrimary(row)) return false;
      if (n.parent != kPrimary && !PlaceAhead(n.parent)) continue;
    }
    const std::vector<FieldRef>& link = is_kept ? kept_link : n.link;
    std::string link_bytes;
    for (const auto& r : link) link_bytes.append(static_cast<const char*>(r.addr), r.size);
    if (n.found.count(link_bytes) || !asked.insert(link_bytes).second) continue;
    std::vector<Value> values;
    for (const auto& r : link) values.push_back(r.Get());
    keys.push_back(std::move(values));
    bytes.push_back(std::move(link_bytes));
  }
  return true;
}

bool View::LinkInKept(const Node& n, KeptLink& kept) const {
  kept.steps.clear();
  for (const Node* m = &n;;) {
    // A member the join links through is placed only where it fetches ahead (PlaceAhead).
    const Node& parent = *members_[static_cast<std::size_t>(m->parent)];
    if (!parent.read || m->link.empty() || (m != &n && !m->fetch_ahead)) return false;
    KeptLink::Step& step = kept.steps.emplace_back();
    step.node = m;
    for (const auto& r : m->link) {
      std::size_t at = 0;
      if (!parent.file->KeptAt(*parent.read, r, at, step.size)) return false;
      step.at.push_back(at);
    }
    if (m->parent == kPrimary) return true;
    m = &parent;
  }
}

const std::vector<std::byte>* View::KeptParent(const KeptLink& kept, const File::Fetched& row) const {
  const std::vector<std::byte>* record = &row.image;
  for (std::size_t j = kept.steps.size() - 1; j > 0; --j) {
    const KeptLink::Step& step = kept.steps[j];
    if (record->size() != step.size) return nullptr;
    std::string link_bytes;
    for (std::size_t i = 0; i < step.at.size(); ++i)
      link_bytes.append(reinterpret_cast<const char*>(record->data() + step.at[i]), step.node->link[i].size);
    const auto hit = step.node->found.find(link_bytes);
    if (hit == step.node->found.end() || hit->second.image.empty()) return nullptr;
    record = &hit->second.image;
  }
  return record->size() == kept.steps[0].size ? record : nullptr;
}

bool View::ReadPrimaryAhead() {
  auto& c = *compiled_;
  File& pf = *members_[0]->file;
  c.primary_rows.clear();
  c.primary_next = 0;
  if (c.first_rows > 0)
    c.primary_batch = c.primary_batch ? std::min(c.primary_batch * 2, kPrimaryBatch)
                                      : static_cast<std::size_t>(c.first_rows);
  else
    c.primary_batch = c.primary_batch ? std::min(c.primary_batch * 4, kPrimaryBatch) : kFirstPrimaryBatch;
  Status scanned;
  if (c.next.held) {
    // Read while the batch before was handed out, with its joins' records
    // asked for then: taken while their mark stands (pg/read_mark.h).
    c.next.held = false;
    c.primary_rows = std::move(c.next.rows);
    c.primary_done = c.next.done;
    scanned = c.next.status;
    // A failure halfway (AskNextThrough) is said once the rows before are out.
    Status taken = TakeNextAsked(false);
    if (taken.ok()) taken = c.next.through_status;
    if (taken.ok()) taken = TakeNextAsked(true);
    if (!taken.ok()) {
      Fail(taken.message);
      return false;
    }
  } else {
    c.primary_done = !ReadPrimaryRows(c.primary_batch, c.primary_rows, scanned);
  }
  if (!scanned.ok()) {
    if (c.primary_rows.empty()) {
      Fail("Cannot read " + pf.schema().file + ": " + scanned.message);
      return false;
    }
    c.primary_done = true;
    c.primary_failed = std::move(scanned);
  }
  // Each join's records for these rows that it has not found yet, in one
  // statement: the link's bytes as StartMember keys them, and its values.
  // Two joins or more straight from the rows send their statements together
  // where the connection runs them ahead (a server's), and take the answers
  // in turn: one exchange for them all, not one each.
  struct Asking {
    std::vector<std::vector<Value>> keys;
    std::vector<std::string> bytes;
    bool known = false;  // keys and bytes made
    bool sent = false;   // asked ahead, not yet taken
    File::ManyAhead many;
  };
  std::vector<Asking> asking(members_.size());
  if (members_.size() > 2 && pf.database() && pf.database()->IsServer()) {
    std::size_t asked = 0;
    for (std::size_t k = 1; k < members_.size(); ++k) {
      Node& n = *members_[k];
      if (!n.fetch_ahead || n.skipped || n.parent != kPrimary) continue;
      Asking& a = asking[k];
      if (!LinksNotFound(n, c.primary_rows, a.keys, a.bytes)) return false;
      a.known = true;
      asked += a.keys.empty() ? 0 : 1;
    }
    for (std::size_t k = 1; asked > 1 && k < members_.size(); ++k) {
      Asking& a = asking[k];
      if (a.keys.empty()) continue;
      const Node& n = *members_[k];
      if (!n.file->FetchManyAhead(n.key, a.keys, n.read, a.many)) break;
      a.sent = true;
    }
  }
  const auto drop_sent = [&] {
    for (std::size_t k = 1; k < members_.size(); ++k)
      if (asking[k].sent) members_[k]->file->DropMany(asking[k].many);
  };
  std::vector<File::Fetched> found;
  for (std::size_t k = 1; k < members_.size(); ++k) {
    Node& n = *members_[k];
    if (!n.fetch_ahead || n.skipped) continue;
    Asking& a = asking[k];
    Status st;
    if (a.sent) {
      a.sent = false;
      n.file->TakeMany(a.many, found, st);
    } else {
      if (!a.known && !LinksNotFound(n, c.primary_rows, a.keys, a.bytes)) {
        drop_sent();
        return false;
      }
      if (a.keys.empty()) continue;
      if (!n.file->FetchMany(n.key, a.keys, n.read, found, st)) {
        n.fetch_ahead = false;
        continue;
      }
    }
    if (!st.ok()) {
      drop_sent();
      Fail("Cannot read " + n.file->schema().file + ": " + st.message);
      return false;
    }
    KeepFound(n, a.bytes, found);
  }
  for (std::size_t k = 1; k < members_.size(); ++k)
    if (members_[k]->many_ahead && !ReadManyAhead(*members_[k])) return false;
  c.primary_mark = MembersMark();
  AskNextBatch();
  return true;
}

void View::AskNextBatch() {
  auto& c = *compiled_;
  // A list's page reads no further than it shows, nor a walk that has not
  // gone past its first batch (a walk for a row's few records); a walk whose
  // joins fetch nothing ahead has nothing to ask, unless its caller reads
  // records of its own for the rows ahead.
  if (c.primary_done || c.first_rows > 0 || c.primary_batch <= kFirstPrimaryBatch) return;
  bool asks = c.looks_ahead;
  for (std::size_t k = 1; k < members_.size(); ++k)
    asks = asks || (members_[k]->fetch_ahead && !members_[k]->skipped && members_[k]->parent == kPrimary);
  if (!asks) return;
  auto& next = c.next;
  next.rows.clear();
  next.asked.clear();
  next.through = false;
  next.through_asked.clear();
  next.through_status = {};
  next.held = true;
  next.done = !ReadPrimaryRows(std::min(c.primary_batch * 4, kPrimaryBatch), next.rows, next.status);
  next.mark = MembersMark();
  if (!next.status.ok()) return;
  // The links of the rows a direct join has not found yet, asked of the
  // server now; a join through another asks when the batch is taken.
  std::vector<std::vector<Value>> keys;
  for (std::size_t k = 1; k < members_.size(); ++k) {
    Node& n = *members_[k];
    if (!n.fetch_ahead || n.skipped || n.parent != kPrimary) continue;
    Compiled::NextBatch::Asked a;
    a.member = k;
    if (!LinksNotFound(n, next.rows, keys, a.bytes)) return;
    if (!keys.empty() && n.file->FetchManyAhead(n.key, keys, n.read, a.many))
      next.asked.push_back(std::move(a));
  }
}

Status View::TakeNextAsked(bool through) {
  auto& next = compiled_->next;
  auto& asked = through ? next.through_asked : next.asked;
  const bool unwritten = (through ? next.through_mark : next.mark).Stands();
  std::vector<File::Fetched> found;
  for (std::size_t i = 0; i < asked.size(); ++i) {
    Node& n = *members_[asked[i].member];
    Status st;
    n.file->TakeMany(asked[i].many, found, st);
    if (!st.ok()) {
      asked.erase(asked.begin(), asked.begin() + static_cast<std::ptrdiff_t>(i) + 1);
      return Status::Of(st.code, "Cannot read " + n.file->schema().file + ": " + st.message);
    }
    if (unwritten && n.fetch_ahead) KeepFound(n, asked[i].bytes, found);
  }
  asked.clear();
  return {};
}

void View::AskNextThrough() {
  auto& c = *compiled_;
  auto& next = c.next;
  next.through = true;
  if (!next.status.ok() || next.asked.empty()) return;
  // A join linked through one asked ahead (whose own answers are otherwise
  // taken as the batch is).
  const auto through_direct = [&](const Node& n) {
    return n.fetch_ahead && !n.skipped && n.parent != kPrimary &&
           members_[static_cast<std::size_t>(n.parent)]->parent == kPrimary;
  };
  if (std::none_of(members_.begin() + 1, members_.end(), [&](const auto& m) { return through_direct(*m); }))
    return;
  // Only where what is taken fits beside the records of the batch still
  // being handed out, and nothing was written since it was asked for.
  for (const auto& a : next.asked)
    if (members_[a.member]->found.size() + a.bytes.size() > Node::kMaxFound) return;
  if (!next.mark.Stands()) return;
  if (Status st = TakeNextAsked(false); !st.ok()) {
    next.through_status = std::move(st);
    return;
  }
  next.through_mark = MembersMark();
  std::vector<std::vector<Value>> keys;
  for (std::size_t k = 1; k < members_.size(); ++k) {
    Node& n = *members_[k];
    if (!through_direct(n)) continue;
    Compiled::NextBatch::Asked a;
    a.member = k;
    if (!LinksNotFound(n, next.rows, keys, a.bytes)) return;
    if (!keys.empty() && n.file->FetchManyAhead(n.key, keys, n.read, a.many))
      next.through_asked.push_back(std::move(a));
  }
}

std::vector<std::vector<Value>> View::PrimaryKeysAhead(std::size_t most) const {
  std::vector<std::vector<Value>> keys;
  if (!open_ || failed_ || !compiled_) return keys;
  const auto& c = *compiled_;
  File& pf = *members_[0]->file;
  const Schema& schema = pf.schema();
  if (c.sorted) {
    // Sorted here: the rows taken for the next batch's fetch.
    if (c.batched)
      for (std::size_t i = c.ahead_next; i < c.ahead.size() && keys.size() < most; ++i)
        if (!c.ahead[i].blank.empty() && !c.ahead[i].blank[0]) keys.push_back(c.ahead[i].keys[0]);
  } else if (c.primary_ahead) {
    // The rows are kept packed: each is unpacked aside, its key read there.
    const auto& comps = schema.keys[static_cast<std::size_t>(schema.PrimaryKeyIndex())].components;
    const std::byte* buffer = pf.buffer().data();
    std::vector<std::byte> image(schema.size);
    // The batch in hand, then the one read after it.
    const std::size_t held = c.primary_rows.size();
    const std::size_t after = c.next.held ? c.next.rows.size() : 0;
    for (std::size_t i = c.primary_next; i < held + after && keys.size() < most; ++i) {
      if (!PrimaryImage(i < held ? c.primary_rows[i] : c.next.rows[i - held], image)) break;
      auto& key = keys.emplace_back();
      for (const auto& comp : comps) {
        FieldRef r = pf.Field(static_cast<int>(comp.field));
        r.addr = image.data() + (static_cast<const std::byte*>(r.addr) - buffer);
        key.push_back(r.Get());
      }
    }
  }
  return keys;
}

}  // namespace tv::data
