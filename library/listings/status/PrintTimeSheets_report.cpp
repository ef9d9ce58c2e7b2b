// The time-sheet forms: the tagged users on the listing frame, one detail
// band each, each with the signature of the user it is printed for.
#include "library/listings/status/PrintTimeSheets_report.h"

#include <string>
#include <vector>

#include "library/framework/exports.h"
#include "library/framework/tag_sets.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/classlib/view_manager.h"

namespace tv::lib {

const CatalogueSpec& TimesheetsCatalogue() {
  static const CatalogueSpec spec{
      {"GLO:Date", "GLO:Time", "GLO:LoginUser", "SY:CompanyLogo", "SUser_:Signature", "USRA:Signature"},
      {{"SYCONF", {}}, {"SSEC::USER", {}}, {"USERALIAS", {}}}};
  return spec;
}

namespace print_time_sheets {

namespace dict = tv::dictionary;

// The record test's group flag.
const DeclaredReads kReads{"PrintTimeSheets", {"USRA:GroupFlag"}};

ListingSpec FormSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame =
      DesignedListDefaults("PrintTimeSheets", "Timesheets", "TAGFILE_", "USRA", TimesheetsCatalogue());
  s.way = DesignWay::Remembered;
  // The tagged users, in full-name order; a tag of no user drops out.
  s.view.joins = {InnerJoin("USERALIAS", "NoKey", {"TF_:Ptr"})};
  s.sort_key.clear();
  s.order_text = "+USRA:Fullname";
  s.previewer.options = {18, 0, 1, 128, 128, 114};
  s.output.pdf_title = "KQ Report";
  s.output.pdf_author = "report";
  s.output.pdf_keywords = "PrintTimeSheets";
  s.output.spreadsheet_stem = "Timesheet_report";
  l.needs_tags = tagset::kUsers;
  l.relate_files = {"TAGFILE_"};
  l.use_files = {"USERALIAS"};
  // The selection becomes the user's disk rows of set 10; the caller's tags stay as they were.
  l.tagged_selection = TaggedSelection{};
  l.frame.record_reads = kReads.Labels();
  return l;
}

class TimeSheets final : public ListingFrame {
 public:
  TimeSheets() : ListingFrame(FormSpec(), {}) {}

 protected:
  // A user group is no one to fill a time sheet.
  int RecordTest() override { return dict::USRA.GroupFlag != 0 ? classlib::record::Filtered : 0; }

  // The images were bound to the first user's files as the report opened:
  // each form binds them again to its own user's, so no form shows another
  // user's signature.
  void RecordStep() override { BindImages(); }

 private:
};

}  // namespace print_time_sheets

void PrintTimeSheets() {
  print_time_sheets::TimeSheets frame;
  frame.Run();
}

namespace print_time_sheets {
const ListingRows kRows{&FormSpec};
const Registration kRegistration = Exported<&PrintTimeSheets>("PrintTimeSheets");
}  // namespace print_time_sheets

}  // namespace tv::lib
