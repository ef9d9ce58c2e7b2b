#pragma once
// Purchase orders: one PDF per order (PDFPOrders, which may e-mail or fax
// it) and the printed run over the user's tagged orders (PrintPOrders,
// which keeps each order's PDF and prints its attachments after the
// preview). Both print the same document through a user design of the
// report type "Purchase orders".
#include <cstdint>
#include <string>

#include "library/documents/document_frame.h"
#include "library/framework/output_request.h"
#include "library/framework/record_catalogue.h"

namespace tv::lib {

std::string PDFPOrders(const OutputRequest& request);
void PrintPOrders(const OutputRequest& request);

// The design of one order, by whether its owner has a layout set and
// whether the order was raised for a client.
struct POrderDesignInputs {
  bool layout_set = false;
  bool client = false;              // HDR:ClientID is not 0
  std::int32_t set_design = 0;      // LYT:ClientPOrderLayout for a client's order, else LYT:POrderLayout
  std::int32_t default_layout = 0;  // DEFAULTLAYOUT
  std::int32_t other_layout = 0;    // OTHERLAYOUT
  std::int32_t in_use = 0;          // R_D:DesignNumber
  std::int32_t run_design = 0;      // the design the run started with
};
struct POrderDesign {
  std::int32_t wanted = 0;  // 0: keep the design in use
  std::int32_t saved = 0;   // SAVEDLAYOUT
  bool direct = false;      // the run's own design, fetched as it is
};
POrderDesign ChoosePOrderDesign(const POrderDesignInputs& in);

// Each twin's frame: its previewer texts and options, its outputs' names.
FrameSpec POrderFrame(DocumentTwin twin);

// What a design of each twin can name: the leading rows, then the records.
const CatalogueSpec& POrderCatalogue(DocumentTwin twin);

// The amounts of the header and of a line that print in the order's
// currency (the buffers only).
inline constexpr std::string_view kPOrderHeaderAmounts[] = {
    "HDR:Net", "HDR:DeliveryCost", "HDR:DeliverySell", "HDR:Extras", "HDR:Tax", "HDR:Total", "HDR:SDiscount"};
inline constexpr std::string_view kPOrderLineAmounts[] = {"ITM:Net", "ITM:Tax", "ITM:Total",
                                                          "ITM:DiscountAmt"};

}  // namespace tv::lib
