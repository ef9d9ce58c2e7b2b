// The labour list: every labour item of the current company (or only the
// ones tagged in set 7) in sequence order, through a user design of the
// report type "Labour list".
//
// A listing is its ListingSpec and nothing else when the frame's steps
// suffice: what it lists (the view), how it narrows and orders the records,
// what a design may print (the catalogue) and how its outputs are named.
// Only what a listing does per record beyond printing its detail band
// needs a class of its own, derived from ListingFrame.
#include "library/listings/master/PrintLabour_report.h"

#include "library/framework/exports.h"
#include "library/framework/tag_sets.h"
#include "library/listings/listing_rows.h"

namespace tv::lib {

ListingSpec LabourSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame =
      DesignedListDefaults("PrintLabour", "Labour list", "LABOUR", "LBR", LabourCatalogue());
  // Each item with its department, read through the view's join.
  s.view.joins = {{"DEPT", "DeptIDKey"}};
  l.relate_files = {"DEPT"};
  s.tag_set = tagset::kLabour;
  s.record_id_field = "LBR:LabourID";
  s.sort_key = "SequenceKey";
  s.order_text = "LBR:Code";
  // Nothing of the records is read beyond what the design prints.
  // The labour list prints on the printer of the moment: it remembers none.
  s.printer_memory = false;
  s.output.pdf_title = "Labour report";
  s.output.pdf_keywords = "Labour report";
  s.output.spreadsheet_stem = "Labour_report";
  return l;
}

const CatalogueSpec& LabourCatalogue() {
  static const CatalogueSpec spec{
      {"GLO:Date", "GLO:Time", "GLO:LoginUser", "SUser_:Signature"},
      {{"LABOUR", {}}, {"SYCONF", {}}, {"SSEC::USER", {}}, {"DEPT", {}}, {"CURRENCY", {}}}};
  return spec;
}

void PrintLabour() {
  ListingFrame frame(LabourSpec(), {});
  frame.Run();
}

namespace print_labour {
const ListingRows kRows{&LabourSpec};
const Registration kRegistration = Exported<&PrintLabour>("PrintLabour");
}  // namespace print_labour

}  // namespace tv::lib
