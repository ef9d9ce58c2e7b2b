/*
 * Fills the dictionary's shared record buffers for a page, so that each holds the record asked for
 * or nothing. Both FetchOrClear overloads meet in FetchOrClearBy, which does the key lookup, and
 * the job, party and tax rate fetches build on them. A job must be in ORD before FetchJobParties
 * reads its ids, and a client in CLI before ClientTermsOrDefault. The tab helpers turn a record's
 * values into a request for AssignTabSpec.
 */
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

}  // namespace

// The comparison is case-sensitive once trailing blanks are cut: "Service  " gives "orders",
// "service" gives an empty folder.
std::string_view JobImageFolder(std::string_view order_type) {
  const std::string_view type = Clip(order_type);
  if (type == "Service") return "orders";
  if (type == "Product") return "stock";
  return {};
}

std::string ImagePathUnder(std::string_view sub, std::string_view name) {
  const std::string file(Trim(name));
  if (file.empty()) return {};
  // Full means a leading slash or backslash, or a drive letter with a separator after its colon:
  // "C:\a.wmf" stays as it is, while "C:a.wmf" is joined under the folder like a plain name.
  const bool full = file.front() == '/' || file.front() == '\\' ||
                    (file.size() > 2 && std::isalpha(static_cast<unsigned char>(file[0])) && file[1] == ':' &&
                     (file[2] == '\\' || file[2] == '/'));
  if (full) return file;
  return os::JoinPath(os::JoinPath(Clip(dict::GLO::NONTHREADED.ImagesFolder.view()), sub), file);
}

namespace {

// The record whose key field `key_field` holds `value`, into a buffer cleared
// first and again when there is none.
bool FetchOrClearBy(classlib::FileManager& fm, std::string_view key_field, const Value& value,
                    classlib::KeyRef key) {
  // The clear has to precede Set, since it would wipe the key value; an unknown field label then
  // returns with the buffer already empty.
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
    // The id alone decides that the set is already loaded, so the buffer must not be left naming a
    // set that was not read.
    if (set == dict::LYT.LayoutSetID) {
      have = true;
    } else {
      dict::LYT.LayoutSetID = set;
      have = dict::Access::LAYOUTSET.TryFetch(dict::LYT_LayoutSetIDKey) == level::Benign;
    }
  }
  // After a failed read the buffer still carries the id just put in; without this clear the next
  // call for that set would take it as loaded.
  if (!have) dict::Access::LAYOUTSET.Clear();
  return have;
}

bool FetchDocumentJob(std::int32_t job) {
  // Cleared up front because the return below skips the text fetch, which would leave the previous
  // job's text in place.
  dict::Access::SPECTEXT.Clear();
  if (!FetchOrClear(dict::Access::ORDERS, "ORD:OrderID", job, dict::ORD_OrderIDKey)) return false;
  // A job without a text record still counts as found; its text buffer is then empty.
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
  // Type 0 goes in as an empty text, or as "0" when links_of_type_zero is set.
  tabs.job_type_id =
      t.job_type_id != 0 || t.links_of_type_zero ? std::string_view(job_type) : std::string_view();
  tabs.line_count = t.line_count;
  AssignTabSpec(tabs);
}

// Works on its own copy, so the caller's request keeps its kind, id and title; the columns and
// line settings pass through unchanged.
void AssignEstimateTabs(RecordTabs tabs) {
  tabs.kind = "QTE";
  tabs.record_id = dict::QTE.QuoteID;
  tabs.title = dict::QTE.Title.view();
  tabs.job_type_id = dict::QTE.JobTypeID;
  tabs.links_of_type_zero = false;
  AssignRecordTabs(tabs);
}

}  // namespace tv::lib
