#include "library/framework/report_frame.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <nlohmann/json.hpp>

#include "library/framework/SwitchLayout_report.h"
#include "library/framework/exports.h"
#include "library/framework/filter_ids.h"
#include "library/framework/lifecycle.h"
#include "library/framework/progress_appearance.h"
#include "library/framework/record_filters.h"
#include "library/framework/report_colour.h"
#include "library/framework/report_keys.h"
#include "modules/component/window_services.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/services.h"
#include "modules/shell/select_design.h"
#include "platform/core/cp1252.h"
#include "platform/core/layout.h"
#include "platform/core/resource.h"
#include "platform/core/strfun.h"
#include "platform/data/view.h"
#include "platform/designer/runtime.h"
#include "platform/expr/bind.h"
#include "platform/ini/translator.h"
#include "platform/previewer/previewer.h"
#include "platform/ui/codes.h"
#include "platform/ui/session.h"
#include "platform/wmf/fonts.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;
namespace lvl = tv::level;

// Bound for run-time expressions; nothing in the library assigns it.
std::int32_t g_tolvan_id_value = 0;

// Runtime-wide print settings the frame saves and puts back (their meaning
// belongs to the print system; they are kept with the printer's properties).
inline constexpr int kPrintMode = 31258;
inline constexpr int kPrintSetting = 31237;
inline constexpr int kReportPrintProperty = 31532;
inline constexpr int kPrinterInitProperty = 31524;
inline constexpr int kPrinterAppliedProperty = 31520;
inline constexpr int kFlatExtra = 31880;

void TranslateTexts(std::vector<report::Control>& controls, const TranslatorClass& t) {
  for (auto& c : controls) {
    if (!c.text.empty() && c.use.empty() && c.type != report::ControlType::Image)
      c.text = t.TranslateString(c.text);
    TranslateTexts(c.controls, t);
  }
}

std::string_view MyDocuments() { return dict::GLO::MyDocuments.view(); }

// Another paper for the report, keeping its margins: the body and the
// bands that stand at the foot of the page move with the page's edges, so
// a layout drawn for A4 still fits on Letter.
void ChangePaper(report::Report& report, int paper) {
  if (report.paper == paper) return;
  auto units = [&](double points) { return static_cast<std::int32_t>(report.FromTwips(points * 20)); };
  const auto before = report.PageSize();
  report.paper = paper;
  const auto after = report.PageSize();
  report::MovePageEdges(report, units(after.width) - units(before.width),
                        units(after.height) - units(before.height));
}

}  // namespace

// ---------------------------------------------------------------------------
// The frame's objects.

ReportFrame::ReportFrame(FrameSpec spec)
    : spec_(std::move(spec)),
      excel_(spec_.output, excel_automation_, &report_, &MyDocuments),
      word_(spec_.output, word_automation_, &report_, &MyDocuments),
      pdf_(spec_.output) {
  highlighter_.ENABLEOSK = 1;
}

WindowSteps& ReportFrame::NoWindowSteps() {
  static WindowSteps none;
  return none;
}

ReportFrame::~ReportFrame() {
  // The spreadsheet program goes with the call that started it.
  if (excel_automation_.Started()) excel_automation_.Kill();
  if (word_automation_.Started()) word_automation_.Kill();
}

classlib::RelationManager* ReportFrame::Primary() const {
  return spec_.primary_file.empty() ? nullptr : dict::FindRelationManager(spec_.primary_file);
}

int ReportFrame::Run() {
  // Both structures come from the library's resources; without them the
  // procedure cannot run at all.
  errors_ = LibraryErrors();
  if (errors_ == nullptr) {
    own_errors_ = std::make_unique<ErrorClass>();
    errors_ = own_errors_.get();
  }
  // The checks of the run's files stand for the run: a file opened twice
  // (a second file of a table, one closed and opened again) is checked once;
  // and its reads on a server share one snapshot until it writes.
  struct HeldChecks {
    std::shared_ptr<data::Database> db;
    explicit HeldChecks(std::shared_ptr<data::Database> d) : db(std::move(d)) {
      if (db) db->HoldRun(true);
    }
    ~HeldChecks() {
      if (db) db->HoldRun(false);
    }
    HeldChecks(const HeldChecks&) = delete;
    HeldChecks& operator=(const HeldChecks&) = delete;
  };
  data::Status db_status;
  const HeldChecks held(dict::ThreadDatabase(db_status));
  AskFilesAhead();
  progress_ = spec_.resource.empty() ? ui::Window::Load(spec_.progress_window)
                                     : ui::Window::Load(spec_.resource, spec_.progress_window);
  try {
    if (spec_.resource.empty())
      report_.emplace(report::Report::FromResource(spec_.report_structure));
    else
      report_.emplace(ReportFromResource(spec_.resource, spec_.report_structure));
  } catch (const std::exception& e) {
    report_.reset();
    errors_->Throw(lvl::Program, spec_.procedure + ": " + e.what());
  }
  PlanReadJoinsAhead();
  if (!progress_)
    errors_->Throw(lvl::Program, spec_.procedure + ": no window structure " + spec_.progress_window);
  if (progress_ && !spec_.progress_caption.empty()) progress_->SetCaption(spec_.progress_caption);
  // The progress window's fields: the controls that name a record field show it.
  if (progress_)
    for (int feq : progress_->Controls())
      if (const std::string label = progress_->Prop(feq, ui::prop::Use).ToString(); !label.empty())
        if (FieldRef ref = dict::FindFieldRef(label); ref.valid()) progress_->SetUse(feq, ref);
  if (!progress_ || !report_) {
    dict::GlobalResponse = classlib::response::Cancelled;
    return dict::GlobalResponse;
  }
  params_.Clear();
  save_as_ = previewer::PreviewerSaveAs{};
  fields_.Free();
  images_.Free();
  target_queue_.Free();
  toolbar_.Free();

  {
    // A run that switches between a few designs document by document reads
    // and parses each of them once: the designs kept are this run's only.
    designer::DesignCacheScope kept_designs;
    kept_forms_.clear();
    dict::GlobalResponse = window_.Run();
    kept_forms_.clear();
  }

  fields_.Free();
  images_.Free();
  target_queue_.Free();
  toolbar_.Free();
  return dict::GlobalResponse;
}

data::View& ReportFrame::View() {
  if (!described_view_) {
    ViewSpec v = spec_.view;
    v.primary = spec_.WalkedFile();
    described_view_ = BuildView(v, view_error_);
    // A view that cannot be built is never walked (Init ends at the fatal
    // level); the record process still needs one to hold until Kill.
    if (!described_view_) described_view_ = std::make_unique<data::View>(dict::Access::TAGFILE_.File());
  }
  return *described_view_;
}

void ReportFrame::FillFieldCatalogue() {
  const auto locals = CatalogueLocals();
  FillCatalogue(fields_, spec_.catalogue, locals);
}

void ReportFrame::PrintRecord() {
  PrintRecordBands();
  if (spec_.page_per_record) window_.EndPage();
}

void ReportFrame::PrintBandTimes(int band, std::int32_t times) {
  for (std::int32_t i = 0; i < times; ++i) window_.Print(band);
}

bool ReportFrame::SwitchRecordDesign(const RecordDesignChoice& choice, std::int32_t saved_layout,
                                     std::int32_t default_layout) {
  if (choice.design == 0 || choice.design == dict::R_D.DesignNumber) return false;
  bool reload = false;
  if (choice.direct) {
    const std::int32_t loaded = dict::R_D.DesignNumber;
    dict::R_D.DesignNumber = choice.design;
    reload = dict::Access::R_DESIGN.TryFetch(dict::R_D_DesignNumberKey) == lvl::Benign &&
             dict::R_D.TypeNumber == dict::R_T.TypeNumber;
    if (!reload) {
      dict::R_D.DesignNumber = loaded;
      dict::Access::R_DESIGN.TryFetch(dict::R_D_DesignNumberKey);
    }
  } else {
    reload = SwitchLayoutTo(choice.design, saved_layout, default_layout) == 1;
  }
  if (reload) ReloadDesign();
  return reload;
}

void ReportFrame::CoverLoadedDesign() {
  data::View* view = process_.View();
  if (!view || !view->Narrowed() || dict::R_D.DesignNumber == read_design_) return;
  // The row's members take the fields the design now loaded prints that their reads left out.
  const std::vector<FieldRef> printed = FieldsTheRunReads();
  for (int k = 0; k < view->Members(); ++k) {
    data::File& file = view->Member(k);
    if (data::Status st = file.Complete(printed); !st.ok())
      throw std::runtime_error(file.schema().file + " cannot be read: " + st.message);
  }
}

void ReportFrame::ReloadDesign() {
  // The new design binds afresh: no control number or image of the design it
  // replaces survives the reload. The catalogue is the procedure's, not the
  // design's (the same rows into the same buffers and locals), so it is
  // filled once per run rather than again for every design.
  images_.Free();
  for (auto& special : special_names_)
    if (special.control) *special.control = 0;
  designer::RDREPORTSTART(dict::R_T.TypeName.clipped(), dict::R_D.DesignName.clipped(),
                          dict::R_D.DesignNumber);
  if (fields_.Records() == 0) FillFieldCatalogue();
  if (!TakeKeptForm()) {
    const designer::RuntimeState runtime = designer::CurrentRuntime();
    std::optional<report::Report> before;
    if (report_ && runtime.problem.empty() && runtime.design_number != 0) {
      StripToBands(*report_);
      before = *report_;
    }
    LoadTheDesign();
    if (before) KeepForm(runtime.design_number, std::move(*before));
  }
  // The pages already begun keep the paper the defaults' units gave at the
  // opening: the next design's pages, and its documents' PDFs, take it too.
  if (report_) ApplyUnits(*report_, report::Printer::Default(), dict::DEF.Units.view());
}

namespace {

bool SameFont(const report::FontSpec& a, const report::FontSpec& b) {
  return a.face == b.face && a.size == b.size && a.weight == b.weight && a.italic == b.italic &&
         a.underline == b.underline && a.strikeout == b.strikeout && a.colour == b.colour;
}

bool SameControl(const report::Control& a, const report::Control& b);

bool SameControls(const std::vector<report::Control>& a, const std::vector<report::Control>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!SameControl(a[i], b[i])) return false;
  return true;
}

bool SameControl(const report::Control& a, const report::Control& b) {
  if (a.no != b.no || a.type != b.type || a.x != b.x || a.y != b.y || a.w != b.w || a.h != b.h ||
      a.text != b.text || a.use != b.use || a.ref.addr != b.ref.addr || a.ref.kind != b.ref.kind ||
      a.ref.places != b.ref.places || a.ref.digits != b.ref.digits || a.ref.size != b.ref.size ||
      a.picture != b.picture || a.align != b.align || !SameFont(a.font, b.font) ||
      a.background != b.background || a.hidden != b.hidden || a.resize != b.resize ||
      a.literal != b.literal || a.pen_width != b.pen_width || a.value != b.value || a.total != b.total ||
      a.reset != b.reset || a.tally != b.tally || a.special != b.special || a.props.size() != b.props.size())
    return false;
  for (auto i = a.props.begin(), j = b.props.begin(); i != a.props.end(); ++i, ++j)
    if (i->first != j->first || i->second.type() != j->second.type() ||
        i->second.ToString() != j->second.ToString())
      return false;
  return SameControls(a.controls, b.controls);
}

// The shell as a design's load reads it and as the load leaves what it does
// not set: its page, body, font and bands.
bool SameShell(const report::Report& a, const report::Report& b) {
  return a.units == b.units && a.paper == b.paper && a.page_w == b.page_w && a.page_h == b.page_h &&
         a.landscape == b.landscape && a.copies == b.copies && a.paper_source == b.paper_source &&
         a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && SameFont(a.font, b.font) &&
         SameControls(a.controls, b.controls);
}

// A run switches between a few designs; no more are kept than that.
constexpr std::size_t kKeptForms = 8;

}  // namespace

bool ReportFrame::TakeKeptForm() {
  const designer::RuntimeState runtime = designer::CurrentRuntime();
  if (!report_ || !runtime.problem.empty() || runtime.design_number == 0 || kept_forms_.empty()) return false;
  report::Report& report = *report_;
  StripToBands(report);
  for (const KeptForm& form : kept_forms_) {
    if (form.design != runtime.design_number || !SameShell(form.before, report)) continue;
    shell_ = std::make_unique<designer::ReportShell>(report);
    loader_ = std::make_unique<DesignLoader>(report, *shell_, fields_, images_, spec_.bands, special_names_);
    const report::Report& after = form.after;
    report.controls = after.controls;
    report.units = after.units;
    report.paper = after.paper;
    report.page_w = after.page_w;
    report.page_h = after.page_h;
    report.landscape = after.landscape;
    report.copies = after.copies;
    report.paper_source = after.paper_source;
    report.x = after.x;
    report.y = after.y;
    report.w = after.w;
    report.h = after.h;
    report.font = after.font;
    // Every control is new to the engine: it looks again.
    ++report.revision;
    ++report.font_revision;
    images_ = form.images;
    for (std::size_t i = 0; i < special_names_.size(); ++i)
      if (special_names_[i].control) *special_names_[i].control = form.specials[i];
    return true;
  }
  return false;
}

void ReportFrame::KeepForm(int design, report::Report before) {
  if (kept_forms_.size() >= kKeptForms || !report_) return;
  KeptForm form{
      .design = design, .before = std::move(before), .after = *report_, .images = images_, .specials = {}};
  for (const SpecialName& special : special_names_)
    form.specials.push_back(special.control ? *special.control : 0);
  kept_forms_.push_back(std::move(form));
}

DeclaredReads::DeclaredReads(std::string_view procedure, std::initializer_list<std::string_view> labels)
    : procedure_(procedure), labels_(labels.begin(), labels.end()) {
  CheckAtLoad([this] { return UnknownReadFault(procedure_, labels_); });
}

DeclaredReads::DeclaredReads(std::string_view procedure, std::vector<std::string> labels)
    : procedure_(procedure), labels_(std::move(labels)) {
  CheckAtLoad([this] { return UnknownReadFault(procedure_, labels_); });
}

std::string UnknownReadFault(std::string_view procedure, std::span<const std::string> labels) {
  for (const auto& label : labels)
    if (!dict::IsFieldLabel(label))
      return "The procedure " + std::string(procedure) + " declares a read of \"" + label +
             "\", which is no field of the dictionary.";
  return {};
}

std::vector<FieldRef> ReportFrame::FieldsTheRunReads() const {
  std::vector<FieldRef> used;
  // The report's controls by the fields they are bound to; before the run
  // binds them (as it starts, planning its joins ahead), by the labels they use.
  if (report_)
    for (int no = report_->FirstControl(), last = report_->LastControl(); no != 0 && no <= last; ++no)
      if (const report::Control* c = report_->Find(no)) {
        if (c->ref.valid())
          used.push_back(c->ref);
        else if (!c->use.empty())
          if (FieldRef r = dict::FindFieldRef(c->use); r.valid()) used.push_back(r);
      }
  // An image control shows the file its field names.
  if (loader_)
    for (const FieldRef& r : loader_->ImageFields()) used.push_back(r);
  if (!spec_.record_id_field.empty())
    if (FieldRef r = dict::FindFieldRef(spec_.record_id_field); r.valid()) used.push_back(r);
  // A procedure's declared labels were checked as the library loaded; the
  // labels a family settles at run time (a wizard's chosen columns) are
  // those its tables offer.
  for (const auto& label : spec_.record_reads)
    if (FieldRef r = dict::FindFieldRef(label); r.valid()) used.push_back(r);
  return used;
}

void ApplyDefaultUnits(report::Report& report, report::Printer& printer, std::string_view units) {
  if (Upper(Trim(units)) == "METRIC") return;
  ChangePaper(report, 1);
  printer.paper = 1;
  if (!report.landscape) return;
  const std::int32_t remembered = report.x;
  report.x = 5;
  for (int band : {1, 2, 3}) {
    report::Control* c = report.Find(band);
    if (!c || c->x <= 0) continue;
    c->x = remembered > 5 ? 0 : c->x - remembered;
  }
}

// ---------------------------------------------------------------------------
// InitReportManager

void InitReportManager(ReportWindow& window, RecordProcess& process, report::Report* report,
                       PrintPreviewClass& previewer) {
  window.classlib::ReportManager::Init(&process, report, &previewer);
}

// ---------------------------------------------------------------------------
// ReportWindow

int ReportWindow::Init() { return f_.InitFrame(); }

// The window's opening, step by step: a step that answers other than Benign
// ends it there, as does a window left empty by its colour hook; from the
// report's process on, a failed step lets the window open to say so and the
// run not start.
int ReportFrame::InitFrame() {
  if (int level = InitWindowManager(); level != lvl::Benign) return level;
  PrepareWindow();
  if (int level = BeforeFilesOpen(); level != lvl::Benign) return level;
  callers_files_.clear();
  for (const auto& f : dict::Files())
    if (auto& fm = f.access(); fm.FileMade() && fm.File().IsOpen()) callers_files_.push_back(&fm.File());
  if (int level = OpenFrameFiles(); level != lvl::Benign) return level;
  if (!OpenProgressWindow()) return lvl::Benign;
  AddOutputTargets();
  int level = StartProcess();
  SetupPreviewer();
  if (level == lvl::Benign && spec_.user_design && !ChooseTheDesign()) level = lvl::Fatal;
  if (level == lvl::Benign) level = AfterSetup();
  SetupHighlighter();
  SavePrinter();
  level = ChoosePrintDestination(level);
  FinishWindow(level);
  return level;
}

int ReportFrame::InitWindowManager() {
  errors_->SetProcedureName(spec_.procedure);
  window_.Request = dict::GlobalRequest;
  int level = window_.WindowManager::Init();
  expr::BIND("TolvanIDValue", RefOf(g_tolvan_id_value));
  return level;
}

void ReportFrame::PrepareWindow() {
  ReportWindow& w = window_;
  w.FirstField = 2;
  w.VCRRequest = &dict::VCRREQUEST;
  w.Errors = errors_;
  if (!spec_.company_prefix.empty()) {
    FieldRef company = dict::FindFieldRef(spec_.company_prefix + ":CompanyNo");
    if (company.valid()) expr::BIND(spec_.company_prefix + ":CompanyNo", company);
  }
  expr::BIND("GLO:CompanyNo", dict::GlobalField("GLO:CompanyNo"));
  for (const auto& [label, ref] : locals_) expr::BIND(label, ref);
  dict::GlobalRequest = 0;
  dict::GlobalResponse = 0;
  w.AddItem(ModuleTranslator());
}

int ReportFrame::BeforeFilesOpen() {
  if (int own = BeforeFiles(); own != lvl::Benign) {
    window_.Response = classlib::response::Cancelled;
    return own;
  }
  // A query handed over to a report that takes none would run it over other
  // records than its caller meant: refused, the report unrun. (A report that
  // takes one has taken it by now.)
  if (!Trim(dict::GLO::THREADED.Query.view()).empty()) {
    dict::GLO::THREADED.Query = "";
    ui::Session::Current().Refusal("This report takes no query handed over to it.", spec_.procedure,
                                   "Exclamation");
    window_.Response = classlib::response::Cancelled;
    return lvl::Cancel;
  }
  return lvl::Benign;
}

namespace {
// The schemas of the named files the dictionary holds, each once, after `out`'s.
void AddSchemas(std::span<const std::string_view> files, std::vector<const data::Schema*>& out) {
  for (std::string_view f : files) {
    const int index = f.empty() ? -1 : dict::FindFile(f);
    const data::Schema* s = index < 0 ? nullptr : dict::SchemaOf(static_cast<std::size_t>(index)).get();
    if (s && std::find(out.begin(), out.end(), s) == out.end()) out.push_back(s);
  }
}
}  // namespace

std::vector<const data::Schema*> ReportFrame::FrameSchemas() const {
  std::vector<const data::Schema*> out = {
      &dict::Access::CURRENCY.Schema(), &dict::Access::R_DESIGN.Schema(), &dict::Access::R_STDDES.Schema(),
      &dict::Access::R_TYPES.Schema(),  &dict::Access::SYCONF.Schema(),   &dict::Access::SSEC::USER.Schema()};
  std::vector<std::string_view> files = {spec_.primary_file, spec_.view.primary};
  for (const auto& j : spec_.view.joins) files.push_back(j.file);
  for (const auto& f : spec_.transaction_files) files.push_back(f);
  AddSchemas(files, out);
  return out;
}

void ReportFrame::AskFilesAhead() {
  // On a server the checks of every file the run opens are asked for as it
  // starts, the answer taken in as the first file opens: the server reads
  // its catalogue while the run loads its windows and designs.
  // The file the view walks is planned ahead too: a new session's first
  // plan of a table reads all its indexes. The others are not: a plan of
  // many files holds up the run's first statements as long (a document's
  // family of twenty files, planned together, cost its run more than the
  // plans it spared it), and a file the run may never read would be
  // planned for nothing. The view's joins are planned once the report is
  // loaded, those it prints a field of (PlanReadJoinsAhead), as many a run
  // prints nothing of some.
  data::Status st;
  const std::shared_ptr<data::Database> db = dict::ThreadDatabase(st);
  const bool server = db && db->IsServer();
  // The walked file's table goes first, named from the dictionary: making
  // the schemas below (the large files' hundreds of fields) takes the run
  // some milliseconds, which the server spends planning rather than
  // waiting.
  const std::string_view first = server ? dict::TableOf(spec_.WalkedFile()) : std::string_view();
  if (!first.empty()) db->PlanAhead({&first, 1});
  std::vector<const data::Schema*> ahead = FrameSchemas();
  for (const data::Schema* s : KindSchemas())
    if (s && std::find(ahead.begin(), ahead.end(), s) == ahead.end()) ahead.push_back(s);
  AddSchemas(LaterFiles(), ahead);
  planned_ahead_ = first;
  if (db) {
    db->AskAhead(ahead);
    // The font configuration, which the run measures and prints its texts
    // in, is read while the server plans (the run would wait for it later).
    // A cache that cannot start says so where the run first measures a text.
    if (server) {
      try {
        (void)wmf::FontCache::Instance();
      } catch (const std::exception&) {
      }
    }
  }
}

void ReportFrame::PlanReadJoinsAhead() {
  const std::vector<ViewJoin>& joins = spec_.view.joins;
  if (joins.empty()) return;
  data::Status st;
  const std::shared_ptr<data::Database> db = dict::ThreadDatabase(st);
  if (!db || !db->IsServer()) return;
  const std::vector<FieldRef> printed = FieldsTheRunReads();
  std::vector<bool> shown(joins.size(), false);
  for (std::size_t k = 0; k < joins.size(); ++k)
    if (const classlib::FileManager* fm = dict::FindFileManager(joins[k].file))
      shown[k] = std::any_of(printed.begin(), printed.end(),
                             [&](const FieldRef& r) { return r.Within(fm->Buffer()); });
  const std::vector<bool> read = JoinsRead(joins, shown);
  std::vector<std::string_view> tables;
  for (std::size_t k = 0; k < joins.size(); ++k) {
    const std::string_view t = dict::TableOf(joins[k].file);
    // Not again the walked file, planned as the run started.
    if (read[k] && !t.empty() && !EqualsNoCase(planned_ahead_, t)) tables.push_back(t);
  }
  if (!tables.empty()) db->PlanAhead(tables);
}

int ReportFrame::OpenFrameFiles() {
  // Files: the frame's own, then the procedure's. On a server the frame's
  // own and the files its view walks and its transactions read are checked
  // in one question rather than one each (asked as the run started, where
  // it could be); a question that fails costs only time, as each file is
  // checked again as it opens.
  {
    const std::vector<const data::Schema*> ahead = FrameSchemas();
    data::Status st;
    if (auto db = dict::ThreadDatabase(st)) (void)db->CheckAhead(ahead);
  }
  dict::Relate::CURRENCY.Open();
  dict::Relate::R_DESIGN.Open();
  dict::Relate::R_STDDES.Open();
  dict::Relate::R_TYPES.Open();
  dict::Relate::SYCONF.Open();
  dict::Access::SSEC::USER.UseFile();
  dict::Access::R_DESIGN.UseFile();
  dict::Access::R_STDDES.UseFile();
  dict::Access::R_TYPES.UseFile();
  OpenFiles();
  window_.FilesOpened = 1;
  if (int own = InitOwn(); own != lvl::Benign) return own;
  if (!spec_.transaction_files.empty()) {
    batch_.emplace(spec_.transaction_files, spec_.procedure, errors_);
    batch_->Init();
  }

  // The current user and the base currency, asked together on a server;
  // neither look-up is required to succeed.
  dict::SUser_.User = dict::GLO::NONTHREADED.LoginUser.view();
  dict::CUR.Currency = dict::SY.BaseCurrency.view();
  dict::Access::SSEC::USER.AskFetchAhead(dict::SUser__UserKey);
  dict::Access::CURRENCY.AskFetchAhead(dict::CUR_CurrencyKey);
  dict::Access::SSEC::USER.TryFetch(dict::SUser__UserKey);
  dict::Access::CURRENCY.TryFetch(dict::CUR_CurrencyKey);
  return lvl::Benign;
}

bool ReportFrame::OpenProgressWindow() {
  ui::Window& progress = *progress_;
  window_.Open(progress);
  dict::GLO::CurrentProcedure = errors_->GetProcedureName();

  // Cosmetics of the settings record.
  if (dict::INI.HandCursor != 0) progress.SetProp(5, ui::prop::Cursor, Value("~Hand.cur"));
  progress.SetProp(3, ui::prop::Flat, 1);
  if (progress.Prop(5, ui::prop::YPos).ToLong() <= 12) {
    progress.SetProp(5, ui::prop::Flat, 1);
    progress.SetProp(5, kFlatExtra, 1);
    toolbar_.Clear();
    toolbar_.buffer.TBQ_CONTROLFEQ = 5;
    toolbar_.Add();
  }
  if (EmptyHook(ReportWindowColour())) return false;

  AlertMenuKeys(progress);
  component::WinAlertMouseZoom(progress);
  return true;
}

void ReportFrame::AddOutputTargets() {
  if (spec_.spreadsheet_target) targets_.AddItem(excel_, 1);
  if (spec_.word_target) targets_.AddItem(word_, 1);
  targets_.AddItem(text_, 1);
  targets_.AddItem(pdf_, 1);
  targets_.AddItem(html_, 1);
  window_.AddItem(targets_);
}

int ReportFrame::StartProcess() {
  int level = lvl::Benign;
  step_.Init(4);
  classlib::RelationManager* primary = Primary();
  if (primary) {
    // A primary file that cannot be opened has said why (a missing table, a
    // locked or damaged database); the run does not start on it.
    if (primary->Open() == lvl::Benign)
      primary_open_ = 1;
    else
      level = lvl::Fatal;
  }
  process_.Init(&View(), primary, 4, &thermometer_, spec_.estimate);
  if (!view_error_.empty()) {
    errors_->Throw(lvl::Program, spec_.procedure + ": " + view_error_);
    level = lvl::Fatal;
  }
  process_.Errors = errors_;
  process_.AddSortOrder(spec_.sort_key);
  ProcessSetUp();
  if (!steps_->OrdersEachRun()) process_.AppendOrder(OrderText());
  process_.SetPercentSink([this](int control, std::string_view text) {
    if (!progress_) return;
    progress_->SetProp(control, ui::prop::Text, Value(text));
    progress_->SetProp(3, ui::prop::Progress, Value(std::int64_t{thermometer_}));
  });
  window_.AddResponseButton(5, classlib::response::Cancelled);
  InitReportManager(window_, process_, &*report_, previewer_);
  progress_->SetProp(2, ui::prop::Text, Value(""));
  if (primary) primary->SetQuickScan(true, true);
  progress_->SetTimer(10);
  return level;
}

void ReportFrame::SetupPreviewer() {
  window_.SkipPreview = 0;
  previewer_.SetINIManager(LibrarySettings());
  previewer_.AllowUserZoom(true);
  previewer_.AddTranslator(&ModuleTranslator());

  SetupOutputSelector();

  window_.SetAlerts();
  AlertReportKeys(*progress_);
}

void ReportFrame::SetupHighlighter() {
  highlighter_.InitStandard();
  highlighter_.SetTouchKeyboard(false, false);
  for (std::uint16_t t : {21, 12, 15, 14}) highlighter_.AddExcludedType(t);
}

void ReportFrame::SavePrinter() {
  auto& printer = report::Printer::Default();
  printer.copies = 1;
  printer.Set(kPrinterInitProperty, Value(-1));
  saved_device_mode_ = printer.GetDeviceMode();
  saved_device_ = printer.device;
  printer_saved_ = true;

  FillPreviewerGroup(params_, spec_.previewer, dict::GLO::LocalINIFile.view());
  if (spec_.printer_memory) ApplyPrinterMemory(params_, dict::GLO::LocalINIFile.view());
}

int ReportFrame::ChoosePrintDestination(int level) {
  ui::Window& progress = *progress_;
  saved_width_ = progress.Prop(0, ui::prop::Width);
  saved_height_ = progress.Prop(0, ui::prop::Height);
  saved_timer_ = progress.Timer();
  progress.SetTimer(0);
  params_.LSIRPT_DEST = 1;
  if (spec_.print_destination && level == lvl::Benign) {
    const PrintDestination d = PrintDestinationOf(dict::GLO::THREADED.PrintMode);
    dict::GLO::THREADED.PrintMode = d.mode;
    params_.LSIRPT_DEST = d.dest;
    if (d.dialog && !ScriptedPrinterDialog("Select Printer")) level = lvl::Program;  // the run does not start
  }
  progress.SetTimer(saved_timer_);
  return level;
}

void ReportFrame::FinishWindow(int level) {
  ui::Window& progress = *progress_;
  // A run that cannot start reports its own failure; only a run that goes on
  // can end empty.
  outcome_ = level == lvl::Benign ? outcome::Empty : outcome::None;
  // A run that never starts answers "cancelled" to its caller, not "none".
  if (level != lvl::Benign) window_.Response = classlib::response::Cancelled;

  RestoreProgressSize();
  if (level == lvl::Benign) steps_->WindowSetUp();
  if (spec_.borderless && level == lvl::Benign) {
    borderless_.Apply(progress, window_frame_, dict::GLO::DarkTheme == 1);
    // Its close button closes the window as a close request does.
    window_.AddResponseButton(borderless_.close_button, classlib::response::Cancelled);
  }
  progress.Display();
}

void ReportFrame::SetupOutputSelector() {
  selector_.TARGETREF = &targets_;
  selector_.PAGESQUE = &window_;
  selector_.TARGETQUE = &target_queue_;
  selector_.DEFAULTTEXT = "";
  selector_.DEFAULTTEXTEX = "";
  selector_.DEFAULTTIP = "";
  selector_.DEFAULTICON = "(DEFAULT)";
  selector_.PARENTIMGINSTANCE = 0;
  selector_.ALLOWMARKEDPGS = 1;
  selector_.SHOWONPREDEST = 0;
  selector_.HIDEBUTTONTEXT = 0;
  selector_.ADDITIONALOPS = 0;
  selector_.INCPRNONEPG = 1;
  selector_.PRNONEPGNUMBER = 0;
  selector_.TARGETID = 0;
  selector_.Errors = errors_;
  FillSaveAsGroup(save_as_, selector_);
  selector_.FillTargetList();
  target_queue_.Sort(By([](const TargetRow& r) { return r.RPMTARGET_TEXT.view(); }));
}

void ReportFrame::BeginOutputAhead() {
  // Only an output nobody is asked about: a target chosen already, or the
  // one the previewer's first answer saves the whole report through, and a
  // file named without asking. Should the run end in another output, the
  // one begun is dropped.
  if (batch_ || TakesPages()) return;
  std::int32_t id = selector_.TARGETID;
  if (id == 0) {
    const std::optional<std::string> planned = previewer::PlannedSave();
    if (!planned) return;
    for (const auto& [n, name] : selector_.PreviewTargets())
      if (EqualsNoCase(name, *planned)) id = n;
  }
  auto* pdf = id > 0 ? dynamic_cast<gen::PDFReportGenerator*>(targets_.Item(id)) : nullptr;
  if (!pdf) return;
  // As the output will be set up before it is written.
  pdf->Setup();
  window_.BeginOutputAhead(*pdf, pdf->FileAnsweredAhead());
}

std::string ReportFrame::OrderText() const {
  // The view lets appended order texts decide and the key only break their
  // ties; the records are to come in the key's order first, with the text
  // breaking ties, so the key's fields lead the text.
  if (spec_.sort_key.empty() || spec_.order_text.empty()) return spec_.order_text;
  int index = dict::FindFile(spec_.primary_file);
  if (index < 0) return spec_.order_text;
  const auto& schema = dict::SchemaOf(static_cast<std::size_t>(index));
  int key = schema ? schema->FindKey(spec_.sort_key) : -1;
  if (key < 0) return spec_.order_text;
  std::string text;
  for (const auto& c : schema->keys[static_cast<std::size_t>(key)].components) {
    const auto& field = schema->fields[c.field];
    std::string term = c.nocase ? "UPPER(" + field.label + ")" : field.label;
    text += (c.descending ? "-" : "+") + term + ",";
  }
  return text + spec_.order_text;
}

DesignChoiceSettings ReportFrame::DesignChoice() const {
  return {spec_.procedure,
          spec_.type_name,
          spec_.way,
          dict::INI.RememberDesign,
          spec_.remember_ignores_switch,
          std::string(dict::GLO::LocalINIFile.view())};
}

bool ReportFrame::ChooseTheDesign() {
  DesignFiles files{dict::Access::R_TYPES, dict::Access::R_DESIGN, dict::Access::R_STDDES};
  DesignChoiceSettings settings = DesignChoice();
  // A run that offers no list is unattended: it shows no message either.
  settings.unattended = !OffersDesignList();
  settings.install_type = &InstallShippedType;
  DesignPicker picker{
      settings.unattended ? std::function<void()>() : std::function<void()>(&shell::SELECTDESIGN),
      dict::GlobalRequest, dict::GlobalResponse};
  return ChooseDesign(files, settings, picker) == lvl::Benign;
}

void ReportFrame::DecideTaggedOnly() {
  if (spec_.tag_set == 0) return;
  tagged_only_ = dict::FstTag_PtrM(spec_.tag_set) != 0 ? 1 : 0;
  record_id_ = dict::FindFieldRef(spec_.record_id_field);
}

int ReportWindow::Ask() {
  if (f_.spec_.tag_set != 0 && dict::FstTag_PtrM(f_.spec_.tag_set) != 0) {
    f_.tagged_only_ = 1;
    f_.record_id_ = dict::FindFieldRef(f_.spec_.record_id_field);
  }
  f_.steps_->WindowAsks();
  f_.RunStarts();
  return classlib::ReportManager::Ask();
}

int ReportWindow::TakeEvent() {
  f_.highlighter_.TakeEvent();
  int level = classlib::ReportManager::TakeEvent();
  if (Event() == ui::event::User) component::vk_VisibleOnDesktop(0, 0, 0, 0, 1);
  if (Event() == ui::event::Sized && f_.spec_.borderless && f_.progress_) f_.borderless_.Place(*f_.progress_);
  f_.excel_automation_.TakeEvent("", "", 0, 0, 0);
  if (f_.spec_.word_target) f_.word_automation_.TakeEvent("", "", 0, 0, 0);
  return level;
}

int ReportWindow::TakeWindowEvent() {
  const int event = Event();
  TakeReportKey(*this, f_.errors_->GetProcedureName());
  // A paused window lets its timer pass without a record read.
  if (event == ui::event::Timer && f_.paused_) return lvl::Benign;
  if (event == ui::event::Timer && f_.steps_->TimerTaken()) return lvl::Benign;
  if (event == ui::event::CloseDown) {
    if (component::WE::CantCloseNow != 0) {
      component::WE::MustClose = 1;
      return lvl::Notify;
    }
    CancelAction = 0;
    Response = classlib::response::Cancelled;
  }
  if (event == ui::event::AlertKey) f_.steps_->KeyAlerted(ui::Keycode());
  int level = classlib::ReportManager::TakeWindowEvent();
  if (event == ui::event::OpenWindow) Post(ui::event::User);
  return level;
}

int ReportWindow::OpenReport() { return f_.OpenReportFrame(); }

int ReportFrame::OpenReportFrame() {
  report_open_ = 0;
  auto& printer = report::Printer::Default();
  printer.Set(kPrintMode, Value(3));
  report::Report& report = *report_;

  // The design and the paper are settled before the print engine opens:
  // the engine takes its page geometry once, at opening.
  steps_->PrepareReport();
  if (!spec_.user_design) {
    if (!design_loaded_) BindReportUses(report.controls);
    design_loaded_ = 1;
  } else if (!design_loaded_) {
    designer::RDREPORTSTART(dict::R_T.TypeName.clipped(), dict::R_D.DesignName.clipped(),
                            dict::R_D.DesignNumber);
    // A design that cannot be read (a damaged row, a control out of bounds)
    // is no design: the run prints nothing rather than a blank report.
    if (const auto runtime = designer::CurrentRuntime(); !runtime.problem.empty()) {
      errors_->Throw(lvl::Program, std::string(kLayoutNotFound) + "|" + runtime.problem);
      outcome_ = outcome::None;
      return lvl::Fatal;
    }
    FillFieldCatalogue();
    LoadTheDesign();
    design_loaded_ = 1;
  }
  if (loader_) loader_->BindImageControls();

  ApplyUnits(report, printer, dict::DEF.Units.view());
  BuildReport();
  if (!steps_->ReportFits()) {
    outcome_ = outcome::None;  // said why; not an empty run
    return lvl::Fatal;
  }

  if (batch_) batch_->Begin();
  int level = window_.classlib::ReportManager::OpenReport();
  if (level != lvl::Benign) {
    errors_->Throw(lvl::Program, spec_.procedure + ": " + window_.LastError());
    outcome_ = outcome::None;  // said why; not an empty run
    return lvl::Fatal;
  }
  report_open_ = 1;
  BeginOutputAhead();
  if (report.copies != printer.copies) report.copies = printer.copies;
  saved_print_setting_ = printer.Get(kPrintSetting);
  TranslateTexts(report.controls, ModuleTranslator());
  report.Set(0, kReportPrintProperty, Value(1));
  steps_->ReportOpened();
  return level;
}

int ReportFrame::LineCount(std::int32_t control) {
  if (control == 0 || !report_) return 0;
  auto* engine = window_.Engine();
  if (!engine || !report_->Find(control)) return 0;
  return engine->LineCount(control);
}

void ReportFrame::LoadTheDesign() {
  shell_ = std::make_unique<designer::ReportShell>(*report_);
  loader_ = std::make_unique<DesignLoader>(*report_, *shell_, fields_, images_, spec_.bands, special_names_);
  loader_->LoadDesign();
}

void ReportWindow::TakeNoRecords() { f_.TakeNoRecords(); }

// An empty run is reported by Kill, not here.
void ReportFrame::TakeNoRecords() {}

void ReportFrame::EndWithoutRecords() {
  window_.classlib::ReportManager::TakeNoRecords();
  no_records_ = true;
}

int ReportWindow::TakeAccepted() {
  if (const auto taken = f_.steps_->TakeAccepted()) return *taken;
  if (f_.spec_.pause_button != 0 && Field() == f_.spec_.pause_button) f_.TogglePause(f_.spec_.pause_button);
  return classlib::ReportManager::TakeAccepted();
}

void ReportFrame::HoldTimer() {
  if (!progress_) return;
  paused_timer_ = progress_->Timer();
  progress_->SetTimer(0);
  paused_ = 1;
}

void ReportFrame::TogglePause(int button) {
  if (!progress_) return;
  ui::Window& w = *progress_;
  if (paused_) {
    w.SetTimer(paused_timer_ > 0 ? paused_timer_ : 10);
    w.SetProp(button, ui::prop::Text, Value("&Pause"));
  } else {
    paused_timer_ = w.Timer();
    w.SetTimer(0);
    w.SetProp(button, ui::prop::Text, Value("&Restart"));
  }
  paused_ = paused_ ? 0 : 1;
}

int ReportWindow::TakeCloseEvent() {
  int level = classlib::ReportManager::TakeCloseEvent();
  f_.CloseEventOwn();
  return level;
}

int ReportWindow::Run(int number, int request) {
  if (const auto response = f_.steps_->RunPicker(number, request)) return *response;
  return classlib::ReportManager::Run(number, request);
}

int ReportWindow::AskPreview() { return f_.AskPreview(); }

void ReportFrame::ShowPages(wmf::PageList& queue) {
  selector_.ResetFailures();
  if (selector_.TARGETID != 0) {
    selector_.OutputPreviewPages(nullptr, false);
    dict::GlobalResponse = classlib::response::Completed;
  } else {
    dict::GlobalResponse =
        previewer::RPM_REPORTPREVIEW(queue, params_, &*report_, 0, 0, 1, kPreviewerTranslationFile, save_as_);
  }
  // An output that could not be written is not a completed run.
  if (selector_.Failures() != 0) dict::GlobalResponse = classlib::response::Cancelled;
  window_.Response = dict::GlobalResponse;
}

int ReportFrame::AskPreview() {
  ReportWindow& w = window_;
  // The last pages are finished first: a page that cannot be written (a full
  // disk) makes the run a failure, reported by the window, never a shorter
  // report sent on as complete.
  if (w.Response == classlib::response::Completed && report_open_ && !print_failed_) {
    steps_->RecordsDone();
    EndOfRecords();
    w.EndReport();
  }
  const bool failed = print_failed_ || w.Failed();
  if (failed) w.Response = classlib::response::Cancelled;
  if (w.Response == classlib::response::Completed) {
    progress_->SetProp(0, ui::prop::Width, Value(-100));
    progress_->SetProp(0, ui::prop::Height, Value(-100));
    outcome_ = outcome::None;
    if (w.PreviewQueue.empty()) {
      outcome_ = outcome::Empty;
      w.Response = classlib::response::Cancelled;
    } else if (batch_ && (batch_->BeforePreview(), batch_->Failed())) {
      // What the run wrote is not on disk: it did not complete.
      w.Response = classlib::response::Cancelled;
      w.FreePages();
    } else if (TakePages(w.PreviewQueue)) {
      w.DropOutputAhead();
      previewer::RPM_CLEANUPFILES(w.PreviewQueue);
      w.PreviewQueue.clear();
    } else if (!SetPreviewerFlags(params_, spec_.previewer)) {
      auto& printer = report::Printer::Default();
      if (printer.copies > static_cast<std::int16_t>(params_.LSICOPIES))
        params_.LSICOPIES = static_cast<std::int16_t>(printer.copies);
      // The previewer's own list of the pages (a number a page).
      wmf::PageList queue = w.PreviewQueue;
      ShowPages(queue);
      w.DropOutputAhead();
      previewer::RPM_CLEANUPFILES(queue);
      w.PreviewQueue.clear();
      if (w.Response == classlib::response::Completed) OutputCompleted();
    }
  } else {
    if (!w.PreviewQueue.empty() && outcome_ != outcome::Silent) outcome_ = outcome::Cancelled;
    // A run whose records could not be read has said why; it was not empty.
    if (process_.View() && process_.View()->Failed()) outcome_ = outcome::None;
    // Nor was a run that failed: its failure was reported when it happened.
    if (failed) outcome_ = outcome::None;
    // The pages of a run that did not complete are removed, not left behind.
    w.FreePages();
  }
  report_open_ = 0;
  return lvl::Benign;
}

void ReportFrame::RestoreProgressSize() {
  if (!progress_) return;
  progress_->SetProp(0, ui::prop::Width, saved_width_);
  progress_->SetProp(0, ui::prop::Height, saved_height_);
}

int ReportWindow::Kill() { return f_.KillFrame(); }

int ReportFrame::KillFrame() {
  ReportWindow& w = window_;
  if (w.Dead) return lvl::Benign;
  dict::GLO::LastProcedure = errors_->GetProcedureName();
  if (w.FilesOpened && spec_.user_design) {
    RememberDesign(dict::Access::R_DESIGN, DesignChoice(), w.Response);
  }
  if (batch_) batch_->Kill();
  window_frame_.Kill();
  int level = w.classlib::ReportManager::Kill();
  if (progress_ && progress_->IsOpen()) progress_->Close();

  // Criteria that no record meets end the run for a reason its caller must
  // learn, also where the run shows no message of its own.
  if (no_records_) ui::Session::Current().Reason(spec_.procedure + ": no record meets the criteria");
  if (!spec_.run_messages) {
  } else if (outcome_ == outcome::Empty && !no_records_) {
    // The notice is itself why nothing was written: the caller learns it.
    ui::Session::Current().Refusal(kReportEmpty, kNoticeCaption, ui::icon::Exclamation);
  } else if (outcome_ == outcome::Empty) {
    ui::Message(kReportEmpty, kNoticeCaption, ui::icon::Exclamation);
  } else if (outcome_ == outcome::Cancelled) {
    ui::Message(kReportCanceled, kNoticeCaption, ui::icon::Exclamation);
  }

  // The printer as it was before the call; a call that ended before Init
  // saved it leaves it untouched rather than writing back a blank device.
  auto& printer = report::Printer::Default();
  if (printer_saved_) {
    printer.device = saved_device_;
    printer.Set(kPrinterAppliedProperty, Value(0));
    printer.SetDeviceMode(saved_device_mode_);
    printer.device = saved_device_;  // a name longer than the device mode holds
    printer_saved_ = false;
  }

  if (level != lvl::Benign) return level;
  if (w.FilesOpened) {
    if (tagged_only_) dict::NEWTAG_PTRM(spec_.tag_set);
    // The view's walk ends before its files close. The rows it leaves in the
    // buffers are made whole only in the files its caller had open: on a
    // server each is a statement, and no one reads the row of a file the
    // run alone opened (or marked used) once it is over.
    process_.CloseToReopen();
    CloseFiles();
    if (primary_open_) {
      if (auto* primary = Primary()) primary->Close();
      primary_open_ = 0;
    }
    dict::Relate::CURRENCY.Close();
    dict::Relate::R_DESIGN.Close();
    dict::Relate::R_STDDES.Close();
    dict::Relate::R_TYPES.Close();
    dict::Relate::SYCONF.Close();
    process_.CompleteMembers(callers_files_);
    printer.Set(kPrintSetting, saved_print_setting_);
    w.FilesOpened = 0;
  }
  images_.Free();
  if (spec_.user_design) designer::RDREPORTEND();
  step_.Kill();
  errors_->SetProcedureName();
  if (dict::GLO::NONTHREADED.Unattended == 1 && w.Opened && progress_) progress_->DestroyAll();
  return lvl::Benign;
}

// ---------------------------------------------------------------------------
// RecordProcess

void RecordProcess::ApplyFilter() {
  if (data::View* view = View()) {
    if (f_.spec_.whole_records)
      view->ReadWholeRecords();
    else
      view->ReadFields(f_.FieldsTheRunReads());
    f_.read_design_ = dict::R_D.DesignNumber;
  }
  f_.steps_->ApplyWindowFilters();
  f_.ApplyOwnFilters(*this);
  if (!f_.spec_.company_prefix.empty())
    SetFilter(CompanyFilter(f_.spec_.company_prefix, dict::SY.MultiSite, dict::GLO::NONTHREADED.CompanyNo),
              filter_id::k1CompanyNoFilter);
  classlib::ProcessClass::ApplyFilter();
}

int RecordProcess::ValidateRecord() {
  if (int own = f_.ValidateOwn(); own != classlib::record::OK) return own;
  if (f_.tagged_only_) {
    const FieldRef& id = f_.record_id_;
    if (!id.valid() || dict::GetTag_PtrM(f_.spec_.tag_set, static_cast<std::int32_t>(id.Get().ToLong())) == 0)
      return classlib::record::Filtered;
  }
  return f_.steps_->FinalVerdict(classlib::ProcessClass::ValidateRecord());
}

int RecordProcess::TakeRecord() {
  int level = classlib::ProcessClass::TakeRecord();
  if (f_.steps_->RecordCounted()) return level;
  if (f_.print_failed_) return lvl::Fatal;
  try {
    f_.PrintRecord();
    if (f_.batch_) {
      f_.batch_->Printed();
      if (f_.batch_->Failed()) throw std::runtime_error("the run stopped after a failed commit");
    }
  } catch (const std::exception& e) {
    // A band that cannot be printed ends the run: what was printed so far is
    // not a complete report, so AskPreview treats the run as cancelled.
    f_.print_failed_ = true;
    // The window has reported what failed inside its engine.
    if (!f_.window_.Failed()) f_.errors_->Throw(lvl::Program, f_.spec_.procedure + ": " + e.what());
    f_.window_.Response = classlib::response::Cancelled;
    f_.window_.Post(ui::event::CloseWindow);
    return lvl::Fatal;
  }
  return level;
}

// ---------------------------------------------------------------------------

report::Report ReportFromResource(std::string_view resource, std::string_view name) {
  std::string_view text = FindResourceText(resource);
  if (text.empty()) throw report::StructureError("resource \"" + std::string(resource) + "\" not found");
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded())
    throw report::StructureError("resource \"" + std::string(resource) + "\" is malformed");
  if (j.contains("structures")) {
    for (const auto& s : j["structures"])
      if (s.value("kind", "") == "report" && EqualsNoCase(s.value("name", ""), name)) {
        report::Report r = report::Report::FromJson(s.dump());
        if (r.name.empty()) r.name = name;
        return r;
      }
    throw report::StructureError("report structure \"" + std::string(name) + "\" not in " +
                                 std::string(resource));
  }
  return report::Report::FromJson(text);
}

namespace {
// A label's hash alike for every text EqualsNoCase finds equal to it: its
// trailing blanks cut, each byte upper-cased.
std::size_t LabelHash(std::string_view label) {
  std::uint64_t h = 14695981039346656037ull;
  for (const char c : Clip(label)) h = (h ^ UpperCp1252(static_cast<unsigned char>(c))) * 1099511628211ull;
  return static_cast<std::size_t>(h ^ (h >> 29));
}
}  // namespace

void ReportFrame::AddLocal(std::string label, FieldRef ref) {
  locals_.emplace_back(std::move(label), ref);
  // At most half the slots taken: past that, twice as many, every
  // variable placed again.
  if (local_slots_.size() < locals_.size() * 2) {
    local_slots_.assign(std::max<std::size_t>(16, std::bit_ceil(locals_.size() * 2)), -1);
    for (std::size_t k = 0; k < locals_.size(); ++k) PlaceLocal(k);
  } else {
    PlaceLocal(locals_.size() - 1);
  }
}

void ReportFrame::PlaceLocal(std::size_t k) {
  // Of two variables of one label, the first is found.
  const std::size_t mask = local_slots_.size() - 1;
  for (std::size_t i = LabelHash(locals_[k].first) & mask;; i = (i + 1) & mask) {
    if (local_slots_[i] < 0) {
      local_slots_[i] = static_cast<int>(k);
      return;
    }
    if (EqualsNoCase(locals_[static_cast<std::size_t>(local_slots_[i])].first, locals_[k].first)) return;
  }
}

FieldRef ReportFrame::Local(std::string_view label) const {
  if (local_slots_.empty()) return {};
  const std::size_t mask = local_slots_.size() - 1;
  for (std::size_t i = LabelHash(label) & mask; local_slots_[i] >= 0; i = (i + 1) & mask) {
    const auto& [l, r] = locals_[static_cast<std::size_t>(local_slots_[i])];
    if (EqualsNoCase(l, label)) return r;
  }
  return {};
}

void ReportFrame::BindReportUses(std::vector<report::Control>& controls) {
  for (auto& c : controls) {
    if (!c.use.empty() && !c.ref.valid()) {
      FieldRef ref = Local(c.use);
      if (!ref.valid()) ref = dict::FindFieldRef(c.use);
      if (!ref.valid()) ref = dict::GlobalField(c.use);
      c.ref = ref;
    }
    BindReportUses(c.controls);
  }
}

}  // namespace tv::lib
