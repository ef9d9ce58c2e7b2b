/*
 * Loads the records a document prints with, through the dictionary's shared record buffers, and
 * answers small questions about fields. The loaders set a key field in a file's buffer and fetch
 * by it; when they return false the buffer is cleared, so nothing of an earlier record can print.
 * NumberAt reads a label's field as a number, both for the layout design and for the approval
 * gate.
 */
#include "library/documents/kind_tools.h"

#include <string>

#include "library/framework/tab_spec.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/registry.h"
#include "platform/core/strfun.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;

std::int64_t NumberAt(std::string_view label) {
  if (label.empty()) return 0;
  FieldRef f = dict::FindFieldRef(label);
  return f.valid() ? f.Get().ToLong() : 0;
}

}  // namespace

// Clears before looking at the id, so an id of 0 or an unknown field label also leaves an empty
// buffer.
bool FetchOrClear(classlib::FileManager& fm, std::string_view id_field, std::int32_t id, classlib::KeyRef key) {
  fm.Clear();
  if (id == 0) return false;
  FieldRef f = dict::FindFieldRef(id_field);
  if (!f.valid()) return false;
  f.Set(Value(std::int64_t{id}));
  if (fm.TryFetch(key) == level::Benign) return true;
  fm.Clear();
  return false;
}

bool LoadLayoutSet(std::int32_t set) {
  bool have = false;
  if (set != 0) {
    // A set already in the buffer is not fetched again; what LYT holds stands as it is.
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

std::int32_t LayoutSetDesign(std::string_view label) { return static_cast<std::int32_t>(NumberAt(label)); }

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
  tabs.document_mode = 1;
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
  // A job type of 0 goes over as blank text, unless links_of_type_zero is set, when it goes as
  // "0".
  tabs.job_type_id = t.job_type_id != 0 || t.links_of_type_zero ? std::string_view(job_type) : std::string_view();
  tabs.line_count = t.line_count;
  AssignTabSpec(tabs);
}

std::uint8_t GateChecked(std::string_view gate_switch, std::string_view gate_flag) {
  if (gate_switch.empty()) return 1;
  return CheckedUnderGate(NumberAt(gate_switch), NumberAt(gate_flag));
}

bool JobWebEnabled(std::int32_t stock_item_id, std::string_view stock_code, std::string_view status,
                   std::uint8_t client_web_enable) {
  // Both halves must hold: item 12 with a blank code still goes on to the status test.
  if (stock_item_id != 0 && !Clip(stock_code).empty()) return false;
  if (Clip(status) == "Dead") return false;
  return client_web_enable == 1;
}

}  // namespace tv::lib
