// A view over files: its members and their joins, its order, filters and
// ranges as the caller sets them, and Open's steps in their order (each
// step in the source of its concept), with the read sets each member reads.
#include "platform/data/view.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "platform/data/database.h"
#include "platform/data/switched_off.h"
#include "platform/data/view_internal.h"
#include "platform/expr/text.h"

namespace tv::data {

View::View(File& primary) {
  auto n = std::make_unique<Node>();
  n->file = &primary;
  members_.push_back(std::move(n));
  BindMemberFields(primary);
}

// A view closed already (to be opened again, or by a caller that completes
// the rows it wants whole itself) completes nothing more as it goes.
View::~View() { Close(open_); }

File& View::Member(int index) const { return *members_.at(static_cast<std::size_t>(index))->file; }

void View::BindMemberFields(File& f) {
  const Schema& s = f.schema();
  for (int i = 0; i < static_cast<int>(s.fields.size()); ++i) {
    const FieldDef& d = s.fields[static_cast<std::size_t>(i)];
    if (!d.Named() || d.label.empty()) continue;
    FieldRef r = f.Field(i);
    if (r.valid()) fields_.Bind(d.label, r);
  }
}

int View::Join(File& file, std::string_view key_name, std::vector<std::string> link, bool inner, int parent) {
  if (parent < 0 || parent >= Members()) {
    last_error_ = "Join to a member the view does not have";
    return -1;
  }
  int key = file.FindKey(key_name);
  if (key < 0) {
    last_error_ = "Unknown key '" + std::string(key_name) + "' of " + file.schema().file;
    return -1;
  }
  const KeyDef& kd = file.schema().keys[static_cast<std::size_t>(key)];
  File& pf = *members_[static_cast<std::size_t>(parent)]->file;
  auto n = std::make_unique<Node>();
  n->file = &file;
  n->parent = parent;
  n->key = key;
  n->inner = inner;
  if (!link.empty()) {
    if (link.size() > kd.components.size()) {
      last_error_ = "More link fields than components of " + kd.label;
      return -1;
    }
    for (const auto& l : link) {
      FieldRef r = pf.Field(l);
      if (!r.valid()) {
        last_error_ = "Unknown link field '" + l + "' of " + pf.schema().file;
        return -1;
      }
      n->link.push_back(r);
    }
  } else {
    // Components matched by name in the parent: DPT:DeptID takes LBR:DeptID.
    for (const auto& c : kd.components) {
      const FieldDef& d = file.schema().fields[c.field];
      int pi = pf.FindField(d.name);
      if (pi < 0) break;
      n->link.push_back(pf.Field(pi));
    }
    if (n->link.empty()) {
      last_error_ = "No field of " + pf.schema().file + " links to " + kd.label;
      return -1;
    }
  }
  n->unique_fetch = kd.unique && n->link.size() == kd.components.size();
  members_.push_back(std::move(n));
  BindMemberFields(file);
  return Members() - 1;
}

bool View::SetOrderKey(std::string_view key) {
  if (key.empty()) {
    order_key_ = -1;
    return true;
  }
  int k = members_[0]->file->FindKey(key);
  if (k < 0) {
    last_error_ = "Unknown key '" + std::string(key) + "'";
    return false;
  }
  order_key_ = k;
  return true;
}

void View::AppendOrder(std::string_view order_text) {
  if (order_text.find_first_not_of(" \t\r\n") != std::string_view::npos)
    order_texts_.emplace_back(order_text);
}

void View::ClearOrder() {
  order_key_ = -1;
  order_texts_.clear();
}

void View::SetFilter(std::string_view text, std::string_view id) {
  std::string key(id);
  allowed_.erase(key);
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos) {
    filters_.erase(key);
    return;
  }
  filters_[key] = std::string(text);
}

void View::SetFilter(std::string_view text, std::string_view id, const std::vector<std::string>& allowed) {
  SetFilter(text, id);
  std::string key(id);
  if (allowed.empty() || !filters_.count(key)) return;
  auto& given = allowed_given_[key];
  if (!given.second || given.first != allowed) {
    auto upper = std::make_shared<std::vector<std::string>>(allowed);
    for (auto& label : *upper) label = expr::UpperName(label);
    given = {allowed, std::move(upper)};
  }
  allowed_[key] = given.second;
}

void View::AddScope(const expr::BindTable& table) {
  if (std::find(scopes_.begin(), scopes_.end(), &table) == scopes_.end()) scopes_.push_back(&table);
}

std::string View::GetFilter(std::string_view id) const {
  auto it = filters_.find(std::string(id));
  return it == filters_.end() ? std::string() : it->second;
}

void View::ClearFilters() {
  filters_.clear();
  allowed_.clear();
}

bool View::AddRange(std::string_view field, Value low, Value high) {
  File& f = *members_[0]->file;
  int fi = f.FindField(field);
  if (fi < 0) {
    last_error_ = "Unknown range field '" + std::string(field) + "'";
    return false;
  }
  ranges_.push_back(Range{f.Field(fi), fi, std::move(low), std::move(high)});
  return true;
}

void View::ClearRanges() { ranges_.clear(); }

void View::ReadFields(std::vector<FieldRef> used) {
  narrow_ = true;
  used_ = std::move(used);
}

void View::ReadWholeRecords() {
  narrow_ = false;
  used_.clear();
}

void View::Fail(std::string message, std::optional<expr::Error> err) {
  failed_ = true;
  last_error_ = std::move(message);
  last_expr_error_ = std::move(err);
  if (on_error_) on_error_(last_error_);
}

bool View::Open() {
  // The walk's first row takes the buffers: a row the last walk left
  // narrowed is completed only when the view closes for good (or fails to
  // open, by its caller).
  Close(false);
  failed_ = false;
  last_error_.clear();
  last_expr_error_.reset();
  auto c = std::make_unique<Compiled>();
  expr::Scope scope;
  if (!CompileFilters(*c, scope)) return false;
  File& pf = *members_[0]->file;
  const Schema& s = pf.schema();
  ScanSpec spec = KeyRange(*c);
  if (!pf.IsOpen()) {
    Fail("The file " + s.file + " is not open");
    return false;
  }
  std::vector<FieldRef> pushed_fields;
  PushDown(*c, spec, pushed_fields);
  NarrowReads(*c, pushed_fields, spec);
  const bool sql_sort = ChooseSort(*c, scope, spec);
  c->primary_scan = pf.OpenScan(spec);
  if (!c->primary_scan.status().ok()) {
    Fail("Cannot read " + s.file + ": " + c->primary_scan.status().message);
    return false;
  }
  compiled_ = std::move(c);
  open_ = true;
  started_ = false;
  rows_read_ = 0;
  PrepareJoins();
  if ((!compiled_->order.Empty() && !sql_sort) || read_ahead_) {
    // Every row is read before the first is handed out: on a server, a walk
    // a sample says is of very many (a whole period's) streams over a
    // session of its own (Scan::ExpectRows).
    if (spec.many && pf.database()->IsServer())
      if (const std::int64_t n = SampledTotal(); n >= 0) compiled_->primary_scan.ExpectRows(n);
    return Collect();
  }
  return true;
}

void View::NarrowReads(const Compiled& c, const std::vector<FieldRef>& pushed_fields, ScanSpec& spec) {
  File& pf = *members_[0]->file;
  // What the run reads of each member: the caller's fields and every field
  // the filters, orders, ranges and join links name.
  for (auto& m : members_) {
    m->read.reset();
    m->many_read.reset();
  }
  if (narrow_ && !WholeReadsForced()) {
    std::vector<FieldRef> used = used_;
    used.insert(used.end(), pushed_fields.begin(), pushed_fields.end());
    for (const auto& f : c.filters)
      for (const auto& r : f.Fields()) used.push_back(r);
    for (const auto& t : c.order.Terms())
      for (const auto& r : t.expr.Fields()) used.push_back(r);
    for (const auto& r : ranges_) used.push_back(r.ref);
    SkipUnread(used);
    for (const auto& m : members_)
      if (!m->skipped) {
        used.insert(used.end(), m->link.begin(), m->link.end());
        used.insert(used.end(), m->link_else.begin(), m->link_else.end());
      }
    for (auto& m : members_) {
      m->read = m->file->ReadSetFor(used);
      // A join of many records a row from the primary file reads its key's
      // leading field too when it reads records for a batch of rows
      // (ReadManyAhead): they go to their rows by it.
      const auto& comps = m->file->schema().keys[static_cast<std::size_t>(m->key)].components;
      if (m == members_[0] || !pf.database()->IsServer() || m->skipped || m->unique_fetch || m->to_one ||
          m->parent != kPrimary || comps.empty())
        continue;
      const FieldRef lead = m->file->Field(static_cast<int>(comps[0].field));
      if (std::none_of(used.begin(), used.end(), [&](const FieldRef& r) { return r.addr == lead.addr; })) {
        std::vector<FieldRef> with = used;
        with.push_back(lead);
        m->many_read = m->file->ReadSetFor(with);
      }
    }
    spec.read = members_[0]->read;
  } else {
    for (auto& m : members_) m->skipped = false;
  }
}

pg::ReadMark View::MembersMark() const {
  const Database* db = members_[0]->file->database();
  if (!db) return {};
  std::vector<std::string> tables;
  tables.reserve(members_.size());
  for (const auto& m : members_) tables.push_back(m->file->schema().table);
  return db->Mark(std::move(tables));
}

void View::PrepareJoins() {
  File& pf = *members_[0]->file;
  // Switched off, the joins are read as the database file's are, one by one.
  const bool ahead = pf.database()->IsServer() && !SwitchedOff(Device::kViewAhead);
  compiled_->primary_ahead = looks_ahead_ && ahead;
  compiled_->looks_ahead = compiled_->primary_ahead;
  for (auto& m : members_) {
    m->found.clear();
    m->any_ahead = false;
    m->unpacked_from = nullptr;
    m->last_found = nullptr;
    m->many.clear();
    m->many_records = 0;
    m->many_rows.reset();
    m->many_kept =
        m != members_[0] && pf.database()->IsServer() && !m->unique_fetch && !m->to_one && !m->skipped;
    // A join taking one record by a key of its primary row's fields, or of
    // the record such a join took.
    m->fetch_ahead = m != members_[0] && ahead && (m->unique_fetch || m->to_one) && m->link_else.empty() &&
                     !m->skipped &&
                     (m->parent == kPrimary || members_[static_cast<std::size_t>(m->parent)]->fetch_ahead);
    m->many_ahead = ahead && m->many_kept && m->parent == kPrimary && m->link_else.empty() &&
                    m->link.size() == 1 && LinksByWholeNumber(pf, *m);
    compiled_->primary_ahead = compiled_->primary_ahead || m->fetch_ahead || m->many_ahead;
  }
}

void View::SkipUnread(const std::vector<FieldRef>& used) {
  // From the last member back, so that a member whose own joins are all
  // left out may be left out too (their links read its buffer otherwise).
  for (int k = Members() - 1; k > kPrimary; --k) {
    Node& n = *members_[static_cast<std::size_t>(k)];
    n.skipped = false;
    if (n.inner || !(n.unique_fetch || n.to_one)) continue;
    bool needed = false;
    for (std::size_t j = static_cast<std::size_t>(k) + 1; j < members_.size() && !needed; ++j)
      needed = (members_[j]->parent == k || members_[j]->else_member == k) && !members_[j]->skipped;
    const auto buf = n.file->buffer();
    for (std::size_t i = 0; i < used.size() && !needed; ++i) needed = used[i].Within(buf);
    if (needed) continue;
    n.skipped = true;
    n.file->Clear();
  }
}

void View::Close(bool complete) {
  // What was asked ahead for rows never handed out is no one's.
  if (compiled_) {
    for (auto& a : compiled_->next.asked) members_[a.member]->file->DropMany(a.many);
    for (auto& a : compiled_->next.through_asked) members_[a.member]->file->DropMany(a.many);
  }
  for (auto& m : members_) {
    m->scan = Scan();
    m->many.clear();
    m->many_records = 0;
    m->many_rows.reset();
  }
  if (complete) CompleteMembers();
  compiled_.reset();
  open_ = false;
  started_ = false;
}

void View::CompleteMembers() {
  // The rows the run leaves in the buffers are whole again, as a procedure expects them after a view.
  for (auto& m : members_)
    if (m->file->Partial() && m->file->IsOpen()) m->file->Complete();
}

void View::CompleteMembers(std::span<const File* const> files) {
  for (auto& m : members_)
    if (m->file->Partial() && m->file->IsOpen() &&
        std::find(files.begin(), files.end(), m->file) != files.end())
      m->file->Complete();
}

bool View::JoinElse(int member, int from, const std::vector<std::string>& link) {
  if (member <= kPrimary || member >= Members() || from < kPrimary || from >= member) {
    last_error_ = "A second link from a member the view does not have before it";
    return false;
  }
  Node& n = *members_[static_cast<std::size_t>(member)];
  if (link.size() != n.link.size()) {
    last_error_ = "A second link of another number of fields than the link";
    return false;
  }
  const File& ff = *members_[static_cast<std::size_t>(from)]->file;
  std::vector<FieldRef> refs;
  for (const auto& l : link) {
    FieldRef r = ff.Field(l);
    if (!r.valid()) {
      last_error_ = "Unknown link field '" + l + "' of " + ff.schema().file;
      return false;
    }
    refs.push_back(r);
  }
  n.link_else = std::move(refs);
  n.else_member = from;
  return true;
}

bool View::JoinToOne(int member) {
  if (member <= kPrimary || member >= Members()) return false;
  members_[static_cast<std::size_t>(member)]->to_one = true;
  return true;
}

std::int64_t View::Records() { return members_[0]->file->Records(); }

std::int64_t View::Selected() {
  if (!open_ || failed_) return -1;
  if (compiled_->sorted) return compiled_->rows->Rows();
  Status st;
  const std::int64_t n = members_[0]->file->Count(compiled_->count, &st);
  return st.ok() ? n : -1;
}

bool View::LeadsKey(std::string_view field) const {
  const File& f = *members_[0]->file;
  const int fi = f.FindField(field);
  return fi >= 0 && f.schema().KeyLeadsWith(fi);
}

}  // namespace tv::data
