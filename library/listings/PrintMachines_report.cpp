// The machine list: every machine of the company in code order, through a
// user design of the report type "Machine list" picked on every run.
#include "library/framework/exports.h"
#include "library/listings/listing_frame.h"
#include "library/listings/master_catalogues.h"
#include "modules/dictionary/gen/records.h"
#include "platform/data/view.h"

namespace tv::lib {
namespace print_machines {

namespace dict = tv::dictionary;

ListingSpec MachineSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame = DesignedList("PrintMachines", "Machine list", "MACHINE", "MC", MachineListCatalogue());
  s.record_reads = std::vector<std::string>{};
  s.output.pdf_title = "Machine list";
  s.output.pdf_author = "Tolvan";
  s.output.pdf_keywords = "Machine list";
  s.output.spreadsheet_stem = "Machine_report";
  return l;
}

class MachineList final : public ListingFrame {
 public:
  MachineList() : ListingFrame(MachineSpec(), {}) {}

 protected:
  void OpenFiles() override { dict::Access::DEPT.UseFile(); }
  data::View& View() override {
    if (!view_) view_ = std::make_unique<data::View>(dict::Access::MACHINE.File());
    return *view_;
  }

 private:
  std::unique_ptr<data::View> view_;
};

}  // namespace print_machines

void PrintMachines() {
  print_machines::MachineList frame;
  frame.Run();
}

namespace print_machines {
const Registration kRegistration = Exported<&PrintMachines>("PrintMachines");
}  // namespace print_machines

}  // namespace tv::lib
