#pragma once
// A wizard's rows held to the dictionary as the library loads: every file,
// key and field its WizardSpec names (the view and its joins, the reads of its
// records) and every field its tables name (the detail controls, the column
// catalogue and the query fields) resolves, or the library refuses to load,
// in one sentence naming the procedure and the name.
#include <functional>
#include <string>
#include <vector>

#include "library/wizards/wizard_frame.h"

namespace tv::lib {

// The sentence refusing the first name of the wizard's WizardSpec or tables that
// names nothing; empty when every one resolves (tables that cannot be read
// are refused by the run, naming the table).
std::string WizardNamesFault(const WizardSpec& spec);

// One static object beside a wizard's WizardSpec: the WizardSpec is built and checked
// once, as the library's load is checked.
class WizardRows {
 public:
  explicit WizardRows(std::function<WizardSpec()> spec);
  WizardRows(const WizardRows&) = delete;
  WizardRows& operator=(const WizardRows&) = delete;
};

// Every WizardSpec a WizardRows holds, built anew, in the order they were declared.
std::vector<WizardSpec> CheckedWizardSpecs();

}  // namespace tv::lib
