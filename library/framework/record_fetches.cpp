#include "library/framework/record_fetches.h"

#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "library/framework/field_labels.h"
#include "library/framework/tab_spec.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/registry.h"
#include "platform/core/strfun.h"
#include "platform/os/os.h"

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
    default:
      return false;
  }
}

}  // namespace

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
    const Decimal amount = real ? product : product.Round(packed ? f.places : 0);
    if (!Fits(f, amount)) return std::string(label) + " cannot hold " + amount.ToString();
    converted.emplace_back(f, amount);
  }
  for (const auto& [f, amount] : converted) f.Set(Value(amount));
  return {};
}

std::string_view JobImageFolder(std::string_view order_type) {
  const std::string_view type = Clip(order_type);
  if (type == "Service") return "orders";
  if (type == "Product") return "stock";
  return {};
}

std::string ImagePathUnder(std::string_view sub, std::string_view name) {
  const std::string file(Trim(name));
  if (file.empty()) return {};
  const bool full = file.front() == '/' || file.front() == '\\' ||
                    (file.size() > 2 && std::isalpha(static_cast<unsigned char>(file[0])) && file[1] == ':' &&
                     (file[2] == '\\' || file[2] == '/'));
  if (full) return file;
  return os::JoinPath(os::JoinPath(Clip(dict::GLO::NONTHREADED.ImagesFolder.view()), sub), file);
}

std::optional<Decimal> DocumentRate(const Decimal& stored_rate, std::string_view currency) {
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
  if (t_document_refusal.empty()) t_document_refusal = std::move(why);
}

std::string TakeDocumentRefusal() { return std::exchange(t_document_refusal, {}); }

namespace {

// The record whose key field `key_field` holds `value`, into a buffer cleared
// first and again when there is none.
bool FetchOrClearBy(classlib::FileManager& fm, std::string_view key_field, const Value& value,
                    classlib::KeyRef key) {
  fm.Clear();
  FieldRef f = by_label::Field(key_field);
  if (!f.valid()) return false;
  f.Set(value);
  if (Fetched(fm, key)) return true;
  fm.Clear();
  return false;
}

}  // namespace

bool Fetched(classlib::FileManager& fm, classlib::KeyRef key) { return fm.TryFetch(key) == level::Benign; }

bool FetchOrClear(classlib::FileManager& fm, std::string_view id_field, std::int32_t id,
                  classlib::KeyRef key) {
  if (id == 0) {
    fm.Clear();
    return false;
  }
  return FetchOrClearBy(fm, id_field, Value(std::int64_t{id}), key);
}

bool FetchOrClear(classlib::FileManager& fm, std::string_view key_field, std::string_view code,
                  classlib::KeyRef key) {
  return FetchOrClearBy(fm, key_field, Value(std::string(code)), key);
}

bool FetchTaxRate(std::string_view tax_code) {
  return FetchOrClear(dict::Access::TAXRATES, "TAX:TaxCode", tax_code, dict::TAX_TaxCodeKey);
}

bool LoadLayoutSet(std::int32_t set) {
  bool have = false;
  if (set != 0) {
    if (set == dict::LYT.LayoutSetID) {
      have = true;
    } else {
      dict::LYT.LayoutSetID = set;
      have = dict::Access::LAYOUTSET.TryFetch(dict::LYT_LayoutSetIDKey) == level::Benign;
    }
  }
  if (!have) dict::Access::LAYOUTSET.Clear();
  return have;
}

bool FetchDocumentJob(std::int32_t job) {
  dict::Access::SPECTEXT.Clear();
  if (!FetchOrClear(dict::Access::ORDERS, "ORD:OrderID", job, dict::ORD_OrderIDKey)) return false;
  FetchOrClear(dict::Access::SPECTEXT, "SPTXT:OrderID", job, dict::SPTXT_OrderIDKey);
  return true;
}

void FetchJobParties() {
  const auto& o = dict::ORD;
  FetchOrClear(dict::Access::CLIENT, "CLI:ClientID", o.ClientID, dict::CLI_ClientIDKey);
  FetchOrClear(dict::Access::CONTACT, "CON:ContactID", o.ContactID, dict::CON_ContactIDKey);
  FetchOrClear(dict::Access::QUOTES, "QTE:QuoteID", o.QuoteID, dict::QTE_QuoteIDKey);
  FetchOrClear(dict::Access::OFFICE, "OFF:OfficeID", o.OfficeID, dict::OFF_OfficeIDKey);
  FetchOrClear(dict::Access::OFFICEALIAS, "OFFA:OfficeID", o.DOfficeID, dict::OFFA_OfficeIDKey);
}

std::int32_t LayoutSetDesign(std::string_view label) {
  return static_cast<std::int32_t>(by_label::Number(label));
}

std::string TermsForPayment(std::string_view payment, std::string_view prepay_terms,
                            std::string_view cod_terms, std::string_view account_terms) {
  const std::string kind = Upper(Trim(payment));
  if (kind == "PREPAY") return std::string(Clip(prepay_terms));
  if (kind == "COD") return std::string(Clip(cod_terms));
  return std::string(Clip(account_terms));
}

void ClientTermsOrDefault() {
  if (!Clip(dict::CLI.QuoteTerms.view()).empty()) return;
  dict::CLI.QuoteTerms = TermsForPayment(dict::CLI.Payment.view(), dict::DEF.PrepayTerms.view(),
                                         dict::DEF.CODTerms.view(), dict::DEF.AccountTerms.view());
}

bool LoadDocumentCurrency(std::string_view currency) {
  auto& fm = dict::Access::CURRENCY;
  // The base currency is read into a clear buffer too: nothing of the
  // previous document's currency may stay beside it.
  const std::string code(Clip(currency).empty() ? Clip(dict::SY.BaseCurrency.view()) : Clip(currency));
  fm.Clear();
  dict::CUR.Currency = code;
  if (fm.TryFetch(dict::CUR_CurrencyKey) == level::Benign) return true;
  fm.Clear();
  return false;
}

void AssignRecordTabs(const RecordTabs& t) {
  TabSpecRequest tabs;
  tabs.document_mode = t.document_mode ? 1 : 0;
  tabs.values = t.values;
  tabs.values_control = t.values_control;
  tabs.prompts = t.prompts;
  tabs.prompts_control = t.prompts_control;
  tabs.blank_line = t.blank_line ? 1 : 0;
  tabs.caller = t.caller;
  // The request holds views: the texts live until the tabs are assigned.
  const std::string id = std::to_string(t.record_id);
  const std::string job_type = std::to_string(t.job_type_id);
  tabs.title = t.title;
  tabs.kind = t.kind;
  tabs.record_id = id;
  tabs.job_type_id =
      t.job_type_id != 0 || t.links_of_type_zero ? std::string_view(job_type) : std::string_view();
  tabs.line_count = t.line_count;
  AssignTabSpec(tabs);
}

void AssignEstimateTabs(RecordTabs tabs) {
  tabs.kind = "QTE";
  tabs.record_id = dict::QTE.QuoteID;
  tabs.title = dict::QTE.Title.view();
  tabs.job_type_id = dict::QTE.JobTypeID;
  tabs.links_of_type_zero = false;
  AssignRecordTabs(tabs);
}

std::uint8_t GateChecked(std::string_view gate_switch, std::string_view gate_flag) {
  if (gate_switch.empty()) return 1;
  return CheckedUnderGate(by_label::Number(gate_switch), by_label::Number(gate_flag));
}

bool JobWebEnabled(std::int32_t stock_item_id, std::string_view stock_code, std::string_view status,
                   std::uint8_t client_web_enable) {
  if (stock_item_id != 0 && !Clip(stock_code).empty()) return false;
  if (Clip(status) == "Dead") return false;
  return client_web_enable == 1;
}

}  // namespace tv::lib
