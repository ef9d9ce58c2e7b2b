#pragma once
// Tag set numbers: which kind of record a tag set's ids belong to. The same
// number names a kind in memory and on disk. Two procedures active at once
// for one user never share a disk set: the dispatchers walk 91 while the
// document procedures they call fill 8 and 3. How a procedure copies its
// selection to a disk set is tagged_copy.h's.
#include <array>
#include <cstdint>
#include <string_view>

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

}  // namespace tv::lib::tagset
