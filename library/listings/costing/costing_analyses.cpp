/*
 * Supplies the rules and entry walks that the costing listings share, working mostly on the
 * dictionary's global record buffers. A walk primes a key in the ENTRIES buffer, reads on while
 * the key still matches, drops what its skips exclude and calls the caller's function with the
 * entry in the buffer; EntryCosts::Add is one such function. Because that buffer is shared, a
 * callback must not move or refill ENTRIES while a walk is under way. The rated listings feed each
 * record's measures through RatedGroups, which needs records in group order, and refresh the
 * printed rates after each one. Marking records as analysed is a separate step that relies on the
 * caller's transaction.
 */
#include "library/listings/costing/costing_analyses.h"

#include <set>
#include <stdexcept>

#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/registry.h"
#include "platform/classlib/file_manager.h"
#include "platform/core/strfun.h"
#include "platform/data/convert.h"
#include "platform/data/packed_image.h"

namespace tv::lib::costing {

namespace dict = tv::dictionary;

// Only a price strictly above zero counts, so a selling price of 0 or -20 with an approved price
// of 450 gives 450. kJobValueOrder states the same rule for sorting, and the two must change
// together.
Decimal JobValue(const Decimal& selling, const Decimal& approved) {
  return selling > Decimal{} ? selling : approved;
}

// Each choice ends on the job number, so jobs with equal dates, names or rates still come in a
// fixed order; the descending ones turn the number round too.
std::vector<SortRow> VarianceSorts() {
  const std::string by_value = std::string(kJobValueOrder);
  return {
      ValueSort("Approved-date", "ORD:ApprovedOn", "+ORD:Number", "@D17"),
      UngroupedSort("Job-number", "+ORD:Number"),
      ValueSort("Date-in", "ORD:DateIn", "+ORD:Number", "@D17"),
      TextSort("Job-type", "ORD:JobType", "+ORD:Number"),
      ComposedSort("Client-code", "+UPPER(ORD:Code),+ORD:Number", "ORD:Code", "LOC:ClientLabel",
                   {"ORD:Code", "ORD:Name"}),
      TextSort("Client-name", "ORD:Name", "+ORD:Number"),
      // By the value the list prints: the selling price, else the approved price.
      UngroupedSort("Value (asc)", "+" + by_value + ",+ORD:Number"),
      UngroupedSort("Value (desc)", "-" + by_value + ",-ORD:Number"),
      ValueSort("Variance % (asc)", "ORD:VarianceRate", "+ORD:Number", "@n-9.2~%~"),
      GroupedSort("Variance % (desc)", "-ORD:VarianceRate,-ORD:Number", "ORD:VarianceRate",
                  "ORD:VarianceRate", "@n-9.2~%~"),
  };
}

// Clearing both prices makes JobValue answer zero for the job as well. The fallback here tests for
// exactly zero, so a negative selling price stays as it is, whereas JobValue would take the
// approved price.
void ShowJobPrice() {
  if (dict::ORD.InvoiceReqd == 0) {
    dict::ORD.SellingPrice = Decimal();
    dict::ORD.ApprovedPrice = Decimal();
  } else if (dict::ORD.SellingPrice.get().IsZero()) {
    dict::ORD.SellingPrice = dict::ORD.ApprovedPrice.get();
  }
}

std::optional<std::int32_t> InvoiceNumber(std::string_view text) {
  text = Trim(text);
  // Eight digits reach 99,999,999 at most, which fits the 32-bit sum below without overflow.
  // Leading zeros count towards the eight: "0042" gives 42, while nine digits give no number.
  if (text.empty() || text.size() > 8) return std::nullopt;
  std::int32_t number = 0;
  for (const char ch : text) {
    if (ch < '0' || ch > '9') return std::nullopt;
    number = number * 10 + (ch - '0');
  }
  return number;
}

// Both signs are dropped before comparing, and equality passes: against a threshold of 10, rates
// of -12.5 and 10 are kept and 9.99 is not.
bool PassesThreshold(const Decimal& rate, const Decimal& threshold) {
  if (threshold.IsZero()) return true;
  const auto size = [](const Decimal& d) { return d.IsNegative() ? -d : d; };
  return size(rate) >= size(threshold);
}

namespace {

// The entry field a skip tests.
std::string_view SkipField(EntrySkip skip) {
  // Each case must name the field that Skipped tests for the same reason. A narrowed read loads
  // only the named fields, so a wrong name here would leave Skipped testing a field that was not
  // loaded.
  switch (skip) {
    case EntrySkip::NotDirect:
      return "ENT:CostingType";
    case EntrySkip::Extra:
      return "ENT:Extra";
    case EntrySkip::Unposted:
      return "ENT:Posted";
    case EntrySkip::ZeroCost:
      return "ENT:Cost";
    case EntrySkip::AfterCutOff:
      return "ENT:Date";
    case EntrySkip::Invalid:
      return "ENT:Valid";
    case EntrySkip::OpenSpan:
      return "ENT:EndDate";
    case EntrySkip::StartOutside:
      return "ENT:StartDate";
  }
  return {};
}

}  // namespace

std::vector<std::string> EntryWalkFields(const EntryWalk& walk) {
  std::vector<std::string> labels = walk.reads;
  // The order number is needed even when the caller does not ask for it: WalkJobEntries compares
  // it to find the end of the job. A label can appear twice, as ENT:Cost does when it is both read
  // and tested by ZeroCost.
  labels.push_back("ENT:OrderID");
  for (const EntrySkip skip : walk.skips) labels.push_back(std::string(SkipField(skip)));
  return labels;
}

bool Skipped(const EntryWalk& walk) {
  // The first reason that applies decides, and a walk without skips keeps every entry.
  for (const EntrySkip skip : walk.skips) switch (skip) {
      case EntrySkip::NotDirect:
        if (dict::ENT.CostingType.clipped() != "D") return true;
        break;
      case EntrySkip::Extra:
        if (dict::ENT.Extra != 0) return true;
        break;
      case EntrySkip::Unposted:
        if (dict::ENT.Posted == 0) return true;
        break;
      case EntrySkip::ZeroCost:
        if (Decimal(dict::ENT.Cost).IsZero()) return true;
        break;
      case EntrySkip::AfterCutOff:
        // An entry dated on the cut-off day itself is kept.
        if (dict::ENT.Date > walk.cut_off) return true;
        break;
      case EntrySkip::Invalid:
        if (dict::ENT.Valid != 1) return true;
        break;
      case EntrySkip::OpenSpan:
        if (dict::ENT.EndDate == 0) return true;
        break;
      case EntrySkip::StartOutside:
        // Both ends of the range are included.
        if (dict::ENT.StartDate < walk.first || dict::ENT.StartDate > walk.last) return true;
        break;
    }
  return false;
}

namespace {

// The walk's read set, made at its first job: besides what `take` reads, the
// key and the fields the walk's own skips test, so that the others' are not
// loaded for every entry.
void PrepareReads(const EntryWalk& walk) {
  auto& fm = dict::Access::ENTRIES;
  // No set is made for a walk that wants whole entries, has a set already or cannot connect. An
  // existing set is taken as it is, without comparing it with the walk's fields, so a caller that
  // carries one from job to job must keep the same reads and skips.
  if (walk.reads.empty() || walk.read_set || fm.Connect(false) != 0) return;
  std::vector<FieldRef> used;
  for (const auto& label : EntryWalkFields(walk))
    if (FieldRef r = dict::FindFieldRef(label); r.valid()) used.push_back(r);
  walk.read_set = fm.File().ReadSetFor(used);
}

// The skips a server can test before it sends a job's entries, as the
// conditions of their statement: those of whole numbers, decimals and the
// costing type, which SQL decides as Skipped does. The entries still pass
// Skipped when they are taken, so a skip with no condition here is only
// sent over.
std::vector<data::ScanSpec::Condition> KeptOnServer(const EntryWalk& walk, const data::File& file) {
  using Condition = data::ScanSpec::Condition;
  // Each condition states what is kept, the reverse of its skip: Extra drops entries whose flag is
  // set, so the server is asked for those where it equals 0.
  std::vector<Condition> out;
  const data::Schema& s = file.schema();
  const auto add = [&](std::string_view label, Condition::Op op, const Value& value) {
    const int fi = file.FindField(label);
    if (fi < 0) return;
    const data::FieldDef& f = s.fields[static_cast<std::size_t>(fi)];
    // A field that SQL cannot be relied on to compare adds no condition, which costs only extra
    // rows.
    if (!data::ScanSpec::ComparesInSql(f, true)) return;
    Condition c;
    c.op = op;
    c.field = static_cast<std::uint16_t>(fi);
    if (f.storage == data::Storage::Text) {
      if (!value.IsString()) return;
      c.value = data::Cell{data::ColumnKind::Text, 0, 0, value.Str()};
    } else if (f.storage == data::Storage::Integer || f.storage == data::Storage::ScaledInt) {
      c.value = data::EncodeValue(f, value, true);
    } else {
      return;
    }
    out.push_back(std::move(c));
  };
  for (const EntrySkip skip : walk.skips) switch (skip) {
      case EntrySkip::NotDirect:
        add("ENT:CostingType", Condition::Op::Eq, Value(std::string("D")));
        break;
      case EntrySkip::Extra:
        add("ENT:Extra", Condition::Op::Eq, Value(std::int64_t{0}));
        break;
      case EntrySkip::Unposted:
        add("ENT:Posted", Condition::Op::Ne, Value(std::int64_t{0}));
        break;
      case EntrySkip::ZeroCost:
        add("ENT:Cost", Condition::Op::Ne, Value(std::int64_t{0}));
        break;
      case EntrySkip::Invalid:
        add("ENT:Valid", Condition::Op::Eq, Value(std::int64_t{1}));
        break;
      default:  // dates: their stored text is tested on the client
        break;
    }
  return out;
}

}  // namespace

bool WalkJobEntries(std::int32_t order, const EntryWalk& walk, const std::function<void()>& take) {
  auto& fm = dict::Access::ENTRIES;
  PrepareReads(walk);
  // Clearing first blanks the rest of the key, so the walk starts at the job's first entry and not
  // at a place left over from an earlier read.
  fm.Clear();
  dict::ENT.OrderID = order;
  if ((walk.read_set ? fm.SetKeyFrom(dict::ENT_OrderIDKey, walk.read_set)
                     : fm.SetKeyFrom(dict::ENT_OrderIDKey)) != 0)
    return false;
  while (fm.Next() == 0 && dict::ENT.OrderID == order)
    if (!Skipped(walk)) take();
  return true;
}

bool JobEntriesAhead::Walk(std::int32_t order, const EntryWalk& walk, const data::View* view,
                           const std::function<void()>& take) {
  auto& fm = dict::Access::ENTRIES;
  PrepareReads(walk);
  // If the file cannot be connected here, or the batch does not serve this job, control falls
  // through to the plain walk at the end.
  if (fm.Connect(false) == 0) {
    data::File& file = fm.File();
    std::vector<data::File::Fetched> rows;
    data::Status st;
    const std::vector<data::ScanSpec::Condition> kept = KeptOnServer(walk, file);
    if (ahead_.Take(file, dict::ENT_OrderIDKey.index, order, view, walk.read_set, kept, rows, st)) {
      // A failed batch read stops the run, because going on would value the job from missing
      // entries.
      if (!st.ok()) throw std::runtime_error("the jobs' entries cannot be read: " + st.message);
      // The rows then refill the buffer one by one. A job with no entries skips the loop and still
      // answers true, with `take` never called.
      fm.Clear();
      for (const auto& row : rows) {
        // The buffer is a member so that its storage is reused from entry to entry; it must have
        // the full record size before the image is unpacked into it.
        unpacked_.resize(file.schema().size);
        if (!data::UnpackImage(row.image, unpacked_))
          throw std::runtime_error("a job's entries read ahead cannot be read back");
        file.Recall(unpacked_, row.row, walk.read_set);
        // The skips are tested again here because the server's conditions may cover only some of
        // them, the dates for instance never.
        if (!Skipped(walk)) take();
      }
      return true;
    }
  }
  return WalkJobEntries(order, walk, take);
}

namespace {

// The entries whose leading key field holds the primed value, from the
// first at or after the primed key.
void WalkKey(classlib::KeyRef key, const std::function<void()>& prime, const std::function<bool()>& same,
             const std::function<void()>& take) {
  auto& fm = dict::Access::ENTRIES;
  fm.Clear();
  // Priming has to come between the clearing and the positioning: earlier it would be wiped, later
  // it would not steer where the walk starts.
  prime();
  if (fm.SetKeyFrom(key) != 0) return;
  while (fm.Next() == 0 && same()) take();
}

// Whether the labour item of the time entry in the buffer belongs to the
// machine (`machine`) or department.
bool LabourItemOf(std::int32_t machine, std::int32_t dept) {
  // Only the LABOUR buffer is refilled, so the entry walk that calls this keeps its place. A
  // labour item that is not found belongs to neither.
  auto& fm = dict::Access::LABOUR;
  fm.Clear();
  dict::LBR.LabourID = dict::ENT.LabourID;
  if (fm.TryFetch(dict::LBR_LabourIDKey) != 0) return false;
  // A non-zero machine decides alone: (7, 0) asks for machine 7, and (0, 3) asks for department 3.
  return machine != 0 ? dict::LBR.MachineID == machine : dict::LBR.DeptID == dept;
}

}  // namespace

std::int64_t WalkOperatorEntries(std::string_view op, std::string_view type, const EntryWalk& walk,
                                 const std::function<void()>& take, std::int64_t limit) {
  std::int64_t read = 0;
  // The key orders an operator's entries of a type by their booking date,
  // which a span takes from its start: the walk begins at the range's first
  // day and ends past its last, and the skips test the start date itself.
  WalkKey(
      dict::ENT_OPERATORTYPEDATECODEKEY,
      [&] {
        dict::ENT.Operator = op;
        dict::ENT.Type = type;
        dict::ENT.Date = walk.first;
      },
      [&] {
        // The limit is tested after an entry is fetched but before it is counted. With a limit of
        // 2 and five matching entries, the third is fetched and dropped, and the answer is 2.
        return read < limit && dict::ENT.Operator.clipped() == op && dict::ENT.Type.clipped() == type &&
               dict::ENT.Date <= walk.last;
      },
      [&] {
        // Counted before the skips, so the answer is the number read and not the number handed to
        // `take`.
        ++read;
        if (!Skipped(walk)) take();
      });
  return read;
}

std::vector<std::int32_t> CentreEntries(std::int32_t centre, std::int32_t first, std::int32_t last,
                                        std::vector<dict::ENTRIES_Record>* records) {
  // The links first: the entry walks reuse the buffers the link walk reads.
  struct Link {
    // Copies and not views, because the text in the link buffer changes with the next link read.
    std::string type, op;
    std::int32_t machine, dept, labour, material, outwork;
  };
  std::vector<Link> links;
  auto& cl = dict::Access::CENTRELINKS;
  cl.Clear();
  dict::CCL.CentreID = centre;
  if (cl.SetKeyFrom(dict::CCL_CentreIDKey) == 0)
    while (cl.Next() == 0 && dict::CCL.CentreID == centre)
      links.push_back({std::string(dict::CCL.Type.clipped()), std::string(dict::CCL.Operator.clipped()),
                       dict::CCL.MachineID, dict::CCL.DeptID, dict::CCL.LabourID, dict::CCL.MaterialID,
                       dict::CCL.OutworkID});
  std::vector<std::int32_t> out;
  std::set<std::int32_t> seen;
  // Builds the callback for one link. `type` and `own` are captured by value because the returned
  // function outlives these parameters; the rest is by reference and lives as long as the whole
  // call.
  const auto keep = [&](std::string_view type, const std::function<bool()>& own) {
    return [&, type, own] {
      if (dict::ENT.Type.clipped() != type || !own()) return;
      if (dict::ENT.StartDate < first || dict::ENT.StartDate > last) return;
      // The record is packed: its id is copied out before a container binds it.
      const auto id = static_cast<std::int32_t>(dict::ENT.EntryID);
      // An entry reached through a department link and again through a labour link fails the
      // second insert, so neither list grows; `out` and `records` gain their elements together.
      if (!seen.insert(id).second) return;
      out.push_back(id);
      if (records) records->push_back(dict::ENT);
    };
  };
  for (const Link& k : links) {
    // Two tests apply to a machine link: the entry must carry the machine, and its labour item
    // must belong to that machine too. Department links work the same way, while the other kinds
    // need only the key and the entry type.
    if (k.type == "C") {
      WalkKey(
          dict::ENT_MachineIDKey, [&] { dict::ENT.MachineID = k.machine; },
          [&] { return dict::ENT.MachineID == k.machine; },
          keep("L", [&] { return LabourItemOf(k.machine, 0); }));
    } else if (k.type == "D") {
      WalkKey(
          dict::ENT_DeptIDCodeDateKey, [&] { dict::ENT.DeptID = k.dept; },
          [&] { return dict::ENT.DeptID == k.dept; }, keep("L", [&] { return LabourItemOf(0, k.dept); }));
    } else if (k.type == "L") {
      WalkKey(
          dict::ENT_LabourIDKey, [&] { dict::ENT.LabourID = k.labour; },
          [&] { return dict::ENT.LabourID == k.labour; }, keep("L", [] { return true; }));
    } else if (k.type == "M") {
      WalkKey(
          dict::ENT_MaterialIDKey, [&] { dict::ENT.MaterialID = k.material; },
          [&] { return dict::ENT.MaterialID == k.material; }, keep("M", [] { return true; }));
    } else if (k.type == "O") {
      WalkKey(
          dict::ENT_OutworkIDKey, [&] { dict::ENT.OutworkID = k.outwork; },
          [&] { return dict::ENT.OutworkID == k.outwork; }, keep("O", [] { return true; }));
    } else if (k.type == "U" && !k.op.empty()) {
      // An empty operator code is passed over, since it would match the entries that carry no
      // operator.
      WalkKey(
          dict::ENT_OperatorDateKey, [&] { dict::ENT.Operator = k.op; },
          [&] { return dict::ENT.Operator.clipped() == k.op; }, keep("L", [] { return true; }));
    }
  }
  return out;
}

const std::vector<std::string>& EntryCosts::Reads() {
  // Must name every field that Add uses: a narrowed walk loads only these, its key and its skips'
  // fields. The list is built at the first call and shared afterwards.
  static const std::vector<std::string> reads = {"ENT:Type", "ENT:Cost", "ENT:Wages", "ENT:Quantity"};
  return reads;
}

// Wages and hours are gathered beside the labour cost and stay out of Actual(). A time entry
// costing 80 with wages of 50, then a material entry costing 30, give an actual cost of 110. Any
// other type adds nothing.
void EntryCosts::Add() {
  const std::string_view type = dict::ENT.Type.clipped();
  const Decimal cost = dict::ENT.Cost.get();
  if (type == "L") {
    labour = labour + cost;
    wages = wages + Decimal(dict::ENT.Wages.get());
    hours = hours + Decimal(dict::ENT.Quantity.get());
  } else if (type == "M") {
    material = material + cost;
  } else if (type == "O") {
    outwork = outwork + cost;
  }
}

std::string MarkAnalysed(const AnalysedFlag& flag, const std::map<std::int32_t, std::string>& printed) {
  classlib::FileManager* fm = dict::FindFileManager(flag.id_key.file);
  if (!fm) return std::string(flag.id_key.file) + " is not a data file";
  const FieldRef id = dict::FindFieldRef(flag.id_field);
  const FieldRef mark = dict::FindFieldRef(flag.flag);
  // The update names this one field, so the other fields, blank or old in the buffer, are not
  // written over.
  const std::string_view written[] = {flag.flag};
  // Stops at the first failure, leaving the marks already made for the caller to roll back. The
  // printed number serves only the message; the record is found by its id.
  for (const auto& [each, number] : printed) {
    fm->Clear();
    id.Set(Value(std::int64_t{each}));
    if (fm->TryFetch(flag.id_key) != 0) {
      // Gone meanwhile: nothing to mark. A read that failed otherwise leaves
      // a printed record unmarked: the run says so.
      if (fm->LastFailed())
        return std::string(flag.what) + " " + number +
               " could not be read to be marked as analysed: " + fm->LastErrorText();
      continue;
    }
    mark.Set(Value(std::int64_t{1}));
    if (fm->TryUpdateFields(written) != 0)
      return std::string(flag.what) + " " + number +
             " could not be marked as analysed: " + classlib::ErrorMessage();
  }
  return {};
}

void RatedGroups::Start() {
  run_.Start();
  key_.clear();
  started_ = false;
}

bool RatedGroups::Take(std::string_view key, std::span<const Decimal> values) {
  // The first record after Start never counts as a break, even with an empty key. Keys A, A, B
  // answer false, false, true, and an A after that would open yet another group, so records must
  // arrive in group order.
  const bool fresh = started_ && key != key_;
  // The old group is closed before the new values are added; the other way round, the first record
  // of B would count towards A.
  if (fresh) run_.Break();
  started_ = true;
  key_ = std::string(key);
  run_.Add(values);
  return fresh;
}

void RatedListing::TakeMeasures(std::initializer_list<Decimal> values) {
  const SortRow* sort = ChosenSort();
  // Without a sort that groups, or without subtotals, the key stays empty throughout and the whole
  // run forms one group.
  const bool grouped = sort && !sort->group_field.empty() && Local("LOC:Subtotal").Get().ToLong() != 0;
  const std::string key =
      grouped ? dictionary::FindFieldRef(sort->group_field).Get().ToString() : std::string();
  // Must precede the rates, so that they include this record. With actual costs of 100 and 300 and
  // variances of 10 and 90, the rate after the second record is taken from 100 against 400, a
  // quarter, where averaging the two jobs' rates would give a fifth.
  groups_.Take(key, values);
  const GroupTotals run = groups_.Run();
  for (const PrintedRate& r : rates_) {
    Local(r.group_use).Set(Value(GroupRun::RateOf(groups_.Group(), r.part, r.whole)));
    Local(r.run_use).Set(Value(GroupRun::RateOf(run, r.part, r.whole)));
  }
}

}  // namespace tv::lib::costing
