/*
 * Runs the shared list picker for jobs, leaving its outcome in GlobalResponse.
 */
#include "modules/job/select_order.h"

#include "modules/shell/select_list.h"

namespace tv::job {

void SELECTORDER() { shell::RunSelectList("SELECTORDER"); }

}  // namespace tv::job
