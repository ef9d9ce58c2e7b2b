#pragma once
// The labour list. The caller may tag labour items in tag set 7 and reads
// the answer (1 completed, 2 cancelled) from GlobalResponse.
namespace tv::lib {

void PrintLabour();

}  // namespace tv::lib
