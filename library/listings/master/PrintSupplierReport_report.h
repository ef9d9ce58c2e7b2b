#pragma once
// The supplier report: the company's suppliers through a "Supplier reports"
// design in one of seventeen orders, optionally grouped, narrowed to the
// suppliers tagged in set 5 and by a query its caller hands over once. The
// answer (1 completed, 2 cancelled or nothing printed) is left in
// GlobalResponse.
#include <string>

namespace tv::lib {

void PrintSupplierReport();

namespace print_supplier_report {
// The fields a handed-over query may name, as query-wizard definitions.
std::string Definitions();
}  // namespace print_supplier_report

}  // namespace tv::lib
