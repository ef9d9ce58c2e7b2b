#pragma once
// The shop-floor activity log: one operator's labour, material and outwork
// entries captured on the shop floor in a date range, grouped by type with
// subtotals, optionally the operator's attendance with its breaks and paid
// hours, the run's totals, signature lines and the employee declaration;
// every run with pages also keeps them as a PDF in the documents folder's
// "viz" folder.
#include <cstdint>
#include <string>
#include <string_view>

namespace tv::lib {

void PrintVIZReport(std::string_view op, std::string_view station);

namespace print_viz_report {
// A part of a file name as the file system takes it: each character it
// rejects (separators, wildcards, quotes, control characters) becomes "_".
std::string FileNamePart(std::string_view text);
// The log's file name: "VIZ Activity log for <operator> on <date> at
// <time>.pdf", each part without its trailing blanks and made a file name's.
std::string LogFileName(std::string_view op, std::int32_t day, std::int32_t clock);
// The log's path: the documents folder, its "viz" folder and the name.
std::string LogPath(std::string_view documents, std::string_view name);
}  // namespace print_viz_report

}  // namespace tv::lib
