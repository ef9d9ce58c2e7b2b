#pragma once
// The sales commission report: the costed jobs invoiced in a range, each
// attributed to its rep, with its commission plan, the commission stored on
// it, its invoice and that invoice's status, profit and prices; groups and
// the run add up the money and show the profit rate of their printed sums.
#include "library/listings/listing_frame.h"

namespace tv::lib {

void PrintCommissionReport();

// The report's listing: its window, selection, sorts and rep list.
ListingSpec CommissionReportSpec();

}  // namespace tv::lib
