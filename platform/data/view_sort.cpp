// A view's sorting: an order of plain fields given to the primary scan's
// ORDER BY, any other sorted here after the walk (Collect), the sorted rows'
// records fetched again a batch at a time on a server.
#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <span>

#include "platform/data/convert.h"
#include "platform/data/database.h"
#include "platform/data/packed_image.h"
#include "platform/data/pg/connection.h"
#include "platform/data/view.h"
#include "platform/data/view_internal.h"

namespace tv::data {

namespace {

std::string_view Trim(std::string_view s) {
  std::size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string_view::npos) return {};
  std::size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

bool IsLabel(std::string_view s) {
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == ':')) return false;
  return true;
}

// One order term that is a plain field, "[+|-] label" or "[+|-] UPPER(label)";
// anything else (an expression, a quote, a nested call) answers false.
bool PlainTerm(std::string_view term, std::string_view& label, bool& descending, bool& upper) {
  term = Trim(term);
  descending = upper = false;
  if (!term.empty() && (term[0] == '+' || term[0] == '-')) {
    descending = term[0] == '-';
    term = Trim(term.substr(1));
  }
  if (term.size() > 5 && term.back() == ')') {
    std::size_t open = term.find('(');
    if (open == std::string_view::npos) return false;
    std::string_view fn = Trim(term.substr(0, open));
    if (fn.size() != 5) return false;
    for (std::size_t i = 0; i < 5; ++i)
      if (std::toupper(static_cast<unsigned char>(fn[i])) != "UPPER"[i]) return false;
    upper = true;
    term = Trim(term.substr(open + 1, term.size() - open - 2));
  }
  label = term;
  return IsLabel(label);
}

}  // namespace

bool View::ChooseSort(Compiled& c, const expr::Scope& scope, ScanSpec& spec) const {
  // An order of plain fields of the primary file is the scan's own ORDER BY:
  // rows then stream in order, whatever their number. Other orders are
  // sorted here, after the walk.
  c.count = spec;
  c.count.read.reset();
  bool sql_sort = !c.order.Empty() && SqlSort(scope, spec);
  if (!sql_sort) {
    spec.sort.clear();
    spec.joins.clear();
  }
  // A list shown a page at a time reads its first page alone; rows sorted
  // here are every row, read as a walk reads them.
  const bool sorted_here = (!c.order.Empty() && !sql_sort) || read_ahead_;
  if (!sorted_here) spec.first_rows = first_rows_;
  // A view of its own (not one opened again for each row of a parent's)
  // walks rows that grow with the data, range or not.
  spec.many = scopes_.empty();
  c.first_rows = spec.first_rows;
  if (!sorted_here && spec.many) c.walk = spec;
  return sql_sort;
}

bool View::SqlSort(const expr::Scope& scope, ScanSpec& spec) const {
  auto& out = spec.sort;
  out.clear();
  spec.joins.clear();
  const File& pf = *members_[0]->file;
  // The field of `f` over the bytes `r` refers to, or -1.
  auto field_of = [](const File& f, const FieldRef& r) {
    const Schema& s = f.schema();
    for (int i = 0; i < static_cast<int>(s.fields.size()); ++i) {
      FieldRef x = f.Field(i);
      if (x.valid() && x.addr == r.addr && x.size == r.size && x.kind == r.kind) return i;
    }
    return -1;
  };
  std::vector<int> join_of(members_.size(), -1);  // member -> index into spec.joins
  // The sort join of a member that gives a row one record at most, found by
  // a unique key on whole numbers from its parent's fields, its parent being
  // the primary file or such a member in turn; -1 for any other member.
  std::function<int(int)> join_for = [&](int member) -> int {
    int& j = join_of[static_cast<std::size_t>(member)];
    if (j >= 0) return j;
    const Node& n = *members_[static_cast<std::size_t>(member)];
    if (!n.unique_fetch || !n.link_else.empty()) return -1;
    const int parent = n.parent == kPrimary ? -1 : join_for(n.parent);
    if (n.parent != kPrimary && parent < 0) return -1;
    const File& from = *members_[static_cast<std::size_t>(n.parent)]->file;
    const KeyDef& kd = n.file->schema().keys[static_cast<std::size_t>(n.key)];
    ScanSpec::SortJoin sj;
    sj.schema = n.file->schema_ptr();
    sj.parent = parent;
    for (std::size_t c = 0; c < n.link.size(); ++c) {
      const int lf = field_of(from, n.link[c]);
      if (lf < 0 || kd.components[c].nocase ||
          !WholeNumber(from.schema().fields[static_cast<std::size_t>(lf)]) ||
          !WholeNumber(n.file->schema().fields[kd.components[c].field]))
        return -1;
      sj.link.push_back(static_cast<std::uint16_t>(lf));
      sj.key.push_back(kd.components[c].field);
    }
    spec.joins.push_back(std::move(sj));
    j = static_cast<int>(spec.joins.size()) - 1;
    return j;
  };
  for (const auto& text : order_texts_) {
    // Quotes could hide a comma; such a text is never a list of plain fields.
    if (text.find('\'') != std::string::npos) return false;
    std::string_view rest = text;
    while (true) {
      std::size_t comma = rest.find(',');
      std::string_view label;
      ScanSpec::SortTerm t;
      if (!PlainTerm(rest.substr(0, comma), label, t.descending, t.upper)) return false;
      // The name must mean a member's field in the order's own scope, not a
      // bound name or another member's field of the same spelling.
      auto b = scope.Find(label);
      if (!b || b != fields_.Find(label) || !b->IsField()) return false;
      const FieldRef bound = b->Ref();
      int member = -1, fi = -1;
      for (std::size_t m = 0; m < members_.size() && member < 0; ++m) {
        const File& f = *members_[m]->file;
        int i = f.FindField(label);
        if (i < 0) continue;
        FieldRef r = f.Field(i);
        if (bound.addr == r.addr && bound.kind == r.kind && bound.size == r.size) {
          member = static_cast<int>(m);
          fi = i;
        }
      }
      if (member < 0) return false;
      const Node& n = *members_[static_cast<std::size_t>(member)];
      const FieldDef& fd = n.file->schema().fields[static_cast<std::size_t>(fi)];
      if (!ScanSpec::SortsInSql(fd)) return false;
      // A server without the record orders' functions sorts the primary
      // file's texts and numbers only.
      if (pf.database() && pf.database()->IsServer() && !SortsOnServer(*pf.database()) &&
          (member != kPrimary || fd.storage == Storage::DateText || fd.storage == Storage::TimeText))
        return false;
      // UPPER of a number or a date is that number or date (the runtime's
      // UPPER changes texts alone): SQL sorts the value itself.
      if (fd.storage != Storage::Text) t.upper = false;
      t.field = static_cast<std::uint16_t>(fi);
      if (member != kPrimary) {
        // One record a row at most, found through unique links from the primary row.
        t.join = join_for(member);
        if (t.join < 0) return false;
      }
      out.push_back(t);
      if (comma == std::string_view::npos) break;
      rest = rest.substr(comma + 1);
    }
  }
  return !out.empty();
}

namespace {

// A sorted row's member in its payload: 0 for a blank outer member; else 1
// and its primary key's values; or 2, those, and its record as the walk
// read it (the row, and the bytes its read keeps, File::KeepRead, packed:
// mostly the blanks after the texts, which would take the sort's room).
constexpr char kSortedBlank = '\0', kSortedKey = '\1', kSortedKept = '\2';

void PutKept(std::string& out, std::int64_t row, std::span<const std::byte> kept,
             std::vector<std::byte>& packed) {
  PackImage(kept, packed);
  const std::uint32_t lengths[] = {static_cast<std::uint32_t>(kept.size()),
                                   static_cast<std::uint32_t>(packed.size())};
  out.append(reinterpret_cast<const char*>(&row), sizeof row);
  out.append(reinterpret_cast<const char*>(lengths), sizeof lengths);
  out.append(reinterpret_cast<const char*>(packed.data()), packed.size());
}

// Takes a member from the front of `in` (its record into `kept`, no image
// where none was kept); false on bytes not so written.
bool TakeSortedMember(std::string_view& in, bool& blank, std::vector<Value>& key, File::Fetched& kept) {
  kept.image.clear();
  if (in.empty()) return false;
  const char kind = in.front();
  in.remove_prefix(1);
  blank = kind == kSortedBlank;
  if (blank) return true;
  if (!DecodeValues(in, key)) return false;
  if (kind != kSortedKept) return true;
  std::uint32_t lengths[2] = {};
  if (in.size() < sizeof kept.row + sizeof lengths) return false;
  std::memcpy(&kept.row, in.data(), sizeof kept.row);
  std::memcpy(lengths, in.data() + sizeof kept.row, sizeof lengths);
  in.remove_prefix(sizeof kept.row + sizeof lengths);
  if (in.size() < lengths[1] || lengths[0] == 0) return false;
  kept.image.resize(lengths[0]);
  if (!UnpackImage({reinterpret_cast<const std::byte*>(in.data()), lengths[1]}, kept.image)) return false;
  in.remove_prefix(lengths[1]);
  return true;
}

}  // namespace

bool View::Collect() {
  auto& c = *compiled_;
  // On a server a narrowed member's record goes through the sort with its
  // keys and is put back as the row is handed out, rather than read again
  // a batch of rows at a time: the sort holds the same budget in memory,
  // the rest of its rows in its temporary file.
  const Database* db = members_[0]->file->database();
  const bool keeps = db && db->IsServer();
  c.collected_mark = MembersMark();
  c.all_kept = keeps && std::all_of(members_.begin(), members_.end(), [](const auto& m) { return m->read; });
  std::vector<std::byte> image, packed;
  const expr::Order& order = c.order;
  c.rows = std::make_unique<SortedRows>(
      [&order](const std::vector<Value>& a, const std::vector<Value>& b) { return order.Compare(a, b); },
      sort_budget_);
  expr::Error err;
  std::vector<Value> key;
  while (NextJoined()) {
    if (!Passes()) {
      if (failed_) break;
      continue;
    }
    if (!c.order.Key(key, &err)) {
      Fail("Order failed: " + err.Describe(), err);
      break;
    }
    c.payload.clear();
    for (const auto& m : members_) {
      const bool blank = m != members_[0] && m->null_done && !m->any;
      const bool keep = keeps && m->read;
      c.payload.push_back(blank ? kSortedBlank : keep ? kSortedKept : kSortedKey);
      if (blank) continue;
      const KeyDef& pk = m->file->schema().PrimaryKey();
      c.values.clear();
      for (const auto& comp : pk.components) c.values.push_back(m->file->Field(comp.field).Get());
      EncodeValues(c.values, c.payload);
      if (keep) {
        m->file->KeepRead(*m->read, image);
        PutKept(c.payload, m->file->CurrentRow(), image, packed);
      }
    }
    if (!c.rows->Add(std::move(key), c.payload)) {
      Fail("Cannot sort the rows of " + members_[0]->file->schema().file + ": " + c.rows->Error());
      break;
    }
    key = {};
  }
  for (auto& m : members_) {
    m->scan = Scan();
    m->many.clear();
    m->many_records = 0;
    m->many_rows.reset();
  }
  c.primary_scan = Scan();
  if (!failed_ && !c.rows->Finish())
    Fail("Cannot sort the rows of " + members_[0]->file->schema().file + ": " + c.rows->Error());
  if (failed_) {
    c.rows.reset();
    return false;
  }
  // Stable: rows the order texts do not tell apart stay in key order.
  c.sorted = true;
  c.batched = keeps;
  // A write while the rows were read (a filter's): every record is read again.
  if (!c.collected_mark.Stands()) c.collected_mark = {};
  c.one_by_one.assign(members_.size(), 0);
  c.one_found.assign(members_.size(), {});
  return true;
}

namespace {

// Rows of the first batch of sorted rows fetched together, and at most.
constexpr std::size_t kFirstSortedBatch = 64;
constexpr std::size_t kSortedBatch = 1024;

}  // namespace

bool View::FillSortedBatch() {
  auto& c = *compiled_;
  // Rows not yet handed out (a write since their fetch may have changed
  // their records) are fetched again with the next ones.
  c.ahead.erase(c.ahead.begin(), c.ahead.begin() + static_cast<std::ptrdiff_t>(c.ahead_next));
  c.ahead_next = 0;
  for (auto& m : c.one_found) m.clear();
  // Where every member's records come with the rows, unwritten since the
  // walk, nothing is asked for a batch: it stays small, holding few rows.
  const bool unwritten = c.collected_mark.Stands();
  c.batch = unwritten && c.all_kept ? kFirstSortedBatch
            : c.batch               ? std::min(c.batch * 4, kSortedBatch)
                                    : kFirstSortedBatch;
  const std::size_t members = members_.size();
  while (c.ahead.size() < c.batch && c.rows->Next(c.payload)) {
    Compiled::Ahead a;
    a.blank.assign(members, 0);
    a.keys.resize(members);
    a.kept.resize(members);
    std::string_view rest = c.payload;
    for (std::size_t i = 0; i < members; ++i) {
      bool blank = false;
      if (!TakeSortedMember(rest, blank, a.keys[i], a.kept[i])) {
        Fail("Cannot read back the sorted rows of " + members_[0]->file->schema().file);
        return false;
      }
      a.blank[i] = blank;
    }
    c.ahead.push_back(std::move(a));
  }
  if (!c.rows->Error().empty()) {
    Fail("Cannot sort the rows of " + members_[0]->file->schema().file + ": " + c.rows->Error());
    return false;
  }
  // While the walk's mark stands, the records it read are the ones a fetch
  // finds now; once not, every row not yet handed out is read again.
  c.batch_mark = MembersMark();
  std::vector<std::vector<Value>> keys;
  std::vector<std::size_t> rows;
  std::vector<File::Fetched> found;
  for (auto& a : c.ahead) {
    a.found.assign(members, {});
    a.fetched.assign(members, 0);
    if (!unwritten) continue;
    for (std::size_t i = 0; i < members; ++i)
      if (!a.blank[i] && !a.kept[i].image.empty()) {
        a.found[i] = std::move(a.kept[i]);
        a.fetched[i] = 1;
      }
  }
  for (std::size_t i = 0; i < members; ++i) {
    if (c.one_by_one[i]) continue;
    keys.clear();
    rows.clear();
    for (std::size_t r = 0; r < c.ahead.size(); ++r)
      if (!c.ahead[r].blank[i] && !c.ahead[r].fetched[i]) {
        keys.push_back(c.ahead[r].keys[i]);
        rows.push_back(r);
      }
    if (keys.empty()) continue;
    File& f = *members_[i]->file;
    Status st;
    if (!f.FetchMany(f.schema().PrimaryKeyIndex(), keys, members_[i]->read, found, st)) {
      c.one_by_one[i] = 1;
      continue;
    }
    if (!st.ok()) {
      Fail("Cannot read " + f.schema().file + ": " + st.message);
      return false;
    }
    for (std::size_t k = 0; k < rows.size(); ++k) {
      c.ahead[rows[k]].found[i] = std::move(found[k]);
      c.ahead[rows[k]].fetched[i] = 1;
    }
  }
  return true;
}

bool View::NextBatched() {
  auto& c = *compiled_;
  for (;;) {
    if (c.ahead_next >= c.ahead.size() || !c.batch_mark.Stands()) {
      if (!FillSortedBatch()) return false;
      if (c.ahead.empty()) return false;
    }
    Compiled::Ahead& a = c.ahead[c.ahead_next++];
    bool gone = false;
    for (std::size_t i = 0; i < members_.size() && !gone; ++i) {
      File& f = *members_[i]->file;
      if (a.blank[i]) {
        f.ClearRead();
        continue;
      }
      if (a.fetched[i]) {
        // The record went away since the walk: the row is skipped, as the
        // unbatched hand-out does.
        if (a.found[i].image.empty())
          gone = true;
        else if (!RecallRow(f, a.found[i], members_[i]->read))
          return false;
        continue;
      }
      c.payload.clear();
      EncodeValues(a.keys[i], c.payload);
      auto [kept, fresh] = c.one_found[i].try_emplace(c.payload);
      if (fresh) {
        Status st = f.Fetch(f.schema().PrimaryKeyIndex(), a.keys[i], members_[i]->read);
        if (st.ok()) {
          KeepRow(f, members_[i]->read, kept->second.image);
          kept->second.row = f.CurrentRow();
        } else if (st.code != Err::NotFound) {
          c.one_found[i].erase(kept);
          Fail("Cannot read " + f.schema().file + ": " + st.message);
          return false;
        }
      }
      if (kept->second.image.empty())
        gone = true;
      else if (!fresh && !RecallRow(f, kept->second, members_[i]->read))
        return false;
    }
    if (!gone) return true;
  }
}

// The sorted rows handed out in their order, each member fetched again by
// its primary key (or from the batch fetched ahead).
bool View::NextSorted() {
  auto& c = *compiled_;
  if (c.batched) return NextBatched();
  File::Fetched kept;
  while (c.rows->Next(c.payload)) {
    std::string_view rest = c.payload;
    bool gone = false;
    for (std::size_t i = 0; i < members_.size() && !gone; ++i) {
      File& f = *members_[i]->file;
      bool blank = false;
      if (!TakeSortedMember(rest, blank, c.values, kept)) {
        Fail("Cannot read back the sorted rows of " + members_[0]->file->schema().file);
        return false;
      }
      if (blank) {
        f.ClearRead();
        continue;
      }
      Status st = f.Fetch(f.schema().PrimaryKeyIndex(), c.values, members_[i]->read);
      if (!st.ok()) {
        // The record went away since the walk: skip the row rather than show stale data.
        if (st.code == Err::NotFound) {
          gone = true;
          continue;
        }
        Fail("Cannot read " + f.schema().file + ": " + st.message);
        return false;
      }
    }
    if (!gone) return true;
  }
  if (!c.rows->Error().empty())
    Fail("Cannot sort the rows of " + members_[0]->file->schema().file + ": " + c.rows->Error());
  return false;
}

}  // namespace tv::data
