#pragma once
// The frame every report procedure runs: an entry that builds the call's
// objects, a report window (ReportWindow, on ReportManager) whose event loop
// drives a record process (RecordProcess, on ProcessClass) over a view, a
// progress window, a report structure, the output targets and the
// previewer. A procedure derives from ReportFrame, states its choices in a
// FrameSpec (its view and its catalogue among them, as data) and supplies
// only what is its own (its record step); everything else is here, once.
//
// The call's objects are members in their construction order, so they are
// destroyed in the reverse order when the frame goes.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/framework/batch_transaction.h"
#include "library/framework/control_highlighter.h"
#include "library/framework/design_catalogue.h"
#include "library/framework/design_choice.h"
#include "library/framework/design_loader.h"
#include "library/framework/output_selector.h"
#include "library/framework/output_targets.h"
#include "library/framework/previewer_setup.h"
#include "library/framework/record_catalogue.h"
#include "library/framework/view_spec.h"
#include "library/framework/window_frame.h"
#include "library/framework/window_steps.h"
#include "platform/classlib/print_preview.h"
#include "platform/classlib/process.h"
#include "platform/classlib/report_manager.h"
#include "platform/classlib/report_target_selector.h"
#include "platform/classlib/step_class.h"
#include "platform/core/queue.h"
#include "platform/designer/report_shell.h"
#include "platform/previewer/groups.h"
#include "platform/report/printer.h"
#include "platform/report/structure.h"
#include "platform/ui/window.h"

namespace tv::data {
class View;
}

namespace tv::lib {

// Run outcome of a report call, read by Kill.
namespace outcome {
inline constexpr std::uint8_t None = 0;
inline constexpr std::uint8_t Empty = 1;
inline constexpr std::uint8_t Cancelled = 2;
inline constexpr std::uint8_t Silent = 3;
}  // namespace outcome

inline constexpr std::string_view kNoticeCaption = "Please note...";
inline constexpr std::string_view kReportEmpty = "|Report is empty!||Nothing to print or preview.|";
inline constexpr std::string_view kReportCanceled = "|Report was canceled!|";

// What a report procedure chooses.
struct FrameSpec {
  std::string procedure;  // "PrintLabour": error manager, INI sections, previewer group
  std::string type_name;  // the report type of its designs ("Labour list")
  DesignWay way = DesignWay::Pick;
  bool remember_ignores_switch = false;
  ShellBands bands{4, 1, 3, {2}};  // the shell's form, header, footer and detail bands
  int detail_band = 2;             // printed once per record by the default record step
  std::string primary_file;        // "LABOUR": the record process's relation manager
  // The view the record process walks: the primary file (unless `view`
  // names another first file) and its joins, built once per call.
  ViewSpec view;
  // The first file the view walks.
  const std::string& WalkedFile() const { return view.primary.empty() ? primary_file : view.primary; }
  std::string company_prefix;   // "LBR": the company filter's file; empty: none
  std::int32_t tag_set = 0;     // the tagged-only set; 0: none
  std::string record_id_field;  // "LBR:LabourID": what the tag set holds
  std::int64_t estimate = 500;
  std::string sort_key;    // "SequenceKey"
  std::string order_text;  // "LBR:Code"
  // What the procedure's own steps (record step, filters of its own, code
  // around the run) read or write of the view's files beyond its filters,
  // orders, design, record id and what its family reads
  // (FieldsTheRunReads): the view reads only the columns the run uses. A
  // procedure states its own in a DeclaredReads beside its spec.
  std::vector<std::string> record_reads;
  // Whole records of every member of the view: for a procedure whose steps
  // read its records in ways no list of fields states.
  bool whole_records = false;
  PreviewerTexts previewer;
  OutputTexts output;
  bool printer_memory = false;
  // The previewer's destination from the thread's print-destination byte,
  // with the printer dialog first where it asks for one (a cancelled dialog
  // ends Init); false: the previewer.
  bool print_destination = false;
  // The catalogue: leading rows ("GLO:Date" ..., "SUser_:Signature"), then
  // the record blocks in order, each from the dictionary's offered marks.
  CatalogueSpec catalogue;
  std::string progress_window = "P1$PROGRESSWINDOW";
  // The progress window's title when the procedure's own differs from the
  // structure's; empty: the structure's.
  std::string progress_caption;
  std::string report_structure = "P1$REPORT";
  // A spreadsheet among the output targets (a PDF procedure has none).
  bool spreadsheet_target = true;
  // The editable word-processor document among them, after the spreadsheet
  // and under its name.
  bool word_target = false;
  // The procedure's own resource holding both structures
  // ("report$PrintQuoteEnquiry_report"); empty: each by its own name.
  std::string resource;
  // false: the report structure prints as it is, with no user design.
  bool user_design = true;
  // The frame's notices of an empty or cancelled run.
  bool run_messages = true;
  // Files read inside batched transactions, the primary file first; empty:
  // no transaction.
  std::vector<std::string> transaction_files;
  // The progress window's Pause/Restart button; 0: none. Pausing stops the
  // window's timer, so the record process reads nothing until the restart.
  int pause_button = 0;
  // Whether the default record step ends the page after each record (a
  // sheet per record); false: records follow one another on a page as they
  // fit (a label sheet).
  bool page_per_record = false;
  // A window without its desktop frame: its caption out of view, no title
  // bar nor sizing border, a close button and a drag strip of its own.
  bool borderless = false;
};

// A procedure's own reads of the records it walks (FrameSpec::record_reads),
// by label, declared once beside its spec as a static object. A label that
// names no field makes the library refuse to load, in one sentence naming
// the procedure and the label, rather than go unread in every run.
class DeclaredReads {
 public:
  DeclaredReads(std::string_view procedure, std::initializer_list<std::string_view> labels);
  // Labels composed from the tables the procedure's steps read by (each
  // field of a category, each column of a chosen figure).
  DeclaredReads(std::string_view procedure, std::vector<std::string> labels);
  DeclaredReads(const DeclaredReads&) = delete;
  DeclaredReads& operator=(const DeclaredReads&) = delete;
  const std::vector<std::string>& Labels() const { return labels_; }

 private:
  std::string procedure_;
  std::vector<std::string> labels_;
};

// The sentence refusing the first of `labels` that names no field, empty
// when every one does.
std::string UnknownReadFault(std::string_view procedure, std::span<const std::string> labels);

// What the design choice of one record asks for.
struct RecordDesignChoice {
  std::int32_t design = 0;  // 0: keep the loaded design
  bool direct = false;      // fetch the design itself rather than through SwitchLayout
  // What the run's saved design becomes before the switch (a document's
  // frame writes it); none: as it was.
  std::optional<std::int32_t> saved = std::nullopt;
};

class ReportFrame;

class ReportWindow : public classlib::ReportManager {
 public:
  explicit ReportWindow(ReportFrame& frame) : f_(frame) {}
  // Overrides in the report manager's slot order.
  int Ask() override;
  int Init() override;
  int Kill() override;
  int TakeEvent() override;
  int TakeWindowEvent() override;
  int AskPreview() override;
  int OpenReport() override;
  void TakeNoRecords() override;
  int TakeAccepted() override;
  int TakeCloseEvent() override;
  int Run(int number, int request) override;
  using classlib::ReportManager::Init;
  using classlib::ReportManager::Run;

 private:
  ReportFrame& f_;
};

class RecordProcess : public classlib::ProcessClass {
 public:
  explicit RecordProcess(ReportFrame& frame) : f_(frame) {}
  // Overrides in the process's slot order.
  void ApplyFilter() override;
  int ValidateRecord() override;
  int TakeRecord() override;

 private:
  ReportFrame& f_;
};

// InitReportManager: the report manager's Init with the process, the report
// and the previewer (the window's standard alerts are the frame's, as it opens
// the window).
void InitReportManager(ReportWindow& window, RecordProcess& process, report::Report* report,
                       PrintPreviewClass& previewer);

// The defaults' units: anything but "METRIC" (in any case) puts the report
// and the printer on Letter paper, and a landscape report moves to the
// left edge with its first three bands (controls 1, 2 and 3) after it.
void ApplyDefaultUnits(report::Report& report, report::Printer& printer, std::string_view units);

// A report structure from a resource that holds several ("structures": [...]).
report::Report ReportFromResource(std::string_view resource, std::string_view name);

struct ToolbarButton {
  std::int32_t TBQ_CONTROLFEQ = 0;
};

class ReportFrame {
 public:
  explicit ReportFrame(FrameSpec spec);
  virtual ~ReportFrame();
  ReportFrame(const ReportFrame&) = delete;
  ReportFrame& operator=(const ReportFrame&) = delete;

  // The entry: opens the structures, runs the report window and leaves its
  // answer in GlobalResponse (also returned).
  int Run();

  const FrameSpec& Spec() const { return spec_; }

 protected:
  // --- what a procedure supplies ---
  // The view over its primary file and joins, built on the thread's files:
  // by default the one `FrameSpec::view` describes.
  virtual data::View& View();
  // Its own files beyond the frame's, opened in Init and closed in Kill.
  virtual void OpenFiles() {}
  virtual void CloseFiles() {}
  // The schemas of the files OpenFiles opens: asked of a server with the
  // frame's own as the run starts.
  virtual std::vector<const data::Schema*> KindSchemas() const { return {}; }
  // The files the run opens only after its records (a document's stamps and
  // tasks): checked with the others as the run starts, so that opening them
  // then costs the server nothing, and not planned.
  virtual std::vector<std::string_view> LaterFiles() const { return {}; }
  // Appends the catalogue: by default the one its FrameSpec names, with the
  // procedure's own values from CatalogueLocals.
  virtual void FillFieldCatalogue();
  // The leading rows that name the procedure's own values ("LOC:TabText").
  virtual std::vector<CatalogueLocal> CatalogueLocals() { return {}; }
  // The record step after the process's own: prints the detail band with
  // the design the record chooses, and ends the page when each record has one.
  virtual void PrintRecord();
  // The record's own band prints: the detail band as many times as
  // BandTimes() says (a label sheet prints a label per print).
  virtual void PrintRecordBands() { PrintBandTimes(spec_.detail_band, BandTimes()); }
  virtual std::int32_t BandTimes() { return 1; }
  // `band` printed `times` times (none for 0 or less).
  void PrintBandTimes(int band, std::int32_t times);
  // Switches to the design the choice names (else the saved, else the
  // default layout, as SwitchLayout does; a direct fetch takes only a design
  // of the report's type) and reads it into the report; answers whether it did.
  bool SwitchRecordDesign(const RecordDesignChoice& choice, std::int32_t saved_layout,
                          std::int32_t default_layout);
  // Reads the design now in the design buffer into the report.
  void ReloadDesign();
  // After a record's design was switched: while the loaded design is not
  // the one the view's reads were made for, the view's current rows take
  // the fields that design prints and their reads left out, so that a field
  // only that design prints is not printed blank. (A member the narrowed
  // view does not read at all stays blank: a procedure that switches
  // designs reads a field of each of its members.)
  void CoverLoadedDesign();
  // The fields the run reads of the view's files besides the view's own
  // filters, orders and links: the design's controls, the record id and
  // `record_reads`; a family adds what its window's choices read.
  virtual std::vector<FieldRef> FieldsTheRunReads() const;
  // What a procedure prints and binds goes through these, not the window
  // and the loader themselves: one band of the design, and the image
  // controls bound to the record now in the buffer.
  void PrintBand(int band) { window_.Print(band); }
  void BindImages() {
    if (loader_) loader_->BindImageControls();
  }

  // The progress window shows the fields its controls name, as they are now.
  void ShowProgress() {
    if (progress_) progress_->Display();
  }

  // The procedure's own record test, before the frame's (0 keeps the record).
  virtual int ValidateOwn() { return 0; }

  // --- the steps a family of procedures (the documents) states its own way ---
  // After the files are open and before the window opens: a level other
  // than benign ends Init there (the window never runs; Kill still runs).
  virtual int InitOwn() { return 0; }
  // The record process has its view and sort order: ranges and filters of its own.
  virtual void ProcessSetUp() {}
  // Init succeeded and the window is about to run: the run has started
  // (what a run that cannot start must leave alone is consumed here).
  virtual void RunStarts() {}
  // The design the run starts with; false ends Init at the fatal level.
  virtual bool ChooseTheDesign();
  // Whether the design list may be offered when no design is found; a run
  // nobody watches answers "not found" instead.
  virtual bool OffersDesignList() const { return true; }
  // The end of the run: the pages to their target.
  virtual int AskPreview();
  // The view delivered no record.
  virtual void TakeNoRecords();
  // After the report manager's close event.
  virtual void CloseEventOwn() {}
  // Names of the frame's steps the overrides build on.
  // The pages of a completed run to the target the previewer's selector
  // names, else through the previewer (`queue` is its own list of them). An
  // output that could not be written makes the run cancelled; the response
  // goes to the thread and to the window.
  void ShowPages(wmf::PageList& queue);
  void LoadTheDesign();
  // The lines the text control prints in the report; 0 without one.
  int LineCount(std::int32_t control);
  ErrorClass& Errors() { return *errors_; }

  // The pages of a completed run; true when they were taken here (an
  // unattended PDF), so that neither a target nor the previewer sees them.
  virtual bool TakePages(const wmf::PageList&) { return false; }
  // Whether TakePages will take a completed run's pages, known as the report
  // opens: its output is then not begun while the pages come.
  virtual bool TakesPages() const { return false; }

  // --- what a family's window adds to the frame's (a listing's criteria) ---
  // The window's steps the frame calls (WindowSteps); by default none of
  // its own. `steps` outlives the frame's run.
  void UseWindowSteps(WindowSteps& steps) { steps_ = &steps; }
  // Steps those window steps build on.
  // The run walks the records tagged in the frame's tag set when it holds
  // any, decided now.
  void DecideTaggedOnly();
  // The view delivered no record to the window's criteria: the report
  // manager ends the run cancelled, and Kill says no record meets them.
  void EndWithoutRecords();
  // Whether the window's timer is held (a paused run, a window waiting for
  // its start button).
  bool Paused() const { return paused_ != 0; }
  // Holds the window's timer until TogglePause restarts it.
  void HoldTimer();
  // Pauses the record process (the timer stops, the button reads "&Restart")
  // or restarts it with the interval it had (the button reads "&Pause").
  void TogglePause(int button);

  // --- steps a family of procedures adds to the frame ---
  // Before any data file opens (a wizard's column choice): a level other
  // than 0 ends Init with it.
  virtual int BeforeFiles() { return 0; }
  // Once the window and its targets are set up (a wizard's query step): a
  // level other than 0 ends Init with it; Kill closes what was opened.
  virtual int AfterSetup() { return 0; }
  // The paper the defaults' units ask for, before the layout is built: the
  // frame's Letter step unless the family measures its own.
  virtual void ApplyUnits(report::Report& report, report::Printer& printer, std::string_view units) {
    ApplyDefaultUnits(report, printer, units);
  }
  // The run-time layout, once the paper is settled and before the print
  // engine opens.
  virtual void BuildReport() {}
  // The procedure's own filters, set each time the record process applies
  // them, before the company filter.
  virtual void ApplyOwnFilters(classlib::ProcessClass& /*process*/) {}
  // After the last record of a completed run, before the report ends.
  virtual void EndOfRecords() {}
  // The pages of a completed run reached their target: the output target
  // chosen, or the previewer left normally (not aborted). What follows an
  // output (a printed stamp) belongs here, never before.
  virtual void OutputCompleted() {}

  // --- the window's variables ---
  // A window variable by label ("LOC:Client"); bound to the window, to the
  // report's controls and for filter expressions.
  void AddLocal(std::string label, FieldRef ref);
  FieldRef Local(std::string_view label) const;

  // --- the call's objects and the run's state, as a family or a procedure reaches them ---
  // The progress window (a listing's criteria window); null until the structures open.
  ui::Window* ProgressWindow() { return progress_ ? &*progress_ : nullptr; }
  const ui::Window* ProgressWindow() const { return progress_ ? &*progress_ : nullptr; }
  // The report structure the run prints; null until the structures open.
  report::Report* Structure() { return report_ ? &*report_ : nullptr; }
  const report::Report* Structure() const { return report_ ? &*report_ : nullptr; }
  // The report window, whose event loop drives the record process.
  ReportWindow& Window() { return window_; }
  // The record process walking the view.
  RecordProcess& Process() { return process_; }
  // The previewer's settings of this run.
  previewer::PreviewerParams& PreviewParams() { return params_; }
  // The output targets' selector on the report window.
  ReportTargetSelectorClass& TargetSelector() { return targets_; }
  // The spreadsheet output target.
  ExcelOutput& SpreadsheetOutput() { return excel_; }
  // The window's variables, in the order AddLocal added them.
  const std::vector<std::pair<std::string, FieldRef>>& Locals() const { return locals_; }
  // Use-names the procedure composes itself, handed to the design loader as
  // the design loads.
  void AddSpecialName(SpecialName name) { special_names_.push_back(name); }
  // What a family settles of the frame's settings once its own choices are
  // known (a wizard's chosen columns and order, a tagged selection's count):
  // the fields the view reads, the order the record process takes (no key:
  // the order text alone) and the run's estimate.
  void ReadsOnly(std::vector<std::string> reads) { spec_.record_reads = std::move(reads); }
  void OrdersBy(std::string order_text) {
    spec_.sort_key.clear();
    spec_.order_text = std::move(order_text);
  }
  void EstimateRecords(std::int64_t estimate) { spec_.estimate = estimate; }
  // A band could not be printed: the run is not complete.
  bool PrintFailed() const { return print_failed_; }
  // Whether the print engine is open for the run, and its closing.
  bool ReportOpen() const { return report_open_ != 0; }
  void ReportClosed() { report_open_ = 0; }
  // The run's outcome (outcome::None ...), which Kill reports.
  std::uint8_t Outcome() const { return outcome_; }
  void SetOutcome(std::uint8_t outcome) { outcome_ = outcome; }
  // The outputs that could not be written.
  int OutputFailures() const { return selector_.Failures(); }
  // The progress window's width as it opened, and its size given back.
  const Value& OpenedProgressWidth() const { return saved_width_; }
  void RestoreProgressSize();

 private:
  friend class ReportWindow;
  friend class RecordProcess;

  FrameSpec spec_;
  // Per-call state.
  std::uint8_t thermometer_ = 0;
  report::DeviceMode saved_device_mode_{};
  std::string saved_device_;
  std::uint8_t tagged_only_ = 0;
  FieldRef record_id_;  // the field the tag set's ids are compared with
  std::uint8_t design_loaded_ = 0;
  std::uint8_t report_open_ = 0;
  std::uint8_t outcome_ = outcome::None;
  bool printer_saved_ = false;  // Kill gives back only what Init saved
  Value saved_print_setting_;
  Value saved_width_, saved_height_;
  int saved_timer_ = 0;
  Queue<ToolbarButton> toolbar_;
  DesignFieldQueue fields_;
  Queue<DesignImage> images_;
  previewer::PreviewerParams params_{};
  std::int32_t primary_open_ = 0;
  // The files open as the frame started: its caller's, whose rows the run's
  // view leaves whole as it ends.
  std::vector<const data::File*> callers_files_;
  bool print_failed_ = false;               // a band could not be printed: the run is not complete
  std::unique_ptr<ErrorClass> own_errors_;  // when the library has none
  ErrorClass* errors_ = nullptr;
  // The window's variables, and their places in locals_ by their labels'
  // hashes (open addressing, -1 a free slot): a record step asks for its
  // variables by label for every record.
  std::vector<std::pair<std::string, FieldRef>> locals_;
  std::vector<int> local_slots_;
  void PlaceLocal(std::size_t k);
  std::optional<BatchTransaction> batch_;
  WindowFrame window_frame_;
  BorderlessWindow borderless_;
  // The family window's steps; by default steps that leave each to the frame.
  static WindowSteps& NoWindowSteps();
  WindowSteps* steps_ = &NoWindowSteps();
  std::int32_t read_design_ = 0;  // the design loaded as the view's reads were made

  // The call's objects, in construction order.
  ControlHighlighter highlighter_;
  std::optional<ui::Window> progress_;
  std::optional<report::Report> report_;
  // The table the run gave the server to plan as it started (AskFilesAhead).
  std::string planned_ahead_;
  ReportWindow window_{*this};
  RecordProcess process_{*this};
  classlib::StepLongClass step_;
  PrintPreviewClass previewer_;
  ReportTargetSelectorClass targets_;
  ExcelAutomation excel_automation_;
  ExcelOutput excel_;
  WordOutput word_;
  WordAutomation word_automation_;
  TextOutput text_;
  PDFOutput pdf_;
  HTMLOutput html_;
  TargetQueue target_queue_;
  OutputSelector selector_;
  previewer::PreviewerSaveAs save_as_{};

  int InitFrame();
  // InitFrame's steps, in their order.
  int InitWindowManager();
  void PrepareWindow();
  int BeforeFilesOpen();  // the procedure's own step, and a handed-over query refused
  int OpenFrameFiles();   // the frame's files, the procedure's, the user and the base currency
  // The frame's own files and those its view walks and its transactions read.
  std::vector<const data::Schema*> FrameSchemas() const;
  void AskFilesAhead();
  // On a server, the view's joins the run reads as far as its report says,
  // given the server to plan once the report is loaded.
  void PlanReadJoinsAhead();
  bool OpenProgressWindow();  // false: the colour hook left the window empty
  void AddOutputTargets();
  int StartProcess();  // the record process and the report manager on the primary file
  void SetupPreviewer();
  void SetupHighlighter();
  void SavePrinter();  // the printer as Kill gives it back, and the previewer's settings
  int ChoosePrintDestination(int level);
  void FinishWindow(int level);  // the outcome, the family's window and the display
  int KillFrame();
  int OpenReportFrame();
  // The PDF the run will be saved as, where that is known as the report
  // opens, begun then (ReportManager::BeginOutputAhead).
  void BeginOutputAhead();
  void SetupOutputSelector();
  std::string OrderText() const;
  // The design-choice settings of the procedure, as the settings record and
  // the local INI file say now: the same when the design is chosen and when
  // it is remembered.
  DesignChoiceSettings DesignChoice() const;
  // The view `spec_.view` describes, and why it could not be built.
  std::unique_ptr<data::View> described_view_;
  std::string view_error_;
  classlib::RelationManager* Primary() const;
  void BindReportUses(std::vector<report::Control>& controls);
  bool no_records_ = false;  // the window's criteria met no record
  std::uint8_t paused_ = 0;
  int paused_timer_ = 0;

  std::unique_ptr<designer::ReportShell> shell_;
  std::unique_ptr<DesignLoader> loader_;
  // Use-names the procedure composes itself, handed to the design loader.
  std::vector<SpecialName> special_names_;

  // A design's controls as loading it into the shell made them, before any
  // record's value went into them, kept for the run: a switch back to that
  // design takes them again, when the shell stripped to its bands stands as
  // it stood when they were made, instead of loading the design again.
  struct KeptForm {
    int design = 0;
    report::Report before;  // the stripped shell the load began from
    report::Report after;   // the shell as the load left it
    Queue<DesignImage> images;
    std::vector<std::int32_t> specials;  // the special names' controls
  };
  bool TakeKeptForm();
  void KeepForm(int design, report::Report before);
  std::vector<KeptForm> kept_forms_;
};

}  // namespace tv::lib
