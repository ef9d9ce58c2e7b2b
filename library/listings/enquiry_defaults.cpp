/*
 * Fills in the parts of a listing's specification that the fixed enquiries have in common, so that
 * a caller such as EnquirySpec states only what differs. The functions are independent and hold no
 * state: EnquirySorting writes into the caller's CriteriaSpec, the others return a new value.
 * Callers apply these defaults first, because a later assignment replaces them.
 */
#include "library/listings/enquiry_defaults.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <utility>

#include "library/output/pdf_writer.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/registry.h"
#include "modules/dictionary/tags.h"
#include "modules/estimating/select_table_item.h"
#include "modules/shell/select_list.h"
#include "platform/classlib/file_manager.h"
#include "platform/core/datetime.h"
#include "platform/core/picture.h"
#include "platform/core/strfun.h"
#include "platform/data/view.h"
#include "platform/os/kept_files.h"
#include "platform/os/os.h"
#include "platform/ui/codes.h"
#include "platform/ui/session.h"

namespace tv::lib {

// Fixed enquiries

FrameSpec EnquiryDefaults(const std::string& procedure, std::string primary_file, std::string company_prefix,
                          std::string spreadsheet_stem, std::array<std::uint8_t, 6> previewer_options,
                          std::int64_t estimate) {
  FrameSpec s;
  s.procedure = procedure;
  s.resource = "report$" + procedure + "_report";
  s.user_design = false;
  s.run_messages = false;
  s.detail_band = 2;
  s.primary_file = std::move(primary_file);
  s.company_prefix = std::move(company_prefix);
  s.estimate = estimate;
  s.previewer = NumberedPreviewer(procedure, previewer_options);
  s.printer_memory = true;
  s.output.pdf_title = "KQ Report";
  s.output.pdf_author = "report";
  s.output.pdf_subject = procedure;
  s.output.pdf_keywords = procedure;
  s.output.spreadsheet_stem = std::move(spreadsheet_stem);
  return s;
}

QuerySpec EnquiryQuery(std::string name, std::size_t description_size, DefinitionsText definitions,
                       int query_button, int reset_button) {
  QuerySpec q;
  q.name = std::move(name);
  q.text_size = 4096;
  q.description_size = description_size;
  // The callable is only stored here, so building a spec composes no definitions text.
  q.definitions = std::move(definitions);
  q.query_button = query_button;
  q.reset_button = reset_button;
  return q;
}

void EnquirySorting(CriteriaSpec& c, int sort_list, int subtotals_box, int summary_box,
                    const SortingNames& names) {
  c.sort_list = sort_list;
  c.sort_use = names.sort;
  c.subtotals_box = subtotals_box;
  c.subtotals_use = names.subtotal;
  // Without a summary box both summary fields stay as the caller left them; ListingFrame declares
  // no variable for an empty name.
  if (summary_box != 0) {
    c.summary_box = summary_box;
    c.summary_use = names.summary;
  }
  c.break_band = 40;
  c.group_label_use = names.group_label;
  c.total_band = 50;
}

UnattendedProfile EnquiryProfile(std::string folder, std::string stem) {
  UnattendedProfile u;
  u.folder = std::move(folder);
  u.stem = std::move(stem);
  // CriteriaReady copies these in order and passes over a pair whose window variable the enquiry
  // does not have.
  u.criteria = {{"STARTING", "LOC:Starting"}, {"ENDING", "LOC:Ending"}, {"CLIENT_FILTER", "LOC:Client"}};
  return u;
}

LookupRow JobLookup(int number, int entry, int button, const std::string& use, std::string filter_id,
                    const std::string& field) {
  // The filter names the variable, not its value: for ENT:Order and LOC:JobNo it reads "ENT:Order
  // = LOC:JobNo OR LOC:JobNo = 0", whose second half holds for every record while the entry is 0.
  return {number,
          entry,
          button,
          use,
          "SELECTORDER",
          "ORDERS",
          "NumberKey",
          "ORD:Number",
          std::move(filter_id),
          field + " = " + use + " OR " + use + " = 0"};
}

}  // namespace tv::lib
