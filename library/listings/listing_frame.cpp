#include "library/listings/listing_frame.h"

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
namespace {

namespace dict = tv::dictionary;

inline constexpr int kBackspace = 8;

}  // namespace

// ---------------------------------------------------------------------------
// Designed lists

FrameSpec DesignedListDefaults(std::string procedure, std::string type_name, std::string primary_file,
                               std::string company_prefix, std::vector<std::string> catalogue_files) {
  FrameSpec s;
  s.procedure = procedure;
  s.type_name = std::move(type_name);
  s.way = DesignWay::Pick;
  s.bands = ShellBands{4, 1, 3, {2}};
  s.detail_band = 2;
  s.primary_file = std::move(primary_file);
  s.company_prefix = std::move(company_prefix);
  s.estimate = 500;
  s.sort_key = "CodeKey";
  s.previewer = NumberedPreviewer(procedure, {16, 0, 1, 128, 128, 114});
  s.printer_memory = true;
  s.output.pdf_subject = procedure;
  s.catalogue.leading = {"GLO:Date", "GLO:Time", "GLO:LoginUser", "SY:CompanyLogo", "SUser_:Signature"};
  for (auto& file : catalogue_files) s.catalogue.blocks.push_back({std::move(file), {}});
  return s;
}

FrameSpec DesignedListDefaults(std::string procedure, std::string type_name, std::string primary_file,
                               std::string company_prefix, const CatalogueSpec& catalogue) {
  FrameSpec s = DesignedListDefaults(std::move(procedure), std::move(type_name), std::move(primary_file),
                                     std::move(company_prefix), std::vector<std::string>{});
  s.catalogue = catalogue;
  return s;
}

// ---------------------------------------------------------------------------
// ListingFrame

namespace {

// The frame's spec with each composed header's fields added to the reads of
// the sorts it heads, and without the total band an unattended run leaves out.
FrameSpec PreparedFrame(ListingSpec& spec, std::string_view request) {
  if (spec.criteria) {
    for (auto& sort : spec.criteria->sorts)
      for (const auto& c : spec.composed)
        if (sort.label == c.use)
          sort.label_reads.insert(sort.label_reads.end(), c.parts.begin(), c.parts.end());
    if (spec.interactive_total && spec.unattended)
      if (auto group = RequestFromBytes(request); group && group->AUTOMATED == 1)
        spec.criteria->total_band = 0;
  }
  return std::move(spec.frame);
}

}  // namespace

ListingFrame::ListingFrame(ListingSpec spec, std::string_view request)
    : ReportFrame(PreparedFrame(spec, request)),
      profile_(std::move(spec.unattended)),
      takes_handed_query_(spec.takes_handed_query),
      counting_pass_(spec.counting_pass),
      needs_tags_(spec.needs_tags),
      tagged_selection_(spec.tagged_selection),
      relate_files_(std::move(spec.relate_files)),
      use_files_(std::move(spec.use_files)),
      query_use_(std::move(spec.query_use)),
      print_date_(std::move(spec.print_date)),
      print_time_(std::move(spec.print_time)) {
  UseWindowSteps(*this);
  // The criteria window's tables.
  criteria_.tables = std::move(spec.criteria);
  criteria_.filters = std::move(spec.filters);
  criteria_.table_items = std::move(spec.table_items);
  criteria_.ends_today = spec.ends_today;
  criteria_.choices = std::move(spec.choices);
  criteria_.enabling = std::move(spec.enabling);
  criteria_.tag_tests = std::move(spec.tag_tests);
  criteria_.tag_counts.assign(criteria_.tag_tests.size(), 0);
  criteria_.composed = std::move(spec.composed);
  criteria_.tag_list = std::move(spec.tag_list);
  criteria_.tag_list_order = std::move(spec.tag_list_order);
  criteria_.list_options = std::move(spec.list_options);
  criteria_.resize_rows = std::move(spec.resize);
  DeclareFrameVariables(spec);
  for (auto& v : spec.variables) {
    auto& block = variables_.emplace_back(std::make_unique<std::byte[]>(v.size));
    std::memset(block.get(), 0, v.size);
    const FieldRef ref{block.get(), v.kind, v.places, v.digits, v.size};
    if (!v.initial.empty()) {
      if (v.kind == Kind::CString || v.kind == Kind::String)
        ref.Set(Value(v.initial));
      else
        ref.Set(Value(static_cast<std::int64_t>(std::stoll(v.initial))));
    } else if (v.kind == Kind::String) {
      ref.Set(Value(std::string()));
    }
    AddLocal(std::move(v.label), ref);
  }
  if (auto group = RequestFromBytes(request)) request_ = *group;
  unattended_ = profile_.has_value() && request_.AUTOMATED == 1;
}

void ListingFrame::DeclareFrameVariables(ListingSpec& spec) {
  auto declare = [&spec](const std::string& label, ListingVariable variable) {
    if (label.empty()) return;
    for (const ListingVariable& v : spec.variables)
      if (EqualsNoCase(v.label, label)) return;
    spec.variables.push_back(std::move(variable));
  };
  // The frame's settings are the base's by now.
  const FrameSpec& frame = Spec();
  if (const auto& c = criteria_.tables) {
    declare(c->sort_use, ListingVariable::Padded(c->sort_use, 20));
    declare(c->subtotals_use, ListingVariable::Byte(c->subtotals_use, "1"));
    declare(c->summary_use, ListingVariable::Byte(c->summary_use));
    declare(c->group_label_use, ListingVariable::Text(c->group_label_use, 101));
  }
  if (!frame.user_design) {
    declare(print_date_, ListingVariable::Date(print_date_));
    declare(print_time_, ListingVariable::Time(print_time_));
  }
}

ListingFrame::~ListingFrame() {
  criteria_.tag_browse.reset();
  criteria_.tag_view.reset();
  // The print destination the caller had.
  if (saved_print_mode_) dict::GLO::THREADED.PrintMode = *saved_print_mode_;
}

std::string ListingFrame::Run() {
  path_.clear();
  // An interactive run answers the name an unattended one would have
  // written to, taken as it starts; it writes nothing there itself.
  std::string named;
  if (profile_ && !unattended_ && request_.FILENAME.clipped().empty() &&
      Clip(dict::INI.DocumentsFolder.view()).size() + 1 < sizeof dict::INI.DocumentsFolder.bytes)
    named =
        UnattendedPath(request_, *profile_, dict::INI.DocumentsFolder.view(), Today(), Clock()).value_or("");
  ReportFrame::Run();
  if (!unattended_) return named;
  // The name this run took and wrote no PDF under is given back.
  if (!reserved_.empty() && path_ != reserved_) {
    std::error_code ec;
    if (std::filesystem::file_size(os::Resolve(reserved_), ec) == 0 && !ec) os::RemoveFile(reserved_);
  }
  reserved_.clear();
  return path_;
}

int ListingFrame::BeforeFiles() {
  if (criteria_.tables && criteria_.tables->query) {
    // The wizard's fields are loaded before the data files open.
    criteria_.query = std::make_unique<QueryStep>(*criteria_.tables->query, Spec().procedure, &Errors());
    criteria_.query->Start();
  }
  counted_ = 0;
  counting_ = counting_pass_ ? Counting::Due : Counting::Off;
  if (needs_tags_ != 0 && dict::FstTag_PtrM(needs_tags_) == 0) {
    ui::Message("No tags found!  Aborting...");
    return level::Cancel;
  }
  if (takes_handed_query_) {
    // Taken once: the next call runs without it unless it is handed over again.
    const std::string handed(Trim(dict::GLO::THREADED.Query.view()));
    dict::GLO::THREADED.Query = "";
    if (criteria_.query && !handed.empty()) {
      // Checked before anything is read or written: a query that cannot
      // select what its caller meant would run the report over other records.
      if (const std::string why = criteria_.query->Refusal(handed); !why.empty()) {
        ui::Session::Current().Refusal("The query handed to this report cannot be used: " + why + ".",
                                       Spec().procedure, "Exclamation");
        return level::Cancel;
      }
      criteria_.query->SetQuery(handed, "");
    }
  }
  return ReportFrame::BeforeFiles();
}

std::vector<FieldRef> ListingFrame::FieldsTheRunReads() const {
  std::vector<FieldRef> used = ReportFrame::FieldsTheRunReads();
  // Each record's tag tests (ValidateOwn).
  for (const TagTest& t : criteria_.tag_tests)
    if (FieldRef r = dict::FindFieldRef(t.id_field); r.valid()) used.push_back(r);
  if (!criteria_.tables) return used;
  if (!criteria_.tables->option_field.empty())
    if (FieldRef r = dict::FindFieldRef(criteria_.tables->option_field); r.valid()) used.push_back(r);
  if (!criteria_.tables->job_type_field.empty())
    if (FieldRef r = dict::FindFieldRef(criteria_.tables->job_type_field); r.valid()) used.push_back(r);
  if (const SortRow* sort = ChosenSort()) {
    for (const std::string* label : {&sort->group_field, &sort->label})
      if (!label->empty() && !Local(*label).valid())
        if (FieldRef r = dict::FindFieldRef(*label); r.valid()) used.push_back(r);
    for (const auto& label : sort->label_reads)
      if (FieldRef r = dict::FindFieldRef(label); r.valid()) used.push_back(r);
  }
  return used;
}

bool ListingFrame::RecordCounted() {
  if (counting_ != Counting::Running) return false;
  ++counted_;
  CountStep();
  return true;
}

bool ListingFrame::TimerTaken() {
  // A run that ended in its counting pass reads nothing more while its
  // window closes: the printing pass never starts.
  if (counting_ == Counting::Stopped) return true;
  if (counting_ != Counting::Due && counting_ != Counting::Running) return false;
  if (!ProgressWindow() || ProgressWindow()->Timer() <= 0) return false;
  auto stop = [this] {
    Process().Reset();
    counting_ = Counting::Stopped;
    if (Window().Response != classlib::response::Cancelled) {
      Window().Response = classlib::response::Cancelled;
      Window().Post(ui::event::CloseWindow);
    }
    return true;
  };
  if (Window().Response == classlib::response::Cancelled) return stop();
  if (counting_ == Counting::Due) {
    counting_ = Counting::Running;
    if (Process().Start() != level::Benign) return stop();
  }
  switch (Process().Run(Window().RecordsPerCycle)) {
    case classlib::ProcessClass::State::More:
      break;
    case classlib::ProcessClass::State::Done:
      // The printing pass starts on the next timer event, from the first
      // record and with the progress back at nought.
      Process().Reset();
      counting_ = Counting::Done;
      break;
    case classlib::ProcessClass::State::Failed:
      return stop();
  }
  return true;
}

bool ListingFrame::ReportFits() {
  // The first position is one of the first sheet's labels: the positions
  // before it are left blank on that sheet only, never page after page.
  if (first_label_ > 1) {
    const report::Control* label = Structure()->Find(Spec().detail_band);
    const std::int32_t per_sheet = label && label->h > 0 ? std::max(Structure()->h / label->h, 1) : 1;
    if (first_label_ > per_sheet) {
      Errors().Throw(level::Program, Spec().procedure + ": the first label position " +
                                         std::to_string(first_label_) + " is beyond the sheet's " +
                                         std::to_string(per_sheet) + " labels");
      return false;
    }
  }
  return true;
}

namespace {
// The visible controls of the bands below, hidden; each one's address kept
// so that exactly these are shown again.
void HideVisible(std::vector<report::Control>& controls, std::vector<report::Control*>& hidden) {
  for (auto& c : controls) {
    if (c.IsBand() || c.type == report::ControlType::Break) {
      HideVisible(c.controls, hidden);
    } else if (!c.hidden) {
      c.hidden = true;
      hidden.push_back(&c);
    }
  }
}
}  // namespace

void ListingFrame::ReportOpened() {
  const std::int32_t count = first_label_ - 1;
  if (count <= 0 || !Structure()) return;
  // Only what was visible is hidden and shown again: a control the design
  // keeps hidden stays hidden on the labels that follow.
  std::vector<report::Control*> hidden;
  HideVisible(Structure()->controls, hidden);
  PrintBandTimes(Spec().detail_band, count);
  for (auto* c : hidden) c->hidden = false;
}

ListingFrame::KindFileSet ListingFrame::KindFileManagers() const {
  // The names were held to the dictionary as the library loaded; a spec
  // built otherwise (a test's) opens what it names that is there.
  KindFileSet out;
  for (const auto& f : relate_files_)
    if (auto* rm = dict::FindRelationManager(f)) out.relations.push_back(rm);
  for (const auto& f : use_files_)
    if (auto* fm = dict::FindFileManager(f)) out.files.push_back(fm);
  return out;
}

std::vector<const data::Schema*> ListingFrame::KindSchemas() const {
  const KindFileSet kind = KindFileManagers();
  return classlib::RelationManager::SchemasToOpen(kind.relations, kind.files);
}

void ListingFrame::OpenFiles() {
  // On a server the files are checked in one question first.
  const KindFileSet kind = KindFileManagers();
  classlib::RelationManager::CheckAhead(kind.relations, kind.files);
  for (auto* rm : kind.relations) rm->Open();
  for (auto* fm : kind.files) fm->UseFile();
}

void ListingFrame::CloseFiles() {
  if (tagged_copy_ && tagged_selection_->release) tagset::ReleaseTaggedDocuments(*tagged_copy_);
  for (auto f = relate_files_.rbegin(); f != relate_files_.rend(); ++f)
    if (auto* rm = dict::FindRelationManager(*f)) rm->Close();
}

void ListingFrame::PrintRecord() {
  // The window's variables are all bound once the procedure is built: look
  // them up by name once, not for every record.
  if (!record_refs_) record_refs_ = RecordRefs{Local(query_use_), Local(print_date_), Local(print_time_)};
  const RecordRefs& refs = *record_refs_;
  if (criteria_.query && refs.query.valid()) refs.query.Set(Value(criteria_.query->Description()));
  if (refs.date.valid() && refs.date.Get().ToLong() == 0) {
    refs.date.Set(Value(std::int64_t{Today()}));
    if (refs.time.valid()) refs.time.Set(Value(std::int64_t{Clock()}));
  }
  for (const auto& c : criteria_.composing) {
    std::string text;
    for (std::size_t i = 0; i < c.parts.size(); ++i) {
      if (i) text += *c.separator;
      text += Clip(c.parts[i].Get().ToString());
    }
    c.target.Set(Value(std::move(text)));
  }
  RecordStep();
  CriteriaRecord();
  ReportFrame::PrintRecord();
}

namespace {

// The criteria window's tag list: the procedure's own test follows the
// list's filter.
class FrameTagList final : public TagList {
 public:
  explicit FrameTagList(std::function<int()> test) : test_(std::move(test)) {}
  int ValidateRecord() override { return test_(); }

 private:
  std::function<int()> test_;
};

// Tags every record of `code` in the current company (or in none); answers
// how many it tagged.
int TagRequested(const RequestTag& t, const std::string& code) {
  auto* fm = dict::FindFileManager(t.file);
  const FieldRef code_field = dict::FindFieldRef(t.code);
  const FieldRef id_field = dict::FindFieldRef(t.id);
  if (fm == nullptr || !code_field.valid() || !id_field.valid()) return 0;
  const std::string prefix = t.code.substr(0, t.code.find(':'));
  const FieldRef company = dict::FindFieldRef(prefix + ":CompanyNo");
  const std::int64_t current = dict::SY.MultiSite == 1 ? std::int64_t{dict::GLO::NONTHREADED.CompanyNo} : 0;
  fm->UseFile();
  fm->Clear();
  code_field.Set(Value(code));
  int tagged = 0;
  const int key = fm->Schema().FindKey(t.key);
  if (key < 0 || fm->SetKeyFrom(classlib::KeyRef{t.file, key}) != 0) return 0;
  while (fm->Next() == 0 && EqualsNoCase(Trim(code_field.Get().ToString()), code)) {
    const std::int64_t owner = company.valid() ? company.Get().ToLong() : 0;
    if (current != 0 && owner != 0 && owner != current) continue;
    dict::SetTag_PtrM(t.set, static_cast<std::int32_t>(id_field.Get().ToLong()));
    ++tagged;
  }
  return tagged;
}

}  // namespace

void ListingFrame::CriteriaReady() {
  if (criteria_.ends_today && criteria_.tables)
    if (FieldRef t = Local(criteria_.tables->range_to); t.valid()) t.Set(Value(std::int64_t{Today()}));
  if (ProgressWindow())
    for (const auto& c : criteria_.choices) ProgressWindow()->SetRows(c.control, c.rows);
  for (const auto& choice : criteria_.enabling) ApplyChoice(choice);
  if (!criteria_.resize_rows.empty() && ProgressWindow()) {
    criteria_.resize.Init(ProgressWindow(), [this] { Window().Reset(); });
    for (const auto& row : criteria_.resize_rows)
      for (const int control : row.controls) criteria_.resize.SetStrategy(control, row.factors);
    criteria_.resize.SetPosition("Center", "Center");
  }
  classlib::FileManager* tag_file =
      criteria_.tag_list ? dict::FindFileManager(criteria_.tag_list->file) : nullptr;
  if (tag_file && ProgressWindow()) {
    // Every call starts with nothing tagged, unless the caller's selection
    // is the one the run prints.
    if (!criteria_.tag_list->keeps_caller_tags) dict::NEWTAG_PTRM(criteria_.tag_list->set);
    criteria_.tag_view = std::make_unique<data::View>(tag_file->File());
    criteria_.tag_browse = std::make_unique<FrameTagList>([this] { return TagListTest(); });
    TagList& b = *criteria_.tag_browse;
    b.Init(ProgressWindow(), criteria_.tag_list->control, criteria_.tag_view.get());
    // Read again as each criterion changes, and mostly never looked at
    // before the run prints: read once, when it is.
    b.defer_reads = true;
    const int mark = b.AddField("");
    for (const auto& column : criteria_.tag_list->columns) b.AddField(column);
    b.SetIdField(criteria_.tag_list->id_field);
    b.SetTagMark(criteria_.tag_list->set, TagMark::Star, mark);
    b.AddOrder(criteria_.tag_list->key, criteria_.tag_list_order);
    for (const auto& [key, order] : criteria_.tag_list->more_orders) b.AddOrder(key, order);
    if (!criteria_.tag_list->filter.empty()) b.SetFilter(criteria_.tag_list->filter);
    // The list reads what it shows, its ids and what its test reads (its
    // filter's and order's fields the view adds), not whole records: on a
    // server each row it reads crosses the wire.
    std::vector<FieldRef> shown;
    for (const auto* labels : {&criteria_.tag_list->columns, &criteria_.tag_list->test_reads})
      for (const auto& label : *labels)
        if (FieldRef r = dict::FindFieldRef(label); r.valid()) shown.push_back(r);
    if (FieldRef id = dict::FindFieldRef(criteria_.tag_list->id_field); id.valid()) shown.push_back(id);
    criteria_.tag_view->ReadFields(std::move(shown));
    RereadTagList();
    for (const int k : {ui::key::Shift, ui::key::Ctrl, ui::key::Ctrl + ui::key::Space,
                        ui::key::Ctrl + kBackspace, ui::key::Ctrl + 'A'})
      ProgressWindow()->Alert(k);
  }
  if (!unattended_ || !ProgressWindow()) return;
  ui::Window& w = *ProgressWindow();
  w.Hide(0);
  saved_print_mode_ = dict::GLO::THREADED.PrintMode;
  dict::GLO::THREADED.PrintMode = 2;  // no printer dialog

  // A documents folder that fills its field may have been cut on reading:
  // a cut folder is another folder, never written into.
  const bool whole =
      Clip(dict::INI.DocumentsFolder.view()).size() + 1 < sizeof dict::INI.DocumentsFolder.bytes;
  const auto path =
      whole ? UnattendedPath(request_, *profile_, dict::INI.DocumentsFolder.view(), Today(), Clock(), true)
            : std::nullopt;
  if (path && request_.FILENAME.clipped().empty()) reserved_ = *path;
  // A hidden window has nobody to answer a box: the caller learns why the
  // run ends without a file from one line, and the run ends as cancelled.
  auto refuse = [&](const std::string& why) {
    ui::Session::Current().Reason(Spec().procedure + ": " + why);
    Window().Response = classlib::response::Cancelled;
    Window().Post(ui::event::CloseWindow);
  };
  if (!whole) {
    refuse("the documents folder " + std::string(Clip(dict::INI.DocumentsFolder.view())) +
           " fills its field and may have been cut: give a shorter one.");
    return;
  }
  if (!path) {
    refuse("the file " + std::string(request_.FILENAME.clipped()) + " is not in the documents folder.");
    return;
  }
  // The documents folder may be the data folder: a name there, in any letter
  // case the writer would resolve it to, never puts the listing over the
  // database or a settings file.
  if (const std::string kept = os::KeptFileRefusal(os::Resolve(*path)); !kept.empty()) {
    refuse(kept);
    return;
  }
  for (const auto& c : profile_->criteria) {
    const FieldRef ref = Local(c.use);
    if (!ref.valid()) continue;
    const Value value = RequestValue(request_, c.field);
    // A code cut to its variable's size could name another record.
    if ((ref.kind == Kind::CString && value.ToString().size() + 1 > ref.size) ||
        (ref.kind == Kind::String && value.ToString().size() > ref.size)) {
      refuse(c.field + " " + value.ToString() + " is longer than the " +
             std::to_string(ref.size - (ref.kind == Kind::CString)) + " characters it may hold.");
      return;
    }
    ref.Set(value);
  }
  for (const auto& t : profile_->tags) {
    const std::string code = RequestValue(request_, t.field).ToString();
    if (code.empty()) continue;
    if (TagRequested(t, code) == 0) {
      refuse("the " + t.what + " " + code + " named by " + t.field + " is not known: nothing is listed.");
      return;
    }
  }
  path_ = *path;
  for (const auto& [use, value] : profile_->fixed)
    if (FieldRef ref = Local(use); ref.valid()) ref.Set(Value(value));
  const auto& c = *criteria_.tables;
  if (!profile_->job_type_field.empty() && c.job_type_set != 0) {
    const std::string code = RequestValue(request_, profile_->job_type_field).ToString();
    if (!code.empty()) {
      dict::Access::JOBTYPE.UseFile();
      dict::TYP.JobType = code;
      if (dict::Access::JOBTYPE.TryFetch(dict::TYP_JobTypeKey) == 0) {
        dict::SetTag_PtrM(c.job_type_set, dict::TYP.JobTypeID);
        Local(c.job_type_count).Set(Value(std::int64_t{dict::CNTTAG_PTRM(c.job_type_set)}));
      }
    }
  }
  w.Display();
  if (c.starts_paused && c.start_button) Window().Post(ui::event::Accepted, c.start_button);
}

bool ListingFrame::TakePages(const wmf::PageList& page_list) {
  if (!unattended_) return false;
  const std::vector<std::string> pages(page_list.begin(), page_list.end());
  const report::Report& report = *Structure();
  output::ReportPdfWriter writer;
  const auto size = report.PageSize();
  os::MakeFolders(os::FolderOf(path_));
  const output::PagesPdfResult result = output::WritePagesPdf(
      writer, pages,
      {.landscape = report.landscape,
       .folder = dict::INI.DocumentsFolder.view(),
       .path = path_,
       .preset = {std::string(request_.DESCRIPTION.clipped()),
                  "Report",
                  {static_cast<std::int16_t>(report.paper), 0, size.width, size.height, report.landscape}}});
  const bool written = result.written;
  if (!written) {
    // The caller gets no path for a PDF that was not written, and the run
    // fails aloud: a notice alone would end an unattended run as if it had
    // written its file.
    Errors().Throw(level::Program, result.failure);  // captioned with the procedure
    path_.clear();
  } else {
    // The file as written: a name given without an extension gains ".pdf".
    path_ = result.file;
  }
  // A caller that reads only the answer must not take a run without its
  // file for a completed one.
  const int answer = written ? classlib::response::Completed : classlib::response::Cancelled;
  dict::GlobalResponse = answer;
  Window().Response = answer;
  if (written) OutputCompleted();
  return true;
}

bool ListingFrame::WriteTogether(const std::vector<std::string>& files,
                                 const std::function<std::string()>& writes) {
  std::vector<classlib::FileManager*> managers;
  for (const auto& f : files)
    if (auto* fm = dict::FindFileManager(f)) managers.push_back(fm);
  // Inside a caller's transaction the writes are the caller's to commit.
  const bool own = !classlib::InTransaction();
  // Another client's writes are waited for as long as any write of the run
  // waits for them (the database's own bound), not given up on at once.
  std::chrono::milliseconds wait = std::chrono::seconds(1);
  if (!managers.empty() && managers.front()->Connect(false) == level::Benign)
    if (const auto& db = managers.front()->File().shared_database()) wait = std::max(wait, db->BusyTimeout());
  if (own && classlib::Logout(wait, managers) != 0) {
    const std::string why = classlib::ErrorMessage();
    classlib::Rollback();
    Errors().Throw(level::Program, Spec().procedure + ": nothing was written: " + why);
    return false;
  }
  std::string why = writes();
  if (why.empty() && own && classlib::Commit() != 0)
    why = "the changes could not be committed: " + classlib::ErrorText();
  if (why.empty()) return true;
  if (own) classlib::Rollback();
  Errors().Throw(level::Program, Spec().procedure + ": " + why + "; nothing was written.");
  return false;
}

int ListingFrame::ValidateOwn() {
  for (std::size_t i = 0; i < criteria_.tag_tests.size(); ++i) {
    const TagTest& t = criteria_.tag_tests[i];
    const bool active = t.from_close ? criteria_.tag_counts[i] != 0 : dict::CNTTAG_PTRM(t.set) != 0;
    if (!active) continue;
    const FieldRef id = dict::FindFieldRef(t.id_field);
    const std::int64_t value = id.valid() ? id.Get().ToLong() : 0;
    if (value == 0 || dict::GetTag_PtrM(t.set, static_cast<std::int32_t>(value)) == 0)
      return classlib::record::Filtered;
  }
  return RecordTest();
}

void ListingFrame::KeyAlerted(int keycode) {
  if (!criteria_.tag_browse) return;
  TagList& b = *criteria_.tag_browse;
  const int row = b.Selected();
  if (keycode == ui::key::Shift || keycode == ui::key::Ctrl) {
    criteria_.armed_modifier = keycode;
  } else if (keycode == ui::key::Ctrl + ui::key::Space) {
    if (row > 0) b.ReverseTags(row);
  } else if (keycode == ui::key::Ctrl + kBackspace) {
    b.ClearTags();
    RereadTagList();
  } else if (keycode == ui::key::Ctrl + 'A') {
    if (!b.TagAll()) RereadTagList();
  }
}

void ListingFrame::RereadTagList() {
  if (criteria_.tag_browse) criteria_.tag_browse->SetSort(TagListOrder(), 1);
}

void ListingFrame::CloseEventOwn() {
  if (criteria_.tables && !unattended_) SaveCriteria();
  if (criteria_.tag_list && criteria_.tag_list->empty_on_close) dict::NEWTAG_PTRM(criteria_.tag_list->set);
}

std::string ListingFrame::OptionField(const ListOptionLookup& row) const {
  if (!row.switch_use.empty())
    if (const FieldRef s = Local(row.switch_use); s.valid() && Trim(s.Get().ToString()) == row.switch_value)
      return row.switch_field_name;
  return row.field_name;
}

namespace {

// Whether `value` is one of the list options of `field`.
bool IsListOption(std::string_view field, std::string_view value) {
  auto& fm = dict::Access::LISTOPTIONS;
  fm.UseFile();
  fm.Clear();
  dict::LST.FieldName = std::string(field);
  if (fm.SetKeyFrom(dict::LST_FieldNameKey) != 0) return false;
  while (fm.Next() == 0 && Trim(dict::LST.FieldName.view()) == field)
    if (EqualsNoCase(Trim(dict::LST.Selection.view()), Trim(value))) return true;
  return false;
}

}  // namespace

void ListingFrame::ApplyChoice(const EnablingChoice& choice) {
  if (!ProgressWindow()) return;
  for (const auto& [control, use] : choice.entries)
    if (FieldRef entry = Local(use); entry.valid()) {
      entry.Set(Value(std::string()));
      ProgressWindow()->Display(control);
    }
  const FieldRef value = Local(choice.use);
  const std::string chosen = value.valid() ? Upper(Trim(value.Get().ToString())) : std::string();
  const std::vector<int>* on = nullptr;
  for (const auto& [v, controls] : choice.enables)
    if (v == chosen) on = &controls;
  for (const int control : choice.controls)
    ProgressWindow()->Enable(control, on && std::find(on->begin(), on->end(), control) != on->end());
}

void ListingFrame::CriteriaButton(int field) {
  for (const auto& choice : criteria_.enabling)
    if (field == choice.control) {
      Window().Update();
      ApplyChoice(choice);
      return;
    }
  for (const auto& row : criteria_.list_options) {
    if (field != row.entry && field != row.button) continue;
    const FieldRef entry = Local(row.use);
    if (!entry.valid() || !ProgressWindow()) return;
    if (field == row.button) Window().Update();
    const std::string typed(Trim(entry.Get().ToString()));
    const std::string option_field = OptionField(row);
    // A blank entry sets no filter; a typed option stands.
    if (field == row.entry && (typed.empty() || IsListOption(option_field, typed))) return;
    dict::Access::LISTOPTIONS.UseFile();
    dict::Access::LISTOPTIONS.Clear();
    dict::LST.FieldName = option_field;
    dict::GlobalRequest = classlib::request::Select;
    shell::SELECTLISTOPTION(option_field);
    if (dict::GlobalResponse == classlib::response::Completed) {
      entry.Set(Value(std::string(Trim(dict::LST.Selection.view()))));
      ProgressWindow()->Display(row.entry);
    } else if (field == row.entry) {
      ProgressWindow()->Select(row.entry);
    }
    Window().Reset(true);
    return;
  }
  if (criteria_.tag_browse && field != 0 &&
      (field == criteria_.tag_list->tag_button || field == criteria_.tag_list->untag_button ||
       field == criteria_.tag_list->tag_all_button || field == criteria_.tag_list->untag_all_button)) {
    TagList& b = *criteria_.tag_browse;
    Window().Update();
    if (field == criteria_.tag_list->tag_all_button) {
      if (!b.TagAll()) RereadTagList();
    } else if (field == criteria_.tag_list->untag_all_button) {
      b.ClearTags();
      RereadTagList();
    } else if (const int row = b.Selected(); row > 0) {
      b.TagRow(row, field == criteria_.tag_list->tag_button);
      if (row < b.Rows()) b.Select(row + 1);
    }
    return;
  }
  if (criteria_.tag_browse && field == criteria_.tag_list->control) {
    TagList& b = *criteria_.tag_browse;
    const int row = static_cast<int>(ProgressWindow()->Prop(field, ui::prop::Selected).ToLong());
    const int modifier = std::exchange(criteria_.armed_modifier, 0);
    if (row < 1 || row > b.Rows()) return;
    if (modifier == ui::key::Shift)
      b.TagByClick(row);
    else if (modifier == ui::key::Ctrl)
      b.ReverseTags(row);
    else
      b.TagClickedRow(row);
    return;
  }
  for (std::size_t i = 0; i < criteria_.tag_tests.size(); ++i) {
    const TagTest& t = criteria_.tag_tests[i];
    if (t.button == 0 || field != t.button) continue;
    Window().Update();
    dict::GlobalRequest = classlib::request::Select;
    shell::RunSelectList(t.picker);
    if (!t.pick_file.empty()) {
      if (dict::GlobalResponse == classlib::response::Completed) {
        const FieldRef id = dict::FindFieldRef(t.id_field);
        const std::int64_t value = id.valid() ? id.Get().ToLong() : 0;
        if (dict::CNTTAG_PTRM(t.set) == 0 && value != 0)
          dict::SetTag_PtrM(t.set, static_cast<std::int32_t>(value));
      } else {
        dict::NEWTAG_PTRM(t.set);
        if (auto* fm = dict::FindFileManager(t.pick_file)) fm->Clear();
      }
      dict::GlobalResponse = 0;
    }
    criteria_.tag_counts[i] = dict::CNTTAG_PTRM(t.set);
    Window().Reset();
    return;
  }
  if (!criteria_.table_items || field != criteria_.table_items->button) return;
  Window().Update();
  // The group starts from the same values on every call.
  auto group = estimating::EnquiryTableItems(criteria_.table_items->type);
  if (!criteria_.table_items->stock_type.empty()) {
    group.STOCKONLY = 1;
    group.STOCKTYPE = criteria_.table_items->stock_type;
  }
  dict::GlobalRequest = classlib::request::Select;
  estimating::SELECTTABLEITEM(estimating::TableItemBytes(group));
  Window().Reset();
}

void ListingFrame::ApplyOwnFilters(classlib::ProcessClass& /*process*/) {
  // Headers the chosen sort does not show are not composed in this run.
  criteria_.composing.clear();
  const SortRow* sort = ChosenSort();
  for (const auto& c : criteria_.composed) {
    if (!sort || sort->label != c.use) continue;
    CriteriaWindow::Composing k{Local(c.use), {}, &c.separator};
    for (const auto& part : c.parts) k.parts.push_back(dict::FindFieldRef(part));
    if (k.target.valid()) criteria_.composing.push_back(std::move(k));
  }
  for (const auto& f : criteria_.filters) {
    const FieldRef ref = Local(f.use);
    const bool set = ref.valid() && FilterApplies(f, ref.Get().ToString());
    Process().SetFilter(set ? f.text : std::string(), f.id);
  }
}

void ListingFrame::TakeNoRecords() {
  // A criteria window leaves the empty run to the report manager, which
  // ends it cancelled.
  if (criteria_.tables) EndWithoutRecords();
  if (!unattended_) return;
  // Nothing was written under the path, so nothing is removed: a file
  // already there is the caller's, not this run's.
  path_.clear();
  Window().Response = classlib::response::Cancelled;
  dict::GlobalResponse = classlib::response::Cancelled;
}

int ListingFrame::InitOwn() {
  if (tagged_selection_ && !CopyTaggedSelection()) {
    // The run never starts: its caller hears "cancelled".
    Window().Response = classlib::response::Cancelled;
    return level::Fatal;
  }
  return ReportFrame::InitOwn();
}

bool ListingFrame::CopyTaggedSelection() {
  const std::optional<tagset::TaggedCopy> rule = tagset::FindTaggedCopy(Spec().procedure);
  if (!rule) {
    ui::Session::Current().Refusal("No tag-copy rule is stated for " + Spec().procedure + ".",
                                   Spec().procedure, ui::icon::Exclamation);
    return false;
  }
  tagged_copy_ = *rule;
  if (tagged_selection_->keep_tags) tagged_copy_->empty_memory_set = false;
  selection_tagged_ = dict::CNTTAG_PTRM(tagged_copy_->memory_set);
  selection_copied_ = tagset::CopyTaggedDocuments(*tagged_copy_, Process());
  EstimateRecords(selection_copied_);
  return true;
}

void ListingFrame::EmptyCallerTags() {
  if (tagged_copy_) dict::NEWTAG_PTRM(tagged_copy_->memory_set);
}

}  // namespace tv::lib
