#pragma once
// The estimating module's unit prices: what one unit of each quantity of an
// estimate costs at its current selling price.
#include <string_view>

namespace tv::estimating {

// CALCUNITPRICE(unit): recomputes QTE:UnitPrice1 to 5 of the estimate in the
// calling thread's QUOTES buffer from QTE:SellingPrice1 to 5, kept at the
// unit price's four places:
//   unit "JOB" (any case): the selling price itself;
//   quantity n of 0: 0;
//   otherwise selling price n x per n / quantity n, where per n is
//   QTE:UnitPer1 to 5 and a per of 0 counts as 1.
// Nothing is saved; the buffer holds the result.
void CALCUNITPRICE(std::string_view unit);

}  // namespace tv::estimating
