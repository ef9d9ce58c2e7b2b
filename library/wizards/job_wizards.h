#pragma once
// What the job, delivery-point and job-item wizard reports share: the
// previewer's and the outputs' texts, the printer memory and the company
// filter on the job (the three print under the job report's names).
#include <string>

#include "library/wizards/wizard_frame.h"

namespace tv::lib {

// The job report's previewer, output texts and title; `stem` names the
// spreadsheet.
WizardSpec JobWizardBase(std::string procedure, std::string stem);

}  // namespace tv::lib
