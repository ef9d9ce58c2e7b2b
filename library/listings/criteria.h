#pragma once
// The listings' criteria window: a progress window that is also the criteria
// window. It opens paused with its start button captioned "&Print"; the user
// sets the criteria, presses it, and the record process runs on the window's
// timer. Its tables are here: the start button, the options kept in the local
// INI file, the sort choices with their groups, the look-ups, calendars, the
// job-type button, the subtotal and summary boxes, the query step, the
// filters, tag tests and tag list, the list-option entries and the resize
// rows; and CriteriaWindow, what the listing frame holds of one as it runs.
// A procedure states its tables and binds its window variables; the listing
// frame does the rest, once.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library/framework/query_step.h"
#include "library/listings/list_kinds.h"
#include "modules/dictionary/window_resize.h"
#include "platform/core/fieldref.h"

namespace tv::data {
class View;
}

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

// A filter of the procedure's own, under its id. Its text names fields and
// window variables only, never a value, so nothing typed or passed can
// change what it means. It is set when its variable holds a value (other
// than `unless`), or, with `when` given, exactly when it holds that value;
// otherwise the id is cleared.
struct ListingFilter {
  std::string id;      // "2 CategoryFilter"
  std::string text;    // "MTL:Category = LOC:Category"
  std::string use;     // "LOC:Category"
  std::string unless;  // "Both": this value sets no filter
  std::string when;    // "1": only this value sets the filter
  bool fold = false;   // `unless` in any letter case
};

// A filter set by the window variable `use`: `unless` a value, or only `when`
// it has one.
inline ListingFilter FilterOn(std::string_view id, std::string text, std::string use, std::string unless = {},
                              std::string when = {}) {
  return ListingFilter{std::string(id), std::move(text), std::move(use), std::move(unless), std::move(when)};
}

// Whether a filter is set for the variable's value (trailing blanks ignored).
bool FilterApplies(const ListingFilter& filter, std::string_view value);

// A button that lets the user tag items in the estimating module's item
// list (labour, materials, outwork), handing it the enquiries' selection group.
struct TableItemButton {
  int button = 0;
  std::string type;  // "L", "M", "O"
  std::string stock_type =
      {};  // "Product": the list opens on stocked items of that type; empty: as enquiries do
};

// A tag set that narrows the run: a record passes when its id field is
// tagged. The test is active while the set holds any id or, with
// `from_close`, once the picker its button opens has closed in this call
// with tags in the set (the count is taken as the picker closes).
struct TagTest {
  std::int32_t set = 0;
  std::string id_field;  // "ORD:OrderID"
  int button = 0;        // opens the picker in its tagging use; 0: none
  std::string picker;    // "SELECTSUPPLIER"
  bool from_close = false;
  // A pick (no tags) tags the chosen record when the set is still empty; a
  // list left without a choice empties the set and the file's buffer.
  std::string pick_file;  // "ORDERS"; empty: the picker only tags
};

// An entry whose value is one of the list options of a field ("MTL:Group"),
// with its "..." button: a typed value that is no option of that field opens
// SELECTLISTOPTION over the field's options, as the button does. The field
// may follow a window variable ("O" in LOC:Subtype: "OW:Subcategory").
struct ListOptionLookup {
  int entry = 0;
  int button = 0;
  std::string use;                // "LOC:Group"
  std::string field_name;         // "MTL:Group"
  std::string switch_use;         // "LOC:Subtype"; empty: always field_name
  std::string switch_value;       // "O"
  std::string switch_field_name;  // "OW:Subcategory"
};

// A list of records on the criteria window whose rows the user tags into a
// tag set (the TagList gestures): a pick is a click, a pick after the Shift
// or Ctrl key alone is a Shift or Ctrl click, Ctrl+Space reverses the
// current row, Ctrl+Backspace empties the set and Ctrl+A tags every record.
// The set is emptied as the window opens (unless the caller's tags are to be
// shown and used); a TagTest on it narrows the run.
struct TagListSpec {
  int control = 0;
  std::string file;                  // "DEPT"
  std::string key;                   // "SequenceKey"
  std::string id_field;              // "DPT:DeptID"
  std::vector<std::string> columns;  // shown after the mark column
  std::int32_t set = 0;
  std::string filter;           // "USRA:GroupFlag = 0"; empty: every record
  bool empty_on_close = false;  // the set is emptied when the window closes too
  // Buttons beside the list (0: none): tag and untag the selected row, each
  // then selecting the next so that rows are tagged one press after another;
  // tag every record of the list; empty the set.
  int tag_button = 0, untag_button = 0, tag_all_button = 0, untag_all_button = 0;
  bool keeps_caller_tags = false;  // the tags the caller left are not emptied as the window opens
  // Further orders after `key`'s, numbered from 2 ({key, order text}); the
  // procedure's TagListOrder chooses among them.
  std::vector<std::pair<std::string, std::string>> more_orders = {};
  // The fields of the list's file the procedure's TagListTest reads: the
  // list reads only these, its columns, its id and its filter's fields.
  std::vector<std::string> test_reads = {};
};

// Controls of the criteria window registered with the window-resize class,
// all with the same factors.
struct ResizeRow {
  std::vector<int> controls;
  dictionary::ResizeFactors factors;
};

// A group header the frame composes for each record from fields of the
// record ("ORD:Code - ORD:Name"), each clipped, into a window variable that
// is a sort's label. It is composed, and its fields read, only while that
// sort is chosen: no other run shows it.
struct ComposedLabel {
  std::string use;                 // "LOC:ClientLabel"
  std::vector<std::string> parts;  // {"ORD:Code", "ORD:Name"}
  std::string separator = " - ";
};

// A choice that decides which entries of the window apply: whenever the
// window opens or the choice is accepted, the entries it governs are
// cleared, then enabled for the values that use them and disabled for the
// others, so that no value typed under another choice narrows the run.
struct EnablingChoice {
  int control = 0;
  std::string use;                                                // "LOC:Subtype"
  std::vector<std::pair<int, std::string>> entries;               // {kGroup, "LOC:Group"}: cleared
  std::vector<int> controls;                                      // every control it governs
  std::vector<std::pair<std::string, std::vector<int>>> enables;  // {"M", {kGroup, ...}}: upper-cased values
};

// A drop list of the criteria window and the rows it offers.
struct ChoiceRows {
  int control = 0;
  std::vector<std::string> rows;
};

// The criteria window as the listing frame holds it: its tables (the
// listing's), what a run resolves of them, and the objects it runs (the query
// step, the tag list, the resize class).
struct CriteriaWindow {
  std::optional<CriteriaSpec> tables;  // none: a plain progress window
  // The query step the window offers; the wizard's fields are loaded before
  // the data files open.
  std::unique_ptr<QueryStep> query;
  std::string opened_caption;  // the window's caption as it opened
  std::vector<std::string> sort_rows;
  // What the record tests and the record step read, resolved once per run.
  struct Refs {
    FieldRef option_field;
    std::vector<std::pair<FieldRef, std::string>> boxes;  // box, the value it admits
    bool any_box = false;
    FieldRef job_type_field;
    bool job_types = false;
    FieldRef group_label, label_source;
    std::string label_picture;
  } refs;
  std::vector<ListingFilter> filters;
  std::optional<TableItemButton> table_items;
  // The range's default end is today (ListingSpec::ends_today).
  bool ends_today = false;
  std::vector<ChoiceRows> choices;
  std::vector<EnablingChoice> enabling;
  std::vector<TagTest> tag_tests;
  std::vector<std::int32_t> tag_counts;  // per tag test: the count taken as its picker closed
  std::vector<ComposedLabel> composed;
  // The composed headers the chosen sort shows, resolved as a run starts.
  struct Composing {
    FieldRef target;
    std::vector<FieldRef> parts;
    const std::string* separator = nullptr;
  };
  std::vector<Composing> composing;
  std::optional<TagListSpec> tag_list;
  std::string tag_list_order;
  std::vector<ListOptionLookup> list_options;
  std::vector<ResizeRow> resize_rows;
  dictionary::WindowResize resize;
  std::unique_ptr<data::View> tag_view;
  std::unique_ptr<TagList> tag_browse;
  int armed_modifier = 0;  // the Shift or Ctrl key pressed alone: the next pick's
};

// The first and the last day of the month of `day`.
std::int32_t FirstOfMonth(std::int32_t day);
std::int32_t LastOfMonth(std::int32_t day);
// The range filter for a date field: "F => first AND F < last + 1" with the
// days as numbers.
std::string DateRangeFilter(std::string_view field, std::int32_t first, std::int32_t last);

}  // namespace tv::lib
