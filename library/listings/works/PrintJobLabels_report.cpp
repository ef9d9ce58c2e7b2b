// The job labels: the jobs tagged in set 4, each printed as a set of labels
// (one set per section with the section flag), with the job's primary
// delivery point, packaging, tab texts, section and section note.
#include "library/listings/works/PrintJobLabels_report.h"

#include "library/framework/exports.h"
#include "library/framework/record_fetches.h"
#include "library/framework/tag_sets.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "library/listings/works/label_catalogues.h"
#include "library/listings/works/label_sheets.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/tags.h"
#include "platform/report/printer.h"

namespace tv::lib {
namespace print_job_labels {

namespace dict = tv::dictionary;
namespace lvl = tv::level;

// The record step's picture, order point, packaging and tabs (the job, its
// title and job type).
const DeclaredReads kReads{"PrintJobLabels",
                           {"ORD:OrderID", "ORD:ImageFile", "ORD:PackType", "ORD:Title", "ORD:JobTypeID"}};

ListingSpec LabelSpec() {
  // Tag rows of jobs that are gone drop out (the inner join, "5 TagOrphan");
  // a job without an estimate, client or specification text still prints.
  ListingSpec l = JobLabelSheet("PrintJobLabels", "Production labels", JobLabelsCatalogue(),
                                {InnerJoin("ORDERS", "OrderIDKey", {"TF_:Ptr"}),
                                 ViewJoin{"QUOTES", "QuoteIDKey", {"ORD:QuoteID"}}.On(1).ToOne(),
                                 ViewJoin{"CLIENT", "ClientIDKey", {"ORD:ClientID"}}.On(1).ToOne(),
                                 ViewJoin{"SPECTEXT", "OrderIDKey", {"ORD:OrderID"}}.On(1).ToOne()},
                                "JobLabels");
  l.relate_files = {"ORDERS", "QUOTES", "CLIENT", "SPECTEXT"};
  l.use_files = {"ORDERPOINTS", "PACKAGING", "LAYERS", "NOTES", "TABS", "TABTEXT", "TABLINKS"};
  // The selection goes to the user's disk set 4; the host's tags are emptied
  // only once the run has started, so a run that cannot start (no design, a
  // cancelled printer dialog) leaves them for another try.
  l.tagged_selection = TaggedSelection{.keep_tags = true, .release = false};
  l.frame.record_reads = kReads.Labels();
  return l;
}

class JobLabels final : public JobTabLabels {
 public:
  JobLabels(std::int16_t per_set, const std::string& text, std::int32_t first, std::uint8_t per_section)
      : JobTabLabels(LabelSpec()), per_set_(per_set), per_section_(per_section == 1) {
    label_text_ = std::string_view(text).substr(0, 512);
    StartLabelsAt(first);
  }

 protected:
  std::vector<CatalogueLocal> CatalogueLocals() override {
    std::vector<CatalogueLocal> locals = {{"LOC:LabelText", RefOf(label_text_)}};
    for (CatalogueLocal& local : TabLocals()) locals.push_back(std::move(local));
    return locals;
  }

  void RunStarts() override { EmptyCallerTags(); }

  void RecordStep() override {
    report::Printer::Default().copies = 1;
    dict::ORD.ImageFile = ImagePathUnder("orders", dict::ORD.ImageFile.view());
    BindImages();
    // What the job lacks prints blank: nothing of the previous job's point
    // or packaging stays in the buffers.
    dict::Access::ORDERPOINTS.Clear();
    dict::ORDP.OrderID = dict::ORD.OrderID;
    dict::ORDP.Primary = 1;
    if (dict::Access::ORDERPOINTS.TryFetch(dict::ORDP_OrderIDPrimaryKey) != lvl::Benign)
      dict::Access::ORDERPOINTS.Clear();
    dict::Access::PACKAGING.Clear();
    if (!Clip(dict::ORD.PackType.view()).empty()) {
      dict::PKG.PackType = dict::ORD.PackType.view();
      if (dict::Access::PACKAGING.TryFetch(dict::PKG_PackTypeKey) != lvl::Benign)
        dict::Access::PACKAGING.Clear();
    }
    AssignJobTabs();
  }

  void PrintRecordBands() override {
    const std::int32_t job = dict::ORD.OrderID;
    auto& sections = dict::Access::LAYERS;
    sections.Clear();
    dict::LYR.OrderID = job;
    if (!per_section_) {
      if (sections.TryFetch(dict::LYR_OrderIDKey) != lvl::Benign) sections.Clear();
      PrintSection();
      return;
    }
    dict::LYR.SectionNo = 0;
    sections.SetKeyFrom(dict::LYR_OrderIDSectionNoKey);
    while (sections.Next() == lvl::Benign && dict::LYR.OrderID == job) PrintSection();
    sections.Clear();
  }

 private:
  // The labels of the section in the buffer (a blank one for a job printed
  // without sections), with the section's own note.
  void PrintSection() {
    auto& notes = dict::Access::NOTES;
    notes.Clear();
    if (dict::LYR.LayerID != 0) {
      dict::NTE.LayerID = dict::LYR.LayerID;
      if (notes.TryFetch(dict::NTE_LayerIDKey) != lvl::Benign) notes.Clear();
    }
    PrintBandTimes(Spec().detail_band, per_set_);
  }

  std::int16_t per_set_;
  bool per_section_;
  FString<512> label_text_;
};

}  // namespace print_job_labels

void PrintJobLabels(std::int16_t labels_per_set, std::string label_text, std::int32_t first_position,
                    std::uint8_t per_section) {
  print_job_labels::JobLabels frame(labels_per_set, label_text, first_position, per_section);
  frame.Run();
}

namespace print_job_labels {
const ListingRows kRows{&LabelSpec};
const Registration kRegistration = Exported<&PrintJobLabels>("PrintJobLabels");
}  // namespace print_job_labels

}  // namespace tv::lib
