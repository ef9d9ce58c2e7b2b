// The cost-centre list: every cost centre of the company in code order,
// through a user design of the report type "Cost centre list", the design
// remembered between runs.
#include "library/listings/master/PrintCostCentres_report.h"

#include "library/framework/exports.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "library/listings/master/master_catalogues.h"

namespace tv::lib {
namespace print_cost_centres {

ListingSpec CentreSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame = DesignedListDefaults("PrintCostCentres", "Cost centre list", "CENTRE", "CTR",
                                                CostCentreListCatalogue());
  s.way = DesignWay::Remembered;
  s.previewer.options = {18, 0, 1, 128, 128, 114};
  s.output.pdf_title = "KQ Report";
  s.output.pdf_author = "report";
  s.output.pdf_keywords = "PrintCostCentres";
  s.output.spreadsheet_stem = "Centre_report";
  return l;
}

}  // namespace print_cost_centres

void PrintCostCentres() {
  ListingFrame frame(print_cost_centres::CentreSpec(), {});
  frame.Run();
}

namespace print_cost_centres {
const ListingRows kRows{&CentreSpec};
const Registration kRegistration = Exported<&PrintCostCentres>("PrintCostCentres");
}  // namespace print_cost_centres

}  // namespace tv::lib
