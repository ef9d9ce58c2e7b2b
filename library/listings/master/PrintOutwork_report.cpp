// The outwork list: every outwork item of the company (or the ones tagged
// in set 11) in code order with its department, through a user design of
// the report type "Outwork list" picked on every run.
#include "library/listings/master/PrintOutwork_report.h"

#include "library/framework/exports.h"
#include "library/framework/tag_sets.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"

namespace tv::lib {
namespace print_outwork {

ListingSpec OutworkSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame = DesignedListDefaults("PrintOutwork", "Outwork list", "OUTWORK", "OW",
                                                {"SSEC::USER", "OUTWORK", "DEPT", "CURRENCY", "SYCONF"});
  s.catalogue.leading = {"GLO:Date", "GLO:Time", "GLO:LoginUser"};
  s.estimate = 200;
  s.tag_set = tagset::kOutwork;
  s.record_id_field = "OW:OutworkID";
  s.output.pdf_title = "Outwork register";
  s.output.pdf_keywords = "Outwork register";
  s.output.spreadsheet_stem = "Outwork_report";
  // Each item with its department, so that a design's department fields
  // show the item's own.
  s.view.joins = {{"DEPT", "DeptIDKey"}};
  l.relate_files = {"DEPT"};
  return l;
}

}  // namespace print_outwork

void PrintOutwork() {
  ListingFrame frame(print_outwork::OutworkSpec(), {});
  frame.Run();
}

namespace print_outwork {
const ListingRows kRows{&OutworkSpec};
const Registration kRegistration = Exported<&PrintOutwork>("PrintOutwork");
}  // namespace print_outwork

}  // namespace tv::lib
