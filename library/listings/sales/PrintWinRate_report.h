#pragma once
// The win-rate analysis: the estimates of a date range with the figures of
// the quantity the customer chose, and how many were won, are pending or
// were lost, as rates of the estimates listed, per group and for the run.
#include <cstdint>

#include "platform/core/decimal.h"

namespace tv::lib {

void PrintWinRate();

// The rates of a group's or a run's counts and money: won, pending and lost
// as shares of every estimate listed, profit as a share of the price; each
// to two places, 0 where there is nothing to share.
struct WinRates {
  Decimal won, pending, lost, profit;
};
WinRates WinRatesOf(std::int64_t estimates, std::int64_t won, std::int64_t pending, std::int64_t lost,
                    const Decimal& price, const Decimal& profit);

}  // namespace tv::lib
