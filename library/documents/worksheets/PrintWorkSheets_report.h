#pragma once
// The work sheet: one per tagged job for the works, its sections,
// departments, labour, material and outwork lines and, as asked, its
// delivery points, through a "Work sheets" design; optionally a PDF per job,
// mailed as one message to recipients the user chooses. PrintWorkSheets is
// its procedure.
#include <cstdint>
#include <string>
#include <string_view>

#include "library/framework/output_request.h"
#include "library/framework/record_catalogue.h"

namespace tv::lib {

void PrintWorkSheets(const OutputRequest& request, std::string section_order, std::uint8_t unused1,
                     std::uint8_t unused2, std::uint8_t pdfs, std::uint8_t email, std::uint8_t points);

// The catalogue every work-sheet design binds to; its record blocks are
// the ones the labels bind for the same records.
const CatalogueSpec& WorkSheetCatalogue();

// How a job's items are laid out.
enum class WorkSheetLayout {
  SectionsThenDepartments,  // a service job, section order "SECTION+SEQ"
  Departments,              // a service job, any other order
  DeliveryItems,            // another job with its delivery points, not a single one
  Items,                    // every other job
};
WorkSheetLayout WorkSheetLayoutOf(std::string_view order_type, std::string_view section_order, bool points,
                                  std::string_view delivery_points);

// The section order a run uses: the caller's, else the local INI file's
// (blank there: "Sequence"), held whole for the run.
std::string WorkSheetSectionOrder(std::string_view given, std::string_view ini_value);

}  // namespace tv::lib
