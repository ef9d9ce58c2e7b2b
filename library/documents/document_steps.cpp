/*
 * Converts amount fields by an exchange rate, settles a document's rate and currency record, keeps
 * the reason a document was refused, and answers whether a gate or a job's web setting is on.
 * Fields are reached by label and the currency through the shared CUR buffer, so these functions
 * work on whatever records are loaded when they are called. The refusal is held per thread from
 * RefuseDocument until TakeDocumentRefusal collects it.
 */
#include "library/documents/document_steps.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "library/framework/field_labels.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/registry.h"
#include "platform/core/strfun.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;

// Whether `amount`, already at the field's places, fits the field.
bool Fits(const FieldRef& f, const Decimal& amount) {
  switch (f.kind) {
    case Kind::Decimal:
    case Kind::PDecimal: {
      // A packed field holds its digits at its places; more would be cut
      // from the top when packed.
      const std::size_t digits = f.digits ? f.digits : (f.size ? f.size * 2 - 1 : 0);
      // The mantissa is compared as a whole number: with 5 digits and 2 places the limit is
      // 100000, so 999.99 (99999) fits and 1000.00 does not. Without a stated digit count, a size
      // of 5 bytes gives 9 digits.
      __int128 limit = 1;
      for (std::size_t i = 0; i < digits; ++i) limit *= 10;
      const __int128 m = amount.Mantissa();
      return (m < 0 ? -m : m) < limit;
    }
    case Kind::Byte:
      return amount >= Decimal() && amount <= Decimal::FromInt(255);
    case Kind::Short:
      return amount >= Decimal::FromInt(-32768) && amount <= Decimal::FromInt(32767);
    case Kind::UShort:
      return amount >= Decimal() && amount <= Decimal::FromInt(65535);
    case Kind::Long:
      return amount >= Decimal::FromInt(INT32_MIN) && amount <= Decimal::FromInt(INT32_MAX);
    case Kind::ULong:
      return amount >= Decimal() && amount <= Decimal::FromInt(UINT32_MAX);
    case Kind::SReal:
    case Kind::Real:
      return true;
    // Any other kind is refused, which makes ConvertAmounts stop with a message.
    default:
      return false;
  }
}

}  // namespace

// Returns an empty string on success, else the message for the first label that fails. A label
// listed twice is still converted once, since both products are taken from the unchanged field.
std::string ConvertAmounts(std::span<const std::string_view> fields, const Decimal& rate) {
  // Worked out in full before anything is stored, so that a field that
  // cannot hold its amount leaves every field as it was.
  std::vector<std::pair<FieldRef, Decimal>> converted;
  converted.reserve(fields.size());
  for (const std::string_view label : fields) {
    const FieldRef f = dict::FindFieldRef(label);
    if (!f.valid()) return std::string(label) + " is no field to convert";
    const bool packed = f.kind == Kind::Decimal || f.kind == Kind::PDecimal;
    const bool real = f.kind == Kind::Real || f.kind == Kind::SReal;
    const Decimal product = f.Get().ToDecimal() * rate;
    // At 2 places 12.34 times 1.1 is stored as 13.57; whole-number fields round to no places and
    // real fields keep the full product. The fit is tested on the rounded amount, the one that
    // will be stored.
    const Decimal amount = real ? product : product.Round(packed ? f.places : 0);
    if (!Fits(f, amount)) return std::string(label) + " cannot hold " + amount.ToString();
    converted.emplace_back(f, amount);
  }
  for (const auto& [f, amount] : converted) f.Set(Value(amount));
  return {};
}

std::optional<Decimal> DocumentRate(const Decimal& stored_rate, std::string_view currency) {
  // A rate above zero wins even for the base currency. Only without one do a blank code or the
  // base currency, in any letter case, count as 1; other currencies get no rate.
  if (stored_rate > Decimal()) return stored_rate;
  const std::string_view code = Clip(currency);
  if (code.empty() || Upper(code) == Upper(Clip(dict::SY.BaseCurrency.view()))) return Decimal::FromInt(1);
  return std::nullopt;
}

std::string NoRateRefusal(std::string_view currency) {
  return "its currency " + std::string(Clip(currency)) +
         " has no exchange rate (its rate is 0 or below zero)";
}

namespace {
thread_local std::string t_document_refusal;
}  // namespace

void RefuseDocument(std::string why) {
  // The first reason stands; later ones are dropped until it has been taken.
  if (t_document_refusal.empty()) t_document_refusal = std::move(why);
}

std::string TakeDocumentRefusal() { return std::exchange(t_document_refusal, {}); }

bool LoadDocumentCurrency(std::string_view currency) {
  auto& fm = dict::Access::CURRENCY;
  // The base currency is read into a clear buffer too: nothing of the
  // previous document's currency may stay beside it.
  const std::string code(Clip(currency).empty() ? Clip(dict::SY.BaseCurrency.view()) : Clip(currency));
  // `code` is a copy made before this, as `currency` may be a view into the very buffer being
  // cleared.
  fm.Clear();
  dict::CUR.Currency = code;
  if (fm.TryFetch(dict::CUR_CurrencyKey) == level::Benign) return true;
  // The failed fetch leaves the code set above in the buffer, so it is cleared again.
  fm.Clear();
  return false;
}

std::uint8_t GateChecked(std::string_view gate_switch, std::string_view gate_flag) {
  // A kind without a gate counts as checked, and no label is looked up.
  if (gate_switch.empty()) return 1;
  return CheckedUnderGate(by_label::Number(gate_switch), by_label::Number(gate_flag));
}

bool JobWebEnabled(std::int32_t stock_item_id, std::string_view stock_code, std::string_view status,
                   std::uint8_t client_web_enable) {
  // Both the id and a non-blank code are needed to rule a job out here; an id alone does not.
  if (stock_item_id != 0 && !Clip(stock_code).empty()) return false;
  if (Clip(status) == "Dead") return false;
  return client_web_enable == 1;
}

}  // namespace tv::lib
