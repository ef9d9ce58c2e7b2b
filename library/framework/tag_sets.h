#pragma once
// Tag set numbers: which kind of record a tag set's ids belong to. The same
// number names a kind in memory and on disk. Two procedures active at once
// for one user never share a disk set: the dispatchers walk 91 while the
// document procedures they call fill 8 and 3.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tv::lib::tagset {

inline constexpr std::int32_t kClients = 1;
inline constexpr std::int32_t kMaterials = 2;  // materials and stock items (MTL:MaterialID)
inline constexpr std::int32_t kEstimates = 3;  // QTE:QuoteID
inline constexpr std::int32_t kJobs = 4;       // ORD:OrderID
inline constexpr std::int32_t kSuppliers = 5;
inline constexpr std::int32_t kLabour = 7;
inline constexpr std::int32_t kInvoices = 8;  // invoice and credit-note headers (HDR:HeaderID)
inline constexpr std::int32_t kOutcomes = 9;  // estimate outcome codes
inline constexpr std::int32_t kUsers = 10;
inline constexpr std::int32_t kOutwork = 11;
inline constexpr std::int32_t kDepartments = 12;
inline constexpr std::int32_t kDeliveryNotes = 22;  // HDR:HeaderID
inline constexpr std::int32_t kLibraryEstimates = 25;
inline constexpr std::int32_t kDeliveryItems = 26;  // ITM:ItemID
inline constexpr std::int32_t kPurchaseOrders = 33;
inline constexpr std::int32_t kCostCentres = 37;
inline constexpr std::int32_t kSheetBatches = 42;
inline constexpr std::int32_t kChangeOrders = 49;
inline constexpr std::int32_t kProposals = 50;
inline constexpr std::int32_t kJobTypes = 59;
inline constexpr std::int32_t kProofNotes = 62;
inline constexpr std::int32_t kContactRecipients = 67;
inline constexpr std::int32_t kUserRecipients = 68;
inline constexpr std::int32_t kStockTransactions = 72;  // STA:StockActivityID
inline constexpr std::int32_t kAttendanceOperators = 89;
inline constexpr std::int32_t kDispatchWorking = 91;  // the invoice and quotation dispatchers' disk set
inline constexpr std::int32_t kStockBalances = 94;
inline constexpr std::int32_t kStockBatchLabels = 105;  // disk only

struct TagSetInfo {
  std::int32_t number;
  std::string_view records;
};

// The named sets, one row each: the count is the rows'.
inline constexpr auto kTagSets = std::to_array<TagSetInfo>({
    {kClients, "clients"},
    {kMaterials, "materials and stock items"},
    {kEstimates, "estimates"},
    {kJobs, "jobs"},
    {kSuppliers, "suppliers"},
    {kLabour, "labour items"},
    {kInvoices, "invoice and credit-note headers"},
    {kOutcomes, "estimate outcome codes"},
    {kUsers, "users"},
    {kOutwork, "outwork items"},
    {kDepartments, "departments"},
    {kDeliveryNotes, "delivery-note headers"},
    {kLibraryEstimates, "library estimates"},
    {kDeliveryItems, "delivery items"},
    {kPurchaseOrders, "purchase-order headers"},
    {kCostCentres, "cost centres"},
    {kSheetBatches, "time-sheet batches"},
    {kChangeOrders, "change-order headers"},
    {kProposals, "proposal headers"},
    {kJobTypes, "job types"},
    {kProofNotes, "proof-note headers"},
    {kContactRecipients, "e-mail recipients chosen among contacts"},
    {kUserRecipients, "e-mail recipients chosen among users"},
    {kStockTransactions, "stock transactions"},
    {kAttendanceOperators, "operators of the attendance report"},
    {kDispatchWorking, "working disk set of the invoice and quotation dispatchers"},
    {kStockBalances, "stock balances"},
    {kStockBatchLabels, "stock-batch label rows"},
});

// How a procedure that walks a disk tag set copies its selection from memory.
struct TaggedCopy {
  std::string_view procedure;
  std::int32_t memory_set;
  std::int32_t disk_set;
  std::string_view orphan_field;  // the tagged file's id field, tested by "5 TagOrphan"
  bool empty_memory_set;          // the in-memory set is emptied once copied
  bool keep_disk_rows = false;    // rows stay after Kill until the next run clears them
};

// The rules of the procedures that are not twins of a document kind; the
// document kinds' rules are derived from their rows (document_kind_rows.h).
inline constexpr auto kOtherTaggedCopies = std::to_array<TaggedCopy>({
    {"PrintAnalyses", kEstimates, kEstimates, "QTE:QuoteID", false, true},
    {"PrintCostAnalyses", kJobs, kJobs, "ORD:OrderID", true},
    {"PrintJobLabels", kJobs, kJobs, "ORD:OrderID", true, true},
    {"PrintLibrary", kLibraryEstimates, kLibraryEstimates, "QTE:QuoteID", true, true},
    {"PrintParcelLabels", kDeliveryItems, kDeliveryItems, "ITM:ItemID", false},
    {"PrintSheetBatches", kSheetBatches, kSheetBatches, "HDR:HeaderID", true},
    {"PrintStockBatchLabels", kStockTransactions, kStockBatchLabels, "STA:StockActivityID", false},
    {"PrintStockBatchReport", kStockTransactions, kStockTransactions, "STA:StockActivityID", false, true},
    {"PrintStockLabels", kMaterials, kMaterials, "MTL:MaterialID", true},
    {"PrintTimeSheets", kUsers, kUsers, "USRA:No", false},
});

// A family whose procedures' rules are derived from its own rows (the
// document kinds') contributes them at load, one static TaggedCopySource:
// `rules` is called once, the first time the rules are asked for.
struct TaggedCopySource {
  explicit TaggedCopySource(std::vector<TaggedCopy> (*rules)());
};

// Every procedure's rule: the others above and every contributed family's.
std::span<const TaggedCopy> TaggedCopies();

// What names nothing in a rule (its id field), as one sentence naming the
// procedure and the name; empty: it resolves. Every rule is held to it as
// the library loads.
std::string TaggedCopyNamesFault(const TaggedCopy& rule);

// The copy rule of a procedure (its name as it names itself), case-insensitive.
std::optional<TaggedCopy> FindTaggedCopy(std::string_view procedure);

}  // namespace tv::lib::tagset

namespace tv::classlib {
class ViewManager;
}

namespace tv::lib::tagset {

// What a run asks of the copy beyond its procedure's rule.
struct TagCopyRun {
  // Whether a tagged id is copied; the document is not in any buffer yet.
  // Null: every tagged id.
  std::function<bool(std::int32_t id)> qualifies;
  // The run empties the in-memory set itself once it started (a run that
  // never starts keeps the tags); else the rule says.
  bool run_empties_memory_set = false;
  std::string row_text;  // the text of every disk row
  // The ids to copy in place of the in-memory set's (rows a caller put on
  // disk itself); null: the in-memory set's.
  const std::vector<std::int32_t>* ids = nullptr;
};

// The copy alone: the user's old disk rows of the set go and every tagged id
// that qualifies becomes a disk row, in one transaction (yielding to the
// event loop every tenth row). Answers the rows copied, or nullopt when the
// commit failed (reported with the procedure's name; the in-memory set stays
// for another try).
std::optional<std::int32_t> CopyTaggedIds(const TaggedCopy& rule, const TagCopyRun& run);

// The tagged-document copy, in a window's Init before the window opens: the
// user's old disk rows of the set go, every id of the in-memory set becomes a
// disk row (yielding to the event loop every tenth row), the in-memory set is
// emptied where the rule says so, and the process walks exactly the user's
// rows through "2 TagRange" and "5 TagOrphan". Answers the rows copied.
std::int32_t CopyTaggedDocuments(const TaggedCopy& rule, classlib::ViewManager& process);

// In Kill: the disk rows go, except for the procedures that keep them until
// their next run.
void ReleaseTaggedDocuments(const TaggedCopy& rule);

}  // namespace tv::lib::tagset
