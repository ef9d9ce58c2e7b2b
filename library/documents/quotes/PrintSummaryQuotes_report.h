#pragma once
// The summary quotation letter: an estimate's header and price lines, its
// title and specification lines and a closing footer, in the design the
// client's layout set, its quote style or its job type names; also a request
// for quotation to a supplier, in the supplier's layout-set design. Two
// procedures print it: PDFSummaryQuotes (one estimate, the PDF's path
// returned) and PrintSummaryQuotes (the user's tagged estimates of a summary
// style, previewed or printed, a PDF each).
#include <cstdint>
#include <string>
#include <string_view>

#include "library/framework/output_request.h"

namespace tv::lib {

// The procedures as the host calls them: the group, then the parameters of
// DetailedQuoteArgs in their order, and a last text neither reads.
std::string PDFSummaryQuotes(const OutputRequest& request, std::uint8_t first_quantity_only,
                             std::string_view orig_caption, std::uint8_t separate_origination,
                             std::uint8_t request_for_quote, std::string_view unused);
void PrintSummaryQuotes(const OutputRequest& request, std::uint8_t first_quantity_only,
                        std::string_view orig_caption, std::uint8_t separate_origination,
                        std::uint8_t request_for_quote, std::string_view unused);

// The copy rule of the printed twin in client mode: the estimate goes out as
// a summary letter by the quotation dispatcher's style rule, a client quoting
// by job type without a job type taking the defaults' style in its place.
bool IsSummaryQuoteStyle(std::string_view client_style, std::string_view job_type,
                         std::string_view job_type_style, std::string_view default_style);

struct CatalogueSpec;
// The names each twin's designs may bind (both bind every name to the same
// data; they differ in order only).
const CatalogueSpec& SummaryQuoteCatalogue(bool pdf);

}  // namespace tv::lib
