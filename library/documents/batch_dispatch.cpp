#include "library/documents/batch_dispatch.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <mutex>

#include "library/documents/OrderPDFCRMLink_report.h"
#include "library/documents/document_pdfs.h"
#include "library/framework/field_labels.h"
#include "library/framework/lifecycle.h"
#include "library/framework/progress_appearance.h"
#include "library/framework/report_colour.h"
#include "library/framework/report_keys.h"
#include "library/output/quote_dispatch.h"
#include "modules/component/window_services.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/services.h"
#include "platform/core/strfun.h"
#include "platform/data/view.h"
#include "platform/ini/translator.h"
#include "platform/os/os.h"
#include "platform/ui/codes.h"
#include "platform/ui/session.h"

namespace tv::lib::dispatch {
namespace {

namespace dict = tv::dictionary;
namespace lvl = tv::level;

std::string UpperText(std::string_view s) {
  std::string u(Trim(s));
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Stand-ins by upper-case name; a test puts them in place for its own run.
std::mutex& StandInLock() {
  static std::mutex mu;
  return mu;
}
std::map<std::string, std::function<void(ProcedureCall&)>>& StandIns() {
  static std::map<std::string, std::function<void(ProcedureCall&)>> table;
  return table;
}

// The window's fixed controls; the values follow the prompts from 11 on.
constexpr int kPromptBox = 2;
constexpr int kHeaderBox = 3;
constexpr int kImage = 4;
constexpr int kTitle = 5;
constexpr int kFirstPrompt = 6;
constexpr int kFirstValue = 11;
constexpr int kIconProperty = 31752;  // a button's icon

// The controls after the values, counted from the last value.
struct Tail {
  int line, thermometer, percent, cancel;
};
Tail TailOf(int last_value) { return {last_value + 1, last_value + 3, last_value + 4, last_value + 5}; }

int LastValue(const DispatchKind& kind) {
  int n = kFirstValue - 1;
  for (const auto& p : kind.prompts) n += p.second_label.empty() ? 1 : 2;
  return n;
}

// Where the controls stand (dialog units from the top): the title in the
// header band, the prompts below it, the thermometer and Cancel at the foot.
constexpr int kTitleTop = 6;
constexpr int kFirstPromptTop = 30;
constexpr int kPromptStep = 12;
constexpr int kFootTop = kFirstPromptTop + 5 * kPromptStep + 6;

}  // namespace

ProgressControls Controls(const DispatchKind& kind) {
  const Tail t = TailOf(LastValue(kind));
  return {kPromptBox, kHeaderBox, kTitle, LastValue(kind), t.line, t.thermometer, t.cancel};
}

namespace {}  // namespace

// ---------------------------------------------------------------------------
// Calls by name.

StandIn::StandIn(std::string name, std::function<void(ProcedureCall&)> call) : name_(UpperText(name)) {
  std::lock_guard lock(StandInLock());
  StandIns()[name_] = std::move(call);
}

StandIn::~StandIn() {
  std::lock_guard lock(StandInLock());
  StandIns().erase(name_);
}

bool CallProcedure(DocumentCall& call) {
  const std::string name = UpperText(call.procedure);
  std::function<void(ProcedureCall&)> stand_in;
  {
    std::lock_guard lock(StandInLock());
    if (auto it = StandIns().find(name); it != StandIns().end()) {
      // A stand-in without a call stands for a procedure that is missing.
      if (!it->second) return false;
      stand_in = it->second;
    }
  }
  ProcedureCall pc{call.args, {}};
  if (stand_in) {
    stand_in(pc);
  } else {
    const auto table = RegisteredProcedures();
    const auto it = std::find_if(table.begin(), table.end(), [&](const Export& e) { return e.name == name; });
    if (it == table.end() || it->call == nullptr) return false;
    // A procedure takes exactly its own arguments; a row that disagrees with
    // it is a fault of the table, reported as such.
    if (it->argc != pc.args.size()) return false;
    it->call(pc);
  }
  call.result = std::move(pc.result);
  return true;
}

// ---------------------------------------------------------------------------
// The progress window.

ui::Window ProgressWindow(const DispatchKind& kind) {
  ui::Window w("report$" + std::string(kind.procedure) + "_report");
  w.SetCaption(kind.title);
  w.Add(kPromptBox, code::ctl::Box);
  w.Add(kHeaderBox, code::ctl::Box);
  w.Add(kImage, code::ctl::Image).props[{ui::prop::Text, 0}] = Value("Printer_32.png");
  w.SetProp(kPromptBox, ui::prop::YPos, Value(std::int64_t{kFirstPromptTop - 4}));
  w.Add(kTitle, code::ctl::String);
  w.SetProp(kTitle, ui::prop::Text, Value(kind.title));
  w.SetProp(kTitle, ui::prop::YPos, Value(std::int64_t{kTitleTop}));
  int value = kFirstValue;
  for (int i = 0; i < 5; ++i) {
    const Prompt& p = kind.prompts[i];
    const Value top(std::int64_t{kFirstPromptTop + i * kPromptStep});
    w.Add(kFirstPrompt + i, code::ctl::Prompt);
    w.SetProp(kFirstPrompt + i, ui::prop::Text, Value(p.caption));
    w.SetProp(kFirstPrompt + i, ui::prop::YPos, top);
    for (std::string_view label : {p.label, p.second_label}) {
      if (label.empty()) continue;
      w.Add(value, code::ctl::String).use_name = std::string(label);
      w.SetProp(value, ui::prop::YPos, top);
      if (FieldRef ref = dict::FindFieldRef(label); ref.valid()) w.SetUse(value, ref);
      ++value;
    }
  }
  const Tail t = TailOf(value - 1);
  w.Add(t.line, code::ctl::Line);
  w.Add(t.thermometer, code::ctl::Progress);
  w.Add(t.percent, code::ctl::String);
  for (int feq : {t.line, t.thermometer, t.percent})
    w.SetProp(feq, ui::prop::YPos, Value(std::int64_t{kFootTop}));
  w.SetProp(t.percent, ui::prop::Text, Value("0% Completed"));
  w.Add(t.cancel, code::ctl::Button);
  w.SetProp(t.cancel, ui::prop::Text, Value("&Cancel"));
  w.SetProp(t.cancel, kIconProperty, Value("Cancel.ico"));
  w.SetProp(t.cancel, ui::prop::YPos, Value(std::int64_t{kFootTop}));
  if (!kind.word_control.empty())
    w.Add(t.cancel + 1, code::ctl::Ole).use_name = std::string(kind.word_control);
  return w;
}

// ---------------------------------------------------------------------------
// The dispatcher.

Dispatcher::Dispatcher(const DispatchKind& kind, std::vector<std::string> args)
    : kind_(kind), args_(std::move(args)), progress_(ProgressWindow(kind)) {
  highlighter_.ENABLEOSK = 1;
}

Dispatcher::~Dispatcher() {
  // The close guard is never left raised by a batch that ended in any way.
  if (raised_guard_ && component::WE::CantCloseNow > 0) --component::WE::CantCloseNow;
}

int Dispatcher::Run() {
  errors_ = LibraryErrors();
  if (errors_ == nullptr) {
    own_errors_ = std::make_unique<ErrorClass>();
    errors_ = own_errors_.get();
  }
  auto group = args_.empty() ? std::nullopt : RequestFromBytes(args_.front());
  rule_ = tagset::FindTaggedCopy(kind_.procedure);
  if (!group || !rule_ || args_.size() != kind_.args.size() + 1) {
    errors_->Throw(lvl::Program,
                   std::string(kind_.procedure) + ": the call does not carry an output request");
    dict::GlobalResponse = classlib::response::Cancelled;
    return dict::GlobalResponse;
  }
  group_ = *group;
  // An unknown method is refused before anything is read or written.
  if (const std::string refusal = MethodRefusal(kind_.procedure, group_, kind_.more_methods);
      !refusal.empty()) {
    ui::Session::Current().Reason(refusal);
    dict::GlobalResponse = classlib::response::Cancelled;
    return dict::GlobalResponse;
  }
  BatchFileNames files;         // the batch's documents keep their files apart as one run's do
  window_.RecordsPerCycle = 1;  // one document a timer event: "&Cancel" is heard between documents
  std::int32_t response = window_.Run();
  // A document whose PDF the user stopped was left out on purpose: the batch
  // went on, but it did not output everything it was given.
  if (document_cancelled_ && response == classlib::response::Completed)
    response = classlib::response::Cancelled;
  if (response == classlib::response::Completed && failures_ == 0) SayNothingWritten();
  dict::GlobalResponse = response;
  return dict::GlobalResponse;
}

std::vector<std::string> Dispatcher::Arguments(const OutputRequest& request, bool with_args) const {
  std::vector<std::string> a{RequestBytes(request)};
  if (with_args) a.insert(a.end(), args_.begin() + 1, args_.end());
  return a;
}

void Dispatcher::Cancel() { window_.Response = classlib::response::Cancelled; }

void Dispatcher::TakeOne() {
  const ui::Transcript& said = ui::Session::Current().GetTranscript();
  const std::size_t reasons = said.Reasons().size(), messages = said.Messages().size();
  this_went_out_ = false;
  ++taken_;
  TakeDocument();
  // What its document procedure said of it is the batch's to say.
  ui::Session::Current().GetTranscript().SettleReasons();
  if (this_went_out_) {
    ++went_out_;
    return;
  }
  // Why, as the run said it: the document procedure's reason (its PDF there
  // already), else the box the batch showed for it (an estimate ignored).
  std::string why;
  if (said.Reasons().size() > reasons) {
    why = said.Reasons().back();
    constexpr std::string_view kNothing = "nothing written: ";
    if (const auto at = why.find(kNothing); at != std::string::npos) why.erase(0, at + kNothing.size());
  } else if (said.Messages().size() > messages) {
    why = said.Messages().back().text;
  }
  if (why.empty()) return;
  std::replace(why.begin(), why.end(), '|', ' ');
  passed_over_.push_back(DocumentName() + ": " + why);
}

void Dispatcher::SayNothingWritten() const {
  if (taken_ == 0 || (went_out_ > 0 && passed_over_.empty())) return;
  std::string why;
  if (passed_over_.empty())
    why = taken_ == 1 ? std::string("the document it was given is not one it outputs")
                      : "none of the " + std::to_string(taken_) + " documents it was given is one it outputs";
  else
    why = passed_over_.front() +
          (passed_over_.size() > 1 ? " (and " + std::to_string(passed_over_.size() - 1) + " more)" : "");
  ui::Session::Current().Reason(std::string(kind_.procedure) +
                                (went_out_ > 0 ? ": not written: " : ": nothing written: ") + why);
}

void Dispatcher::Failed(const std::string& text) {
  ++failures_;
  errors_->Throw(lvl::Program, text);  // captioned with the dispatcher's name
}

std::string Dispatcher::DocumentName() const {
  const Prompt& p = kind_.prompts[0];
  std::string name(p.caption.substr(0, p.caption.find(':')));
  name += ' ';
  name += Trim(by_label::Get(p.label).ToString());
  if (!p.second_label.empty()) name += Trim(by_label::Get(p.second_label).ToString());
  return name;
}

bool Dispatcher::Written(const std::string& path) { return os::IsRegularFileAsNamed(Trim(path)); }

bool Dispatcher::CallDocument(std::string_view procedure, bool with_args, const std::string& document,
                              std::string* path) {
  // One file name for the documents of a batch would leave one file for all
  // of them, each stamped as if it had its own: the first takes it, the
  // others are refused.
  const OutputRequest request = path ? DocumentRequest(group_) : group_;
  const std::string named(Trim(request.FILENAME.view()));
  if (path && !named.empty() && named_file_written_) {
    Failed(
        document + ": FILENAME " + named +
        " names one file, written for an earlier document of this batch: leave FILENAME blank so that each "
        "has its own");
    return false;
  }
  DocumentCall call{std::string(procedure), Arguments(request, with_args), {}};
  const std::size_t reasons = ui::Session::Current().GetTranscript().Reasons().size();
  const std::int32_t response = dict::GlobalResponse;
  const std::size_t errors_before = errors_->History().size();
  const bool found = CallProcedure(call);
  const std::int32_t answered = dict::GlobalResponse;
  bool raised = false;
  for (std::size_t i = errors_before; i < errors_->History().size(); ++i) {
    const int level = errors_->History()[i].level;
    raised = raised || level == lvl::Program || level == lvl::Fatal;
  }
  dict::GlobalRequest = 0;
  dict::GlobalResponse = response;
  if (!found) {
    Failed(document + ": " + std::string(procedure) + " is not available");
    return false;
  }
  if (path) {
    *path = std::string(Trim(call.result));
    if (path->empty()) {
      // The user's cancel (in the procedure's windows or its PDF writer's)
      // is an answer, not a failure: nothing to report for the document.
      if (answered == classlib::response::Cancelled && !raised) {
        document_cancelled_ = true;
        return false;
      }
      Failed(document + ": " + std::string(procedure) + " wrote no document");
      return false;
    }
    if (!named.empty()) named_file_written_ = true;
    // A document answered with its file and no word of a file left as it
    // was (its PDF there already) went out.
    if (ui::Session::Current().GetTranscript().Reasons().size() == reasons) this_went_out_ = true;
  }
  return true;
}

std::string Dispatcher::Method() const {
  std::string method = OutputMethod(group_);
  if (method == "ASPARENT") {
    method.clear();
    for (auto label : kind_.method_fields) {
      method = UpperText(by_label::Get(label).ToString());
      if (!method.empty()) break;
    }
  }
  return method.empty() ? "EMAIL" : method;
}

void Dispatcher::GatherPrint(std::string_view procedure, std::int32_t set, std::int32_t id) {
  auto it = std::find_if(gathered_.begin(), gathered_.end(),
                         [&](const Gathered& g) { return g.procedure == procedure; });
  if (it == gathered_.end()) {
    gathered_.push_back(Gathered{std::string(procedure), set, {}, dict::R_D.DesignNumber});
    it = gathered_.end() - 1;
  }
  it->ids.push_back(id);
  this_went_out_ = true;
}

void Dispatcher::PrintGathered() {
  for (const Gathered& g : gathered_) {
    // The printed procedure walks the user's in-memory set: for its run the
    // set holds exactly the documents of this batch that go to print, and
    // the user's own selection comes back afterwards.
    std::vector<std::int32_t> saved;
    for (std::int32_t id = dict::FstTag_PtrM(g.set); id != 0; id = dict::NXTTAG_PTRM(g.set))
      saved.push_back(id);
    dict::NEWTAG_PTRM(g.set);
    for (std::int32_t id : g.ids) dict::SetTag_PtrM(g.set, id);
    dict::Access::R_DESIGN.Clear();
    dict::R_D.DesignNumber = g.design;
    if (g.design != 0) dict::Access::R_DESIGN.TryFetch(dict::R_D_DesignNumberKey);
    dict::GlobalRequest = classlib::request::Process;
    std::string document =
        std::to_string(g.ids.size()) + " document" + (g.ids.size() == 1 ? "" : "s") + " to print";
    CallDocument(g.procedure, kind_.print_takes_args, document, nullptr);
    dict::NEWTAG_PTRM(g.set);
    for (std::int32_t id : saved) dict::SetTag_PtrM(g.set, id);
  }
  gathered_.clear();
}

void Dispatcher::ReadAgain() {
  auto again = [](std::string_view file, std::string_view key) {
    classlib::FileManager* fm = dict::FindFileManager(file);
    if (!fm) return;
    const int index = fm->File().FindKey(key);
    if (index < 0) return;
    // Quietly: a record that is not there leaves what the view read.
    fm->TryFetch(classlib::KeyRef{fm->Name(), index});
  };
  again(kind_.document_file, kind_.id_key);
  for (const Join& j : kind_.joins) again(j.file, j.id_key);
}

int Dispatcher::TakeDocument() {
  if (!kind_.gate_switch.empty() && by_label::Get(kind_.gate_switch).ToLong() == 1 &&
      by_label::Get(kind_.gate_flag).ToLong() == 0)
    return lvl::Benign;
  const std::int32_t id = static_cast<std::int32_t>(by_label::Get(kind_.id_field).ToLong());
  const std::string document = DocumentName();
  dict::GlobalRequest = classlib::request::Process;
  if (!kind_.print_procedure.empty() && Method() == "PRINT") {
    GatherPrint(kind_.print_procedure, kind_.print_set, id);
    return lvl::Benign;
  }
  std::string path;
  if (!CallDocument(kind_.pdf_procedure, kind_.pdf_takes_args, document, &path)) return lvl::Benign;
  if (!Written(path) || !kind_.acknowledgement) return lvl::Benign;
  // The job was output: its stamp and its activity's link follow, on the job
  // itself as it is stored now (the document procedure may have saved it).
  dict::Access::ORDERS.Clear();
  dict::ORD.OrderID = id;
  if (dict::Access::ORDERS.TryFetch(dict::ORD_OrderIDKey) != lvl::Benign) {
    // Gone meanwhile: nothing to stamp; a read that failed otherwise leaves
    // the written document unstamped.
    if (dict::Access::ORDERS.LastFailed())
      Failed(std::string(kind_.procedure) + ": " + document +
             " is written, but its job could not be read again for its stamp and link: " +
             dict::Access::ORDERS.LastErrorText());
    return lvl::Benign;
  }
  if (dict::SY.CRM == 1 && dict::ORD.ActivityID != 0) OrderPDFCRMLink();
  if (group_.SETPRINTED == 1 && dict::ORD.AckPrinted != 1) {
    dict::ORD.AckPrinted = 1;
    dict::Access::ORDERS.TryUpdate();
  }
  return lvl::Benign;
}

void Dispatcher::EndOfBatch() { PrintGathered(); }

// ---------------------------------------------------------------------------
// DispatchWindow

int DispatchWindow::Init() {
  Dispatcher& d = d_;
  const DispatchKind& kind = d.kind_;
  ui::Window& progress = d.progress_;
  d.errors_->SetProcedureName(kind.procedure);
  Request = dict::GlobalRequest;
  int level = WindowManager::Init();
  if (level != lvl::Benign) return level;
  FirstField = 1;
  VCRRequest = &dict::VCRREQUEST;
  Errors = d.errors_;
  dict::GlobalRequest = 0;
  dict::GlobalResponse = 0;
  AddItem(ModuleTranslator());

  for (auto file : kind.opened)
    if (auto* rm = dict::FindRelationManager(file)) rm->Open();
  dict::Relate::TAGFILE_.Open();
  for (std::string_view file :
       {kind.document_file, std::string_view("LAYOUTSET"), std::string_view("SSEC::USER")})
    if (auto* fm = dict::FindFileManager(file)) fm->UseFile();
  for (const Join& j : kind.joins)
    if (auto* fm = dict::FindFileManager(j.file)) fm->UseFile();
  FilesOpened = 1;

  // The view: the user's tag rows, each joined to its document and the
  // document to its related records.
  ViewSpec view{"TAGFILE_", {{std::string(kind.document_file), std::string(kind.id_key), {"Ptr"}}}, {}};
  view.joins.insert(view.joins.end(), kind.joins.begin(), kind.joins.end());
  std::string error;
  d.view_ = BuildView(view, error);
  if (!d.view_) {
    d.errors_->Throw(lvl::Program, std::string(kind.procedure) + ": " + error);
    Response = classlib::response::Cancelled;
    return lvl::Fatal;
  }
  // Each document's run writes (its stamp, its task) while the batch walks on:
  // a walk left open would keep those writes from waiting out another
  // program's lock.
  d.view_->ReadAhead(true);

  const Tail tail = TailOf(LastValue(kind));
  if (kind.step_long) d.step_long_.Init(4);
  d.process_.Init(d.view_.get(), &dict::Relate::TAGFILE_, tail.percent, &d.thermometer_, kind.estimate);
  d.process_.Errors = d.errors_;
  d.process_.AddSortOrder(kind.sort_key);
  if (!kind.order_text.empty()) d.process_.AppendOrder(kind.order_text);
  d.process_.SetPercentSink([&d, tail](int control, std::string_view text) {
    d.progress_.SetProp(control, ui::prop::Text, Value(text));
    d.progress_.SetProp(tail.thermometer, ui::prop::Progress, Value(std::int64_t{d.thermometer_}));
  });

  // The tags: the user's rows of the working set, then the document the
  // caller left in its buffer when nothing was tagged.
  if (!d.rule_->keep_disk_rows) {
    d.run_tags_.emplace();
    // On the user's own rows the batch would walk what another batch of the
    // user copies or empties meanwhile.
    if (!d.run_tags_->Claimed()) {
      d.errors_->Throw(lvl::Program,
                       std::string(kind.procedure) +
                           ": the tagged documents could not be set apart for this run: " + dict::TagError());
      Response = classlib::response::Cancelled;
      return lvl::Fatal;
    }
  }
  tagset::CopyTaggedDocuments(*d.rule_, d.process_);
  const std::int32_t current = static_cast<std::int32_t>(by_label::Get(kind.id_field).ToLong());
  if (dict::FstTag_(d.rule_->disk_set) == 0 && current != 0)
    dict::SetTag_(d.rule_->disk_set, current, 0, std::to_string(current));

  Open(progress);
  if (d.Hidden()) progress.SetProp(0, ui::prop::Hide, Value(std::int64_t{1}));
  dict::GLO::CurrentProcedure = kind.procedure;
  d.toolbar_ = ApplyProgressAppearance(progress, Controls(kind));
  if (EmptyHook(ReportWindowColour())) return lvl::Benign;
  AlertMenuKeys(progress);
  component::WinAlertMouseZoom(progress);

  // The user's font for every window, unless switched off.
  d.font_.Settings[0] = 1;
  d.font_.Settings[1] = 1;
  if (component::AnyFont::Disable == 0) {
    d.font_.Settings[2] = 31980;
    d.font_.Settings[3] = 1;
    d.font_.SETWINDOW(progress, component::AnyFont::Fontname.substr(0, 31), component::AnyFont::FontSize,
                      component::AnyFont::FontColor, component::AnyFont::FontStyle,
                      component::AnyFont::FontCharset, 0);
  }
  d.font_.SETLISTSTYLES();

  progress.SetTimer(10);
  AddResponseButton(tail.cancel, classlib::response::Cancelled);
  classlib::ReportManager::Init(&d.process_, nullptr, nullptr);
  dict::Relate::TAGFILE_.SetQuickScan(true, true);
  SetAlerts();
  AlertReportKeys(progress);
  d.highlighter_.InitStandard();
  d.highlighter_.SetTouchKeyboard(false, false);
  for (std::uint16_t t : {21, 12, 15, 14}) d.highlighter_.AddExcludedType(t);
  progress.Display();
  return lvl::Benign;
}

int DispatchWindow::TakeEvent() {
  d_.highlighter_.TakeEvent();
  int level = classlib::ReportManager::TakeEvent();
  if (Event() == ui::event::User) component::vk_VisibleOnDesktop(0, 0, 0, 0, 1);
  return level;
}

int DispatchWindow::TakeWindowEvent() {
  const int event = Event();
  TakeReportKey(*this, d_.kind_.procedure);
  if (event == ui::event::OpenWindow && !d_.raised_guard_) {
    // While the batch runs the application does not close under it.
    ++component::WE::CantCloseNow;
    d_.raised_guard_ = true;
  }
  if (event == ui::event::CloseDown && component::WE::CantCloseNow != 0) {
    component::WE::MustClose = 1;
    return lvl::Notify;
  }
  const int level = classlib::ReportManager::TakeWindowEvent();
  if (event == ui::event::CloseWindow && level == lvl::Benign && component::WE::CantCloseNow > 0 &&
      d_.raised_guard_) {
    --component::WE::CantCloseNow;
    d_.raised_guard_ = false;
  }
  if (event == ui::event::OpenWindow) Post(ui::event::User);
  return level;
}

int DispatchWindow::TakeCloseEvent() {
  const int level = classlib::ReportManager::TakeCloseEvent();
  // The caller finds its own user in the buffer after the batch.
  const std::string_view login = dict::GLO::NONTHREADED.LoginUser.view();
  if (Trim(dict::SUser_.User.view()) != Trim(login)) {
    dict::SUser_.User = login.substr(0, 3);
    dict::Access::SSEC::USER.TryFetch(dict::SUser__UserKey);
  }
  return level;
}

void DispatchWindow::TakeNoRecords() {
  // An empty batch ends silently and completed.
  Response = classlib::response::Completed;
}

// No report: each document procedure prints its own.
int DispatchWindow::OpenReport() { return lvl::Benign; }

int DispatchWindow::AskPreview() {
  if (Response == classlib::response::Completed) d_.EndOfBatch();
  d_.Closing();
  return lvl::Benign;
}

int DispatchWindow::Kill() {
  if (Dead) return lvl::Benign;
  Dispatcher& d = d_;
  dict::GLO::LastProcedure = d.kind_.procedure;
  const int level = classlib::ReportManager::Kill();
  if (level != lvl::Benign) return level;
  if (FilesOpened) {
    d.process_.Close();
    tagset::ReleaseTaggedDocuments(*d.rule_);
    d.run_tags_.reset();
    for (auto file : d.kind_.opened)
      if (auto* rm = dict::FindRelationManager(file)) rm->Close();
    dict::Relate::TAGFILE_.Close();
    FilesOpened = 0;
  }
  if (d.kind_.step_long) d.step_long_.Kill();
  d.font_.KILL();
  d.errors_->SetProcedureName();
  if (dict::GLO::NONTHREADED.Unattended == 1 && Opened) d.progress_.DestroyAll();
  return lvl::Benign;
}

// ---------------------------------------------------------------------------
// DispatchProcess

int DispatchProcess::TakeRecord() {
  d_.ReadAgain();
  const int level = classlib::ProcessClass::TakeRecord();
  d_.TakeOne();
  return level;
}

// ---------------------------------------------------------------------------

std::unique_ptr<Dispatcher> MakeDispatcher(std::string_view procedure, std::vector<std::string> args) {
  const DispatchKind* kind = FindKind(procedure);
  if (!kind) return nullptr;
  if (kind->document_file == "QUOTES") return MakeQuoteDispatcher(*kind, std::move(args));
  return std::make_unique<Dispatcher>(*kind, std::move(args));
}

void Output(std::string_view procedure, std::vector<std::string> args) {
  if (auto d = MakeDispatcher(procedure, std::move(args))) d->Run();
}

}  // namespace tv::lib::dispatch
