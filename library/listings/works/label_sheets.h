#pragma once
// What the label sheets share: a designed list over the user's tagged
// records (the tag rows joined to the records, a row whose record is gone
// dropping out), in the tags' order, under the procedure's own window and
// shell, with the design remembered for the next run; and, for the labels
// of a job (the production and the parcel labels), the job's specification
// tabs in the two tab columns.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "library/framework/record_fetches.h"
#include "library/listings/listing_frame.h"
#include "platform/core/fstring.h"

namespace tv::lib {

// A label sheet of `type_name` over the tag rows and `joins` (the first
// joining the tagged records), named "report$<procedure>_report"; the
// catalogue given.
ListingSpec LabelSheet(std::string procedure, std::string type_name, const CatalogueSpec& catalogue,
                       std::vector<ViewJoin> joins);

// The sheets of a job's labels: printed to the destination chosen, paused
// by button 6, the documents' corrected previewer, and the PDF texts
// "KQ Report" by the report engine.
ListingSpec JobLabelSheet(std::string procedure, std::string type_name, const CatalogueSpec& catalogue,
                          std::vector<ViewJoin> joins, std::string spreadsheet_stem);

// A list whose designs print a record's specification tabs in the two tab
// columns ("LOC:TabText", "LOC:TabPrompts"), whose controls are found by
// their names as the design loads.
class TabColumnsList : public ListingFrame {
 protected:
  explicit TabColumnsList(ListingSpec spec);

  // The tab columns, their controls and the page's line count, under the
  // procedure's name: the record's kind, id, title and job type are the
  // caller's to add (AssignRecordTabs) or the estimate's (AssignEstimateTabs).
  RecordTabs TabColumns();
  // The catalogue's locals of the tabs.
  std::vector<CatalogueLocal> TabLocals();

 private:
  std::int32_t values_control_ = 0, prompts_control_ = 0;
  CString<10001> tab_text_;
  CString<2001> tab_prompts_;
};

// A sheet whose labels show the tabs of the job in ORD.
class JobTabLabels : public TabColumnsList {
 protected:
  explicit JobTabLabels(ListingSpec spec) : TabColumnsList(std::move(spec)) {}

  // The job's tabs into the tab columns.
  void AssignJobTabs();
};

}  // namespace tv::lib
