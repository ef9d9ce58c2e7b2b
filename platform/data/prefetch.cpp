// Prefetches into the run's fetch memo: what a window's fetches by key
// (Prefetch) and key walks (PrefetchWalks) will read, asked at once.
#include <fmt/format.h>

#include <algorithm>
#include <cstring>

#include "platform/data/convert.h"
#include "platform/data/fetch_memo.h"
#include "platform/data/file.h"
#include "platform/data/file_internal.h"
#include "platform/data/memo_question.h"
#include "platform/data/packed_image.h"
#include "platform/data/sql_text.h"
#include "platform/data/switched_off.h"

namespace tv::data {

File::HeldBuffer::HeldBuffer(const File& f)
    : buffer(f.buffer_.begin(), f.buffer_.begin() + f.schema_->size),
      row(f.current_row_),
      partial(f.partial_),
      image_read(f.image_read_),
      image(f.image_),
      cleared_read(f.cleared_read_) {}

void File::HeldBuffer::Restore(File& f) const {
  std::memcpy(f.buffer_.data(), buffer.data(), buffer.size());
  f.current_row_ = row;
  f.partial_ = partial;
  f.cleared_read_ = cleared_read;
  f.image_read_ = image_read;
  f.image_ = image;
}

bool File::Prefetch(int key, std::span<const std::vector<Value>> keys,
                    const std::shared_ptr<const ReadSet>& asked_read, Status& status) {
  status = {};
  const std::shared_ptr<const ReadSet>& read = asked_read ? asked_read : run_read_;
  FetchMemo* memo = db_ ? db_->fetch_memo() : nullptr;
  if (!memo || !memo->Enabled() || SwitchedOff(Device::kPrefetch) || key < 0 ||
      key >= static_cast<int>(schema_->keys.size()))
    return false;
  const auto& k = schema_->keys[static_cast<std::size_t>(key)];
  // The buffer as the caller left it: FetchMany loads each row into it.
  const HeldBuffer held(*this);
  memo->Sync();
  // Only what the memo does not answer yet is asked (the same client for
  // window after window of documents).
  const std::size_t n = k.components.size();
  const std::string asking = FetchQuestion(key, n, read ? read->serial : 0);
  // A key of whole numbers: the records a window walked for its leading
  // value, every one (PrefetchWalks), answer it, found or not.
  bool whole_numbers = n > 0;
  for (const auto& c : k.components)
    whole_numbers = whole_numbers && schema_->fields[c.field].storage == Storage::Integer &&
                    schema_->fields[c.field].columns.size() == 1;
  std::vector<std::byte> scratch;
  const auto from_walked = [&](const std::vector<Cell>& cells, const std::string& question) {
    std::string all = AllQuestion(k.components[0].field, read ? read->serial : 0);
    QuestionValue(all, cells[0]);
    const FetchMemo::Answer* a = memo->Find(schema_->table, all);
    if (!a || !a->walk || (a->read != read && a->read)) return false;
    if (a->read)
      for (const auto& c : k.components)
        if (!std::binary_search(a->read->fields.begin(), a->read->fields.end(),
                                static_cast<std::uint16_t>(c.field)))
          return false;
    // The first in the key's order of those holding every value: the least row id.
    scratch.resize(schema_->size);
    const WalkRow* first = nullptr;
    for (const WalkRow& r : *a->walk) {
      if (first && r.row > first->row) continue;
      if (!UnpackImage(r.image, scratch)) return false;
      bool holds = true;
      for (std::size_t c = 0; c < n && holds; ++c) {
        const FieldDef& f = schema_->fields[k.components[c].field];
        holds = EncodeElement(f, scratch.data() + f.offset, true).i == cells[c].i;
      }
      if (holds) first = &r;
    }
    FetchMemo::Answer answer;
    answer.read = a->read;
    answer.unique = k.unique;
    answer.found = first != nullptr;
    if (first) {
      answer.row = first->row;
      answer.image = first->image;
    }
    // Through a narrowed read, the whole rows' answer (FetchMemoized takes it).
    std::string whole = FetchQuestion(key, n, 0);
    for (const Cell& c : cells) QuestionValue(whole, c);
    memo->Keep(schema_->table, a->read ? question : whole, std::move(answer));
    return true;
  };
  std::vector<std::vector<Value>> ask;
  std::vector<std::string> questions;
  for (const auto& values : keys) {
    if (values.size() != n) return false;
    std::string question = asking;
    std::vector<Cell> cells;
    for (std::size_t c = 0; c < n; ++c) {
      cells.push_back(EncodeValue(schema_->fields[k.components[c].field], values[c], true));
      QuestionValue(question, cells.back());
    }
    if (const FetchMemo::Answer* a = memo->Find(schema_->table, question); a && a->read == read) continue;
    if (whole_numbers && from_walked(cells, question)) continue;
    // A narrowed fetch is answered by the whole row as well (FetchMemoized).
    if (read && memo->HoldsWhole(schema_->table)) {
      std::string whole = FetchQuestion(key, n, 0);
      for (std::size_t c = 0; c < n; ++c)
        QuestionValue(whole, EncodeValue(schema_->fields[k.components[c].field], values[c], true));
      if (const FetchMemo::Answer* a = memo->Find(schema_->table, whole); a && !a->read) continue;
    }
    ask.push_back(values);
    questions.push_back(std::move(question));
  }
  if (ask.empty()) return true;
  // Asked ahead while the walks of the same leading values are on their
  // way: those walks answer it once taken (from_walked), so it is not sent.
  if (whole_numbers && PrefetchAhead::Active())
    for (const auto& sent : cache_->sent) {
      const ManyAhead& w = sent.plan;
      if (!w.following || (w.read != read && w.read) ||
          schema_->keys[static_cast<std::size_t>(w.key)].components[0].field != k.components[0].field)
        continue;
      bool walked = true;
      for (std::size_t i = 0; i < ask.size() && walked; ++i)
        walked = std::binary_search(w.leading.begin(), w.leading.end(),
                                    EncodeValue(schema_->fields[k.components[0].field], ask[i][0], true).i);
      if (walked) return false;
    }
  std::vector<Fetched> out;
  ManyAhead plan;
  const bool asked = PlanMany(key, ask, read, plan) && RunOrSend(plan, out, status);
  held.Restore(*this);
  if (!asked || !status.ok() || out.size() != ask.size()) return false;
  if (!memo->Stands()) return false;
  for (std::size_t i = 0; i < ask.size(); ++i) {
    FetchMemo::Answer answer;
    answer.read = read;
    answer.unique = k.unique;
    answer.found = !out[i].image.empty();
    answer.row = out[i].row;
    answer.image = std::move(out[i].image);
    memo->Keep(schema_->table, questions[i], std::move(answer));
  }
  return true;
}

namespace {

// The position past the key's first component that prefetched walks start
// at (`start`), and the leading values they start from (`from`, rising,
// each once); false where a value is no whole number or `then` names the
// whole key.
bool WalkStarts(const Schema& schema, const std::vector<KeyComponent>& comps, std::span<const Value> leading,
                std::span<const Value> then, std::vector<Cell>& start, std::vector<std::int64_t>& from) {
  // A walk from further values: the position past the first component, as
  // the walk's own from a blank buffer holding them (each value in its
  // column's form, the rest blank).
  if (then.size() >= comps.size()) return false;
  for (std::size_t c = 1; c < comps.size(); ++c) {
    const FieldDef& f = schema.fields[comps[c].field];
    if (c - 1 < then.size()) {
      start.push_back(EncodeValue(f, then[c - 1], true));
    } else {
      std::vector<std::byte> blank(f.size, f.type == FieldType::String ? std::byte{' '} : std::byte{0});
      start.push_back(EncodeElement(f, blank.data(), true));
    }
  }
  for (const Value& v : leading) {
    const Cell c = EncodeValue(schema.fields[comps[0].field], v, true);
    if (c.kind != ColumnKind::Int) return false;
    from.push_back(c.i);
  }
  std::sort(from.begin(), from.end());
  from.erase(std::unique(from.begin(), from.end()), from.end());
  return true;
}

// What prefetched walks keep in the memo: each walk's first batch under the
// question a walk from the value asks (the walk's own, its read's or the
// whole records', the value, where the walk starts).
struct KeptWalks {
  KeptWalks(FetchMemo& memo, const Schema& schema, int key, std::shared_ptr<const ReadSet> walk_read,
            std::span<const Cell> start)
      : memo(memo), schema(schema), walk_read(std::move(walk_read)) {
    const auto walk_of = [&](std::uint64_t serial) {
      return WalkQuestion(key, true, false, true, serial, kWalkFirst, 0);
    };
    walk_as_read = walk_of(this->walk_read ? this->walk_read->serial : 0);
    walk_whole = walk_of(0);
    for (const Cell& c : start) QuestionValue(starts, c);
  }
  std::string QuestionOf(std::int64_t v, const std::string& walk) const {
    std::string question = walk;
    QuestionValue(question, Cell{ColumnKind::Int, v, 0, {}});
    return question += starts;
  }
  // Of `from`, the values whose walks the memo does not answer yet (the
  // same window of documents read again for their sending and their
  // stamps), the same read's, or a narrowed walk's by the batch read whole.
  std::vector<std::int64_t> Unanswered(std::span<const std::int64_t> from) const {
    std::vector<std::int64_t> ask;
    for (const std::int64_t v : from) {
      const FetchMemo::Answer* a = memo.Find(schema.table, QuestionOf(v, walk_as_read));
      if (a && a->walk && a->read == walk_read) continue;
      // A narrowed walk is answered by the batch read whole (BatchFromMemo).
      if (walk_read && memo.HoldsWhole(schema.table))
        if (a = memo.Find(schema.table, QuestionOf(v, walk_whole)); a && a->walk && !a->read) continue;
      ask.push_back(v);
    }
    return ask;
  }
  void Keep(std::int64_t v, std::shared_ptr<std::vector<WalkRow>> rows, bool more) const {
    FetchMemo::Answer answer;
    answer.read = walk_read;
    answer.walk = std::move(rows);
    answer.more = more;
    memo.Keep(schema.table, QuestionOf(v, walk_as_read), std::move(answer));
  }

  FetchMemo& memo;
  const Schema& schema;
  std::shared_ptr<const ReadSet> walk_read;
  std::string walk_as_read, walk_whole, starts;
};

// Each record's key values, as a walk keeps its position; false where an
// image is damaged.
bool KeysOf(const Schema& schema, const std::vector<KeyComponent>& comps,
            const std::vector<File::Fetched>& out, std::vector<std::vector<Cell>>& keys) {
  std::vector<std::byte> scratch(schema.size);
  keys.assign(out.size(), {});
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (!UnpackImage(out[i].image, scratch)) return false;
    for (const auto& c : comps)
      keys[i].push_back(
          EncodeElement(schema.fields[c.field], scratch.data() + schema.fields[c.field].offset, true));
  }
  return true;
}

// Each record by the unique key `unique_key` (of whole numbers), as a fetch
// of it asks through the walk's read; false where an image is damaged.
bool KeepUniqueFetches(FetchMemo& memo, const Schema& schema, int unique_key,
                       const std::shared_ptr<const ReadSet>& walk_read,
                       const std::vector<File::Fetched>& out) {
  const auto& ucomps = schema.keys[static_cast<std::size_t>(unique_key)].components;
  bool whole_numbers = true;
  for (const auto& c : ucomps)
    whole_numbers = whole_numbers && schema.fields[c.field].storage == Storage::Integer;
  std::vector<std::byte> scratch(schema.size);
  for (std::size_t i = 0; whole_numbers && i < out.size(); ++i) {
    if (!UnpackImage(out[i].image, scratch)) return false;
    std::string values;
    for (const auto& c : ucomps)
      QuestionValue(values, EncodeElement(schema.fields[c.field],
                                          scratch.data() + schema.fields[c.field].offset, true));
    FetchMemo::Answer answer;
    answer.found = true;
    answer.unique = true;
    answer.row = out[i].row;
    answer.image = out[i].image;
    answer.read = walk_read;
    memo.Keep(schema.table,
              FetchQuestion(unique_key, ucomps.size(), walk_read ? walk_read->serial : 0) + values,
              std::move(answer));
  }
  return true;
}

// The walks from further values (PlanWalksFrom's rows): the statement
// grouped the records by value, each value's own, then the one after them,
// which ends what is known of its walk.
void KeepWalksFrom(const KeptWalks& kept, std::span<const std::int64_t> ask,
                   const std::vector<File::Fetched>& out, const std::vector<std::vector<Cell>>& keys) {
  std::size_t at = 0;
  for (const std::int64_t v : ask) {
    auto rows = std::make_shared<std::vector<WalkRow>>();
    for (; at < out.size() && keys[at][0].i == v; ++at)
      rows->push_back({out[at].image, out[at].row, keys[at]});
    bool more = false;
    if (at < out.size() && keys[at][0].i > v) {
      rows->push_back({out[at].image, out[at].row, keys[at]});
      more = true;
      ++at;
    }
    kept.Keep(v, std::move(rows), more);
  }
}

// The walks from a blank buffer holding each value (FetchAllWithLeading's
// rows with those that follow): each walk's first batch, and every record of
// the value for the fetches of a key that leads with the same field
// (Prefetch).
void KeepWalksOfValues(const KeptWalks& kept, const std::vector<KeyComponent>& comps,
                       std::span<const std::int64_t> values, const std::vector<File::Fetched>& out,
                       const std::vector<std::vector<Cell>>& keys) {
  // Every record of each value: the walk's rows but the one after them,
  // when its batch holds them all.
  const auto keep_all = [&](std::int64_t v, const std::shared_ptr<std::vector<WalkRow>>& rows, bool more,
                            std::size_t of_value) {
    if (rows->size() - (more ? 1 : 0) != of_value) return;
    auto all = std::make_shared<std::vector<WalkRow>>(rows->begin(), rows->end() - (more ? 1 : 0));
    FetchMemo::Answer answer;
    answer.read = kept.walk_read;
    answer.walk = std::move(all);
    std::string question = AllQuestion(comps[0].field, kept.walk_read ? kept.walk_read->serial : 0);
    QuestionValue(question, Cell{ColumnKind::Int, v, 0, {}});
    kept.memo.Keep(kept.schema.table, question, std::move(answer));
  };
  // A walk from a blank buffer holding the value: its position is the value
  // and zeros, the position's own row included; its first batch is the
  // first rows at or after it.
  std::size_t at = 0;
  for (const std::int64_t v : values) {
    std::vector<Cell> pos;
    for (std::size_t c = 0; c < comps.size(); ++c)
      pos.push_back(Cell{ColumnKind::Int, c == 0 ? v : 0, 0, {}});
    while (at < out.size() && keys[at][0].i < v) ++at;
    auto rows = std::make_shared<std::vector<WalkRow>>();
    bool more = false;
    for (std::size_t i = at; i < out.size(); ++i) {
      bool before = false;  // the row comes before the position
      for (std::size_t c = 0; c < comps.size(); ++c)
        if (keys[i][c].i != pos[c].i) {
          before = keys[i][c].i < pos[c].i;
          break;
        }
      if (before) continue;
      rows->push_back({out[i].image, out[i].row, keys[i]});
      // The first row past the value's ends what is known of the batch.
      if (keys[i][0].i != v) {
        more = true;
        break;
      }
    }
    std::size_t of_value = 0;
    for (std::size_t i = at; i < out.size() && keys[i][0].i == v; ++i) ++of_value;
    keep_all(v, rows, more, of_value);
    kept.Keep(v, std::move(rows), more);
  }
}

}  // namespace

bool File::PrefetchWalks(int key, std::span<const Value> leading,
                         const std::shared_ptr<const ReadSet>& asked_read, Status& status, int unique_key,
                         std::span<const Value> then) {
  status = {};
  const std::shared_ptr<const ReadSet>& read = asked_read ? asked_read : run_read_;
  FetchMemo* memo = db_ ? db_->fetch_memo() : nullptr;
  if (!memo || !memo->Enabled() || SwitchedOff(Device::kPrefetch) || key < 0 ||
      key >= static_cast<int>(schema_->keys.size()))
    return false;
  const auto& comps = schema_->keys[static_cast<std::size_t>(key)].components;
  // The read a walk takes: one that lacks a field of the key is not used.
  std::shared_ptr<const ReadSet> walk_read = read;
  if (read)
    for (const auto& c : comps)
      if (!std::binary_search(read->fields.begin(), read->fields.end(), static_cast<std::uint16_t>(c.field)))
        walk_read.reset();
  // The buffer as the caller left it: the statement loads each row into it.
  const HeldBuffer held(*this);
  std::vector<Cell> start;
  std::vector<std::int64_t> from;
  if (!WalkStarts(*schema_, comps, leading, then, start, from)) return false;
  const KeptWalks kept(*memo, *schema_, key, walk_read, start);
  memo->Sync();
  const std::vector<std::int64_t> ask = kept.Unanswered(from);
  if (ask.empty()) return true;
  std::vector<Value> ask_values;
  ask_values.reserve(ask.size());
  for (const std::int64_t v : ask) ask_values.emplace_back(v);
  std::vector<Fetched> out;
  ManyAhead plan;
  const bool asked = then.empty()
                         ? PlanAll(key, ask_values, walk_read, true, {}, plan) && RunOrSend(plan, out, status)
                         : PlanWalksFrom(key, ask, start, walk_read, plan) && RunOrSend(plan, out, status);
  held.Restore(*this);
  if (!asked || !status.ok() || !memo->Stands()) return false;
  std::vector<std::vector<Cell>> keys;
  if (!KeysOf(*schema_, comps, out, keys)) return false;
  // Each record by its unique key, as a fetch of it asks through the walk's
  // read (the file's run read, or whole rows).
  if (walk_read == run_read_ && unique_key >= 0 && unique_key < static_cast<int>(schema_->keys.size()) &&
      schema_->keys[static_cast<std::size_t>(unique_key)].unique)
    if (!KeepUniqueFetches(*memo, *schema_, unique_key, walk_read, out)) return false;
  if (!then.empty())
    KeepWalksFrom(kept, ask, out, keys);
  else
    KeepWalksOfValues(kept, comps, ask, out, keys);
  return true;
}

bool File::PlanWalksFrom(int key, std::span<const std::int64_t> values, std::span<const Cell> start,
                         const std::shared_ptr<const ReadSet>& read, ManyAhead& plan) const {
  if (!db_ || !db_->IsServer() || key < 0 || key >= static_cast<int>(schema_->keys.size())) return false;
  const auto& comps = schema_->keys[static_cast<std::size_t>(key)].components;
  if (comps.size() != start.size() + 1 || comps[0].descending) return false;
  const FieldDef& lead = schema_->fields[comps[0].field];
  if (lead.storage != Storage::Integer) return false;
  for (const auto& c : comps)
    if (schema_->fields[c.field].columns.size() != 1) return false;
  plan = {};
  plan.key = key;
  plan.read = read;
  plan.all = true;
  if (values.empty()) return true;
  // At or after the start: the key's further components compared one by
  // one, as a walk from that position compares them (its own row included).
  std::string after, equal;
  for (std::size_t i = 1; i < comps.size(); ++i) {
    const std::string term = KeyExpr(*db_, *schema_, comps[i]);
    const std::string param = KeyParam(*db_, *schema_, comps[i], i + 1);
    after += fmt::format("({}{} {} {}) OR ", equal, term, comps[i].descending ? "<" : ">", param);
    equal += fmt::format("{} = {} AND ", term, param);
  }
  const std::string& select = read ? read->select : whole_->select;
  const std::string order = OrderBy(*db_, *schema_, comps, false);
  const std::string table = Ident(schema_->table), column = Ident(lead.columns[0]);
  plan.sql = fmt::format(
      "SELECT n.* FROM unnest(?1::bigint[]) AS l(v) CROSS JOIN LATERAL ((SELECT {0} FROM {1} WHERE {2} = l.v "
      "AND ({3}({4}TRUE))) UNION ALL (SELECT {0} FROM {1} WHERE {2} > l.v ORDER BY {5} LIMIT 1)) AS n "
      "ORDER BY l.v, {5}",
      select, table, column, after, equal, order);
  plan.binds.push_back(Cell{ColumnKind::Text, 0, 0, BigintArray(values)});
  for (const Cell& c : start) plan.binds.push_back(c);
  return true;
}

}  // namespace tv::data
