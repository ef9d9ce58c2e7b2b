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
#include "library/framework/tagged_copy.h"
#include "library/listings/criteria.h"
#include "library/listings/group_run.h"
#include "library/listings/list_kinds.h"
#include "library/listings/unattended.h"
#include "modules/dictionary/window_resize.h"
#include "platform/core/decimal.h"

namespace tv::lib {

// ---------------------------------------------------------------------------
// The listing's specification.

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

// ---------------------------------------------------------------------------

class ListingFrame : public ReportFrame, private WindowSteps {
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
  const CriteriaSpec* Criteria() const { return criteria_.tables ? &*criteria_.tables : nullptr; }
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
  bool TakesPages() const override { return unattended_; }
  void TakeNoRecords() override;
  // The tagged selection is copied (a procedure's own step after it calls this).
  int InitOwn() override;
  // The relations and files the listing opens besides the frame's.
  struct KindFileSet {
    std::vector<classlib::RelationManager*> relations;
    std::vector<classlib::FileManager*> files;
  };
  KindFileSet KindFileManagers() const;
  // The listing's files.
  std::vector<const data::Schema*> KindSchemas() const override;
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
  TagList* Tags() { return criteria_.tag_browse.get(); }
  // The tag list's own test of a record its filter kept, and the order it
  // is read in: a procedure whose criteria narrow the list says so here.
  virtual int TagListTest() { return 0; }
  virtual std::uint8_t TagListOrder() { return 1; }
  // Reads the tag list again from its first row, in TagListOrder.
  void RereadTagList();
  // The window-resize class the criteria window is registered with.
  const dictionary::WindowResize& Resizer() const { return criteria_.resize; }

  // The run begins: its design and paper are settled, the print engine is
  // about to open and no record is read yet (where a run's totals start).
  virtual void RunBegins() {}
  // Label sheets: the first sheet starts at this position, the positions
  // before it left blank as the report opens (1 or less: the first).
  void StartLabelsAt(std::int32_t position) { first_label_ = position; }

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

  // The fields the run reads, with the chosen sort's group field and header
  // source (whichever sort it is: a listing's own reads need not name every
  // sort's) and the job type the criteria's tagged job types test.
  std::vector<FieldRef> FieldsTheRunReads() const override;

 private:
  // The criteria window (criteria.cpp): the window's steps the frame
  // calls, each nothing without criteria.
  bool OrdersEachRun() const override { return criteria_.tables.has_value(); }
  void WindowSetUp() override;
  void WindowAsks() override;
  std::optional<int> TakeAccepted() override;
  std::optional<int> RunPicker(int number, int request) override;
  void KeyAlerted(int keycode) override;
  void PrepareReport() override;
  void ApplyWindowFilters() override;
  int FinalVerdict(int verdict) override;
  void RecordsDone() override;
  // The counting pass (ListingSpec::counting_pass): every record the
  // selection keeps goes to CountStep; then the printing pass walks the
  // same selection again from its first record. Cancelling during the
  // counting pass ends the run.
  bool TimerTaken() override;
  bool RecordCounted() override;
  // The label sheet's first position (StartLabelsAt) lies on its first sheet.
  bool ReportFits() override;
  // The positions before it, left blank.
  void ReportOpened() override;
  // The group label of the record in the buffer.
  void CriteriaRecord();
  void LoadCriteria();
  void SaveCriteria();
  void FillSortChoices();
  bool LookUp(const LookupRow& row, bool from_entry);
  std::optional<UnattendedProfile> profile_;
  OutputRequest request_{};
  bool unattended_ = false;
  std::string path_;
  std::string reserved_;  // the generated name this run took, empty until its PDF replaces it
  std::optional<std::uint8_t> saved_print_mode_;  // the caller's, once this run changed it
  bool takes_handed_query_ = false;
  bool counting_pass_ = false;
  // Where the run's counting pass stands.
  enum class Counting : std::uint8_t { Off, Due, Running, Done, Stopped };
  Counting counting_ = Counting::Off;
  std::int32_t first_label_ = 1;
  std::int32_t needs_tags_ = 0;
  std::optional<TaggedSelection> tagged_selection_;
  std::optional<tagset::TaggedCopy> tagged_copy_;  // the copy's rule, once copied
  std::int32_t selection_tagged_ = 0, selection_copied_ = 0;
  // The copy of ListingSpec::tagged_selection; false when the procedure has no rule.
  bool CopyTaggedSelection();
  std::int64_t counted_ = 0;
  std::vector<std::string> relate_files_, use_files_;
  void ApplyChoice(const EnablingChoice& choice);
  // Adds to `spec`'s variables those the frame declares that it lacks.
  void DeclareFrameVariables(ListingSpec& spec);
  std::string query_use_, print_date_, print_time_;
  struct RecordRefs {
    FieldRef query, date, time;
  };
  std::optional<RecordRefs> record_refs_;  // the three above, looked up at the first record
  std::vector<std::unique_ptr<std::byte[]>> variables_;
  // The field whose options a look-up offers, by the window's variables.
  std::string OptionField(const ListOptionLookup& row) const;
  // The criteria window's tables and state, last so that the objects it
  // runs go before the window variables they are bound to.
  CriteriaWindow criteria_;
};

}  // namespace tv::lib
