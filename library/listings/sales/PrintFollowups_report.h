#pragma once
// The estimate follow-up list: the pending estimates whose follow-up falls
// due in the look-back window of days that ends on the date chosen.
namespace tv::lib {

void PrintFollowups();

}  // namespace tv::lib
