#pragma once
// The proposal letter: several estimates in one letter to a client, a
// header (HEADER) whose items (ITEMS) each name an estimate (QUOTES). Two
// procedures print it: PDFProposals (one proposal, the PDF's path returned)
// and PrintProposals (the user's tagged proposals, previewed or printed, a
// PDF each).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "library/output/output_request.h"

namespace tv::lib {

// The procedures as the host and the dispatcher call them: the group, the
// first-quantity-only flag, the origination caption, the separate-origination
// flag and a last text neither reads.
std::string PDFProposals(const OutputRequest& request, std::uint8_t first_quantity_only, std::string_view orig_caption,
                         std::uint8_t separate_origination, std::string_view unused);
void PrintProposals(const OutputRequest& request, std::uint8_t first_quantity_only, std::string_view orig_caption,
                    std::uint8_t separate_origination, std::string_view unused);

struct FrameSpec;
struct CatalogueSpec;
// The report frame of each twin as its run sets it up, for tests.
FrameSpec ProposalFrame(bool pdf);
// Each twin's catalogue: the printed twin's is the PDF twin's without the
// currency and text-value blocks and with the tab prompts before the tab
// values.
const CatalogueSpec& ProposalCatalogue(bool pdf);

// The design one proposal prints with. With its client's layout set, the
// set's proposal design, else DEFAULTLAYOUT (the run's own design when the
// caller named none), and SAVEDLAYOUT (the design a missing one falls back
// on) becomes that same default; without a layout set, the run's own
// design: never the one an earlier proposal's set chose.
struct ProposalDesignInputs {
  bool layout_set = false;
  std::int32_t set_design = 0;      // LYT:ProposalLayout
  std::int32_t default_layout = 0;  // DEFAULTLAYOUT
  std::int32_t run_design = 0;      // the design the run chose before its first proposal
  std::int32_t in_use = 0;          // R_D:DesignNumber
};
struct ProposalDesign {
  std::int32_t wanted = 0;  // 0: the design in use stays
  std::optional<std::int32_t> saved;
};
ProposalDesign ChooseProposalDesign(const ProposalDesignInputs& in);

}  // namespace tv::lib
