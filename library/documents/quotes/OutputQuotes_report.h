#pragma once
// The quotations' dispatcher: each tagged quote goes out as a detailed or a
// summary letter, by its client's and job type's style, printed, as PDF
// (e-mail, fax) or merged into the user's letter ("WORD"). The outcome is
// left in GlobalResponse (1 completed, also when nothing was tagged; 2
// cancelled).
#include <cstdint>
#include <string_view>

namespace tv::lib {

void OutputQuotes(std::string_view group, std::uint8_t first_quantity, std::string_view origination_caption,
                  std::uint8_t separate_origination, std::uint8_t supplier_request, std::string_view unused);
// The unattended entry: the group's two default designs settled, the method "PDF".
void PDFQuotes(std::string_view group, std::uint8_t supplier_request);

}  // namespace tv::lib
