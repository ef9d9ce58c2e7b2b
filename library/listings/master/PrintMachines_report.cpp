// The machine list: every machine of the company in code order, through a
// user design of the report type "Machine list" picked on every run.
#include "library/listings/master/PrintMachines_report.h"

#include "library/framework/exports.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "library/listings/master/master_catalogues.h"

namespace tv::lib {
namespace print_machines {

ListingSpec MachineSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame =
      DesignedListDefaults("PrintMachines", "Machine list", "MACHINE", "MC", MachineListCatalogue());
  s.output.pdf_title = "Machine list";
  s.output.pdf_keywords = "Machine list";
  s.output.spreadsheet_stem = "Machine_report";
  l.use_files = {"DEPT"};
  return l;
}

}  // namespace print_machines

void PrintMachines() {
  ListingFrame frame(print_machines::MachineSpec(), {});
  frame.Run();
}

namespace print_machines {
const ListingRows kRows{&MachineSpec};
const Registration kRegistration = Exported<&PrintMachines>("PrintMachines");
}  // namespace print_machines

}  // namespace tv::lib
