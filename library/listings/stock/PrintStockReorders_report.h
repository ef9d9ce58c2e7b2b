#pragma once
// The stock re-order report: the stock items whose available (or projected)
// quantity is at or below their re-order level raised by a margin, each
// with an order quantity rounded up to whole packs.
#include "platform/core/decimal.h"

namespace tv::lib {

void PrintStockReorders();

// Whether an item is listed: its level raised by its own margin (when above
// 0, else the run's) is not below the quantity; an item with no level is
// listed exactly when the run includes such items.
bool ReorderListed(const Decimal& level, const Decimal& own_margin, const Decimal& run_margin,
                   const Decimal& quantity, bool include_no_level);

// The order to suggest: |quantity - level| (one pack more when the quantity
// is the projected one), a whole number, then up to the next whole pack
// unless it is a whole number of packs already or the item has no pack size.
Decimal SuggestedQuantity(const Decimal& quantity, const Decimal& level, const Decimal& pack, bool projected);

}  // namespace tv::lib
