#pragma once
// The material and the outwork enquiry: the shop floor's material or outwork
// entries of a period in nine sorts, with counts, quantities and costs. The
// answer (1 completed, 2 cancelled or empty) is left in GlobalResponse.
namespace tv::lib {

void PrintMaterialEnquiry();
void PrintOutworkEnquiry();

}  // namespace tv::lib
