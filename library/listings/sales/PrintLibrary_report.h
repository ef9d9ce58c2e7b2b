#pragma once
// The estimate library report: the estimates tagged in set 25 with their
// specification tab texts, through a remembered "Estimate reports" design.
// The answer (1 completed, 2 cancelled or nothing printed) is left in
// GlobalResponse.
namespace tv::lib {

void PrintLibrary();

}  // namespace tv::lib
