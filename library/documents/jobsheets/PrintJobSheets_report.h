#pragma once
// The job ticket: one ticket per tagged job for the works, on the design of
// the job's type, with its barcode, a band per layer slot, its outwork and,
// as asked, its item lines and delivery points; optionally a PDF per job,
// mailed as one message to recipients the user chooses, and each job's
// files printed after a completed preview. PrintJobSheets is its procedure.
#include <cstdint>
#include <string>
#include <string_view>

#include "library/framework/output_request.h"
#include "library/framework/record_catalogue.h"

namespace tv::lib {

// The option bytes after the request, in their order.
struct JobTicketOptions {
  std::uint8_t unused = 0;
  std::uint8_t print_list = 0;  // 1: the INI list is printed with each job's files
  std::uint8_t pdfs = 0;        // 1: a PDF per job
  std::uint8_t email = 0;       // 1 (with pdfs): the PDFs mailed, one message for the run
  std::uint8_t item_lines = 0;  // 1: the item lines
  std::uint8_t points = 0;      // 1: the delivery points
};

void PrintJobSheets(const OutputRequest& request, std::uint8_t unused, std::uint8_t print_list,
                    std::uint8_t pdfs, std::uint8_t email, std::uint8_t item_lines, std::uint8_t points);

// The catalogue every job-ticket design binds to: a head of the procedure's
// own names and images over 22 record blocks.
const CatalogueSpec& JobSheetCatalogue();

// --- the rules of one ticket, as the record step applies them ---

// The design a job asks for: its type's ticket design, else the run's saved
// one. 0: keep the design in use.
std::int32_t JobTicketDesign(std::string_view job_type, std::int32_t type_design, std::int32_t saved,
                             std::int32_t in_use);

// An outwork item prints on the ticket unless it is a click charge that
// needs no purchase order.
constexpr bool OutworkOnTicket(std::int64_t porder_required, std::int64_t click_charge) {
  return porder_required == 1 || click_charge == 0;
}

// The pack type of a layer or material line: the material's selling pack,
// else the primary delivery point's, else the job's; blank for none.
std::string TicketPackType(std::string_view material_pack, std::string_view point_pack,
                           std::string_view job_pack);

// "*<job number>*": the number between Code 39's start and stop characters.
std::string JobBarcode(std::int64_t number);

// How the layer slots fill: the layers printed (at most `slots`, in order)
// and the blank bands after them.
struct LayerSlotFill {
  int layers = 0;
  int blanks = 0;
};
constexpr LayerSlotFill FillLayerSlots(int layers, int slots) {
  if (slots <= 0) return {};
  const int shown = layers < slots ? layers : slots;
  return {shown, slots - shown};
}

}  // namespace tv::lib
