#pragma once
// The press work-to list: every section of every active job, by press, then
// by required date and section.
#include "library/listings/listing_frame.h"

namespace tv::lib {

void PrintWorkToList();

namespace print_work_to_list {
ListingSpec WorkToListSpec();
}  // namespace print_work_to_list

}  // namespace tv::lib
