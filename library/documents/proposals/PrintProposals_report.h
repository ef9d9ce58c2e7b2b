#pragma once
// The proposal letter: several estimates in one letter to a client, a
// header (HEADER) whose items (ITEMS) each name an estimate (QUOTES). Two
// procedures print it: PDFProposals (one proposal, the PDF's path returned)
// and PrintProposals (the user's tagged proposals, previewed or printed, a
// PDF each).
#include <cstdint>
#include <string>
#include <string_view>

#include "library/framework/output_request.h"

namespace tv::lib {

// The procedures as the host and the dispatcher call them: the group, the
// first-quantity-only flag, the origination caption, the separate-origination
// flag and a last text neither reads.
std::string PDFProposals(const OutputRequest& request, std::uint8_t first_quantity_only,
                         std::string_view orig_caption, std::uint8_t separate_origination,
                         std::string_view unused);
void PrintProposals(const OutputRequest& request, std::uint8_t first_quantity_only,
                    std::string_view orig_caption, std::uint8_t separate_origination,
                    std::string_view unused);

struct FrameSpec;
struct CatalogueSpec;
// The report frame of each twin as its run sets it up, for tests.
FrameSpec ProposalFrame(bool pdf);
// Each twin's catalogue: the printed twin's is the PDF twin's without the
// currency and text-value blocks and with the tab prompts before the tab
// values.
const CatalogueSpec& ProposalCatalogue(bool pdf);

}  // namespace tv::lib
