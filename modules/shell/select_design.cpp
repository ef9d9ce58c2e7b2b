/*
 * Carries a design choice between the R_D: record fields and the picker, on the thread's own
 * connection. The response starts as cancelled and becomes completed only once all three fields
 * are written, so every early return counts as no pick.
 */
#include "modules/shell/select_design.h"

#include "modules/dictionary/globals.h"
#include "modules/dictionary/registry.h"
#include "modules/shell/select_codes.h"
#include "platform/core/cp1252.h"
#include "platform/core/fieldref.h"

namespace tv::shell {

void SELECTDESIGN() {
  using dictionary::GlobalResponse;
  GlobalResponse = kResponseCancelled;
  if (dictionary::GlobalRequest != kRequestSelect) return;
  auto type_ref = dictionary::FindFieldRef("R_D:TypeNumber");
  auto number_ref = dictionary::FindFieldRef("R_D:DesignNumber");
  auto name_ref = dictionary::FindFieldRef("R_D:DesignName");
  if (!type_ref.valid() || !number_ref.valid() || !name_ref.valid()) return;
  data::Status st;
  auto db = dictionary::ThreadDatabase(st);
  if (!db) return;
  auto picked = PickDesign(*db, static_cast<int>(type_ref.Get().ToLong()));
  if (!picked) return;
  number_ref.Set(Value(picked->number));
  type_ref.Set(Value(picked->type_number));
  // The picked name is UTF-8, while the record field holds CP1252.
  name_ref.Set(Value(Cp1252FromUtf8(picked->name)));
  GlobalResponse = kResponseCompleted;
}

}  // namespace tv::shell
