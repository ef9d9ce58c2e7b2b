#pragma once
// What the job, delivery-point and job-item wizard reports share: the
// previewer's and the outputs' texts, the printer memory under the job
// report's title and the query wizard's settings. The company filter is the
// job report's alone: delivery points and job items are read for every
// company.
#include <string>

#include "library/wizards/wizard_frame.h"

namespace tv::lib {

// A job wizard over its tables and primary file, with the job report's
// previewer, output texts and title; `stem` names the spreadsheet.
WizardSpec JobWizardDefaults(std::string procedure, std::string tables, std::string primary_file,
                             std::string stem);

}  // namespace tv::lib
