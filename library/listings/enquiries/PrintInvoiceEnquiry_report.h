#pragma once
// The invoice enquiry: the exported lines of sales invoices dated in a
// range, with net, tax and total. Unattended it writes one PDF and answers
// its path.
#include <string>
#include <string_view>

namespace tv::lib {

std::string PrintInvoiceEnquiry(std::string_view request);

}  // namespace tv::lib
