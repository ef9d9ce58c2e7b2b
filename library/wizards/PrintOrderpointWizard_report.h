#pragma once
#include <string_view>

namespace tv::lib {

// Blank `mode`: every delivery point, narrowed in the query wizard; any other
// text: the points of the job in the thread's ORDERS buffer.
void PrintOrderpointWizard(std::string_view mode);

}  // namespace tv::lib
