// The press work-to list: every section of every active job grouped by the
// press it is planned on, by required date within the press, with the
// press's line count and press hours. A fixed layout: no design, no
// criteria, nothing written back.
#include "library/listings/works/PrintWorkToList_report.h"

#include "library/framework/exports.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_rows.h"

namespace tv::lib {
namespace print_work_to_list {

ListingSpec WorkToListSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame = EnquiryDefaults("PrintWorkToList", "ORDERS", "ORD", "WorktoList_report",
                                           {18, 0, 25, 132, 128, 123}, 500);
  s.previewer = CorrectedPreviewer(s.procedure);
  s.output.pdf_keywords = "";
  s.output.pdf_author = "";
  s.output.pdf_creator = "report";
  s.sort_key = "ActiveKey";
  s.order_text = "+LYR:Press,+ORD:Required,+LYR:SectionID";
  // A job without sections lists nothing. The press's name heads its group;
  // a press no machine has leaves the heading blank rather than showing the
  // previous press's name.
  s.view.joins = {InnerJoin("LAYERS", "OrderIDKey"), ViewJoin{"MACHINE", "CodeKey", {"Press"}}.On(1).ToOne()};
  l.relate_files = {"CLIENT"};
  l.use_files = {"LAYERS", "MACHINE"};
  // The heading's stamp: the moment the run printed its first line.
  return l;
}

class WorkToList final : public ListingFrame {
 public:
  WorkToList() : ListingFrame(WorkToListSpec(), {}) {}

 protected:
  // Only active jobs are read: the range on the active flag, not a filter
  // that would visit every job of the file.
  void ProcessSetUp() override {
    Process().AddRange("ORD:Active", Value(std::int64_t{1}), Value(std::int64_t{1}));
  }
};

}  // namespace print_work_to_list

void PrintWorkToList() {
  print_work_to_list::WorkToList frame;
  frame.Run();
}

namespace print_work_to_list {
const ListingRows kRows{&WorkToListSpec};
const Registration kRegistration = Exported<&PrintWorkToList>("PrintWorkToList");
}  // namespace print_work_to_list

}  // namespace tv::lib
