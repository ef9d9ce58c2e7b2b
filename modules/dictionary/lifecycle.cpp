#include <algorithm>

#include "modules/dictionary/dictionary.h"

namespace tv::dictionary {
namespace {
ModuleState g_state;
}

void Init(classlib::ErrorClass* errors, INIClass* settings) {
  g_state.running = true;
  g_state.errors = errors;
  g_state.settings = settings;
}

void Kill() {
  g_state.running = false;
  CloseThreadDatabase();
}

const ModuleState& State() { return g_state; }

void SetErrorsOnAllFiles(classlib::ErrorClass* errors) {
  for (const auto& f : Files()) f.access().SetErrors(errors);
}

int LoadConfiguration() {
  int worst = classlib::level::Benign;
  // The first row of each file in its primary key's order is the one in use.
  for (const char* name : {"TOLVAN", "SYCONF", "DEFAULTS"}) {
    auto* fm = FindFileManager(name);
    if (!fm) continue;
    fm->Clear();
    int r = fm->Connect(true);
    if (r == classlib::level::Benign) {
      auto& file = fm->File();
      auto scan = file.OpenScan(data::ScanSpec{});
      if (!scan.Next()) {
        file.Clear();
        if (!scan.status().ok()) r = classlib::level::Fatal;
      }
    }
    worst = std::max(worst, r);
  }
  if (auto* fm = FindFileManager("COMPANY")) {
    fm->Clear();
    auto no = fm->File().Field("CompanyNo");
    int key = fm->Schema().FindKey("CompanyNoKey");
    if (no.valid() && key >= 0 && GLO::NONTHREADED.CompanyNo != 0) {
      no.Set(Value(GLO::NONTHREADED.CompanyNo));
      if (fm->TryFetch({fm->Schema().file, key}) != classlib::level::Benign) fm->Clear();
    }
  }
  return worst;
}

}  // namespace tv::dictionary
