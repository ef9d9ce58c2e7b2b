#pragma once
// The time-sheet forms: one form for each user tagged in set 10 (user
// groups never print; with several companies, a user of another company
// neither), in full-name order, through a user design of the report type
// "Timesheets". Each form shows its own user's signature. The caller's tags
// stay.
#include "library/framework/record_catalogue.h"

namespace tv::lib {

void PrintTimeSheets();

// What "Timesheets" designs may print: the session's date, time and user,
// the company logo and both users' signatures, then the company's
// configuration, the current user's record and the tagged user's.
const CatalogueSpec& TimesheetsCatalogue();

}  // namespace tv::lib
