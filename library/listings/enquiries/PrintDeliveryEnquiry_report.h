#pragma once
// The delivery enquiry: the delivery-note lines of a date range by client,
// with counts, values and a grand total. Unattended it writes one PDF and
// answers its path.
#include <string>
#include <string_view>

namespace tv::lib {

std::string PrintDeliveryEnquiry(std::string_view request);

}  // namespace tv::lib
