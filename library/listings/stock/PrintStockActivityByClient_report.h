#pragma once
// The stock activity by client: the movements of client-owned products in a
// date range, valued at their sell rates, grouped by client and one of nine
// second components. Interactive, or unattended into one PDF under the
// documents folder's "reports/stock" when the output request says AUTOMATED;
// answers that PDF's path (blank when none was written) and leaves the
// window's answer in GlobalResponse.
#include <string>
#include <string_view>

namespace tv::lib {

std::string PrintStockActivityByClient(std::string_view request);

}  // namespace tv::lib
