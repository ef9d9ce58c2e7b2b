// Key walks: Set, SetFrom, Next and Previous, a batch at a time on a
// server, each batch kept in the run's fetch memo where one is held.
#include <fmt/format.h>

#include <algorithm>
#include <limits>

#include "platform/data/convert.h"
#include "platform/data/fetch_memo.h"
#include "platform/data/file.h"
#include "platform/data/file_internal.h"
#include "platform/data/memo_question.h"
#include "platform/data/packed_image.h"
#include "platform/data/sql_text.h"

namespace tv::data {

Status File::StartWalk(int key, bool from_buffer, bool backward, std::shared_ptr<const ReadSet> read) {
  if (!db_) return Done(Status::Of(Err::NotOpen, schema_->file));
  if (key < 0 || key >= static_cast<int>(schema_->keys.size()))
    return Done(Status::Of(Err::BadSchema, fmt::format("{}: no such key", schema_->file)));
  if (from_buffer && !KeyRead(key))
    if (auto st = Complete(); !st.ok()) return Done(st);
  if (!read) read = run_read_;
  // The walk it replaces gives its statement back, reset (no open read).
  if (walk_ && walk_->stmt) walk_->stmt->Reset();
  walk_ = std::make_unique<Walk>();
  walk_->key = key;
  walk_->backward = backward;
  if (read) {
    const auto& fields = read->fields;
    bool has_key = true;
    for (const auto& c : schema_->keys[key].components)
      has_key =
          has_key && std::binary_search(fields.begin(), fields.end(), static_cast<std::uint16_t>(c.field));
    if (has_key) walk_->read = std::move(read);
  }
  if (from_buffer) {
    // The position is the key's values as they stand in the buffer, in the
    // columns' form.
    for (const auto& c : schema_->keys[key].components) {
      const auto& f = schema_->fields[c.field];
      walk_->pos.push_back(EncodeElement(f, buffer_.data() + f.offset, db_->IsServer()));
    }
    walk_->has_pos = true;
    walk_->inclusive = true;
  }
  return Done({});
}

Status File::Set(int key, std::shared_ptr<const ReadSet> read) {
  return StartWalk(key, false, false, std::move(read));
}
Status File::SetFrom(int key, std::shared_ptr<const ReadSet> read) {
  return StartWalk(key, true, false, std::move(read));
}

// The walk's statement for its first rows from its position in its
// direction, prepared and bound, its batch counted; null where it cannot be
// prepared (`status` says why).
Stmt* File::WalkStatement(Walk& w, bool backward, Status& status) {
  const auto& comps = schema_->keys[w.key].components;
  auto& slot = cache_->walk[(w.read ? w.read->serial : 0) << 32 | static_cast<std::uint64_t>(w.key) << 3 |
                            (w.has_pos ? 4u : 0u) | (backward ? 2u : 0u) | (w.inclusive ? 1u : 0u)];
  if (!slot) {
    std::string sql =
        fmt::format("SELECT {} FROM {}", w.read ? w.read->select : whole_->select, Ident(schema_->table));
    if (w.has_pos) {
      // Rows after the position in walk order: the key compared component by
      // component, rowid breaking ties. A bound of its own lets the database
      // seek in the index instead of reading from its start: the whole key
      // as one row value where every component runs one way (the embedded
      // database seeks to the position itself, not only to the first
      // component's value: a walk from one parent's rows among thousands
      // of the same kind starts there), else the first component.
      auto after = [&](const KeyComponent& c) { return (c.descending != backward) ? "<" : ">"; };
      auto term = [&](std::size_t i) { return KeyExpr(*db_, *schema_, comps[i]); };
      auto param = [&](std::size_t i) { return KeyParam(*db_, *schema_, comps[i], i + 1); };
      bool one_way = !db_->IsServer() && comps.size() > 1;
      for (const auto& c : comps) one_way = one_way && c.descending == comps[0].descending;
      std::string where;
      if (one_way) {
        std::string terms, params;
        for (std::size_t i = 0; i < comps.size(); ++i) {
          terms += (i ? ", " : "") + term(i);
          params += (i ? ", " : "") + param(i);
        }
        where = fmt::format("({}) {}= ({}) AND (", terms, after(comps[0]), params);
      } else {
        where = fmt::format("{} {}= {} AND (", term(0), after(comps[0]), param(0));
      }
      std::string eq;
      for (std::size_t i = 0; i < comps.size(); ++i) {
        where += fmt::format("({}{} {} {}) OR ", eq, term(i), after(comps[i]), param(i));
        eq += fmt::format("{} = {} AND ", term(i), param(i));
      }
      where += fmt::format("({}rowid {}{} ?{}))", eq, backward ? "<" : ">", w.inclusive ? "=" : "",
                           comps.size() + 1);
      sql += " WHERE " + where;
    }
    sql += " ORDER BY " + OrderBy(*db_, *schema_, comps, backward);
    if (db_->IsServer()) sql += fmt::format(" LIMIT ?{}", w.has_pos ? comps.size() + 2 : 1);
    Status prepared;
    slot = db_->Prepare(sql, prepared, true);
    if (!slot) {
      status = In(*schema_, prepared);
      return nullptr;
    }
  }
  w.stmt = slot.get();
  w.stmt->Reset();
  if (w.has_pos) {
    for (std::size_t i = 0; i < w.pos.size(); ++i) w.stmt->Bind(static_cast<int>(i + 1), w.pos[i]);
    std::int64_t row = w.pos_row;
    if (w.inclusive)
      row = backward ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    w.stmt->BindInt(static_cast<int>(w.pos.size() + 1), row);
  }
  if (db_->IsServer()) {
    w.batch = w.batch ? std::min(w.batch * kWalkGrowth, kWalkLargest) : kWalkFirst;
    w.stmt->BindInt(w.has_pos ? static_cast<int>(w.pos.size() + 2) : 1, w.batch);
    w.taken = 0;
  }
  return w.stmt;
}

bool File::AskFirstBatchAhead(int key) {
  if (!db_ || !db_->IsServer() || walk_ || key < 0 || key >= static_cast<int>(schema_->keys.size()))
    return false;
  if (const FetchMemo* memo = db_->fetch_memo(); memo && memo->Enabled()) return false;
  // The walk Set(key) starts, its statement bound as its first step binds
  // it; then no walk, as before.
  if (!StartWalk(key, false, false, nullptr).ok()) return false;
  Status prepared;
  Stmt* const st = WalkStatement(*walk_, false, prepared);
  const bool asked = st && st->AskAhead();
  if (st) st->Reset();
  walk_.reset();
  return asked;
}

// Prepares the walk's statement from its position in its direction.
Status File::Step(bool backward) {
  if (!db_) return Done(Status::Of(Err::NotOpen, schema_->file));
  if (!walk_)
    return Done(Status::Of(Err::NotAvailable, fmt::format("{}: no key walk was set", schema_->file)));
  if (walk_->sql) {
    if (backward)
      return Done(Status::Of(Err::NotAvailable,
                             fmt::format("{}: a statement's rows are read forward", schema_->file)));
    return StepSql();
  }
  Walk& w = *walk_;
  if (w.started && w.backward != backward) {
    // Turning round: go on from the row last read, excluding it.
    if (w.stmt) w.stmt->Reset();
    w.stmt = nullptr;
    w.rows.reset();
    w.started = false;
    w.inclusive = false;
  }
  w.backward = backward;
  if (!w.started) {
    w.rows.reset();
    Status prepared;
    if (!WalkStatement(w, backward, prepared)) return Done(prepared);
    w.started = true;
    if (FetchMemo* memo = db_->IsServer() ? db_->fetch_memo() : nullptr; memo && memo->Enabled())
      BatchFromMemo(*memo);
  }
  if (w.rows) return StepMemo(backward);
  Status stepped;
  if (!w.stmt->Step(stepped)) {
    if (stepped.ok() && w.batch && w.taken == w.batch) {
      // The batch is used up, not the rows: the next one after the last row read.
      w.stmt->Reset();
      w.stmt = nullptr;
      w.started = false;
      w.inclusive = false;
      return Step(backward);
    }
    if (stepped.ok()) {
      // Stay at the end: another Next is again past the end, a Previous turns round.
      return Done(Status::Of(Err::NotAvailable, fmt::format("{}: end of file", schema_->file)));
    }
    w.stmt->Reset();
    w.stmt = nullptr;
    w.started = false;
    return Done(In(*schema_, stepped));
  }
  if (auto st = LoadRow(*w.stmt, w.read); !st.ok()) {
    w.stmt->Reset();
    w.stmt = nullptr;
    w.started = false;
    return Done(st);
  }
  ++w.taken;
  // Remember where we are, as column values.
  w.pos = WalkPos(*w.stmt);
  w.pos_row = current_row_;
  w.has_pos = true;
  return Done({});
}

// The walk's position after `st`'s current row: the key's values as columns.
std::vector<Cell> File::WalkPos(const Stmt& st) const {
  const Walk& w = *walk_;
  std::vector<Cell> pos;
  for (const auto& c : schema_->keys[w.key].components) {
    int col = 1;
    if (w.read) {
      for (auto i : w.read->fields)
        if (i < c.field) col += static_cast<int>(schema_->fields[i].columns.size());
    } else {
      for (std::size_t i = 0; i < c.field; ++i) col += static_cast<int>(schema_->fields[i].columns.size());
    }
    pos.push_back(st.Keep(col));
  }
  return pos;
}

// A batch about to be read, on a server whose run holds the fetch memo: its
// rows come from the memo when the same batch (key, direction, position,
// size, read) was read before and stands (fetch_memo.h); else they are all
// read now, as the server sent them, and kept.
void File::BatchFromMemo(FetchMemo& memo) {
  Walk& w = *walk_;
  std::string question = WalkQuestion(w.key, w.has_pos, w.backward, w.inclusive, w.read ? w.read->serial : 0,
                                      w.batch, w.pos_row);
  if (w.has_pos)
    for (const Cell& c : w.pos) QuestionValue(question, c);
  memo.Sync();
  const FetchMemo::Answer* a = memo.Find(schema_->table, question);
  if (a && (!a->walk || a->read != w.read)) a = nullptr;
  // A narrowed walk takes the same batch read whole as well: its fields are
  // the rows', the rest blank, as the server's answer would leave them.
  if (!a && w.read && memo.HoldsWhole(schema_->table)) {
    std::string whole = WalkQuestion(w.key, w.has_pos, w.backward, w.inclusive, 0, w.batch, w.pos_row);
    if (w.has_pos)
      for (const Cell& c : w.pos) QuestionValue(whole, c);
    a = memo.Find(schema_->table, whole);
    if (a && (!a->walk || a->read)) a = nullptr;
  }
  if (a) {
    w.rows = a->walk;
    w.more = a->more;
    w.at = 0;
    w.failure = {};
    return;
  }
  auto rows = std::make_shared<std::vector<WalkRow>>();
  Status stepped, failure;
  while (w.stmt->Step(stepped)) {
    if (auto st = LoadRow(*w.stmt, w.read); !st.ok()) {
      failure = st;
      break;
    }
    WalkRow r;
    PackImage({buffer_.data(), schema_->size}, r.image);
    r.image.shrink_to_fit();
    r.row = current_row_;
    r.pos = WalkPos(*w.stmt);
    rows->push_back(std::move(r));
  }
  if (failure.ok() && !stepped.ok()) failure = In(*schema_, stepped);
  w.stmt->Reset();
  w.rows = rows;
  w.more = false;
  w.at = 0;
  w.failure = failure;
  if (failure.ok() && memo.Stands()) {
    FetchMemo::Answer answer;
    answer.read = w.read;
    answer.walk = std::move(rows);
    memo.Keep(schema_->table, question, std::move(answer));
  }
}

// The walk's next row from its batch's rows, as the statement would give it.
Status File::StepMemo(bool backward) {
  Walk& w = *walk_;
  if (w.at < w.rows->size()) {
    const WalkRow& r = (*w.rows)[w.at++];
    if (!PutPacked(r.image, w.read))
      return Done(Status::Of(Err::Driver, schema_->file + ": a kept row is damaged"));
    current_row_ = r.row;
    SetPartial(w.read);
    Remember(w.read);
    ++w.taken;
    w.pos = r.pos;
    w.pos_row = r.row;
    w.has_pos = true;
    return Done({});
  }
  if (!w.failure.ok()) {
    const Status failure = w.failure;
    w.rows.reset();
    w.stmt = nullptr;
    w.started = false;
    return Done(failure);
  }
  if (w.more || (w.batch && w.taken == w.batch)) {
    // The batch is used up, not the rows: the next one after the last row read.
    w.rows.reset();
    w.more = false;
    w.stmt = nullptr;
    w.started = false;
    w.inclusive = false;
    return Step(backward);
  }
  return Done(Status::Of(Err::NotAvailable, fmt::format("{}: end of file", schema_->file)));
}

Status File::Next() { return Step(false); }
Status File::Previous() { return Step(true); }

}  // namespace tv::data
