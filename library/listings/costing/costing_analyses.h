#pragma once
// What the costing analyses share: the job value and the variance
// threshold, the walk over a job's time, material and outwork entries with
// its skip tests, and the groups whose footers print rates of their totals.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "library/listings/criteria.h"
#include "library/listings/listing_frame.h"
#include "modules/dictionary/gen/records.h"
#include "platform/classlib/file_manager.h"
#include "platform/core/decimal.h"
#include "platform/data/file.h"
#include "platform/data/records_ahead.h"
#include "platform/data/view.h"

namespace tv::lib::costing {

// A job's value: its selling price when that is above zero, else its
// approved price.
Decimal JobValue(const Decimal& selling, const Decimal& approved);
// The same as an order term, so that a list "by value" is in the order of
// the values it prints.
inline constexpr std::string_view kJobValueOrder =
    "CHOOSE(ORD:SellingPrice > 0, ORD:SellingPrice, ORD:ApprovedPrice)";

// The sort choices of the variance lists: dates, number, job type, client,
// value (in the order of the values they print) and variance rate.
std::vector<SortRow> VarianceSorts();

// The price the job in the buffer is shown at, set in the buffer only: a
// job that needs no invoice shows no price, an invoiced one without a
// selling price its approved price. Rates taken after it are rates of the
// sums the footers print.
void ShowJobPrice();

// The number an invoice number held as text stands for: digits only, at
// most eight of them; none for anything else, which names no invoice.
std::optional<std::int32_t> InvoiceNumber(std::string_view text);

// Whether a variance rate is at least as far from zero as the threshold, on
// either side; a zero threshold keeps every rate.
bool PassesThreshold(const Decimal& rate, const Decimal& threshold);

// Why an entry is left out of a walk, tested in the order given.
enum class EntrySkip : std::uint8_t {
  NotDirect,     // ENT:CostingType is not "D"
  Extra,         // ENT:Extra is set
  Unposted,      // ENT:Posted is 0
  ZeroCost,      // ENT:Cost is zero
  AfterCutOff,   // ENT:Date is after the cut-off
  Invalid,       // ENT:Valid is not 1
  OpenSpan,      // ENT:EndDate is 0: a span not yet closed
  StartOutside,  // ENT:StartDate is before `first` or after `last`
};

struct EntryWalk {
  std::vector<EntrySkip> skips;
  std::int32_t cut_off = 0;          // for AfterCutOff
  std::int32_t first = 0, last = 0;  // for StartOutside
  // The fields `take` reads ("ENT:Cost"): the walk then loads those, its key
  // and what the skips test, never the rest of a wide entry; empty: whole
  // entries.
  std::vector<std::string> reads = {};
  mutable std::shared_ptr<const data::ReadSet> read_set =
      nullptr;  // made from `reads` at the walk's first job
};

// Whether the entry in the ENTRIES buffer is left out.
bool Skipped(const EntryWalk& walk);
// The fields a walk with `reads` loads of each entry (beside the entry's
// id, which every narrowed read loads): those, the job key's and what each
// of its skips tests. The server's index of the job key holds those of
// every walk the listings make (the key's "server_covers" in the
// dictionary), so that a batch of jobs' entries is read from it alone.
std::vector<std::string> EntryWalkFields(const EntryWalk& walk);

// The entries of job `order` in ENT:OrderIDKey order, those the walk keeps
// handed to `take` in the ENTRIES buffer. Answers false when the file could
// not be positioned.
bool WalkJobEntries(std::int32_t order, const EntryWalk& walk, const std::function<void()>& take);

// The same walk for the jobs of a listing's rows, in turn: on a server the
// entries of a job and of the jobs its view has read ahead (up to a batch)
// are read in one statement and kept until their job's walk, where a walk
// per job waits on the server once a job, and the next batch's are asked
// for meanwhile (data::RecordsAhead). A job the batch did not take, a write
// of the entries since the batch was read, or a database where one
// statement does not serve (the file) walks as WalkJobEntries does. Every
// call walks the same way.
class JobEntriesAhead {
 public:
  bool Walk(std::int32_t order, const EntryWalk& walk, const data::View* view,
            const std::function<void()>& take);
  void Clear() { ahead_.Clear(); }

 private:
  static constexpr std::size_t kBatch = 256;
  data::RecordsAhead ahead_{kBatch};
  std::vector<std::byte> unpacked_;
};

// The entries of one type booked by operator `op` on the operator's key,
// from the first booked on `walk.first` up to the last booked on `walk.last`,
// those the walk keeps handed to `take` in the ENTRIES buffer. At most
// `limit` entries are read: a damaged file cannot hold the run in the loop.
// Answers the number read.
std::int64_t WalkOperatorEntries(std::string_view op, std::string_view type, const EntryWalk& walk,
                                 const std::function<void()>& take, std::int64_t limit = 99'999'999);

// The entries a cost centre's links reach whose start date lies in
// [first, last]: for each link of the centre (machine "C", department "D",
// labour item "L", material "M", outwork item "O", operator "U"; any other
// kind reaches nothing) the linked item's entries of the link's type, walked
// on the item's key. Each entry is answered once, however many of the
// centre's links reach it, in the order they were first reached; with
// `records`, each entry's record as read, so that it need not be read again.
std::vector<std::int32_t> CentreEntries(std::int32_t centre, std::int32_t first, std::int32_t last,
                                        std::vector<dictionary::ENTRIES_Record>* records = nullptr);

// The cost of job entries summed by type, hours exactly (rounded once, to
// two places, when read).
struct EntryCosts {
  // What Add reads of an entry.
  static const std::vector<std::string>& Reads();
  Decimal labour, wages, material, outwork;
  Decimal hours;  // the entries' own places
  void Add();     // the entry in the ENTRIES buffer, by ENT:Type
  Decimal Actual() const { return labour + material + outwork; }
  Decimal Hours() const { return hours.Round(2); }
};

// The "analysed" flag of the records a run printed, set once the run's
// output completed. Each record is read afresh by its id (one gone meanwhile
// has nothing to mark) and only the flag is written: other clients may have
// changed the rest since the run read it.
struct AnalysedFlag {
  classlib::KeyRef id_key;    // ORD_OrderIDKey: the file and its id's key
  std::string_view id_field;  // "ORD:OrderID"
  std::string_view flag;      // "ORD:AnalPrinted"
  std::string_view what;      // "job"
};
// Marks the printed records (id: the number it printed); answers why one
// could not be read or marked, empty when every one was (or is gone); the
// caller's transaction then rolls all of them back.
std::string MarkAnalysed(const AnalysedFlag& flag, const std::map<std::int32_t, std::string>& printed);

// Running totals of groups whose footers print rates of their sums. The
// report engine prints a group's footer before the record step of the next
// group's first record, so the rates a footer shows are those the variables
// held after the group's last record: after each record, Group() is the open
// group. A new key starts a new group; the run's totals go on.
class RatedGroups {
 public:
  explicit RatedGroups(std::size_t measures) : run_(measures) {}
  void Start();
  // One record of group `key` (pass one key throughout for no groups).
  // Answers true when it opened a new group after another.
  bool Take(std::string_view key, std::span<const Decimal> values);
  bool Take(std::string_view key, std::initializer_list<Decimal> values) {
    return Take(key, std::span<const Decimal>(values.begin(), values.size()));
  }
  const GroupTotals& Group() const { return run_.Group(); }
  GroupTotals Run() const { return run_.Run(); }

 private:
  GroupRun run_;
  std::string key_;
  bool started_ = false;
};

// A rate the footers print: measure `part` of the sums over measure `whole`,
// the open group's into the window variable `group_use`, the run's into
// `run_use`.
struct PrintedRate {
  std::size_t part = 0, whole = 0;
  std::string_view group_use, run_use;
};

// A listing whose groups and run end in rates of their sums. The groups are
// those of the chosen sort's group field when subtotals are asked for, one
// group otherwise; the sums start from nothing as the report is built.
class RatedListing : public ListingFrame {
 protected:
  RatedListing(ListingSpec spec, std::size_t measures, std::vector<PrintedRate> rates)
      : ListingFrame(std::move(spec), {}), groups_(measures), rates_(std::move(rates)) {}

  // A procedure that builds more of the report calls this too.
  void RunBegins() override { groups_.Start(); }
  // The record's measures, in their order, into its group and the run; then
  // the rates, of the printed sums and never averages of the records' own.
  void TakeMeasures(std::initializer_list<Decimal> values);

 private:
  RatedGroups groups_;
  std::vector<PrintedRate> rates_;
};

}  // namespace tv::lib::costing
