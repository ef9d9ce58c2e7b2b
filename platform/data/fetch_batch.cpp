// Batches of fetches on a server: many keys' records in one statement
// (FetchMany), every record of many leading values (FetchAllWithLeading),
// each run now or ahead of its use and taken later (the ...Ahead variants,
// TakeMany, RunOrSend).
#include <fmt/format.h>

#include <algorithm>
#include <ranges>
#include <unordered_map>

#include "platform/data/convert.h"
#include "platform/data/file.h"
#include "platform/data/file_internal.h"
#include "platform/data/packed_image.h"
#include "platform/data/sql_text.h"

namespace tv::data {

bool File::PlanMany(int key, std::span<const std::vector<Value>> keys,
                    const std::shared_ptr<const ReadSet>& read, ManyAhead& plan) const {
  if (!db_ || !db_->IsServer() || key < 0 || key >= static_cast<int>(schema_->keys.size())) return false;
  const auto& comps = schema_->keys[static_cast<std::size_t>(key)].components;
  for (const auto& c : comps) {
    const auto& f = schema_->fields[c.field];
    if (f.storage != Storage::Integer || f.columns.size() != 1) return false;
  }
  // Each component's values as an array of whole numbers, the keys paired
  // by position; a key's values as one text, to find its answer by.
  const std::size_t n = comps.size();
  plan = {};
  plan.key = key;
  plan.read = read;
  std::vector<std::string> arrays(n, "{");
  plan.slot_of.assign(keys.size(), 0);
  std::vector<std::int64_t> values(n);
  std::string tuple;
  for (std::size_t k = 0; k < keys.size(); ++k) {
    if (keys[k].size() != n) return false;
    for (std::size_t i = 0; i < n; ++i) {
      const Cell c = EncodeValue(schema_->fields[comps[i].field], keys[k][i], true);
      if (c.kind != ColumnKind::Int) return false;
      values[i] = c.i;
    }
    KeyTuple(values, tuple);
    const auto [at, added] = plan.wanted.emplace(tuple, plan.wanted.size());
    plan.slot_of[k] = at->second;
    if (!added) continue;
    for (std::size_t i = 0; i < n; ++i) AppendElement(arrays[i], values[i]);
  }
  for (auto& a : arrays) plan.binds.push_back(Cell{ColumnKind::Text, 0, 0, a + '}'});
  plan.sql =
      fmt::format("SELECT {} FROM {} WHERE ", read ? read->select : whole_->select, Ident(schema_->table));
  if (n == 1) {
    plan.sql += fmt::format("{} = ANY(?1::bigint[])", Ident(schema_->fields[comps[0].field].columns[0]));
  } else {
    std::string cols, params;
    for (std::size_t i = 0; i < n; ++i) {
      cols += (i ? ", " : "") + Ident(schema_->fields[comps[i].field].columns[0]);
      params += fmt::format("{}?{}::bigint[]", i ? ", " : "", i + 1);
    }
    plan.sql += fmt::format("({}) IN (SELECT * FROM unnest({}))", cols, params);
  }
  // In the key's order, so that of records sharing a key the first answers.
  plan.sql += " ORDER BY " + OrderBy(*db_, *schema_, comps, false);
  return true;
}

bool File::FetchMany(int key, std::span<const std::vector<Value>> keys,
                     const std::shared_ptr<const ReadSet>& read, std::vector<Fetched>& out, Status& status) {
  status = {};
  out.clear();
  ManyAhead plan;
  if (!PlanMany(key, keys, read, plan)) return false;
  plan.kept = read != nullptr;
  RunPlan(plan, out, status);
  return true;
}

bool File::FetchManyAhead(int key, std::span<const std::vector<Value>> keys,
                          const std::shared_ptr<const ReadSet>& read, ManyAhead& ahead) {
  if (!PlanMany(key, keys, read, ahead)) return false;
  ahead.kept = read != nullptr;
  return !ahead.wanted.empty() && RunPlanAhead(ahead);
}

Stmt* File::BoundStatement(const ManyAhead& plan, Status& status) {
  Stmt* st = cache_->Get(*db_, plan.sql, status);
  if (!st) {
    status = In(*schema_, status);
    return nullptr;
  }
  for (std::size_t i = 0; i < plan.binds.size(); ++i) st->Bind(static_cast<int>(i + 1), plan.binds[i]);
  return st;
}

namespace {

thread_local int t_prefetch_ahead = 0;

}  // namespace

PrefetchAhead::PrefetchAhead() { ++t_prefetch_ahead; }
PrefetchAhead::~PrefetchAhead() { --t_prefetch_ahead; }
bool PrefetchAhead::Active() { return t_prefetch_ahead > 0; }

bool File::NothingToAsk(const ManyAhead& plan, std::vector<Fetched>& out, Status& status) {
  status = {};
  out.clear();
  if (!plan.all) out.assign(plan.slot_of.size(), {});
  return plan.sql.empty() || (!plan.all && plan.wanted.empty());
}

void File::ReadPlan(Stmt& st, const ManyAhead& plan, std::vector<Fetched>& out, Status& status) {
  if (plan.all)
    ReadAll(st, plan, out, status);
  else
    ReadMany(st, plan, out, status);
}

void File::RunPlan(const ManyAhead& plan, std::vector<Fetched>& out, Status& status) {
  if (NothingToAsk(plan, out, status)) return;
  if (Stmt* st = BoundStatement(plan, status)) ReadPlan(*st, plan, out, status);
}

bool File::RunOrSend(ManyAhead& plan, std::vector<Fetched>& out, Status& status) {
  if (NothingToAsk(plan, out, status)) return true;
  const auto same = [&](const StmtCache::Sent& s) {
    if (s.plan.sql != plan.sql || s.plan.binds.size() != plan.binds.size()) return false;
    for (std::size_t i = 0; i < plan.binds.size(); ++i)
      if (s.plan.binds[i].kind != plan.binds[i].kind || s.plan.binds[i].i != plan.binds[i].i ||
          s.plan.binds[i].s != plan.binds[i].s)
        return false;
    return true;
  };
  auto& sent = cache_->sent;
  // Sent before for the same records: taken (run afresh where its answer
  // no longer stands, pg/pending.h).
  if (const auto it = std::find_if(sent.begin(), sent.end(), same); it != sent.end()) {
    StmtCache::Sent taken = std::move(*it);
    sent.erase(it);
    TakeMany(taken.plan, out, status);
    return true;
  }
  if (PrefetchAhead::Active()) {
    // One statement holds one answer ahead: another sent with the same text
    // is no longer there.
    std::erase_if(sent, [&](const StmtCache::Sent& s) { return s.plan.sql == plan.sql; });
    if (sent.size() >= kMostSent) {
      DropMany(sent.front().plan);
      sent.erase(sent.begin());
    }
    if (RunPlanAhead(plan)) {
      sent.push_back({std::move(plan)});
      return false;
    }
  }
  if (Stmt* st = BoundStatement(plan, status)) ReadPlan(*st, plan, out, status);
  return true;
}

bool File::RunPlanAhead(ManyAhead& ahead) {
  Status status;
  Stmt* st = BoundStatement(ahead, status);
  if (!st || !st->RunAhead(Mark())) return false;
  ahead.run = st->RunsAhead();
  return true;
}

void File::TakeMany(ManyAhead& ahead, std::vector<Fetched>& out, Status& status) {
  if (NothingToAsk(ahead, out, status)) return;
  // The statement as it was run ahead, unless another run of it came between.
  Stmt* st = cache_->Find(ahead.sql);
  if (!st || ahead.run == 0 || st->RunsAhead() != ahead.run) st = BoundStatement(ahead, status);
  if (st) ReadPlan(*st, ahead, out, status);
}

void File::DropMany(const ManyAhead& ahead) {
  if (Stmt* st = cache_ ? cache_->Find(ahead.sql) : nullptr;
      st && ahead.run != 0 && st->RunsAhead() == ahead.run)
    st->Reset();
}

void File::ReadMany(Stmt& st, const ManyAhead& plan, std::vector<Fetched>& out, Status& status) {
  const auto& comps = schema_->keys[static_cast<std::size_t>(plan.key)].components;
  std::vector<Fetched> found(plan.wanted.size());
  std::vector<std::int64_t> values(comps.size());
  std::string tuple;
  Status stepped;
  while (st.Step(stepped)) {
    if (auto ls = LoadRow(st, plan.read); !ls.ok()) {
      st.Reset();
      status = Done(ls);
      return;
    }
    for (std::size_t i = 0; i < comps.size(); ++i) {
      const FieldDef& f = schema_->fields[comps[i].field];
      values[i] = EncodeElement(f, buffer_.data() + f.offset, true).i;
    }
    KeyTuple(values, tuple);
    auto it = plan.wanted.find(tuple);
    if (it == plan.wanted.end() || !found[it->second].image.empty()) continue;
    if (plan.kept) {
      KeepRead(*plan.read, found[it->second].image);
    } else {
      PackImage({buffer_.data(), schema_->size}, found[it->second].image);
      found[it->second].image.shrink_to_fit();
    }
    found[it->second].row = current_row_;
  }
  st.Reset();
  if (!stepped.ok()) {
    status = Done(In(*schema_, stepped));
    return;
  }
  // Each answer handed over where it was asked for; the last asking of a
  // key (nearly always its only one) takes its record rather than a copy.
  std::vector<std::size_t> last(found.size(), 0);
  for (std::size_t k = 0; k < plan.slot_of.size(); ++k) last[plan.slot_of[k]] = k;
  for (std::size_t k = 0; k < plan.slot_of.size(); ++k) {
    Fetched& answer = found[plan.slot_of[k]];
    out[k] = last[plan.slot_of[k]] == k ? std::move(answer) : answer;
  }
}

bool File::PlanAll(int key, std::span<const Value> leading, const std::shared_ptr<const ReadSet>& read,
                   bool following, std::span<const ScanSpec::Condition> where, ManyAhead& plan) const {
  if (!db_ || !db_->IsServer() || key < 0 || key >= static_cast<int>(schema_->keys.size())) return false;
  if (following && !where.empty()) return false;
  const auto& comps = schema_->keys[static_cast<std::size_t>(key)].components;
  if (comps.empty()) return false;
  const FieldDef& lead = schema_->fields[comps[0].field];
  if (lead.storage != Storage::Integer || lead.columns.size() != 1) return false;
  // The records after a value's are those of a greater one: the order is
  // the components' own, each a whole number rising.
  if (following)
    for (const auto& c : comps)
      if (c.descending || schema_->fields[c.field].storage != Storage::Integer ||
          schema_->fields[c.field].columns.size() != 1)
        return false;
  std::string array = "{";
  for (const Value& v : leading) {
    Cell c = EncodeValue(lead, v, true);
    if (c.kind != ColumnKind::Int) return false;
    AppendElement(array, c.i);
  }
  plan = {};
  plan.key = key;
  plan.read = read;
  plan.all = true;
  plan.following = following;
  if (leading.empty()) return true;
  if (following) {
    for (const Value& v : leading) plan.leading.push_back(EncodeValue(lead, v, true).i);
    std::sort(plan.leading.begin(), plan.leading.end());
    plan.leading.erase(std::unique(plan.leading.begin(), plan.leading.end()), plan.leading.end());
  }
  const std::string& select = read ? read->select : whole_->select;
  const std::string order = OrderBy(*db_, *schema_, comps, false);
  std::string sql = fmt::format("SELECT {} FROM {} WHERE {} = ANY(?1::bigint[])", select,
                                Ident(schema_->table), Ident(lead.columns[0]));
  std::vector<const Cell*> where_values;
  int param = 1;
  if (!WhereSql(*db_, *schema_, where, " AND ", param, sql, where_values)) return false;
  plan.binds.push_back(Cell{ColumnKind::Text, 0, 0, array + '}'});
  if (following) {
    // Each value's next record, found through the key's index, for the
    // values that are not one less than another of them: the next record of
    // one that is lies among the records of the value after it (no whole
    // number comes between) or is that one's next, so it is in the answer
    // already, and a window of consecutive documents asks one probe. The
    // rows come in no order: ReadAll puts them in the key's, its components
    // being whole numbers, which the server need not sort by comparing wide
    // rows; a record that is both one value's own and another's next comes
    // twice.
    std::string probes = "{";
    for (std::size_t i = 0; i < plan.leading.size(); ++i)
      if (i + 1 == plan.leading.size() || plan.leading[i + 1] != plan.leading[i] + 1)
        AppendElement(probes, plan.leading[i]);
    plan.binds.push_back(Cell{ColumnKind::Text, 0, 0, probes + '}'});
    plan.sql = fmt::format(
        "{} UNION ALL SELECT n.* FROM unnest(?2::bigint[]) AS l(v) CROSS JOIN LATERAL "
        "(SELECT {} FROM {} WHERE {} > l.v ORDER BY {} LIMIT 1) AS n",
        sql, select, Ident(schema_->table), Ident(lead.columns[0]), order);
  } else {
    plan.sql = sql + " ORDER BY " + order;
  }
  for (const Cell* c : where_values) plan.binds.push_back(*c);
  return true;
}

bool File::FetchAllWithLeading(int key, std::span<const Value> leading,
                               const std::shared_ptr<const ReadSet>& read, std::vector<Fetched>& out,
                               Status& status, bool following, std::span<const ScanSpec::Condition> where) {
  status = {};
  out.clear();
  ManyAhead plan;
  if (!PlanAll(key, leading, read, following, where, plan)) return false;
  RunPlan(plan, out, status);
  return true;
}

bool File::FetchAllWithLeadingAhead(int key, std::span<const Value> leading,
                                    const std::shared_ptr<const ReadSet>& read,
                                    std::span<const ScanSpec::Condition> where, ManyAhead& ahead) {
  if (!PlanAll(key, leading, read, false, where, ahead) || ahead.sql.empty()) return false;
  return RunPlanAhead(ahead);
}

void File::ReadAll(Stmt& st, const ManyAhead& plan, std::vector<Fetched>& out, Status& status) {
  // With the records that follow, each row's place in the key's order: its
  // components (whole numbers, rising) and its row id.
  const auto& comps = schema_->keys[static_cast<std::size_t>(plan.key)].components;
  std::vector<std::int64_t> places;
  Status stepped;
  while (st.Step(stepped)) {
    if (auto ls = LoadRow(st, plan.read); !ls.ok()) {
      st.Reset();
      out.clear();
      status = Done(ls);
      return;
    }
    Fetched& kept = out.emplace_back();
    PackImage({buffer_.data(), schema_->size}, kept.image);
    kept.image.shrink_to_fit();
    kept.row = current_row_;
    if (plan.following) {
      for (const auto& c : comps)
        places.push_back(
            EncodeElement(schema_->fields[c.field], buffer_.data() + schema_->fields[c.field].offset, true)
                .i);
      places.push_back(current_row_);
    }
  }
  st.Reset();
  if (!stepped.ok()) {
    out.clear();
    status = Done(In(*schema_, stepped));
    return;
  }
  if (!plan.following) return;
  const std::size_t width = comps.size() + 1;
  std::vector<std::size_t> order(out.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  const auto place = [&](std::size_t i) { return std::span(places).subspan(i * width, width); };
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return std::ranges::lexicographical_compare(place(a), place(b));
  });
  std::vector<Fetched> sorted;
  sorted.reserve(out.size());
  for (const std::size_t i : order)
    if (sorted.empty() || sorted.back().row != out[i].row) sorted.push_back(std::move(out[i]));
  out = std::move(sorted);
}

}  // namespace tv::data
