#pragma once
// The delivery-point wizard report: every delivery point with its job and
// contact, or the points of one job. The procedure, and the wizard spec its
// run uses in either mode.
#include <string_view>

namespace tv::lib {

// Blank `mode`: every delivery point, narrowed in the query wizard; any other
// text: the points of the job in the thread's ORDERS buffer.
void PrintOrderpointWizard(std::string_view mode);

struct WizardSpec;
// The procedure's wizard, as its run uses it.
namespace print_orderpoint_wizard {
WizardSpec OrderpointWizardSpec(bool job_mode);
}  // namespace print_orderpoint_wizard

}  // namespace tv::lib
