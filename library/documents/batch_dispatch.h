#pragma once
// The batch dispatchers: at the end of a day the office tags documents of one
// kind in a browse and outputs them in one run. One dispatcher serves every
// kind; what differs between kinds is a row of data (DispatchKind): the tag
// sets, the document file and its key, the related records of the view, the
// approval gate, the document procedures and their further arguments, the
// progress window's texts.
//
// The dispatcher is a report window without a report: a small progress window
// walks the user's tags and calls the document's procedure through the
// library's registration table, by name, once per document. A procedure that
// is not there (not built into this library) is a one-line error for that
// document and the batch goes on; so is a PDF procedure that wrote nothing.
// Stamps and customer-relations links follow a document that was written,
// never precede it. Documents whose method is "PRINT" are gathered during the
// walk and printed by one call per printed procedure at its end, so each of
// them is printed exactly once.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "library/framework/control_highlighter.h"
#include "library/framework/exports.h"
#include "library/framework/output_request.h"
#include "library/framework/progress_appearance.h"
#include "library/framework/tagged_copy.h"
#include "library/framework/view_spec.h"
#include "modules/component/any_font.h"
#include "modules/dictionary/tags.h"
#include "platform/classlib/process.h"
#include "platform/classlib/report_manager.h"
#include "platform/classlib/step_class.h"
#include "platform/ui/window.h"

namespace tv::data {
class View;
}

namespace tv::lib::dispatch {

// A further argument after the group, as the dispatcher takes it and passes it on.
enum class Arg { Byte, String };

// A related record of the document: a to-one join of the view (member 0
// the tag row, 1 the document), read again by `id_key` before the document
// call.
struct Join : ViewJoin {
  Join(std::string_view file, std::string_view key, std::string_view link, int parent,
       std::string_view id_key)
      : ViewJoin(std::string(file), std::string(key),
                 link.empty() ? std::vector<std::string>{} : std::vector<std::string>{std::string(link)},
                 false, parent, true),
        id_key(id_key) {}
  std::string id_key;
};

struct Prompt {
  std::string_view caption;            // "Reference:"
  std::string_view label;              // "HDR:Reference"
  std::string_view second_label = {};  // a second value beside the first ("QTE:Revision")
};

struct DispatchKind {
  std::string_view procedure;  // "OutputInvoices": its tag copy rule, the error manager's name
  std::string_view title;      // "Output sales-invoices"
  Prompt prompts[5];
  std::string_view document_file;  // "HEADER"
  std::string_view id_field;       // "HDR:HeaderID", the current-record fallback's id
  std::string_view id_key;         // "HeaderIDKey"
  std::vector<Join> joins;         // after the document, in the re-read order
  std::string_view opened[2];      // files opened through their relation managers
  // The approval gate: the row is skipped when `gate_switch` is 1 and `gate_flag` 0.
  std::string_view gate_switch;
  std::string_view gate_flag;
  std::vector<Arg> args;           // further arguments after the group
  std::string_view pdf_procedure;  // called for every method but "PRINT"
  bool pdf_takes_args = true;      // the further arguments go to the PDF procedure too
  // "PRINT" under this kind: the printed procedure and the in-memory set it
  // reads; empty: every row goes to the PDF procedure.
  std::string_view print_procedure;
  std::int32_t print_set = 0;
  bool print_takes_args = false;  // the further arguments go to the printed procedure too
  // The methods the kind takes beyond the shared ones ("WORD" where it
  // merges letters); any other is refused before the batch starts.
  std::vector<std::string_view> more_methods;
  // The method under "ASPARENT": the first of these fields that is not blank.
  std::vector<std::string_view> method_fields;
  std::string_view sort_key = "PtrKey";  // empty: the view's own order
  std::string_view order_text;           // "+HDR:Reference"
  bool step_long = true;                 // a StepLongClass (else a plain StepClass)
  std::int64_t estimate = 10;
  bool acknowledgement = false;  // the job's printed stamp and its activity link
  // The use-name of a last control after "&Cancel" that hosts the word
  // processor of a letter merge ("?SMWORD"); empty: none.
  std::string_view word_control;
};

// The seven kinds of documents and the quotations, by dispatcher name.
const DispatchKind* FindKind(std::string_view procedure);
std::span<const DispatchKind> Kinds();

// One call to a document procedure.
struct DocumentCall {
  std::string procedure;
  std::vector<std::string> args;  // the group's bytes first
  std::string result;
};

// Calls a procedure of the registration table by name (or a stand-in a test
// put in its place). False when there is none of that name.
bool CallProcedure(DocumentCall& call);

// A test's stand-in for a procedure, in place while the object lives; one
// without a call makes the procedure missing.
class StandIn {
 public:
  StandIn(std::string name, std::function<void(ProcedureCall&)> call);
  ~StandIn();
  StandIn(const StandIn&) = delete;
  StandIn& operator=(const StandIn&) = delete;

 private:
  std::string name_;
};

class Dispatcher;

class DispatchWindow : public classlib::ReportManager {
 public:
  explicit DispatchWindow(Dispatcher& d) : d_(d) {}
  int Init() override;
  int Kill() override;
  int TakeCloseEvent() override;
  int TakeEvent() override;
  int TakeWindowEvent() override;
  int AskPreview() override;
  int OpenReport() override;
  void TakeNoRecords() override;
  using classlib::ReportManager::Init;

 private:
  Dispatcher& d_;
};

class DispatchProcess : public classlib::ProcessClass {
 public:
  explicit DispatchProcess(Dispatcher& d) : d_(d) {}
  int TakeRecord() override;

 private:
  Dispatcher& d_;
};

class Dispatcher {
 public:
  // `args`: the group's bytes, then the further arguments as texts.
  Dispatcher(const DispatchKind& kind, std::vector<std::string> args);
  virtual ~Dispatcher();
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  // Runs the batch; answers (and leaves in GlobalResponse) 1 completed, 2 cancelled.
  int Run();

  int Failures() const { return failures_; }
  // The progress window's controls that zoom with the toolbar.
  const std::vector<int>& Toolbar() const { return toolbar_; }

 protected:
  // The record step of one row after the process's own; answers its level.
  virtual int TakeDocument();
  // The end of a completed walk, before the window goes: the gathered prints.
  virtual void EndOfBatch();
  // When the window closes (completed or not).
  virtual void Closing() {}
  // The progress window is not shown.
  virtual bool Hidden() const { return false; }
  // The output request the document in the buffers runs with, from the
  // batch's group; by default the group itself.
  virtual OutputRequest DocumentRequest(const OutputRequest& group) const { return group; }
  // The batch's output request, as its caller handed it.
  const OutputRequest& Group() const { return group_; }
  // The further argument `index` (the group's bytes are argument 0).
  const std::string& Argument(std::size_t index) const { return args_.at(index); }
  // The progress window's handle, for a program the batch drives.
  std::int64_t ProgressHandle() const { return progress_.Handle(); }
  // The batch did not complete: its window answers cancelled.
  void Cancel();
  // Calls `procedure` for the document in the buffers (with the request
  // DocumentRequest makes of the group when `path` asks for its document;
  // the gathered print run takes the group as it is); the failure, when
  // there is one, goes to the error manager naming `document`. Answers the
  // returned path (blank when none or when it failed) and whether it ran.
  bool CallDocument(std::string_view procedure, bool with_args, const std::string& document,
                    std::string* path);
  void Failed(const std::string& text);
  // The document's name in a message ("invoice INV-0042").
  virtual std::string DocumentName() const;
  // A path names a written document.
  static bool Written(const std::string& path);
  // Remembers the document for its kind's one printed call.
  void GatherPrint(std::string_view procedure, std::int32_t set, std::int32_t id);
  // The document taken goes out in a way of the kind's own (a row of the
  // letters merged as the batch ends), whatever became of its own file.
  void GoesOut() { this_went_out_ = true; }

 private:
  friend class DispatchWindow;
  friend class DispatchProcess;

  // `request` and the further arguments as the document procedures take them.
  std::vector<std::string> Arguments(const OutputRequest& request, bool with_args) const;
  // One document of the walk taken (TakeDocument), and whether it went out;
  // one that did not, with why where the run said it.
  void TakeOne();
  // A batch that completed without one of its documents going out says why;
  // one that passed over some of them, for a reason the run said, names them.
  void SayNothingWritten() const;
  void PrintGathered();
  // The view's files read again by their own keys.
  void ReadAgain();
  std::string Method() const;

  const DispatchKind& kind_;
  std::vector<std::string> args_;
  OutputRequest group_{};
  ErrorClass* errors_ = nullptr;
  std::unique_ptr<ErrorClass> own_errors_;
  int failures_ = 0;
  bool raised_guard_ = false;
  // The group's FILENAME has been written for a document of this batch.
  bool named_file_written_ = false;
  // A document procedure of this batch was cancelled by the user.
  bool document_cancelled_ = false;
  // The documents taken, those that went out (written, or gathered to print),
  // and why each other one did not, where the run said it ("quote 1005: ...").
  int taken_ = 0, went_out_ = 0;
  bool this_went_out_ = false;
  std::vector<std::string> passed_over_;
  std::uint8_t thermometer_ = 0;
  struct Gathered {
    std::string procedure;
    std::int32_t set = 0;
    std::vector<std::int32_t> ids;
    std::int32_t design = 0;  // the design of its first document, for the printed run
  };
  std::vector<Gathered> gathered_;
  std::optional<tagset::TaggedCopy> rule_;
  // The run's own disk tag rows, apart from another run of the same user.
  std::optional<dictionary::RunTagRows> run_tags_;
  std::vector<int> toolbar_;  // the controls zoomed as one with the toolbar

  // The call's objects, in construction order.
  ControlHighlighter highlighter_;
  ui::Window progress_;
  DispatchWindow window_{*this};
  DispatchProcess process_{*this};
  classlib::StepLongClass step_long_;
  classlib::StepClass step_;
  component::AnyFont font_;
  std::unique_ptr<data::View> view_;
};

// The progress window of a kind, built from its row.
ui::Window ProgressWindow(const DispatchKind& kind);
// The numbers of its boxes, title, last value, line, thermometer and Cancel.
ProgressControls Controls(const DispatchKind& kind);

// The dispatcher of a kind (the quotes' with their own record step); null
// for a name that is no dispatcher.
std::unique_ptr<Dispatcher> MakeDispatcher(std::string_view procedure, std::vector<std::string> args);

// The seven dispatchers' entries: the group's bytes and the further arguments.
void Output(std::string_view procedure, std::vector<std::string> args);

}  // namespace tv::lib::dispatch
