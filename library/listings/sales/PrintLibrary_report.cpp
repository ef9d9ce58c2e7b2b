// The estimate library report: the library estimates the user tagged (set
// 25), one detail band each with the estimate's specification tab texts,
// through a user design of the report type "Estimate reports" remembered
// per user. The thread's print-destination mode picks the previewer's
// destination; an empty or cancelled run ends without a notice.
#include "library/listings/sales/PrintLibrary_report.h"

#include <string>

#include "library/framework/exports.h"
#include "library/framework/previewer_setup.h"
#include "library/framework/record_fetches.h"
#include "library/framework/tab_spec.h"
#include "library/framework/tag_sets.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "library/listings/master/master_catalogues.h"
#include "library/listings/works/label_sheets.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/tags.h"

namespace tv::lib {
namespace print_library {

// The record step's tabs: the estimate, its title and job type.
const DeclaredReads kReads{"PrintLibrary", {"QTE:QuoteID", "QTE:Title", "QTE:JobTypeID"}};

ListingSpec LibrarySpec() {
  ListingSpec l;
  FrameSpec& s = l.frame =
      DesignedListDefaults("PrintLibrary", "Estimate reports", "TAGFILE_", "QTE", EstimateReportsCatalogue());
  s.way = DesignWay::Remembered;
  s.sort_key = "PtrKey";
  s.print_destination = true;
  s.run_messages = false;
  // The previewer as the documents set it up, not as the plain lists do.
  s.previewer = CorrectedPreviewer("PrintLibrary");
  s.output.pdf_title = "Estimate library";
  s.output.pdf_keywords = "Estimate library";
  s.output.spreadsheet_stem = "Quote_library";
  // Only tag rows whose estimate exists (the inner join is "5 TagOrphan"),
  // with the estimate's specification text where it has one.
  l.frame.view.joins = {InnerJoin("QUOTES", "QuoteIDKey", {"TF_:Ptr"}),
                        ViewJoin{"SPECTEXT", "QuoteIDKey", {"QTE:QuoteID"}}.On(1)};
  l.relate_files = {"QUOTES", "SPECTEXT"};
  l.use_files = {"TABS", "TABTEXT", "MATERIAL", "LABOUR", "OUTWORK", "VOLUME"};
  // The selection goes to the user's disk set 25, which the view walks. The
  // in-memory set is kept until the design is settled: a run that cannot start
  // leaves the user's selection for another try.
  l.tagged_selection = TaggedSelection{.keep_tags = true, .release = false};
  l.frame.record_reads = kReads.Labels();
  return l;
}

class LibraryList final : public TabColumnsList {
 public:
  LibraryList() : TabColumnsList(LibrarySpec()) {}

 protected:
  bool ChooseTheDesign() override {
    const bool settled = ListingFrame::ChooseTheDesign();
    if (settled && CopiedWholeSelection()) EmptyCallerTags();
    return settled;
  }

  void RecordStep() override { AssignEstimateTabs(TabColumns()); }
};

}  // namespace print_library

void PrintLibrary() {
  print_library::LibraryList frame;
  frame.Run();
}

namespace print_library {
const ListingRows kRows{&LibrarySpec};
const Registration kRegistration = Exported<&PrintLibrary>("PrintLibrary");
}  // namespace print_library

}  // namespace tv::lib
