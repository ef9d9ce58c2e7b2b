/*
 * Works out unit prices 1 to 5 from the QTE: fields, found by name with the number appended, and
 * sets them through field references. It does not save the record itself.
 */
#include "modules/estimating/unit_price.h"

#include <array>
#include <string>

#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/registry.h"
#include "platform/core/strfun.h"

namespace tv::estimating {

namespace dict = tv::dictionary;

void CALCUNITPRICE(std::string_view unit) {
  const bool per_job = Upper(Trim(unit)) == "JOB";
  for (int n = 1; n <= 5; ++n) {
    const std::string k = std::to_string(n);
    const FieldRef quantity = dict::FindFieldRef("QTE:Quantity" + k);
    const FieldRef sell = dict::FindFieldRef("QTE:SellingPrice" + k);
    const FieldRef per = dict::FindFieldRef("QTE:UnitPer" + k);
    const FieldRef price = dict::FindFieldRef("QTE:UnitPrice" + k);
    const Decimal selling = sell.Get().ToDecimal();
    // Priced by the job, the selling price is taken whole, even where the quantity is zero.
    if (per_job) {
      price.Set(selling);
      continue;
    }
    const std::int64_t q = quantity.Get().ToLong();
    if (q == 0) {
      price.Set(Decimal());  // no quantity: no unit to price
      continue;
    }
    Decimal units = per.Get().ToDecimal();
    // A zero here counts as one. Selling 250 for 5000 gives 250 * 1000 / 5000 = 50 when priced per
    // 1000, and 0.05 when this field is zero.
    if (units.IsZero()) units = Decimal::FromInt(1);
    // Multiply before dividing so that a price per thousand keeps its places.
    price.Set(selling * units / Decimal::FromInt(q));
  }
}

}  // namespace tv::estimating
