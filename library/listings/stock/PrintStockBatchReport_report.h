#pragma once
// The stock batch report: the stock lines its caller tagged (set 72) as a
// signed-off document of their batch, titled by the batch kind ("SI", "SR",
// "SJ"); every batch header printed is stamped once the output completed.
#include <string>
#include <string_view>

namespace tv::lib {

void PrintStockBatchReport(std::string_view kind);

// The report's title for a batch kind (case and trailing blanks as given);
// empty for a kind that has none of its own.
std::string StockBatchTitle(std::string_view kind);

}  // namespace tv::lib
