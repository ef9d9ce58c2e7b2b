#pragma once
// The criteria layer of the report frame: a progress window that is also the
// criteria window. It opens paused with its start button captioned "&Print";
// the user sets the criteria, presses it, and the record process runs on the
// window's timer. Everything a criteria window holds is a table here: the
// start button, the options kept in the local INI file, the sort choices with
// their groups, the look-ups, calendars, the job-type button, the subtotal
// and summary boxes and the query step. A procedure states its tables and
// binds its window variables; the frame does the rest, once.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library/framework/query_step.h"

namespace tv::lib {

// An option box kept in the local INI file (section = the procedure).
struct CriteriaOption {
  std::string key;            // "Won": the INI key, default "1"
  std::string use;            // "LOC:Won": the box's BYTE
  std::string value;          // "WON": the value of the tested field the box admits
  std::string initial = "1";  // the box's value when the INI file has none
};

// One sort choice.
struct SortRow {
  SortRow() = default;
  // As the sort tables write a row: the leading fields in order, the rest as their defaults.
  SortRow(std::string caption, std::string order, std::string group_field = {}, std::string label = {},
          std::string picture = {}, bool subtotal = true, std::vector<std::string> label_reads = {})
      : caption(std::move(caption)),
        order(std::move(order)),
        group_field(std::move(group_field)),
        label(std::move(label)),
        picture(std::move(picture)),
        subtotal(subtotal),
        label_reads(std::move(label_reads)) {}

  std::string caption;      // "Client"
  std::string order;        // appended to the record process's order
  std::string group_field;  // the break's field; empty: no groups
  std::string label;        // what the group header shows (a field)
  std::string picture;      // how it shows it; empty: as text
  bool subtotal = true;     // may be grouped
  // Fields a header the procedure composes (`label` a window variable) is
  // made of: the run reads them only while this sort is chosen.
  std::vector<std::string> label_reads;
};

// A sort that lists in `order` without groups: choosing it clears and
// disables the subtotal box.
SortRow UngroupedSort(std::string caption, std::string order);
// A sort that lists in `order` in groups breaking on `group_field`, each
// headed by `label` (a field, or a window variable the procedure fills),
// shown through `picture` when given.
SortRow GroupedSort(std::string caption, std::string order, std::string group_field, std::string label,
                    std::string picture = {});
// A sort that lists in `order` with a group field, though choosing it clears
// and disables the subtotal box: it groups only when subtotals were left on
// (remembered, or handed to an unattended run).
SortRow UnsubtotalledSort(std::string caption, std::string order, std::string group_field, std::string label,
                          std::string picture = {});
// A grouped sort headed by a header the procedure composes into the window
// variable `label` from the fields `reads`, read only while it is chosen.
SortRow ComposedSort(std::string caption, std::string order, std::string group_field, std::string label,
                     std::vector<std::string> reads);

// The usual sort choices: ordered on `field`, then on `then` ("+ORD:Number"),
// grouped on `field`. A text orders with case ignored and its group is headed
// by `label` (the field itself when empty); a value orders as stored and its
// header shows it through `picture`.
SortRow TextSort(std::string caption, const std::string& field, std::string_view then,
                 std::string label = {});
SortRow ValueSort(std::string caption, const std::string& field, std::string_view then,
                  std::string picture = {});

// An entry with a look-up list.
struct LookupRow {
  int number = 0;            // Run(number, request)
  int entry = 0;             // the entry control
  int button = 0;            // the "..." button
  std::string use;           // "LOC:Client"
  std::string picker;        // "SELECTCLIENT"
  std::string file;          // "CLIENT": where the code is looked up
  std::string key;           // "CodeKey"
  std::string code;          // "CLI:Code"
  std::string filter_id;     // "2-IfFilter"
  std::string filter;        // "QTE:Code = LOC:Client" (names, never values)
  std::string variant = {};  // the picker's list when it has several ("pick")
};

// The usual look-ups: a client's code into "LOC:Client", and a user (rep,
// owner, estimator, operator) into `use`.
LookupRow ClientLookup(int number, int entry, int button, std::string filter_id, std::string filter);
LookupRow UserLookup(int number, int entry, int button, std::string use, std::string filter_id,
                     std::string filter);
// A job type's code into "LOC:JobType", picked from the job-type list.
LookupRow JobTypeLookup(int number, int entry, int button, std::string filter_id, std::string filter);

struct CalendarRow {
  int button = 0;
  int entry = 0;
  std::string use;  // "LOC:Starting"
};

struct CriteriaSpec {
  int start_button = 0;
  std::string start_caption = "&Print";
  // false: the window reads as soon as it runs, its criteria still editable.
  bool starts_paused = true;
  // Options: a record whose tested field (upper-cased) equals a box's value
  // is dropped while that box is unchecked; other values pass. With every box
  // unchecked nothing is dropped.
  std::vector<CriteriaOption> options;
  std::string option_field;  // "QTE:Status"
  // true: with every box unchecked the boxes' values are still dropped, so
  // that only records of other values list.
  bool options_drop_all = false;
  // Sorting and totalling.
  std::vector<SortRow> sorts;
  int sort_list = 0;
  std::string sort_use;  // "LOC:SortChoice"
  int subtotals_box = 0;
  std::string subtotals_use;  // "LOC:Subtotals"
  int summary_box = 0;
  std::string summary_use;  // "LOC:Summary"
  int break_band = 0;       // the report's break
  // Whether the break, given no field (subtotals off), encloses the whole
  // run: its header once before the first line, its footer once after the
  // last with the run's totals. Off, it prints none of its bands (the
  // listings whose total band alone closes the run, so no total prints twice).
  bool break_whole_run = false;
  std::string group_label_use;  // "LOC:GroupLabel": set per record
  int total_band = 0;           // printed once at the end; 0: none
  // The page header's title control that names the run: the query's
  // description, else the window's caption as it opened (with
  // `title_from_caption`, the caption as it stands, the query's description
  // in it), then " (", the chosen sort and ")"; 0: the structure's title.
  int sorted_title = 0;
  bool title_from_caption = false;
  bool total_with_subtotals = false;  // the total band only when subtotals are on
  // Look-ups and calendars.
  std::vector<LookupRow> lookups;
  std::vector<CalendarRow> calendars;
  int starting_entry = 0;  // hands its date to the ending entry's calendar
  int ending_entry = 0;
  // The date range: the record process's own filter, field => first day and
  // < last day + 1, after the fixed condition.
  std::string range_field;   // "QTE:Date"
  std::string range_from;    // "LOC:Starting"
  std::string range_to;      // "LOC:Ending"
  std::string fixed_filter;  // "QTE:QuoteType = 'Quote'"
  // The usual date range: the entries "LOC:Starting" and "LOC:Ending", each
  // with its calendar button, over `field`.
  void DateRange(int starting_calendar, int starting, int ending_calendar, int ending, std::string field) {
    calendars = {{starting_calendar, starting, "LOC:Starting"}, {ending_calendar, ending, "LOC:Ending"}};
    starting_entry = starting;
    ending_entry = ending;
    range_field = std::move(field);
    range_from = "LOC:Starting";
    range_to = "LOC:Ending";
  }
  // Job types tagged through the button.
  int job_type_button = 0;
  std::int32_t job_type_set = 0;
  std::string job_type_field;  // "QTE:JobTypeID"
  std::string job_type_count;  // "LOC:JobTypeTags"
  // The usual job-type button: it tags the job-type set, which narrows on
  // `field`; `count` holds how many are tagged.
  void JobTypes(int button, std::string field, std::string count);
  std::optional<QuerySpec> query;
  // "&Setup": the printer chosen in the printer dialog is kept in the
  // procedure's printer memory for its next runs; 0: no such button.
  int setup_button = 0;
};

// The first and the last day of the month of `day`.
std::int32_t FirstOfMonth(std::int32_t day);
std::int32_t LastOfMonth(std::int32_t day);
// The range filter for a date field: "F => first AND F < last + 1" with the
// days as numbers.
std::string DateRangeFilter(std::string_view field, std::int32_t first, std::int32_t last);

}  // namespace tv::lib
