#pragma once
// The listing pattern: a criteria-window report over one view that lists
// records with sorts, group breaks, subtotals or a summary and a grand
// total, interactively to any output or, when its caller hands it an
// unattended output request, hidden and straight into one PDF whose path it
// returns. A listing procedure is a ListingSpec (its view, criteria,
// look-ups, sorts, filters, record tests, query set, unattended profile)
// plus, when it has one, its own record step; what every listing shares is
// here: a counting pass before the printing pass where a listing needs its
// total first, and a step after a completed output for its stamps.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/framework/output_request.h"
#include "library/framework/query_step.h"
#include "library/framework/report_frame.h"
#include "library/framework/tag_sets.h"
#include "library/listings/criteria.h"
#include "library/listings/list_kinds.h"
#include "modules/dictionary/window_resize.h"
#include "platform/core/decimal.h"

namespace tv::lib {

// ---------------------------------------------------------------------------
// Counts and sums of a run and of its open group, exact to the last digit.

struct GroupTotals {
  std::int64_t count = 0;
  std::vector<Decimal> sums;
};

// part / whole * 100, half away from zero to two places; 0 for a zero whole.
Decimal Rate(const Decimal& part, const Decimal& whole);

class GroupRun {
 public:
  explicit GroupRun(std::size_t measures = 1);

  // A new run: everything to zero.
  void Start();
  // One record into the open group: one value per measure (missing ones add 0).
  void Add(std::span<const Decimal> values);
  void Add(std::initializer_list<Decimal> values) {
    Add(std::span<const Decimal>(values.begin(), values.size()));
  }
  // A group change: the closing group is folded into the run first, then
  // handed back as what its footer shows; the next group starts at zero.
  GroupTotals Break();
  // The open group.
  const GroupTotals& Group() const { return group_; }
  // The run so far, the open group included.
  GroupTotals Run() const;
  // Rates of a group's or of the run's totals: sums[part] over sums[whole].
  static Decimal RateOf(const GroupTotals& t, std::size_t part, std::size_t whole);

 private:
  std::size_t measures_;
  GroupTotals group_, run_;
};

// ---------------------------------------------------------------------------
// The listing's specification.

// An output-request field that becomes a window variable in an unattended run.
struct RequestCriterion {
  std::string field;  // "CLIENT_FILTER"
  std::string use;    // "LOC:Client"
};

// An output-request field holding a code that narrows an unattended run to
// the records of that code: every record of the current company (or of
// none) with the code is tagged in `set`. A code that names none ends the
// run empty, saying so: the caller asked for that record's lines alone.
struct RequestTag {
  std::string field;  // "CLIENT_FILTER"
  std::string file;   // "CLIENT"
  std::string key;    // "CodeKey": the code its first component
  std::string code;   // "CLI:Code"
  std::string id;     // "CLI:ClientID"
  std::string what;   // "client": how the refusal names it
  std::int32_t set = 0;
};

struct UnattendedProfile {
  std::string folder;  // "reports\\orders": under the documents folder
  std::string stem;    // "orderenquiry_": + date + "_" + time + ".pdf"
  // Request fields taken into window variables; a value its variable cannot
  // hold whole is refused rather than cut into another code.
  std::vector<RequestCriterion> criteria;
  // Window variables an unattended run sets whatever the user last chose.
  std::vector<std::pair<std::string, std::int64_t>> fixed;  // {"LOC:Summary", 0}
  // A request field holding a job-type code: the job type is tagged in the
  // criteria's job-type set and counted; a code that names none tags nothing.
  std::string job_type_field;  // "JOBTYPE_FILTER"
  std::vector<RequestTag> tags = {};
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

// A window variable the frame holds for the procedure: its label, its type
// (the field kinds of records) and its value when the window opens.
struct ListingVariable {
  std::string label;  // "LOC:Starting"
  Kind kind = Kind::CString;
  std::uint32_t size = 0;  // texts and decimals: bytes; others: their own size
  std::string initial;     // "" leaves it blank or 0
  std::uint8_t digits = 0, places = 0;

  static ListingVariable Date(std::string label) { return {std::move(label), Kind::Date, 4, {}, 0, 0}; }
  static ListingVariable Time(std::string label) { return {std::move(label), Kind::Time, 4, {}, 0, 0}; }
  static ListingVariable Long(std::string label, std::string initial = {}) {
    return {std::move(label), Kind::Long, 4, std::move(initial), 0, 0};
  }
  static ListingVariable Byte(std::string label, std::string initial = {}) {
    return {std::move(label), Kind::Byte, 1, std::move(initial), 0, 0};
  }
  static ListingVariable Text(std::string label, std::uint32_t size, std::string initial = {}) {
    return {std::move(label), Kind::CString, size, std::move(initial), 0, 0};
  }
  static ListingVariable Padded(std::string label, std::uint32_t size, std::string initial = {}) {
    return {std::move(label), Kind::String, size, std::move(initial), 0, 0};
  }
  static ListingVariable Money(std::string label, std::uint8_t digits = 15, std::uint8_t places = 2) {
    return {std::move(label), Kind::Decimal, static_cast<std::uint32_t>(digits / 2 + 1), {}, digits, places};
  }
};

// The caller's tagged documents the view walks: as the run's files open the
// frame copies them, under the procedure's tag-copy rule (tag_sets.h), into
// the user's disk rows, whose count becomes the run's estimate. A procedure
// without a rule is refused, naming it, and the run does not start.
struct TaggedSelection {
  // The caller's in-memory set stays until the procedure empties it
  // (EmptyCallerTags, once the run has started), so that a run that cannot
  // start leaves the selection for another try; false: as the rule says.
  bool keep_tags = false;
  // The disk rows are given back as the files close (unless the rule keeps
  // them); false: they stay until the next run clears them.
  bool release = true;
};

struct ListingSpec {
  FrameSpec frame;
  // The criteria window (its tables); none for a plain progress window.
  std::optional<CriteriaSpec> criteria;
  std::vector<ListingFilter> filters;
  std::optional<TableItemButton> table_items;
  std::optional<UnattendedProfile> unattended;
  // Files opened through their relation managers for the run (closed in
  // the reverse order), and files the run only reads.
  std::vector<std::string> relate_files;
  std::vector<std::string> use_files;
  // Drop lists filled when the window is set up.
  std::vector<ChoiceRows> choices;
  // Tag sets that narrow the run.
  std::vector<TagTest> tag_tests;
  // A tag list on the criteria window, and its order when no key gives it
  // ("+USRA:LastName,+USRA:FirstName"; the list's key breaks ties).
  std::optional<TagListSpec> tag_list;
  std::string tag_list_order;
  // Entries looked up in the list options.
  std::vector<ListOptionLookup> list_options;
  // Choices that enable and clear the entries they govern.
  std::vector<EnablingChoice> enabling;
  // Window variables the frame holds (a procedure may bind its own too).
  // The frame declares those of the criteria's sorting (the chosen sort's
  // caption, 20 bytes blank-padded; the subtotal box, initially ticked; the
  // summary box; the group header, 101 bytes) and, for a fixed layout, the
  // run's date and time below: a listing declares one here only where it
  // differs, and itself declares what its window binds outside the criteria's
  // sorting (a summary box of its own).
  std::vector<ListingVariable> variables;
  // Group headers composed per record.
  std::vector<ComposedLabel> composed;
  // How the criteria window's controls follow a change of its size; none:
  // the window is not registered with the window-resize class.
  std::vector<ResizeRow> resize;
  // Set for each record before the record step: the query's description,
  // and the date and time of the run (at its first record).
  std::string query_use;  // "LOC:Query"
  std::string print_date = "LOC:PrintDate";
  std::string print_time = "LOC:PrintTime";
  // The query the caller handed over (the thread's query, which is emptied
  // as it is taken, so the next call runs without it) narrows the run as if
  // the user had set it in the query wizard.
  bool takes_handed_query = false;
  // The total band prints in an interactive run only: an unattended run's
  // reader gets the group totals alone.
  bool interactive_total = false;
  // The range's default end is today rather than the month's last day: a
  // listing of what has happened so far.
  bool ends_today = false;
  // Each run first counts the records its selection keeps (Counted()), then
  // prints them: a share of the whole is known before the first group prints.
  bool counting_pass = false;
  // The in-memory tag set a run over tagged records walks: with nothing
  // tagged it says so and ends before anything is opened; 0: none.
  std::int32_t needs_tags = 0;
  // The caller's tagged documents the view walks; none: the view's own records.
  std::optional<TaggedSelection> tagged_selection;
};

// What every designed master-data list shares: a user design of its report
// type, the standard shells, its own name in the previewer and the INI file,
// printer memory, the global block and the configuration, current user
// (and currency) blocks of its catalogue around its own file.
FrameSpec DesignedListDefaults(std::string procedure, std::string type_name, std::string primary_file,
                               std::string company_prefix, std::vector<std::string> catalogue_files);
// The same with the report type's whole catalogue (master_catalogues.h).
FrameSpec DesignedListDefaults(std::string procedure, std::string type_name, std::string primary_file,
                               std::string company_prefix, const CatalogueSpec& catalogue);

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
QuerySpec EnquiryQuery(std::string name, std::size_t description_size, std::string definitions,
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

// The value of an output-request field (texts clipped, dates as day numbers).
Value RequestValue(const OutputRequest& group, std::string_view field);

// The unattended profile of the dated enquiries: a PDF in `folder` named
// `stem` + date and time, the range from STARTING and ENDING, the client
// from CLIENT_FILTER.
UnattendedProfile EnquiryProfile(std::string folder, std::string stem);

// The job-number entry of an enquiry with its look-up in the job list: a
// job's number narrows the run to `field` equal to it, 0 lists every job.
LookupRow JobLookup(int number, int entry, int button, const std::string& use, std::string filter_id,
                    const std::string& field);

// Where an unattended run writes: FILENAME when given (it must lie inside the
// documents folder, else nullopt), otherwise the profile's folder and stem
// with the date and time of the run; a generated name already taken (a run
// of the same minute) gains "_2", "_3" ... so that no run replaces another's.
// With `reserve` a generated name is taken by creating it, empty, where no
// file is (runs started at once each take their own), for the PDF to replace.
std::optional<std::string> UnattendedPath(const OutputRequest& group, const UnattendedProfile& profile,
                                          std::string_view documents, std::int32_t today, std::int32_t clock,
                                          bool reserve = false);

// ---------------------------------------------------------------------------

class ListingFrame : public ReportFrame {
 public:
  // `request`: the caller's output-request group as its bytes; any other
  // text (an interactive call passes "") is a blank group.
  ListingFrame(ListingSpec spec, std::string_view request);
  ~ListingFrame() override;

  // The entry: runs the window and answers the path of the PDF an
  // unattended run wrote; blank when none was written (an empty run, a
  // failed PDF). An interactive run of a listing that can run unattended
  // answers the name such a run would have generated (blank when the
  // caller named the file), under which nothing is written.
  std::string Run();

  bool Unattended() const { return unattended_; }
  const OutputRequest& Request() const { return request_; }

 protected:
  // ListingSpec::tagged_selection: empties the caller's in-memory set the
  // selection was copied from.
  void EmptyCallerTags();
  // Whether every document the caller had tagged was copied.
  bool CopiedWholeSelection() const { return selection_copied_ == selection_tagged_; }

  // The criteria window's tables; null for a plain progress window.
  const CriteriaSpec* Criteria() const { return criteria_ ? &*criteria_ : nullptr; }
  // The sort the criteria window has chosen; null when it offers none.
  const SortRow* ChosenSort() const;

  // --- what a procedure adds to its criteria window ---
  // The criteria window is set up and about to ask.
  virtual void CriteriaReady();
  // A criteria-window control accepted that the frame's tables do not name.
  virtual void CriteriaButton(int field);
  // The start button pressed while the window waits: true keeps it waiting,
  // for a criterion the run could not honour (the procedure has said which).
  virtual bool StartRefused() { return false; }
  // The start button was pressed: the run starts, pauses or restarts.
  virtual void StartPressed() {}

  bool TakePages(const wmf::PageList& pages) override;
  void TakeNoRecords() override;
  // The tagged selection is copied (a procedure's own step after it calls this).
  int InitOwn() override;
  // The listing's files.
  void OpenFiles() override;
  void CloseFiles() override;
  // Query description and run stamp, then the procedure's own step, then
  // the detail band.
  void PrintRecord() override;
  // The procedure's own record step (only the buffers change).
  virtual void RecordStep() {}
  // The tag tests, then the procedure's own record test.
  int ValidateOwn() final;
  virtual int RecordTest() { return 0; }
  void ApplyOwnFilters(classlib::ProcessClass& process) override;
  // The criteria are kept in the local INI file as the window closes (an
  // unattended run keeps none).
  void CloseEventOwn() override;
  // The criteria window's tag list; null when the listing has none.
  TagList* Tags() { return tag_browse_.get(); }
  // The tag list's own test of a record its filter kept, and the order it
  // is read in: a procedure whose criteria narrow the list says so here.
  virtual int TagListTest() { return 0; }
  virtual std::uint8_t TagListOrder() { return 1; }
  // Reads the tag list again from its first row, in TagListOrder.
  void RereadTagList();
  // The window-resize class the criteria window is registered with.
  const dictionary::WindowResize& Resizer() const { return resize_; }

  // The run begins: its design and paper are settled, the print engine is
  // about to open and no record is read yet (where a run's totals start).
  virtual void RunBegins() {}

  // --- the counting pass (ListingSpec::counting_pass) ---
  // One record the selection keeps, in the counting pass (only the buffers
  // change; nothing prints).
  virtual void CountStep() {}
  // The records the counting pass kept: the run's total before it prints.
  std::int64_t Counted() const { return counted_; }

  // --- after the output ---
  // The run's pages reached their target completely (the chosen target, the
  // previewer left normally, the unattended PDF written): the place for
  // stamps. An aborted preview, a failed output or a cancelled run never
  // gets here.
  void OutputCompleted() override {}

  // Writes that stand or fall together (a run's stamps, its turnover): one
  // transaction over `files`, committed when `writes` answers no reason and
  // rolled back otherwise or when the commit fails. A failure is reported
  // under the procedure's name, saying that nothing was written; answers
  // whether the writes are on disk.
  bool WriteTogether(const std::vector<std::string>& files, const std::function<std::string()>& writes);

  int BeforeFiles() override;
  // A listing builds no layout at run time: the design is the user's.
  void BuildReport() final { RunBegins(); }
  bool CountsFirst() const final { return counting_pass_; }
  void CountRecord() final;

  // The fields the run reads, with the chosen sort's group field and header
  // source (whichever sort it is: a listing's own reads need not name every
  // sort's) and the job type the criteria's tagged job types test.
  std::vector<FieldRef> FieldsTheRunReads() const override;

 private:
  // The criteria window (criteria.cpp): the frame's hooks, each nothing
  // without criteria.
  bool OrdersEachRun() const final { return criteria_.has_value(); }
  void WindowSetUp() final;
  void WindowAsks() final;
  int TakeAccepted() final;
  int RunPicker(int number, int request) final;
  void KeyAlerted(int keycode) final;
  void PrepareReport() final;
  void ApplyWindowFilters() final;
  int FinalVerdict(int verdict) final;
  void RecordsDone() final;
  // The group label of the record in the buffer.
  void CriteriaRecord();
  void LoadCriteria();
  void SaveCriteria();
  void FillSortChoices();
  bool LookUp(const LookupRow& row, bool from_entry);
  std::optional<CriteriaSpec> criteria_;
  // The query step the criteria window offers; the wizard's fields are
  // loaded before the data files open.
  std::unique_ptr<QueryStep> query_;
  std::string opened_caption_;  // the criteria window's caption as it opened
  std::vector<std::string> sort_rows_;
  // What the record tests and the record step read, resolved once per run.
  struct CriteriaRefs {
    FieldRef option_field;
    std::vector<std::pair<FieldRef, std::string>> boxes;  // box, the value it admits
    bool any_box = false;
    FieldRef job_type_field;
    bool job_types = false;
    FieldRef group_label, label_source;
    std::string label_picture;
  } refs_;

  std::vector<ListingFilter> filters_;
  std::optional<TableItemButton> table_items_;
  std::optional<UnattendedProfile> profile_;
  OutputRequest request_{};
  bool unattended_ = false;
  std::string path_;
  std::string reserved_;  // the generated name this run took, empty until its PDF replaces it
  std::optional<std::uint8_t> saved_print_mode_;  // the caller's, once this run changed it
  bool takes_handed_query_ = false;
  bool counting_pass_ = false;
  std::int32_t needs_tags_ = 0;
  std::optional<TaggedSelection> tagged_selection_;
  std::optional<tagset::TaggedCopy> tagged_copy_;  // the copy's rule, once copied
  std::int32_t selection_tagged_ = 0, selection_copied_ = 0;
  // The copy of ListingSpec::tagged_selection; false when the procedure has no rule.
  bool CopyTaggedSelection();
  bool ends_today_ = false;
  std::int64_t counted_ = 0;
  std::vector<std::string> relate_files_, use_files_;
  std::vector<ChoiceRows> choices_;
  std::vector<EnablingChoice> enabling_;
  void ApplyChoice(const EnablingChoice& choice);
  // Adds to `spec`'s variables those the frame declares that it lacks.
  void DeclareFrameVariables(ListingSpec& spec);
  std::vector<TagTest> tag_tests_;
  std::vector<std::int32_t> tag_counts_;  // per tag test: the count taken as its picker closed
  std::string query_use_, print_date_, print_time_;
  struct RecordRefs {
    FieldRef query, date, time;
  };
  std::vector<ComposedLabel> composed_;
  // The composed headers the chosen sort shows, resolved as a run starts.
  struct Composing {
    FieldRef target;
    std::vector<FieldRef> parts;
    const std::string* separator = nullptr;
  };
  std::vector<Composing> composing_;
  std::optional<RecordRefs> record_refs_;  // the three above, looked up at the first record
  std::vector<std::unique_ptr<std::byte[]>> variables_;
  std::optional<TagListSpec> tag_list_;
  std::string tag_list_order_;
  std::vector<ListOptionLookup> list_options_;
  // The field whose options a look-up offers, by the window's variables.
  std::string OptionField(const ListOptionLookup& row) const;
  std::vector<ResizeRow> resize_rows_;
  dictionary::WindowResize resize_;
  std::unique_ptr<data::View> tag_view_;
  std::unique_ptr<TagList> tag_browse_;
  int armed_modifier_ = 0;  // the Shift or Ctrl key pressed alone: the next pick's
};

}  // namespace tv::lib
