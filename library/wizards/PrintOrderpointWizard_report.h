#pragma once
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
