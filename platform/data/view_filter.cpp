// A view's filters and ranges: compiled against the view's names, moved
// into the primary scan's conditions where SQL decides them exactly as the
// runtime would (Pushdown), and the bounds on a key they give the scan.
#include <algorithm>
#include <map>
#include <optional>
#include <span>

#include "platform/core/cp1252.h"
#include "platform/core/numtext.h"
#include "platform/data/convert.h"
#include "platform/data/database.h"
#include "platform/data/switched_off.h"
#include "platform/data/view.h"
#include "platform/data/view_internal.h"
#include "platform/expr/compare.h"

namespace tv::data {

namespace {

// Filters as conditions of the primary file's scan, where SQL decides them
// exactly as the runtime would: a field of the primary file compared with a
// literal or a name bound to something outside the view's records (its value
// taken when the view opens, and passed as a parameter), and AND, OR and NOT
// of such comparisons. Anything else (functions, arithmetic, joined files'
// fields, texts against numbers, reals, times) answers nothing and stays with
// the view.
class Pushdown {
 public:
  using Condition = ScanSpec::Condition;

  Pushdown(const File& primary, std::vector<std::span<const std::byte>> buffers)
      : file_(primary), buffers_(std::move(buffers)) {
    server_ = primary.database() && primary.database()->IsServer();
    const Schema& s = primary.schema();
    for (int i = 0; i < static_cast<int>(s.fields.size()); ++i)
      if (ScanSpec::ComparesInSql(s.fields[static_cast<std::size_t>(i)], server_)) fields_.push_back(i);
  }

  std::optional<Condition> Map(const expr::Node& n) const {
    using expr::Op;
    switch (n.op) {
      case Op::And:
      case Op::Or: {
        if (n.kids.size() != 2) return std::nullopt;
        auto a = Map(n.kids[0]);
        if (!a) return std::nullopt;
        auto b = Map(n.kids[1]);
        if (!b) return std::nullopt;
        const bool conj = n.op == Op::And;
        // TRUE AND x is x, FALSE AND x is FALSE; and the same for OR.
        if (IsConstant(*a, conj)) return b;
        if (IsConstant(*b, conj)) return a;
        if (IsConstant(*a, !conj)) return a;
        if (IsConstant(*b, !conj)) return b;
        Condition c;
        c.op = conj ? Condition::Op::And : Condition::Op::Or;
        c.kids.push_back(std::move(*a));
        c.kids.push_back(std::move(*b));
        return c;
      }
      case Op::Not: {
        if (n.kids.size() != 1) return std::nullopt;
        auto a = Map(n.kids[0]);
        if (!a) return std::nullopt;
        if (IsConstant(*a, true)) return Constant(false);
        if (IsConstant(*a, false)) return Constant(true);
        Condition c;
        c.op = Condition::Op::Not;
        c.kids.push_back(std::move(*a));
        return c;
      }
      case Op::Name: {
        // A bare field is true when non-zero; only numbers and dates here
        // (a text's truth also ignores NULs, which SQL would not).
        int fi = FieldOf(n);
        if (fi < 0 || file_.schema().fields[static_cast<std::size_t>(fi)].storage == Storage::Text)
          return std::nullopt;
        return Compare(fi, Condition::Op::Ne, Value(std::int64_t{0}));
      }
      case Op::Eq:
      case Op::Ne:
      case Op::Lt:
      case Op::Le:
      case Op::Gt:
      case Op::Ge: {
        if (n.kids.size() != 2) return std::nullopt;
        Condition::Op op = Cmp(n.op);
        int fi = FieldOf(n.kids[0]);
        const expr::Node* other = &n.kids[1];
        if (fi < 0) {
          fi = FieldOf(n.kids[1]);
          other = &n.kids[0];
          op = Flip(op);
        }
        if (fi < 0) {
          // No field at all: two values the run fixes, decided now
          // ("LOC:JobNumber = 0" of "ENT:Order = LOC:JobNumber OR LOC:JobNumber = 0").
          auto x = Operand(n.kids[0]), y = Operand(n.kids[1]);
          if (!x || !y) return std::nullopt;
          const int r = expr::CompareValues(*x, *y);
          switch (n.op) {
            case Op::Eq:
              return Constant(r == 0);
            case Op::Ne:
              return Constant(r != 0);
            case Op::Lt:
              return Constant(r < 0);
            case Op::Le:
              return Constant(r <= 0);
            case Op::Gt:
              return Constant(r > 0);
            default:
              return Constant(r >= 0);
          }
        }
        auto v = Operand(*other);
        if (!v) return std::nullopt;
        return Compare(fi, op, *v);
      }
      default:
        return std::nullopt;
    }
  }

  // A conjunct that compares a primary field with a value SQL takes
  // exactly: the field, the comparison with the field on its left and the
  // value in the field's kind (what a key bound is made of).
  struct Leaf {
    int field = -1;
    Condition::Op op = Condition::Op::Eq;
    Value value;
  };
  std::optional<Leaf> LeafOf(const expr::Node& n) const {
    using expr::Op;
    if (n.kids.size() != 2 ||
        !(n.op == Op::Eq || n.op == Op::Lt || n.op == Op::Le || n.op == Op::Gt || n.op == Op::Ge))
      return std::nullopt;
    Leaf leaf;
    leaf.op = Cmp(n.op);
    leaf.field = FieldOf(n.kids[0]);
    const expr::Node* other = &n.kids[1];
    if (leaf.field < 0) {
      leaf.field = FieldOf(n.kids[1]);
      other = &n.kids[0];
      leaf.op = Flip(leaf.op);
    }
    if (leaf.field < 0) return std::nullopt;
    auto v = Operand(*other);
    if (!v || !Compare(leaf.field, leaf.op, *v)) return std::nullopt;
    const bool text = file_.schema().fields[static_cast<std::size_t>(leaf.field)].storage == Storage::Text;
    leaf.value = !text && v->IsString() ? expr::AsNumber(*v) : *v;
    return leaf;
  }

  // TRUE is an AND of nothing, FALSE an OR of nothing.
  static Condition Constant(bool truth) {
    Condition c;
    c.op = truth ? Condition::Op::And : Condition::Op::Or;
    return c;
  }
  static bool IsConstant(const Condition& c, bool truth) {
    return c.kids.empty() && c.op == (truth ? Condition::Op::And : Condition::Op::Or);
  }

  // field op value, when the value can be written in the column's form with
  // nothing lost (otherwise SQL would compare another value).
  std::optional<Condition> Compare(int fi, Condition::Op op, Value v) const {
    const FieldDef& f = file_.schema().fields[static_cast<std::size_t>(fi)];
    Condition c;
    c.op = op;
    c.field = static_cast<std::uint16_t>(fi);
    if (f.storage == Storage::Text) {
      // Text against text: the Windows-1252 bytes, trailing blanks ignored.
      if (!v.IsString()) return std::nullopt;
      const std::string& t = v.Str();
      if (t.find('\0') != std::string::npos) return std::nullopt;
      std::string utf8 = Utf8FromCp1252(t);
      if (Cp1252FromUtf8(utf8) != t) return std::nullopt;
      c.value = Cell{ColumnKind::Text, 0, 0, std::move(utf8)};
      return c;
    }
    // A number (a date is its day number): a text compares as a number only
    // when it is blank or numeric, and a real as a double, which SQL would
    // not reproduce.
    if (v.IsString()) {
      if (v.Str().find_first_not_of(' ') != std::string::npos && !IsNumericText(v.Str())) return std::nullopt;
      v = expr::AsNumber(v);
    }
    if (v.type() == Value::Type::Real) return std::nullopt;
    c.value = EncodeValue(f, v, server_);
    std::vector<std::byte> tmp(f.size);
    ColumnView stored{c.value.kind, c.value.i, c.value.d, c.value.s};
    if (DecodeElement(f, stored, tmp.data()) != Unfit::None) return std::nullopt;
    FieldRef back = file_.Field(fi);
    back.addr = tmp.data();
    if (expr::CompareValues(back.Get(), v) != 0) return std::nullopt;
    return c;
  }

  // Whether the conjunct is left out of the statement as the bound says it.
  bool FixedByBound(const expr::Node& conjunct, const ScanSpec& spec) const {
    // A whole number a bound fixes to the conjunct's one value: the bound
    // keeps exactly the rows the conjunct keeps of those it reads (a stored
    // value the field cannot hold among them, which the bound leaves out
    // already). Said twice, a server would take the two as independent and
    // expect the square of their share of the table's rows, and plan the run
    // for a few where it reads many (a nested loop of look-ups rather than
    // one hash of the joined table). The embedded database chooses its index
    // by the two together (without the second, a slower one), so it is told
    // both.
    auto leaf = LeafOf(conjunct);
    if (!server_ || !leaf || leaf->op != ScanSpec::Condition::Op::Eq || SwitchedOff(Device::kWalkPlans) ||
        file_.schema().fields[static_cast<std::size_t>(leaf->field)].storage != Storage::Integer)
      return false;
    for (const auto& b : spec.bounds)
      if (static_cast<int>(b.component.field) == leaf->field && b.any_of.size() == 1 &&
          b.any_of[0].type() == leaf->value.type() && b.any_of[0].ToString() == leaf->value.ToString())
        return true;
    return false;
  }

 private:
  static Condition::Op Cmp(expr::Op op) {
    switch (op) {
      case expr::Op::Eq:
        return Condition::Op::Eq;
      case expr::Op::Ne:
        return Condition::Op::Ne;
      case expr::Op::Lt:
        return Condition::Op::Lt;
      case expr::Op::Le:
        return Condition::Op::Le;
      case expr::Op::Gt:
        return Condition::Op::Gt;
      default:
        return Condition::Op::Ge;
    }
  }
  // a op b as b op' a.
  static Condition::Op Flip(Condition::Op op) {
    switch (op) {
      case Condition::Op::Lt:
        return Condition::Op::Gt;
      case Condition::Op::Le:
        return Condition::Op::Ge;
      case Condition::Op::Gt:
        return Condition::Op::Lt;
      case Condition::Op::Ge:
        return Condition::Op::Le;
      default:
        return op;
    }
  }

  bool InRecords(const void* addr) const {
    auto p = static_cast<const std::byte*>(addr);
    for (const auto& b : buffers_)
      if (p >= b.data() && p < b.data() + b.size()) return true;
    return false;
  }

  // The primary file's comparable field a name reads, exactly; -1 otherwise.
  int FieldOf(const expr::Node& n) const {
    if (n.op != expr::Op::Name || !n.binding || !n.binding->Alive() || !n.binding->IsField()) return -1;
    const FieldRef& r = n.binding->Ref();
    for (int i : fields_) {
      FieldRef f = file_.Field(i);
      if (f.addr == r.addr && f.size == r.size && f.kind == r.kind) return i;
    }
    return -1;
  }

  // Whether the value of `n` is fixed while the view walks: it reads no
  // field of the view's records (only literals and names bound elsewhere)
  // and asks nothing of the clock.
  bool Fixed(const expr::Node& n) const {
    using expr::Op;
    if (n.op == Op::Name) {
      if (!n.binding || !n.binding->Alive()) return false;
      return !n.binding->IsField() || (n.binding->Ref().valid() && !InRecords(n.binding->Ref().addr));
    }
    if (n.op == Op::Call && (n.fn == expr::Fn::Today || n.fn == expr::Fn::Clock || n.fn == expr::Fn::Age))
      return false;
    for (const auto& k : n.kids)
      if (!Fixed(k)) return false;
    return true;
  }

  // A literal, or a bound name's value now when it reads nothing of the
  // view's records (a procedure's variable, a parent row's field, a value),
  // or an expression of such ("LOC:Ending + 1"), its value now: the row by
  // row test would compute the same value for every row.
  std::optional<Value> Operand(const expr::Node& n) const {
    using expr::Op;
    switch (n.op) {
      case Op::Const:
        return n.constant;
      case Op::Neg:
        if (n.kids.size() == 1 && n.kids[0].op == Op::Const && n.kids[0].constant.IsNumber())
          return expr::Negate(n.kids[0].constant);
        if (!Fixed(n)) return std::nullopt;
        return expr::EvaluateNode(n);
      case Op::Name:
        if (!n.binding || !n.binding->Alive()) return std::nullopt;
        if (n.binding->IsField() && (!n.binding->Ref().valid() || InRecords(n.binding->Ref().addr)))
          return std::nullopt;
        return n.binding->Get();
      default:
        if (!Fixed(n)) return std::nullopt;
        return expr::EvaluateNode(n);
    }
  }

  const File& file_;
  std::vector<std::span<const std::byte>> buffers_;
  bool server_ = false;
  std::vector<int> fields_;
};

}  // namespace

bool View::CompileFilters(Compiled& c, expr::Scope& scope) {
  scope.Add(fields_);
  for (const auto* t : scopes_) scope.Add(*t);
  scope.Add(expr::ThreadBindings());
  std::vector<std::uint64_t> generations{fields_.Generation()};
  for (const auto* t : scopes_) generations.push_back(t->Generation());
  generations.push_back(expr::ThreadBindings().Generation());
  for (const auto& [id, text] : filters_) {
    const auto a = allowed_.find(id);
    const Labels allowed = a == allowed_.end() ? nullptr : a->second;
    auto& cached = compiled_filters_[id];
    if (cached && cached->text == text && cached->allowed == allowed && cached->scopes == scopes_ &&
        cached->generations == generations) {
      c.filters.push_back(cached->expression);
      continue;
    }
    expr::Error err;
    std::optional<expr::Expression> e;
    if (allowed) {
      expr::Scope limited = scope;
      const auto& labels = *allowed;
      limited.Allow([&labels](std::string_view name) {
        return std::find(labels.begin(), labels.end(), name) != labels.end();
      });
      e = expr::Expression::Compile(text, limited, &err);
      if (!e && err.message.rfind("Unknown name", 0) == 0)
        err.message =
            "Not a field offered to this filter:" + err.message.substr(std::string("Unknown name").size());
    } else {
      e = expr::Expression::Compile(text, scope, &err);
    }
    if (!e) {
      cached.reset();
      Fail("Invalid filter" + (id.empty() ? std::string() : " \"" + id + "\"") + ": " + err.Describe(), err);
      return false;
    }
    cached.reset(new CompiledFilter{text, allowed, scopes_, generations, *e});
    c.filters.push_back(std::move(*e));
  }
  for (const auto& text : order_texts_) {
    expr::Error err;
    if (!c.order.Append(text, scope, &err)) {
      Fail("Invalid order: " + err.Describe(), err);
      return false;
    }
  }

  return true;
}

ScanSpec View::KeyRange(Compiled& c) const {
  // The read: the order key, narrowed by ranges on its leading components.
  File& pf = *members_[0]->file;
  const Schema& s = pf.schema();
  const KeyDef& key = order_key_ >= 0 ? s.keys[static_cast<std::size_t>(order_key_)] : s.PrimaryKey();
  ScanSpec spec = ScanSpec::ByKey(key);
  std::vector<const Range*> by_component(key.components.size(), nullptr);
  for (const auto& r : ranges_) {
    bool leading = false;
    for (std::size_t i = 0; i < key.components.size(); ++i) {
      if (key.components[i].field == r.component && !by_component[i]) {
        by_component[i] = &r;
        leading = true;
        break;
      }
    }
    if (!leading) c.row_ranges.push_back(r);
  }
  std::size_t lead = 0;
  while (lead < by_component.size() && by_component[lead]) {
    spec.low.push_back(by_component[lead]->low);
    spec.high.push_back(by_component[lead]->high);
    ++lead;
  }
  // Ranges on components after a gap narrow nothing in the read: check them per row.
  for (std::size_t i = lead; i < by_component.size(); ++i)
    if (by_component[i]) c.row_ranges.push_back(*by_component[i]);
  // A range on the field another key leads with bounds the read as that
  // key's index holds it: a month of ten years' rows is read alone, in the
  // order key's order all the same. It is still checked for each row.
  for (const auto& r : c.row_ranges)
    for (const auto& k : s.keys)
      if (&k != &key && !k.components.empty() && static_cast<int>(k.components[0].field) == r.component) {
        spec.bounds.push_back({k.components[0], r.low, r.high, {}});
        break;
      }
  if (pf.IsOpen()) FixedKeyBounds(c, spec);
  return spec;
}

void View::PushDown(Compiled& c, ScanSpec& spec, std::vector<FieldRef>& pushed_fields) {
  File& pf = *members_[0]->file;
  // What SQL can decide exactly goes into the primary scan; the rest is
  // checked here, row by row, in the order the filters give.
  pushed_ = 0;
  if (pushdown_ && !SwitchedOff(Device::kPushdown)) {
    std::vector<std::span<const std::byte>> buffers;
    for (const auto& m : members_) buffers.emplace_back(m->file->buffer());
    Pushdown push(pf, std::move(buffers));
    std::vector<Range> kept_ranges;
    for (auto& r : c.row_ranges) {
      auto lo = push.Compare(r.component, ScanSpec::Condition::Op::Ge, r.low);
      auto hi = lo ? push.Compare(r.component, ScanSpec::Condition::Op::Le, r.high) : std::nullopt;
      if (!hi) {
        kept_ranges.push_back(std::move(r));
        continue;
      }
      spec.where.push_back(std::move(*lo));
      spec.where.push_back(std::move(*hi));
      pushed_ += 2;
    }
    c.row_ranges = std::move(kept_ranges);
    std::vector<expr::Expression> kept;
    for (const auto& f : c.filters)
      for (auto& part : f.Conjuncts()) {
        if (auto cond = push.Map(part.Root())) {
          ++pushed_;
          // Still read: a stored value its field cannot hold must fail the read.
          for (const auto& r : part.Fields()) pushed_fields.push_back(r);
          if (!Pushdown::IsConstant(*cond, true) && !push.FixedByBound(part.Root(), spec))
            spec.where.push_back(std::move(*cond));
        } else
          kept.push_back(std::move(part));
      }
    c.filters = std::move(kept);
  }
}

namespace {

// Whether every value the column holds lies within `low` and `high` as its
// index orders them (an embedded database: the server plans by its own
// statistics). Such a bound reads no row less; the database would read the
// rows in the index's order and sort them again, so it is better left out.
bool BoundTakesAll(const File& f, const FieldDef& fd, const Value& low, const Value& high) {
  Database* db = f.database();
  if (!db || db->IsServer()) return false;
  const std::string col = QuoteIdent(fd.columns[0]), table = QuoteIdent(f.schema().table);
  // Each end alone, so that each is one seek in the index.
  Status st;
  auto ends = db->Prepare(
      "SELECT (SELECT min(" + col + ") FROM " + table + "), (SELECT max(" + col + ") FROM " + table + ")",
      st);
  if (!ends || !ends->Step(st)) return false;
  const Cell lo = EncodeValue(fd, low, false), hi = EncodeValue(fd, high, false);
  // -1, 0, 1 as the stored value is below, at or above the bound; 2 when
  // they do not compare (a NULL, another kind).
  const auto order = [](const ColumnView& v, const Cell& c) {
    if (v.kind == ColumnKind::Int && c.kind == ColumnKind::Int) return v.i < c.i ? -1 : v.i > c.i ? 1 : 0;
    if (v.kind == ColumnKind::Text && c.kind == ColumnKind::Text) {
      const int r = v.s.compare(c.s);
      return r < 0 ? -1 : r > 0 ? 1 : 0;
    }
    return 2;
  };
  const int first = order(ends->Column(0), lo), last = order(ends->Column(1), hi);
  return (first == 0 || first == 1) && (last == 0 || last == -1);
}

}  // namespace

void View::FixedKeyBounds(const Compiled& c, ScanSpec& spec) const {
  const File& pf = *members_[0]->file;
  const Schema& s = pf.schema();
  std::vector<std::span<const std::byte>> buffers;
  for (const auto& m : members_) buffers.emplace_back(m->file->buffer());
  const Pushdown push(pf, std::move(buffers));
  // Per field of the primary file: the value a filter's conjunct fixes it
  // to, and the ends its conjuncts and the ranges give it. Any one of them
  // will do: the filters and ranges still decide each row.
  struct Fix {
    std::optional<Value> equal, low, high;
  };
  std::map<int, Fix> fixes;
  for (const auto& f : c.filters)
    for (const auto& part : f.Conjuncts()) {
      auto leaf = push.LeafOf(part.Root());
      if (!leaf) continue;
      Fix& x = fixes[leaf->field];
      auto& end =
          leaf->op == ScanSpec::Condition::Op::Eq
              ? x.equal
              : (leaf->op == ScanSpec::Condition::Op::Gt || leaf->op == ScanSpec::Condition::Op::Ge ? x.low
                                                                                                    : x.high);
      if (!end) end = leaf->value;
    }
  for (const auto& r : c.row_ranges) {
    Fix& x = fixes[r.component];
    if (!x.low) x.low = r.low;
    if (!x.high) x.high = r.high;
  }
  // The key with the most leading fields fixed, followed by a field of
  // numbers or dates with both ends.
  const KeyDef* best = nullptr;
  std::size_t fixed = 0;
  for (const auto& k : s.keys) {
    std::size_t m = 0;
    while (m < k.components.size()) {
      auto it = fixes.find(k.components[m].field);
      if (it == fixes.end() || !it->second.equal) break;
      ++m;
    }
    if (m == 0 || m == k.components.size() || m <= fixed) continue;
    auto it = fixes.find(k.components[m].field);
    if (it == fixes.end() || !it->second.low || !it->second.high ||
        s.fields[k.components[m].field].storage == Storage::Text)
      continue;
    best = &k;
    fixed = m;
  }
  if (!best) {
    // No leading field fixed: a key that leads with a field of numbers or
    // dates the filters give both ends bounds the read alone (a month of ten
    // years' orders), unless a range bounds it already. A date's low end is a
    // day: a stored text that is no day compares as none, below every day.
    for (const auto& k : s.keys) {
      if (k.components.empty()) continue;
      const KeyComponent& kc = k.components[0];
      const FieldDef& fd = s.fields[kc.field];
      auto it = fixes.find(kc.field);
      if (it == fixes.end() || !it->second.low || !it->second.high || fd.storage == Storage::Text ||
          (fd.storage == Storage::DateText && it->second.low->ToLong() <= 0))
        continue;
      bool bounded = false;
      for (const auto& b : spec.bounds) bounded = bounded || b.component.field == kc.field;
      if (bounded || BoundTakesAll(pf, fd, *it->second.low, *it->second.high)) return;
      spec.bounds.push_back({kc, *it->second.low, *it->second.high, {}});
      return;
    }
    return;
  }
  std::vector<ScanSpec::Bound> bounds;
  for (std::size_t i = 0; i < fixed; ++i) {
    const KeyComponent& kc = best->components[i];
    const FieldDef& fd = s.fields[kc.field];
    const Value& v = *fixes[kc.field].equal;
    ScanSpec::Bound b{kc, {}, {}, {}};
    if (fd.storage == Storage::Text) {
      // Texts equal as a record compares them, trailing blanks ignored: each
      // form a field that keeps its blanks may hold.
      std::string t = v.ToString();
      t.erase(t.find_last_not_of(' ') + 1);
      b.any_of.emplace_back(t);
      if (fd.type == FieldType::CString)
        for (t += ' '; t.size() <= fd.ElementSize(); t += ' ') b.any_of.emplace_back(t);
      if (b.any_of.size() > 16) return;
    } else {
      b.any_of.push_back(v);
    }
    bounds.push_back(std::move(b));
  }
  const Fix& r = fixes[best->components[fixed].field];
  bounds.push_back({best->components[fixed], *r.low, *r.high, {}});
  spec.bounds.insert(spec.bounds.end(), bounds.begin(), bounds.end());
}

}  // namespace tv::data
