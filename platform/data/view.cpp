#include "platform/data/view.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <functional>
#include <map>
#include <numeric>
#include <span>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/cp1252.h"
#include "platform/core/numtext.h"
#include "platform/data/convert.h"
#include "platform/data/database.h"
#include "platform/data/packed_image.h"
#include "platform/data/pg/connection.h"
#include "platform/data/row_cache.h"
#include "platform/expr/ast.h"
#include "platform/expr/compare.h"
#include "platform/expr/text.h"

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
  // ahead (View::ReadPrimaryAhead), not yet used (Found::ahead): a write
  // before their use drops them, so that a row's record is what a fetch at
  // that row finds. Whether `found` may hold any.
  bool fetch_ahead = false;
  bool any_ahead = false;

  // On a server, a join that may bring many records to a row (a currency
  // by its code) keeps what each link found, packed, so that rows sharing a
  // link wait on the server once, not once a row. Kept while the connection
  // writes nothing: a write drops it all, so a row's records are what a walk
  // at that row finds. A link with very many records is not kept.
  bool many_kept = false;
  using FoundList = std::vector<Found>;
  std::unordered_map<std::string, std::shared_ptr<const FoundList>> many;
  std::size_t many_records = 0;  // records held in `many`
  std::uint64_t many_writes = 0;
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
  // (TakeSortedMember), put back as the row is handed out while the connection
  // has not written since (`collected_writes`): no second read of it.
  std::unique_ptr<SortedRows> rows;
  std::string payload;
  std::vector<Value> values;
  bool sorted = false;
  std::uint64_t collected_writes = 0;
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
  std::uint64_t writes = 0;      // the connection's writes when the batch was fetched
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
  std::uint64_t primary_writes = 0;
  // The batch after primary_rows, read while the walk hands those out
  // (View::AskNextBatch), with what its direct joins asked of the server
  // then, and the connection's writes at the asking: a write since, and the
  // answers are not used.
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
    std::uint64_t writes = 0;
    // The direct joins' answers taken halfway (AskNextThrough), and what the
    // joins through them were asked then, at the connection's writes then.
    bool through = false;
    std::vector<Asked> through_asked;
    std::uint64_t through_writes = 0;
    Status through_status;
  } next;
};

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

// A field of one column of whole numbers: what a sort's join links by.
bool WholeNumber(const FieldDef& f) {
  return f.storage == Storage::Integer && f.Elements() == 1 && f.columns.size() == 1;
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
    if (!server_ || !leaf || leaf->op != ScanSpec::Condition::Op::Eq ||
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
  if (pushdown_) {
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

void View::PrepareJoins() {
  File& pf = *members_[0]->file;
  compiled_->primary_ahead = looks_ahead_ && pf.database()->IsServer();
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
    m->fetch_ahead = m != members_[0] && pf.database()->IsServer() && (m->unique_fetch || m->to_one) &&
                     m->link_else.empty() && !m->skipped &&
                     (m->parent == kPrimary || members_[static_cast<std::size_t>(m->parent)]->fetch_ahead);
    m->many_ahead = m->many_kept && m->parent == kPrimary && m->link_else.empty() && m->link.size() == 1 &&
                    LinksByWholeNumber(pf, *m);
    compiled_->primary_ahead = compiled_->primary_ahead || m->fetch_ahead || m->many_ahead;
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

bool View::StartMember(int k) {
  Node& n = *members_[static_cast<std::size_t>(k)];
  n.any = false;
  n.null_done = false;
  n.single_pending = false;
  if (n.skipped) return true;
  n.scan = Scan();
  const Node* parent = n.parent > kPrimary ? members_[static_cast<std::size_t>(n.parent)].get() : nullptr;
  n.orphaned = parent && parent->null_done && !parent->any;
  if (n.orphaned) return true;
  if (n.unique_fetch || n.to_one) {
    // The link fields' bytes decide the values bound, so equal bytes find the
    // same record (a second link's marked apart).
    const auto& link = n.Link();
    std::string link_bytes(&link == &n.link ? 0 : 1, '\x01');
    for (const auto& r : link) link_bytes.append(static_cast<const char*>(r.addr), r.size);
    Node::Found* hit = n.last_found && n.last_link == link_bytes ? n.last_found : nullptr;
    if (!hit)
      if (auto at = n.found.find(link_bytes); at != n.found.end()) {
        hit = &at->second;
        n.last_found = hit;
        n.last_link = link_bytes;
      }
    if (hit) {
      hit->ahead = false;
      n.single_pending = !hit->image.empty();
      if (n.single_pending && n.read) {
        if (n.file->RecallKept(hit->image, hit->row, n.read)) return true;
      } else if (n.single_pending) {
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
    if (!st.ok() && st.code != Err::NotFound) {
      Fail("Cannot read " + n.file->schema().file + ": " + st.message);
      return false;
    }
    const RowCache* rows = n.file->shared_database() ? n.file->shared_database()->row_cache() : nullptr;
    const bool cached = n.unique_fetch && !n.read && rows && rows->Enabled();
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
    if (const std::uint64_t writes = n.file->ServerWrites(); writes != n.many_writes) {
      n.many.clear();
      n.many_records = 0;
      n.many_writes = writes;
    }
    const auto& link = n.Link();
    link_bytes.assign(&link == &n.link ? 0 : 1, '\x01');
    for (const auto& r : link) link_bytes.append(static_cast<const char*>(r.addr), r.size);
    if (auto hit = n.many.find(link_bytes); hit != n.many.end()) {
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
  if (!n.many_kept) return true;
  // The link's records, read whole now: the walk hands them out in turn.
  auto rows = std::make_shared<Node::FoundList>();
  while (n.scan.Next()) {
    Node::Found& kept = rows->emplace_back();
    PackImage(n.file->buffer().first(n.file->schema().size), kept.image);
    kept.image.shrink_to_fit();
    kept.row = n.file->CurrentRow();
  }
  if (!n.scan.status().ok()) {
    Fail("Cannot read " + n.file->schema().file + ": " + n.scan.status().message);
    return false;
  }
  n.scan = Scan();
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
    got = n.single_pending;
    n.single_pending = false;
  } else if (n.many_rows) {
    got = n.many_next < n.many_rows->size();
    if (got) {
      const Node::Found& row = (*n.many_rows)[n.many_next++];
      n.unpacked.resize(n.file->schema().size);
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
    if (expr::CompareValues(v, r.low) < 0 || expr::CompareValues(v, r.high) > 0) return false;
  }
  for (const auto& f : compiled_->filters) {
    expr::Error err;
    if (!f.Holds(&err)) {
      if (!err.message.empty()) {
        Fail("Filter failed: " + err.Describe(), err);
      }
      return false;
    }
  }
  return true;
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
  c.collected_writes = members_[0]->file->ServerWrites();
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
  if (members_[0]->file->ServerWrites() != c.collected_writes) c.collected_writes = ~std::uint64_t{0};
  c.one_by_one.assign(members_.size(), 0);
  c.one_found.assign(members_.size(), {});
  return true;
}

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
  if (pf.ServerWrites() != c.primary_writes) {
    // Records fetched ahead and not yet used are fetched again at their use.
    for (auto& m : members_) {
      if (!m->any_ahead) continue;
      std::erase_if(m->found, [](const auto& entry) { return entry.second.ahead; });
      m->unpacked_from = m->last_found = nullptr;
      m->any_ahead = false;
    }
    c.primary_writes = pf.ServerWrites();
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
  if (const std::uint64_t writes = n.file->ServerWrites(); writes != n.many_writes) {
    n.many.clear();
    n.many_records = 0;
    n.many_writes = writes;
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
    // asked for then: taken unless the run wrote since.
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
  c.primary_writes = pf.ServerWrites();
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
  File& pf = *members_[0]->file;
  auto& next = c.next;
  next.rows.clear();
  next.asked.clear();
  next.through = false;
  next.through_asked.clear();
  next.through_status = {};
  next.held = true;
  next.done = !ReadPrimaryRows(std::min(c.primary_batch * 4, kPrimaryBatch), next.rows, next.status);
  next.writes = pf.ServerWrites();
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
  const bool unwritten = members_[0]->file->ServerWrites() == (through ? next.through_writes : next.writes);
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
  File& pf = *members_[0]->file;
  if (pf.ServerWrites() != next.writes) return;
  if (Status st = TakeNextAsked(false); !st.ok()) {
    next.through_status = std::move(st);
    return;
  }
  next.through_writes = pf.ServerWrites();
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
  const bool unwritten = members_[0]->file->ServerWrites() == c.collected_writes;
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
  // Unwritten since the walk: the records it read are the ones a fetch
  // finds now. Once written, every row not yet handed out is read again.
  c.writes = members_[0]->file->ServerWrites();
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
    if (c.ahead_next >= c.ahead.size() || members_[0]->file->ServerWrites() != c.writes) {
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

std::int64_t View::Records() { return members_[0]->file->Records(); }

std::int64_t View::Selected() {
  if (!open_ || failed_) return -1;
  if (compiled_->sorted) return compiled_->rows->Rows();
  Status st;
  const std::int64_t n = members_[0]->file->Count(compiled_->count, &st);
  return st.ok() ? n : -1;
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

std::int64_t View::ProgressTotal() {
  if (!open_ || failed_) return -1;
  const std::int64_t n = EstimatedTotal();
  // The walk is to read about as many rows (a server sends very many over a
  // session of their own); one counted as it reads knows it already.
  if (n >= 0 && !started_ && rows_read_ == 0) compiled_->primary_scan.ExpectRows(n);
  return n;
}

std::int64_t View::EstimatedTotal() {
  if (compiled_->sorted) return Selected();
  std::int64_t narrow = -1;
  if (const std::int64_t n = SampledTotal(&narrow); n >= 0) return n;
  // A narrower range: its rows counted as the walk reads them, rather than
  // by a count reading the same rows before it. On the database file only
  // where the sample finds them few: its engine holds every row of a walk
  // that carries their number before it hands out the first (in a table of
  // its own, up to two megabytes of them in memory whatever the cache). A
  // range of very many rows there takes the sample's estimate, as a whole
  // period does: a count of its own would read the range before the walk
  // reads it again (a sixth of the sales report's run over ten years). A
  // server counts such a range on one session while the walk's rows come
  // over the other (Stmt::CountApart).
  const ScanSpec& count = compiled_->count;
  const File& pf = *members_[0]->file;
  const bool carried = pf.database()->IsServer() || narrow < kMostCarriedOnFile;
  if (!carried) return narrow;
  if (!count.low.empty() || !count.high.empty() || !count.bounds.empty())
    if (const std::int64_t n = TotalFromWalk(narrow); n >= 0) return n;
  return Selected();
}

std::int64_t View::SampledTotal(std::int64_t* narrow) {
  const ScanSpec& count = compiled_->count;
  File& pf = *members_[0]->file;
  const bool narrowed = !count.low.empty() || !count.high.empty() || !count.bounds.empty();
  // Conditions no index serves, over the whole table: estimated from a
  // sample, as their count would test every record.
  if (!count.where.empty() && !narrowed) return pf.EstimatedCount(count);
  // A range or bounds that take most of a large table (a whole period) are
  // estimated from the same sample: their count would read most of it.
  if (narrowed) return pf.WideRangeEstimate(count, narrow);
  return -1;
}

std::int64_t View::TotalFromWalk(std::int64_t expected) {
  Compiled& c = *compiled_;
  if (!c.walk || started_ || rows_read_ > 0) return -1;
  ScanSpec spec = *c.walk;
  spec.total = true;
  Scan scan = members_[0]->file->OpenScan(spec);
  // Of very many rows by the sample that found the range narrow (a share of
  // a very large table), the walk streams on a server as another would.
  scan.ExpectRows(expected);
  // Not to be had (the statement refused): the walk as it was opened, counted apart.
  if (!scan.status().ok()) return -1;
  const std::int64_t n = scan.Total();
  if (n < 0) return -1;
  c.primary_scan = std::move(scan);
  c.walk.reset();
  return n;
}

bool View::LeadsKey(std::string_view field) const {
  const File& f = *members_[0]->file;
  const int fi = f.FindField(field);
  return fi >= 0 && f.schema().KeyLeadsWith(fi);
}

}  // namespace tv::data
