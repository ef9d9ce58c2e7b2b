#pragma once
// The detailed quotation letter: an estimate's header and prices, its
// specification tabs, its sections with their notes and printable workings,
// the workings outside sections and the optional extras, in the client's
// layout-set design. Two procedures print it: PDFDetailedQuotes (one
// estimate, the PDF's path returned) and PrintDetailedQuotes (the user's
// tagged estimates of a detailed style, previewed or printed, a PDF each).
#include <cstdint>
#include <string>
#include <string_view>

#include "library/framework/output_request.h"

namespace tv::lib {

// The parameters both procedures take after the output-request group.
struct DetailedQuoteArgs {
  std::uint8_t first_quantity_only = 0;
  std::string orig_caption;
  std::uint8_t separate_origination = 0;
  std::uint8_t request_for_quote = 0;  // 1: a request for quotation to the supplier in the buffer
};

// The procedures as the host calls them: the group, then the parameters in
// the order of DetailedQuoteArgs, and a last text neither reads.
std::string PDFDetailedQuotes(const OutputRequest& request, std::uint8_t first_quantity_only,
                              std::string_view orig_caption, std::uint8_t separate_origination,
                              std::uint8_t request_for_quote, std::string_view unused);
void PrintDetailedQuotes(const OutputRequest& request, std::uint8_t first_quantity_only,
                         std::string_view orig_caption, std::uint8_t separate_origination,
                         std::uint8_t request_for_quote, std::string_view unused);

struct FrameSpec;
// The report frame of each twin as its run sets it up (its texts, targets
// and progress window), for tests.
FrameSpec DetailedQuoteFrame(bool pdf);

// The copy rule of the printed twin: the estimate's effective quote style is
// detailed. Reads the client's and the job type's styles from their buffers
// and the defaults' style.
bool IsDetailedQuoteStyle(std::string_view client_style, std::string_view job_type,
                          std::string_view job_type_style, std::string_view default_style);

}  // namespace tv::lib
