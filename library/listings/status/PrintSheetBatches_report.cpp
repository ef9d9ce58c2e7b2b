// The time-sheet batch report: the tagged batch headers on the listing
// frame, each header's entries printed by its record step under its batch's
// line, each batch closed by its totals.
#include "library/listings/status/PrintSheetBatches_report.h"

#include <string>

#include "library/framework/exports.h"
#include "library/framework/tag_sets.h"
#include "library/listings/enquiries/productivity_run.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/tags.h"
#include "platform/classlib/file_manager.h"
#include "platform/core/strfun.h"

namespace tv::lib {
namespace print_sheet_batches {

namespace dict = tv::dictionary;

enum Band : int { kEntry = 2, kBatch = 10, kBatchTotals = 11, kTotals = 50 };
enum Feq : int { kStart = 30 };

const DeclaredReads kReads{"PrintSheetBatches",
                           {"HDR:HeaderID", "HDR:Reference", "HDR:Date", "HDR:User", "HDR:Operator"}};

ListingSpec BatchSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame =
      EnquiryDefaults("PrintSheetBatches", "TAGFILE_", "HDR", "", {18, 0, 1, 128, 128, 114});
  s.sort_key = "PtrKey";
  s.spreadsheet_target = false;
  // Only tag rows whose header exists.
  s.view.joins = {InnerJoin("HEADER", "HeaderIDKey", {"TF_:Ptr"})};
  CriteriaSpec c;
  c.start_button = kStart;
  l.criteria = std::move(c);
  l.needs_tags = tagset::kSheetBatches;
  l.counting_pass = true;
  l.relate_files = {"TAGFILE_", "ENTRIES"};
  l.use_files = {"HEADER", "USERALIAS"};
  using V = ListingVariable;
  l.variables = {V::Money("LOC:Standard", 13),   V::Money("LOC:Overtime", 13), V::Money("LOC:Cost", 13),
                 V::Money("LOC:Quantity", 13),   V::Money("LOC:Direct", 11),   V::Money("LOC:Indirect", 11),
                 V::Money("LOC:Productivity", 9)};
  s.record_reads = kReads.Labels();
  // The selection becomes the user's disk rows of set 42; the in-memory set is
  // emptied only once the run has started, so a run that cannot start leaves
  // it for another try.
  l.tagged_selection = TaggedSelection{.keep_tags = true};
  return l;
}

class SheetBatches final : public ListingFrame {
 public:
  SheetBatches() : ListingFrame(BatchSpec(), {}) {}

 protected:
  void RunStarts() override { EmptyCallerTags(); }

  // The header's own bands are printed by its record step.
  void PrintRecordBands() override {}

  // A header of a new batch closes the open one and opens its own under
  // its operator's line; every entry of the header prints and counts in
  // its batch.
  void RecordStep() override {
    const std::string batch(Clip(dict::HDR.Reference.view()));
    if (!open_ || batch != batch_) {
      if (open_) {
        Figures(hours_.Direct(), hours_.Indirect(), hours_.Hours(), hours_.Productivity(), columns_.Group());
        PrintBand(kBatchTotals);
        columns_.Break();
      }
      open_ = true;
      batch_ = batch;
      hours_.Take(batch, {}, {}, {});
      Operator();
      PrintBand(kBatch);
    }
    const std::int32_t header = dict::HDR.HeaderID;
    auto& entries = dict::Access::ENTRIES;
    entries.Clear();
    dict::ENT.HeaderID = header;
    if (entries.SetKeyFrom(dict::ENT_HeaderIDKey) != 0) return;
    while (entries.Next() == 0 && dict::ENT.HeaderID == header) {
      PrintBand(kEntry);
      hours_.Take(batch, Decimal(dict::ENT.Direct.get()), Decimal(dict::ENT.Indirect.get()),
                  Decimal(dict::ENT.Quantity.get()));
      columns_.Add({Decimal(dict::ENT.StandardQty.get()), Decimal(dict::ENT.OvertimeQty.get()),
                    Decimal(dict::ENT.Cost.get())});
    }
  }

  // The last batch's totals, then the run's: its productivity is that of
  // its totals, so a batch of many hours weighs as much as its hours.
  void EndOfRecords() override {
    if (!open_) return;
    Figures(hours_.Direct(), hours_.Indirect(), hours_.Hours(), hours_.Productivity(), columns_.Group());
    PrintBand(kBatchTotals);
    const GroupTotals run = hours_.Total();
    Figures(run.sums[ProductivityRun::kDirect], run.sums[ProductivityRun::kIndirect],
            run.sums[ProductivityRun::kHours], ProductivityRun::ProductivityOf(run), columns_.Run());
    PrintBand(kTotals);
  }

 private:
  // The batch operator's name, from the user list: the logged-in user's
  // record stays as it is.
  void Operator() {
    auto& users = dict::Access::USERALIAS;
    users.Clear();
    const std::string code(Clip(dict::HDR.Operator.view()));
    if (code.empty()) return;
    dict::USRA.User = code;
    if (users.TryFetch(dict::USRA_UserKey) != 0) users.Clear();
  }

  void Figures(const Decimal& direct, const Decimal& indirect, const Decimal& hours,
               const Decimal& productivity, const GroupTotals& columns) {
    Local("LOC:Direct").Set(Value(direct));
    Local("LOC:Indirect").Set(Value(indirect));
    Local("LOC:Quantity").Set(Value(hours));
    Local("LOC:Productivity").Set(Value(productivity));
    Local("LOC:Standard").Set(Value(columns.sums[0]));
    Local("LOC:Overtime").Set(Value(columns.sums[1]));
    Local("LOC:Cost").Set(Value(columns.sums[2]));
  }

  ProductivityRun hours_;
  GroupRun columns_{3};
  std::string batch_;
  bool open_ = false;
};

}  // namespace print_sheet_batches

void PrintSheetBatches() {
  print_sheet_batches::SheetBatches frame;
  frame.Run();
}

namespace print_sheet_batches {
const ListingRows kRows{&BatchSpec};
const Registration kRegistration = Exported<&PrintSheetBatches>("PrintSheetBatches");
}  // namespace print_sheet_batches

}  // namespace tv::lib
