#pragma once
// The client report: the company's clients through a user design of the
// report type "Client reports", in one of 23 orders, optionally grouped,
// narrowed to the tagged clients (set 1) and by a handed-over query, with
// the period's sales first written into each client's turnover on request.
#include <cstdint>

#include "platform/core/decimal.h"

namespace tv::lib {

void PrintClientReport();

}  // namespace tv::lib
