#pragma once
// What the fixed enquiries share: their frame's defaults, their query step,
// their sorting, their unattended profile and their job-number entry.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "library/framework/query_step.h"
#include "library/framework/report_frame.h"
#include "library/listings/criteria.h"
#include "library/listings/unattended.h"

namespace tv::lib {

// What the fixed enquiries share: their own window and report (the resource
// "report$<procedure>_report"), no user design, no notice of an empty or
// cancelled run, the detail band 2, the previewer's "PageNumber##" texts and
// help file, printer memory, and the PDF texts "KQ Report" by "report" with
// the procedure as subject and keywords. A spec sets only what differs.
FrameSpec EnquiryDefaults(const std::string& procedure, std::string primary_file, std::string company_prefix,
                          std::string spreadsheet_stem, std::array<std::uint8_t, 6> previewer_options,
                          std::int64_t estimate = 50);

// The query step of an enquiry's window: a 4,096-character query text, its
// description of `description_size` bytes, the Query and Reset buttons.
QuerySpec EnquiryQuery(std::string name, std::size_t description_size, DefinitionsText definitions,
                       int query_button, int reset_button);

// The window variables behind an enquiry's sorting; most enquiries use these.
struct SortingNames {
  std::string sort = "LOC:SortBy";
  std::string subtotal = "LOC:Subtotal";
  std::string summary = "LOC:Summary";
  std::string group_label = "LOC:GroupHeader";
};

// An enquiry's sort list, subtotal box and (when it has one) summary box
// over its variables, its groups in the report's break 40 headed by the
// group-label variable, and the total band 50.
void EnquirySorting(CriteriaSpec& c, int sort_list, int subtotals_box, int summary_box = 0,
                    const SortingNames& names = {});

// The unattended profile of the dated enquiries: a PDF in `folder` named
// `stem` + date and time, the range from STARTING and ENDING, the client
// from CLIENT_FILTER.
UnattendedProfile EnquiryProfile(std::string folder, std::string stem);

// The job-number entry of an enquiry with its look-up in the job list: a
// job's number narrows the run to `field` equal to it, 0 lists every job.
LookupRow JobLookup(int number, int entry, int button, const std::string& use, std::string filter_id,
                    const std::string& field);

}  // namespace tv::lib
