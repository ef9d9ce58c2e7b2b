#pragma once
// Filter ids: the names under which a record process holds its filter
// expressions. Setting an id again replaces its expression, an empty
// expression removes it, and the view admits a record only when every
// non-empty one holds. Procedures name their ids through these constants so
// that one spelling ("2 Clientfilter" keeps its lower-case f) is used
// everywhere.
#include <array>
#include <string_view>

namespace tv::lib::filter_id {

inline constexpr std::string_view k1CompanyNoFilter = "1 CompanyNoFilter";
inline constexpr std::string_view k1DateFilter = "1 DateFilter";
inline constexpr std::string_view k2ActiveFilter = "2 ActiveFilter";
inline constexpr std::string_view k2AttendanceFilter = "2 AttendanceFilter";
inline constexpr std::string_view k2CategoryFilter = "2 CategoryFilter";
inline constexpr std::string_view k2Clientfilter = "2 Clientfilter";
inline constexpr std::string_view k2CommCodeFilter = "2 CommCodeFilter";
inline constexpr std::string_view k2CommValueFilter = "2 CommValueFilter";
inline constexpr std::string_view k2CustomFilter = "2 CustomFilter";
inline constexpr std::string_view k2DateFilter = "2 DateFilter";
inline constexpr std::string_view k2EstFilter = "2 EstFilter";
inline constexpr std::string_view k2JobFilter = "2 JobFilter";
inline constexpr std::string_view k2JobNoFilter = "2 JobNoFilter";
inline constexpr std::string_view k2JobTypeFilter = "2 JobTypeFilter";
inline constexpr std::string_view k2MethodFilter = "2 MethodFilter";
inline constexpr std::string_view k2OperatorFilter = "2 OperatorFilter";
inline constexpr std::string_view k2OprFilter = "2 OprFilter";
inline constexpr std::string_view k2OrderFilter = "2 OrderFilter";
inline constexpr std::string_view k2OrderIDFilter = "2 OrderIDFilter";
inline constexpr std::string_view k2OwnerFilter = "2 OwnerFilter";
inline constexpr std::string_view k2ParentFilter = "2 ParentFilter";
inline constexpr std::string_view k2RepFilter = "2 RepFilter";
inline constexpr std::string_view k2ReportFilter = "2 ReportFilter";
inline constexpr std::string_view k2RuntimeFilter = "2 RuntimeFilter";
inline constexpr std::string_view k2StatusFilter = "2 StatusFilter";
inline constexpr std::string_view k2StockFilter = "2 StockFilter";
inline constexpr std::string_view k2StockTypeFilter = "2 StockTypeFilter";
inline constexpr std::string_view k2SubtypeFilter = "2 SubtypeFilter";
inline constexpr std::string_view k2TagRange = "2 TagRange";
inline constexpr std::string_view k2TypeFilter = "2 TypeFilter";
inline constexpr std::string_view k2ZeroFilter = "2 ZeroFilter";
inline constexpr std::string_view k2IfFilter = "2-IfFilter";
inline constexpr std::string_view k2WOFilter = "2WOFilter";
inline constexpr std::string_view k3DateFilter = "3 DateFilter";
inline constexpr std::string_view k3OnHandFilter = "3 OnHandFilter";
inline constexpr std::string_view k3TypeFilter = "3 TypeFilter";
inline constexpr std::string_view k3IfFilter = "3-IfFilter";
inline constexpr std::string_view k3CategoryFilter = "3CategoryFilter";
inline constexpr std::string_view k3FSCFilter = "3FSCFilter";
inline constexpr std::string_view k3GroupFilter = "3GroupFilter";
inline constexpr std::string_view k3LocationFilter = "3LocationFilter";
inline constexpr std::string_view k3OfficeFilter = "3OfficeFilter";
inline constexpr std::string_view k3OperatorFilter = "3OperatorFilter";
inline constexpr std::string_view k3OutstandingFilter = "3OutstandingFilter";
inline constexpr std::string_view k3StockTypeFilter = "3StockTypeFilter";
inline constexpr std::string_view k3SubcategoryFilter = "3SubcategoryFilter";
inline constexpr std::string_view k3SupplierFilter = "3SupplierFilter";
inline constexpr std::string_view k3UserFilter = "3UserFilter";
inline constexpr std::string_view k4IfFilter = "4-IfFilter";
inline constexpr std::string_view k5TagOrphan = "5 TagOrphan";
inline constexpr std::string_view k5IfFilter = "5-IfFilter";
inline constexpr std::string_view k6Query = "6 Query";
inline constexpr std::string_view k6IfFilter = "6-IfFilter";
inline constexpr std::string_view k7IfFilter = "7-IfFilter";
inline constexpr std::string_view k8IfFilter = "8-IfFilter";

// Every id in use, in the order of their texts.
inline constexpr std::array<std::string_view, 55> kAll{
    k1CompanyNoFilter, k1DateFilter,        k2ActiveFilter,     k2AttendanceFilter, k2CategoryFilter,
    k2Clientfilter,    k2CommCodeFilter,    k2CommValueFilter,  k2CustomFilter,     k2DateFilter,
    k2EstFilter,       k2JobFilter,         k2JobNoFilter,      k2JobTypeFilter,    k2MethodFilter,
    k2OperatorFilter,  k2OprFilter,         k2OrderFilter,      k2OrderIDFilter,    k2OwnerFilter,
    k2ParentFilter,    k2RepFilter,         k2ReportFilter,     k2RuntimeFilter,    k2StatusFilter,
    k2StockFilter,     k2StockTypeFilter,   k2SubtypeFilter,    k2TagRange,         k2TypeFilter,
    k2ZeroFilter,      k2IfFilter,          k2WOFilter,         k3DateFilter,       k3OnHandFilter,
    k3TypeFilter,      k3IfFilter,          k3CategoryFilter,   k3FSCFilter,        k3GroupFilter,
    k3LocationFilter,  k3OfficeFilter,      k3OperatorFilter,   k3OutstandingFilter, k3StockTypeFilter,
    k3SubcategoryFilter, k3SupplierFilter,  k3UserFilter,       k4IfFilter,         k5TagOrphan,
    k5IfFilter,        k6Query,             k6IfFilter,         k7IfFilter,         k8IfFilter,
};

}  // namespace tv::lib::filter_id
