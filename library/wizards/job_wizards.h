#pragma once
// What the job, delivery-point and job-item wizard reports share: the
// query-wizard fields of jobs and their delivery points, the previewer's and
// the outputs' texts (the three print under the job report's names).
#include <string>

#include "library/wizards/wizard_frame.h"

namespace tv::lib {

// The job report's previewer and output texts; `stem` names the spreadsheet.
WizardSpec JobWizardBase(std::string procedure, std::string stem);

// Query-wizard definitions of delivery points, jobs and (job report only)
// their specification texts.
std::string JobQueryDefinitions(bool spectext);
// Of job items, their jobs, layers and materials.
std::string JobItemQueryDefinitions();
// Of delivery points' contacts and the job's document lines, then the job report's.
std::string DeliveryPointQueryDefinitions();

}  // namespace tv::lib
