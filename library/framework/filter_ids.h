#pragma once
// Filter ids: the names under which a record process holds its filter
// expressions. Setting an id again replaces its expression, an empty
// expression removes it, and the view admits a record only when every
// non-empty one holds. Procedures name their ids through these constants so
// that one spelling ("2 Clientfilter" keeps its lower-case f) is used
// everywhere.
#include <array>
#include <string>
#include <string_view>

namespace tv::lib::filter_id {

// An id as the frames take it: a view where they look it up, a text where a
// frame's settings keep it.
struct Id {
  std::string_view text;
  constexpr operator std::string_view() const { return text; }
  operator std::string() const { return std::string(text); }
  friend constexpr bool operator==(Id a, std::string_view b) { return a.text == b; }
};

inline constexpr Id k1CompanyNoFilter{"1 CompanyNoFilter"};
inline constexpr Id k1DateFilter{"1 DateFilter"};
inline constexpr Id k2ActiveFilter{"2 ActiveFilter"};
inline constexpr Id k2AttendanceFilter{"2 AttendanceFilter"};
inline constexpr Id k2CategoryFilter{"2 CategoryFilter"};
inline constexpr Id k2Clientfilter{"2 Clientfilter"};
inline constexpr Id k2CommCodeFilter{"2 CommCodeFilter"};
inline constexpr Id k2CommValueFilter{"2 CommValueFilter"};
inline constexpr Id k2CustomFilter{"2 CustomFilter"};
inline constexpr Id k2DateFilter{"2 DateFilter"};
inline constexpr Id k2EstFilter{"2 EstFilter"};
inline constexpr Id k2JobFilter{"2 JobFilter"};
inline constexpr Id k2JobNoFilter{"2 JobNoFilter"};
inline constexpr Id k2JobTypeFilter{"2 JobTypeFilter"};
inline constexpr Id k2MethodFilter{"2 MethodFilter"};
inline constexpr Id k2OperatorFilter{"2 OperatorFilter"};
inline constexpr Id k2OprFilter{"2 OprFilter"};
inline constexpr Id k2OrderFilter{"2 OrderFilter"};
inline constexpr Id k2OrderIDFilter{"2 OrderIDFilter"};
inline constexpr Id k2OwnerFilter{"2 OwnerFilter"};
inline constexpr Id k2ParentFilter{"2 ParentFilter"};
inline constexpr Id k2RepFilter{"2 RepFilter"};
inline constexpr Id k2ReportFilter{"2 ReportFilter"};
inline constexpr Id k2RuntimeFilter{"2 RuntimeFilter"};
inline constexpr Id k2StatusFilter{"2 StatusFilter"};
inline constexpr Id k2StockFilter{"2 StockFilter"};
inline constexpr Id k2StockTypeFilter{"2 StockTypeFilter"};
inline constexpr Id k2SubtypeFilter{"2 SubtypeFilter"};
inline constexpr Id k2TagRange{"2 TagRange"};
inline constexpr Id k2TypeFilter{"2 TypeFilter"};
inline constexpr Id k2ZeroFilter{"2 ZeroFilter"};
inline constexpr Id k2IfFilter{"2-IfFilter"};
inline constexpr Id k2WOFilter{"2WOFilter"};
inline constexpr Id k3DateFilter{"3 DateFilter"};
inline constexpr Id k3OnHandFilter{"3 OnHandFilter"};
inline constexpr Id k3TypeFilter{"3 TypeFilter"};
inline constexpr Id k3IfFilter{"3-IfFilter"};
inline constexpr Id k3CategoryFilter{"3CategoryFilter"};
inline constexpr Id k3FSCFilter{"3FSCFilter"};
inline constexpr Id k3GroupFilter{"3GroupFilter"};
inline constexpr Id k3LocationFilter{"3LocationFilter"};
inline constexpr Id k3OfficeFilter{"3OfficeFilter"};
inline constexpr Id k3OperatorFilter{"3OperatorFilter"};
inline constexpr Id k3OutstandingFilter{"3OutstandingFilter"};
inline constexpr Id k3StockTypeFilter{"3StockTypeFilter"};
inline constexpr Id k3SubcategoryFilter{"3SubcategoryFilter"};
inline constexpr Id k3SupplierFilter{"3SupplierFilter"};
inline constexpr Id k3UserFilter{"3UserFilter"};
inline constexpr Id k4IfFilter{"4-IfFilter"};
inline constexpr Id k5TagOrphan{"5 TagOrphan"};
inline constexpr Id k5IfFilter{"5-IfFilter"};
inline constexpr Id k6Query{"6 Query"};
inline constexpr Id k6IfFilter{"6-IfFilter"};
inline constexpr Id k7IfFilter{"7-IfFilter"};
inline constexpr Id k8IfFilter{"8-IfFilter"};

// Ids of the library's own, under which enquiries apply as filters what the
// main program tests record by record; none is one of the ids above
// ("2 ClientFilter" is not "2 Clientfilter").
inline constexpr Id k2ClientFilter{"2 ClientFilter"};
inline constexpr Id k2GroupFilter{"2 GroupFilter"};
inline constexpr Id k2SubcategoryFilter{"2 SubcategoryFilter"};
inline constexpr Id k3JobFilter{"3 JobFilter"};
inline constexpr Id k4CostedFilter{"4 CostedFilter"};
inline constexpr Id k6OverdueFilter{"6 OverdueFilter"};
// The stock lines of a kind the user did not tick (purchase orders,
// allocations, receipts, issues, adjustments), left out by the view.
inline constexpr Id k3KindPOFilter{"3 KindPOFilter"};
inline constexpr Id k3KindSAFilter{"3 KindSAFilter"};
inline constexpr Id k3KindSRFilter{"3 KindSRFilter"};
inline constexpr Id k3KindSIFilter{"3 KindSIFilter"};
inline constexpr Id k3KindSJFilter{"3 KindSJFilter"};

// Every id of the main program's.
inline constexpr std::array<std::string_view, 55> kAll{
    k1CompanyNoFilter,   k1DateFilter,      k2ActiveFilter,    k2AttendanceFilter,  k2CategoryFilter,
    k2Clientfilter,      k2CommCodeFilter,  k2CommValueFilter, k2CustomFilter,      k2DateFilter,
    k2EstFilter,         k2JobFilter,       k2JobNoFilter,     k2JobTypeFilter,     k2MethodFilter,
    k2OperatorFilter,    k2OprFilter,       k2OrderFilter,     k2OrderIDFilter,     k2OwnerFilter,
    k2ParentFilter,      k2RepFilter,       k2ReportFilter,    k2RuntimeFilter,     k2StatusFilter,
    k2StockFilter,       k2StockTypeFilter, k2SubtypeFilter,   k2TagRange,          k2TypeFilter,
    k2ZeroFilter,        k2IfFilter,        k2WOFilter,        k3DateFilter,        k3OnHandFilter,
    k3TypeFilter,        k3IfFilter,        k3CategoryFilter,  k3FSCFilter,         k3GroupFilter,
    k3LocationFilter,    k3OfficeFilter,    k3OperatorFilter,  k3OutstandingFilter, k3StockTypeFilter,
    k3SubcategoryFilter, k3SupplierFilter,  k3UserFilter,      k4IfFilter,          k5TagOrphan,
    k5IfFilter,          k6Query,           k6IfFilter,        k7IfFilter,          k8IfFilter,
};

}  // namespace tv::lib::filter_id
