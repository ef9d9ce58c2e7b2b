/*
 * Builds the listing specs that label sheets start from and fills the tab columns of a job's
 * labels. JobLabelSheet lays its destination, pause, previewer and PDF settings over what
 * LabelSheet returns. For the tabs, TabColumns packs the list's buffers and control numbers into a
 * RecordTabs, and AssignJobTabs adds the job before passing it on.
 */
#include "library/listings/works/label_sheets.h"

#include <utility>

#include "library/framework/design_loader.h"
#include "library/framework/previewer_setup.h"
#include "library/framework/record_fetches.h"
#include "modules/dictionary/gen/records.h"
#include "platform/core/layout.h"

namespace tv::lib {

namespace dict = tv::dictionary;

ListingSpec LabelSheet(std::string procedure, std::string type_name, const CatalogueSpec& catalogue,
                       std::vector<ViewJoin> joins) {
  ListingSpec l;
  // procedure is copied here because the resource name below still needs it; type_name has no
  // further use and is moved.
  FrameSpec& s = l.frame = DesignedListDefaults(procedure, std::move(type_name), "TAGFILE_", "", catalogue);
  s.resource = "report$" + procedure + "_report";
  s.way = DesignWay::Remembered;
  s.sort_key = "PtrKey";
  s.run_messages = false;
  s.view.joins = std::move(joins);
  return l;
}

ListingSpec JobLabelSheet(std::string procedure, std::string type_name, const CatalogueSpec& catalogue,
                          std::vector<ViewJoin> joins, std::string spreadsheet_stem) {
  ListingSpec l = LabelSheet(procedure, std::move(type_name), catalogue, std::move(joins));
  FrameSpec& s = l.frame;
  s.print_destination = true;
  s.pause_button = 6;
  s.previewer = CorrectedPreviewer(std::move(procedure));
  s.output.pdf_title = "KQ Report";
  s.output.pdf_author = "";
  s.output.pdf_creator = "report";
  s.output.pdf_keywords = "";
  s.output.spreadsheet_stem = std::move(spreadsheet_stem);
  return l;
}

TabColumnsList::TabColumnsList(ListingSpec spec) : ListingFrame(std::move(spec), {}) {
  AddSpecialName({kTabSpecialNames[0], &values_control_});
  AddSpecialName({kTabSpecialNames[1], &prompts_control_});
}

RecordTabs TabColumnsList::TabColumns() {
  RecordTabs tabs;
  tabs.caller = Spec().procedure;
  tabs.values = &tab_text_;
  tabs.values_control = values_control_;
  tabs.prompts = &tab_prompts_;
  tabs.prompts_control = prompts_control_;
  // The callback holds this, and the tabs hold pointers to the list's buffers, so a RecordTabs
  // must not outlive the list it came from.
  tabs.line_count = [this](std::int32_t control) { return LineCount(control); };
  return tabs;
}

void JobTabLabels::AssignJobTabs() {
  // ORD must already hold the label's job: its id, title and job type are read from the shared
  // buffer at this moment.
  RecordTabs tabs = TabColumns();
  tabs.kind = "ORD";
  tabs.record_id = dict::ORD.OrderID;
  const std::string title(dict::ORD.Title.view());
  tabs.title = title;
  tabs.job_type_id = dict::ORD.JobTypeID;
  AssignRecordTabs(tabs);
}

std::vector<CatalogueLocal> TabColumnsList::TabLocals() {
  return {{"LOC:TabPrompts", RefOf(tab_prompts_)}, {"LOC:TabText", RefOf(tab_text_)}};
}

}  // namespace tv::lib
