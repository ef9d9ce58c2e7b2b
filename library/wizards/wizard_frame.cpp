#include "library/wizards/wizard_frame.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/registry.h"
#include "platform/classlib/error_class.h"
#include "platform/classlib/process.h"
#include "platform/core/control_text.h"
#include "platform/core/picture.h"
#include "platform/core/strfun.h"
#include "platform/data/view.h"
#include "platform/report/current_target.h"
#include "platform/report/engine.h"
#include "platform/report/printer.h"
#include "platform/ui/codes.h"
#include "platform/ui/session.h"
#include "platform/wmf/fonts.h"

namespace tv::lib {

namespace {

namespace dict = tv::dictionary;
namespace rw = tv::reportwizard;
namespace lvl = tv::level;

// The frame as the wizard states it; the previewer is always the wizard's.
FrameSpec FrameOf(const WizardSpec& w) {
  FrameSpec s = w.frame;
  s.previewer.procedure = s.procedure;
  return s;
}

// The schema's entry for a label, for its prompt and picture.
const data::FieldDef* FieldDefOf(std::string_view label) {
  auto colon = label.find(':');
  if (colon == std::string_view::npos) return nullptr;
  int file = dict::FindFile(label.substr(0, colon));
  if (file < 0) return nullptr;
  const auto& schema = dict::SchemaOf(static_cast<std::size_t>(file));
  if (!schema) return nullptr;
  int field = schema->FindField(label);
  return field < 0 ? nullptr : &schema->fields[static_cast<std::size_t>(field)];
}

}  // namespace

FrameSpec WizardFrameSpec() {
  FrameSpec s;
  s.resource = "report$WizardFrame";
  s.user_design = false;
  s.run_messages = false;
  s.detail_band = kWizardDetail;
  s.estimate = 0;
  s.printer_memory = true;
  return s;
}

WizardSpec WizardDefaults(std::string procedure, std::string tables, std::string primary_file,
                          std::string company_prefix) {
  WizardSpec w;
  w.frame.procedure = std::move(procedure);
  w.wizard = w.frame.procedure;
  w.tables = std::move(tables);
  w.frame.primary_file = std::move(primary_file);
  w.frame.company_prefix = std::move(company_prefix);
  return w;
}

void PlainReportOutputs(WizardSpec& w, std::string_view subject, std::string_view stem) {
  w.frame.output.pdf_title = "KQ Report";
  w.frame.output.pdf_author = "report";
  w.frame.output.pdf_subject = subject;
  w.frame.output.pdf_keywords = subject;
  w.frame.output.spreadsheet_stem = stem;
  w.query.name = w.frame.procedure;
  w.query.text_size = 4096;
  w.query.description_size = 151;
}

std::string WizardCaption(std::string_view label, std::string_view prompt) {
  // The prompt as a window shows it, without its accelerator marks.
  std::string out(Trim(WithoutAmpersand(prompt)));
  if (!out.empty()) return out;
  // Else the name's own words: "EstimatedPaperMarkup" "Estimated Paper Markup".
  const auto colon = label.find(':');
  const std::string_view name = colon == std::string_view::npos ? label : label.substr(colon + 1);
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    if (i > 0 && std::isupper(c) && std::islower(static_cast<unsigned char>(name[i - 1]))) out += ' ';
    out += name[i];
  }
  return out;
}

std::string FallbackPicture(data::FieldType type, int digits, int places) {
  switch (type) {
    case data::FieldType::Date:
      return "@d17";
    case data::FieldType::Time:
      return "@t7";
    case data::FieldType::Decimal: {
      // The whole digits with their "," groups, a leading minus and the point.
      const int whole = std::max(digits - places, 1);
      const int width = whole + (whole - 1) / 3 + 1 + (places > 0 ? places + 1 : 0);
      return "@n-" + std::to_string(width) + (places > 0 ? "." + std::to_string(places) : "");
    }
    default:
      return {};
  }
}

int WizardFooterBand(const std::vector<wizards::ControlRow>& controls) {
  return controls.empty() ? kFirstFieldControl : controls.back().equate + 1;
}

WizardFrame::WizardFrame(WizardSpec spec) : ReportFrame(FrameOf(spec)), wspec_(std::move(spec)) {
  AddLocal("LOC:ReportDesc", RefOf(loc_.ReportDesc));
  AddLocal("LOC:QueryDesc", RefOf(loc_.QueryDesc));
  AddLocal("LOC:PrintDate", RefOf(loc_.PrintDate));
  AddLocal("LOC:PrintTime", RefOf(loc_.PrintTime));
}

WizardFrame::~WizardFrame() = default;

void WizardFrame::SetJobFilter(std::string id, std::string text) {
  job_filter_id_ = std::move(id);
  job_filter_ = std::move(text);
}

std::vector<classlib::RelationManager*> WizardFrame::JoinedRelations() const {
  std::vector<classlib::RelationManager*> relations;
  for (const auto& j : Spec().view.joins)
    if (auto* rm = dict::FindRelationManager(j.file)) relations.push_back(rm);
  return relations;
}

std::vector<const data::Schema*> WizardFrame::KindSchemas() const {
  return classlib::RelationManager::SchemasToOpen(JoinedRelations());
}

void WizardFrame::OpenFiles() {
  // On a server the files are checked in one question first.
  const auto relations = JoinedRelations();
  classlib::RelationManager::CheckAhead(relations);
  for (auto* rm : relations) rm->Open();
}

void WizardFrame::CloseFiles() {
  for (auto it = Spec().view.joins.rbegin(); it != Spec().view.joins.rend(); ++it)
    if (auto* rm = dict::FindRelationManager(it->file)) rm->Close();
}

int WizardFrame::BeforeFiles() {
  std::string error;
  tables_ = wizards::LoadWizardTables(wspec_.tables, error);
  if (!error.empty()) {
    Errors().Throw(lvl::Program, Spec().procedure + ": " + error);
    return lvl::Fatal;
  }
  footer_band_ = WizardFooterBand(tables_.controls);
  // The query wizard's fields are the wizard's own data file.
  if (wspec_.query.definitions.empty()) {
    auto rows = wizards::LoadQueryFields(wspec_.tables, error);
    if (!error.empty()) {
      Errors().Throw(lvl::Program, Spec().procedure + ": " + error);
      return lvl::Fatal;
    }
    std::erase_if(rows, [&](const wizards::QueryFieldRow& r) {
      const std::string_view prefix = std::string_view(r.name).substr(0, r.name.find(':'));
      return std::any_of(wspec_.query_files_not_offered.begin(), wspec_.query_files_not_offered.end(),
                         [&](const std::string& p) { return EqualsNoCase(p, prefix); });
    });
    wspec_.query.definitions = wizards::QueryDefinitionsText(rows);
  }
  // The wizard keeps its settings and remembered choices in the data folder.
  if (auto folder = Trim(dict::INI.DataFolder.view()); !folder.empty())
    rw::SetDataFolder(std::string(folder));
  features_.Clear();
  features_.Assign(rw::REPWIZGETFEATURES());
  if (!PickWizardFields()) return 4;
  // The view reads the chosen fields only (and what its filters, orders and
  // links name), not the whole of every joined record.
  std::vector<std::string> reads;
  for (const auto& row : chosen_) reads.emplace_back(row.NAME.clipped());
  ReadsOnly(std::move(reads));
  // The chosen order: the group fields lead so each group prints once.
  OrdersBy(sort_order_);
  // The query wizard's fields are loaded before the data files open.
  query_ = std::make_unique<QueryStep>(wspec_.query, Spec().procedure, &Errors());
  query_->Start();
  return lvl::Benign;
}

bool WizardFrame::PickWizardFields() {
  // The numbered field list: one row per detail control, headed (when the
  // catalogue has no row of that name) by a caption, never by its label.
  field_list_.Free();
  for (const auto& c : tables_.controls) {
    auto& row = field_list_.buffer;
    row.Reset();
    row.DESC = c.desc;
    row.NAME = c.name;
    row.FLDEQUATE = c.equate;
    row.TOTAL = c.total;
    const data::FieldDef* def = FieldDefOf(c.desc);
    row.ALTDESC = WizardCaption(c.desc, def ? std::string_view(def->prompt) : std::string_view());
    if (def)
      row.PICTURE =
          def->picture.empty() ? FallbackPicture(def->type, def->digits, def->places) : def->picture;
    field_list_.Add();
  }
  rw::TranslateFieldList(field_list_, features_);
  field_list_.Sort(By([](const rw::TQRPTFIELD& r) { return r.DESC.view(); }));
  // FillWizardFieldCatalogue: the catalogue sorted by name and the sort choices.
  catalogue_.Free();
  for (const auto& c : tables_.catalogue) {
    auto& row = catalogue_.buffer;
    row = rw::TQRWFIELD{};
    row.DESC = c.desc;
    row.NAME = c.name;
    row.ISSTRING = c.is_string ? 1 : 0;
    row.PICTURE = c.picture;
    catalogue_.Add();
  }
  catalogue_.Sort(By([](const rw::TQRWFIELD& r) { return r.NAME.view(); }));
  sort_keys_.Free();
  for (const auto& s : tables_.sorts) {
    // A sort order without a caption is offered under its expression, not
    // as a blank line the user cannot tell from another.
    sort_keys_.buffer.KEYDESC = Trim(s.caption).empty() ? s.expression : s.caption;
    sort_keys_.buffer.KEYSORT = s.expression;
    sort_keys_.Add();
  }
  rw::TranslateCatalogue(catalogue_, features_);
  rw::TranslateSortKeys(sort_keys_, features_);
  std::vector<std::string> withheld = tables_.withheld;
  for (const auto& name : wspec_.fields_not_offered) withheld.push_back(Upper(name));
  rw::SetWithheld(std::move(withheld));
  chosen_.Free();
  grouping_ = rw::GroupingOptions{};
  const int answer =
      rw::URBROWSE(field_list_, wspec_.wizard, catalogue_, sort_order_, sort_keys_, chosen_, grouping_,
                   description_, 1, features_, dict::GLO::NONTHREADED.LoginUser.view());
  loc_.ReportDesc = description_;
  return answer != 0;
}

int WizardFrame::AfterSetup() {
  // A query wizard left without a query ends the call where the wizard
  // says so (the user asked for no report rather than for every record);
  // otherwise the run goes on with the query as the wizard left it.
  if (wspec_.query_mode == QueryMode::None) return lvl::Benign;
  if (!query_->PreAction(wspec_.query_mode == QueryMode::Ask)) return lvl::Fatal;
  // Conditions the wizard could not take were said and are no query: the
  // run would otherwise read more records than the user asked for.
  if (query_->Refused()) return lvl::Fatal;
  if (query_->Asked() && !query_->Confirmed()) {
    if (!wspec_.query_cancelled.text.empty())
      ui::Message(wspec_.query_cancelled.text, wspec_.query_cancelled.caption, wspec_.query_cancelled.icon);
    if (wspec_.cancelled_query_ends_run) return lvl::Fatal;
  }
  loc_.QueryDesc = query_->Description();
  return lvl::Benign;
}

void WizardFrame::ApplyUnits(report::Report& report, report::Printer& printer, std::string_view units) {
  // The wizard's own geometry first: the Letter step adjusts it.
  if (const auto& b = wspec_.body) {
    report.x = (*b)[0];
    report.y = (*b)[1];
    report.w = (*b)[2];
    report.h = (*b)[3];
  }
  if (report::Control* header = wspec_.header_width ? report.Find(kHeaderBand) : nullptr)
    header->w = wspec_.header_width;
  // Numbered first: the Letter step names the wizard's own footer.
  NumberWizardReport();
  thousandths_ = Upper(Trim(units)) != "METRIC";
  if (!thousandths_) return;
  // Letter, in the measures the wizards' A4 structure is drawn for: a
  // portrait page 230 wider and 660 shorter, a landscape one 660 narrower
  // and 230 taller; a landscape report moves to the paper's left edge.
  report.paper = 1;
  printer.paper = 1;
  report::Control* header = report.Find(kHeaderBand);
  report::Control* detail = report.Find(kStructureDetail);
  report::Control* footer = report.Find(footer_band_);
  if (!report.landscape) {
    report.h -= 660;
    report.w += 230;
    for (report::Control* band : {header, detail, footer})
      if (band) band->w += 230;
    if (footer) footer->y -= 660;
    return;
  }
  const std::int32_t was_x = report.x;
  report.x = 5;
  report.w -= 660;
  report.h += 230;
  for (report::Control* band : {header, detail, footer})
    if (band) band->w -= 660;
  if (footer) footer->y += 230;
  for (report::Control* band : {header, detail, footer})
    if (band && band->x > 0) band->x = was_x > 5 ? 0 : band->x - was_x;
}

void WizardFrame::BuildReport() {
  const WizardHeader& h = wspec_.header;
  if (report::Control* c = wspec_.report_desc_font ? Structure()->Find(h.report_desc) : nullptr)
    c->font = *wspec_.report_desc_font;
  if (report::Control* c = wspec_.query_desc_font ? Structure()->Find(h.query_desc) : nullptr)
    c->font = *wspec_.query_desc_font;
  loc_.PrintDate = Today();
  loc_.PrintTime = Clock();
  BuildWizardReport();
  SpreadsheetOutput().DATACOLUMNS = SpreadsheetColumns();
}

std::vector<gen::SpreadsheetReportGenerator::DataColumn> WizardFrame::SpreadsheetColumns() const {
  // The chosen fields as the layout placed them, on one line; columns that
  // go on over further lines are left for the workbook to find.
  std::vector<gen::SpreadsheetReportGenerator::DataColumn> out;
  const report::Report& report = *Structure();
  const report::Control* detail = report.Find(kWizardDetail);
  const report::Control* header = report.Find(kHeaderBand);
  if (!detail || !header) return out;
  std::vector<const report::Control*> fields;
  for (const auto& c : detail->controls)
    if (c.type == report::ControlType::String || c.type == report::ControlType::Text) fields.push_back(&c);
  if (fields.empty()) return out;
  for (const report::Control* c : fields)
    if (c->y != fields.front()->y) return out;
  std::sort(fields.begin(), fields.end(), [](const auto* a, const auto* b) { return a->x < b->x; });
  for (const report::Control* c : fields) {
    gen::SpreadsheetReportGenerator::DataColumn column;
    // Where the page prints it: the body's edge, the band's and its own.
    column.left =
        static_cast<std::int32_t>(std::lround(report.ToTwips(report.x)) +
                                  std::lround(report.ToTwips(detail->x)) + std::lround(report.ToTwips(c->x)));
    for (const auto& h : header->controls)
      if (h.type == report::ControlType::String && h.x == c->x && h.w == c->w && !h.text.empty())
        column.heading = h.text;
    out.push_back(std::move(column));
  }
  return out;
}

void WizardFrame::NumberWizardReport() {
  // The structure the wizards share numbers its header as the defaults do
  // and its footer after the job report's fields; each wizard's own numbers
  // are what its adjustment list and the layout calls name. The numbers are
  // swapped among the structure's own controls, so every control is taken
  // before any is renumbered.
  static const WizardHeader kShared{};
  constexpr int kSharedFooter = 482;
  const WizardHeader& h = wspec_.header;
  const std::pair<int, int> numbers[] = {
      {kShared.report_desc, h.report_desc}, {kShared.page_prompt, h.page_prompt},
      {kShared.page_number, h.page_number}, {kShared.query_desc, h.query_desc},
      {kShared.date_stamp, h.date_stamp},   {kShared.date_prompt, h.date_prompt},
      {kShared.time_stamp, h.time_stamp},   {kShared.time_prompt, h.time_prompt},
      {kShared.by_prompt, h.by_prompt},     {kShared.user, h.user},
      {kShared.header_line, h.header_line}, {kShared.column_line, h.column_line},
      {kSharedFooter, footer_band_},        {kSharedFooter + 1, footer_band_ + 1}};
  report::Report& report = *Structure();
  std::vector<std::pair<report::Control*, int>> moves;
  for (const auto& [from, to] : numbers)
    if (from != to)
      if (report::Control* c = report.Find(from)) moves.emplace_back(c, to);
  for (auto& [c, to] : moves) c->no = to;
  if (!moves.empty()) ++report.revision;
}

int WizardFrame::PaperSizeValue() const {
  if (wspec_.paper_value == WizardSpec::PaperValue::Units) return thousandths_ ? 1 : 0;
  return Structure() ? Structure()->paper : 0;
}

void WizardFrame::BuildWizardReport() {
  report::Report& report = *Structure();
  report::TargetScope target(report);
  const std::int32_t saved_width = report.w;
  const WizardHeader& h = wspec_.header;
  rw::URINIT(grouping_, kHeaderBand, h.header_line);
  rw::REPWIZSETPAPERSIZE(report, kHeaderBand, kWizardDetail, footer_band_, PaperSizeValue());
  for (const auto& c : tables_.controls) {
    FieldRef ref = dict::FindFieldRef(c.desc);
    rw::URINITCONTROL(chosen_, ref, c.desc, &totals_band_, kHeaderBand, grouping_, &work_);
  }
  rw::URPOST(chosen_, &totals_band_, report, kHeaderBand, h.header_line, h.column_line, footer_band_,
             grouping_);
  AdjustWizardLayout(saved_width);
  WrapQueryDescription();
}

void WizardFrame::WrapQueryDescription() {
  report::Report& report = *Structure();
  report::Control* header = report.Find(kHeaderBand);
  report::Control* desc = report.Find(wspec_.header.query_desc);
  if (!header || !desc || desc->type != report::ControlType::String || desc->w <= 0 ||
      report.units != report::Units::Thousandths)
    return;
  // The font as the page prints it: the control's, else the band's, else
  // the report's.
  std::string face = "Arial";
  double size = 10;
  int weight = 0;
  bool italic = false;
  bool face_set = false, size_set = false, weight_set = false, italic_set = false;
  for (const report::FontSpec* f : {&desc->font, &header->font, &report.font}) {
    if (!face_set && !f->face.empty()) face = f->face, face_set = true;
    if (!size_set && f->size > 0) size = f->size, size_set = true;
    if (!weight_set && f->weight > 0) weight = f->weight, weight_set = true;
    if (!italic_set && f->italic) italic = *f->italic, italic_set = true;
  }
  const std::string text(Trim(desc->picture.empty()
                                  ? std::string(loc_.QueryDesc.clipped())
                                  : Format(Value(std::string(loc_.QueryDesc.clipped())), desc->picture)));
  const wmf::FontFace& font = wmf::FontCache::Instance().Get(face, weight, italic);
  const double em = size * 1000.0 / 72.0;  // thousandths of an inch
  const auto lines = report::PrintEngine::Wrap(text, desc->w, font, em);
  const auto needed =
      static_cast<std::int32_t>(std::ceil(static_cast<double>(lines.size()) * font.CellHeight(em)));
  if (lines.size() < 2 || needed <= desc->h) return;
  // A description wider than its place wraps within it: the place grows
  // down, and what stands below it in the header, and the body, move down
  // with it.
  const std::int32_t below = desc->y + desc->h;
  const std::int32_t grown = needed - desc->h;
  for (auto& c : header->controls)
    if (&c != desc && c.y >= below) c.y += grown;
  desc->type = report::ControlType::Text;
  desc->h = needed;
  header->h += grown;
  report.y += grown;
  report.h -= grown;
  ++report.revision;
}

void WizardFrame::AdjustWizardLayout(std::int32_t saved_width) {
  if (Structure()->w == saved_width) return;
  for (const WizardAdjust& a : Adjustments()) rw::URADJUST(a.control, saved_width, a.mode);
}

std::vector<WizardAdjust> WizardFrame::Adjustments() const {
  std::vector<WizardAdjust> out = wspec_.adjust;
  for (WizardAdjust& a : out)
    if (a.control == kWizardFooterLine) a.control = footer_band_ + 1;
  return out;
}

void WizardFrame::ApplyOwnFilters(classlib::ProcessClass& process) {
  // The view's own filter: no sort order or query replaces it.
  process.SetFilter(wspec_.base_filter);
  query_->ApplyFilter(process);
  if (!job_filter_id_.empty()) process.SetFilter(job_filter_, job_filter_id_);
}

int WizardFrame::ValidateOwn() {
  data::View* view = Process().View();
  return view ? query_->ValidateRecord(classlib::record::OK, *view) : classlib::record::OK;
}

void WizardFrame::PrintRecord() {
  ++records_;
  Window().Print(kWizardDetail);
}

void WizardFrame::EndOfRecords() {
  if (records_ != 0 && totals_band_ != 0) Window().Print(totals_band_);
}

int WizardFrame::AskPreview() {
  const bool completed = Window().Response == classlib::response::Completed;
  const int level = ReportFrame::AskPreview();
  // The closing notices name what the user did: a run stopped before its
  // first page was cancelled, not empty; so was one whose previewer was left
  // cancelled. A run that failed has said why and is neither.
  if (Spec().run_messages && !PrintFailed() && !Window().Failed()) {
    if (!completed && Outcome() == outcome::Empty) SetOutcome(outcome::Cancelled);
    if (completed && Outcome() == outcome::None && Window().Response == classlib::response::Cancelled &&
        OutputFailures() == 0)
      SetOutcome(outcome::Cancelled);
  }
  if (wspec_.progress_size_restored && ProgressWindow()) {
    RestoreProgressSize();
    ProgressWindow()->Display();
  }
  return level;
}

void WizardFrame::TakeNoRecords() {
  if (Spec().run_messages) return ReportFrame::TakeNoRecords();
  ui::Message(wspec_.no_records.text, wspec_.no_records.caption, wspec_.no_records.icon);
  // The caller, who may not have seen the message, learns it too.
  ui::Session::Current().Reason(Spec().procedure + ": no record meets the criteria");
}

}  // namespace tv::lib
