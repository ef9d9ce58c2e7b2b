#pragma once
// The job enquiry: the jobs raised in a date range, narrowed by client, rep,
// owner, status, tagged job types and a query, in eighteen sorts with
// subtotals or as a summary. Interactive, or unattended into one PDF when
// the output request says AUTOMATED; answers that PDF's path (blank when
// none was written) and leaves the window's answer in GlobalResponse.
#include <string>
#include <string_view>

namespace tv::lib {

std::string PrintOrderEnquiry(std::string_view request);

}  // namespace tv::lib
