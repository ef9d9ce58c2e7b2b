// The criteria window of the listings (see criteria.h): its tables' rows,
// and the listing frame's hooks that run it.
#include "library/listings/criteria.h"

#include "library/framework/filter_ids.h"
#include "library/framework/lifecycle.h"
#include "library/framework/previewer_setup.h"
#include "library/framework/tag_sets.h"
#include "library/listings/listing_frame.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/services.h"
#include "modules/shell/select_list.h"
#include "platform/core/datetime.h"
#include "platform/core/picture.h"
#include "platform/core/strfun.h"
#include "platform/data/view.h"
#include "platform/expr/bind.h"
#include "platform/ini/ini.h"
#include "platform/ini/translator.h"
#include "platform/ui/codes.h"
#include "platform/ui/session.h"

namespace tv::lib {

namespace dict = tv::dictionary;
namespace lvl = tv::level;

bool FilterApplies(const ListingFilter& filter, std::string_view value) {
  const std::string_view v = Clip(value);
  // A given `when` decides alone: `unless` and `fold` are then not looked at. With both texts
  // empty, a value that is not blank sets the filter, because it differs from the empty `unless`.
  if (!filter.when.empty()) return v == filter.when;
  return !v.empty() && !(filter.fold ? EqualsNoCase(v, filter.unless) : v == filter.unless);
}

std::int32_t FirstOfMonth(std::int32_t day) { return DateFromYmd(YearOf(day), MonthOf(day), 1); }

// Takes the first day of the next month and steps back one day, so month lengths and leap years
// are left to DateFromYmd. For 15 December 2023 the month becomes 13, which turns into 1 January
// 2024, and the result is 31 December 2023.
std::int32_t LastOfMonth(std::int32_t day) {
  int y = YearOf(day), m = MonthOf(day) + 1;
  if (m > 12) {
    m = 1;
    ++y;
  }
  return DateFromYmd(y, m, 1) - 1;
}

SortRow UngroupedSort(std::string caption, std::string order) {
  return {std::move(caption), std::move(order), {}, {}, {}, false};
}

SortRow GroupedSort(std::string caption, std::string order, std::string group_field, std::string label,
                    std::string picture) {
  return {std::move(caption), std::move(order), std::move(group_field), std::move(label), std::move(picture)};
}

SortRow UnsubtotalledSort(std::string caption, std::string order, std::string group_field, std::string label,
                          std::string picture) {
  return {std::move(caption), std::move(order),   std::move(group_field),
          std::move(label),   std::move(picture), false};
}

// The picture stays empty, so CriteriaRecord shows the composed header as trimmed text.
SortRow ComposedSort(std::string caption, std::string order, std::string group_field, std::string label,
                     std::vector<std::string> reads) {
  return {std::move(caption), std::move(order), std::move(group_field), std::move(label), {}, true,
          std::move(reads)};
}

SortRow TextSort(std::string caption, const std::string& field, std::string_view then, std::string label) {
  // With field "ORD:Name" and then "+ORD:Number" the order reads "+UPPER(ORD:Name),+ORD:Number".
  // `then` carries its own sign, while the sign of the leading field is added here.
  std::string order = "+UPPER(" + field + ")," + std::string(then);
  return {std::move(caption), std::move(order), field, label.empty() ? field : std::move(label), ""};
}

SortRow ValueSort(std::string caption, const std::string& field, std::string_view then, std::string picture) {
  return {std::move(caption), "+" + field + "," + std::string(then), field, field, std::move(picture)};
}

LookupRow ClientLookup(int number, int entry, int button, std::string filter_id, std::string filter) {
  return {number,   entry,     button,     "LOC:Client",         "SELECTCLIENT",
          "CLIENT", "CodeKey", "CLI:Code", std::move(filter_id), std::move(filter)};
}

LookupRow UserLookup(int number, int entry, int button, std::string use, std::string filter_id,
                     std::string filter) {
  return {number,      entry,     button,      std::move(use),       "SELECTUSER",
          "USERALIAS", "UserKey", "USRA:User", std::move(filter_id), std::move(filter)};
}

// Differs from the other look-ups in filling the last member, the variant, which RunPicker hands
// to RunSelectList together with the picker's name.
LookupRow JobTypeLookup(int number, int entry, int button, std::string filter_id, std::string filter) {
  return {number,    entry,        button,        "LOC:JobType",        "SELECTJOBTYPE",
          "JOBTYPE", "JobTypeKey", "TYP:JobType", std::move(filter_id), std::move(filter),
          "pick"};
}

void CriteriaSpec::JobTypes(int button, std::string field, std::string count) {
  job_type_button = button;
  job_type_set = tagset::kJobTypes;
  job_type_field = std::move(field);
  job_type_count = std::move(count);
}

std::string DateRangeFilter(std::string_view field, std::int32_t first, std::int32_t last) {
  // The last day is included by testing below the day after it: "QTE:Date", 80000 and 80030 give
  // "QTE:Date => 80000 AND QTE:Date < 80031". The addition is done in 64 bits so that the largest
  // 32-bit day cannot overflow.
  return std::string(field) + " => " + std::to_string(first) + " AND " + std::string(field) + " < " +
         std::to_string(static_cast<std::int64_t>(last) + 1);
}

void ListingFrame::LoadCriteria() {
  const std::string file(dict::GLO::LocalINIFile.view());
  for (const auto& o : criteria_.tables->options) {
    // An option whose window variable is not found is passed over, here and when saving, so its
    // INI value is neither read nor written.
    FieldRef ref = Local(o.use);
    if (ref.valid()) ref.Set(Value(IniTextToLong(GetIni(Spec().procedure, o.key, o.initial, file))));
  }
}

void ListingFrame::SaveCriteria() {
  const std::string file(dict::GLO::LocalINIFile.view());
  // Brings what is on the screen into the window variables first, since the loop below saves the
  // variables and not the controls.
  if (ProgressWindow()) ProgressWindow()->Update();
  for (const auto& o : criteria_.tables->options) {
    FieldRef ref = Local(o.use);
    if (ref.valid()) PutIni(Spec().procedure, o.key, Value(ref.Get().ToLong()), file);
  }
}

void ListingFrame::FillSortChoices() {
  // The rows must stay in the order of the sorts table, because ChosenSort uses the selected row's
  // number as an index into it. Clearing first keeps a second call from doubling them.
  criteria_.sort_rows.clear();
  for (const auto& row : criteria_.tables->sorts)
    criteria_.sort_rows.push_back(ModuleTranslator().TranslateString(row.caption));
}

// Returns a pointer into the tables, so it holds only while the sorts are left unchanged. Null
// means there are no tables or no sorts, and callers must allow for it.
const SortRow* ListingFrame::ChosenSort() const {
  if (!criteria_.tables) return nullptr;
  const auto& c = *criteria_.tables;
  if (c.sorts.empty()) return nullptr;
  std::int64_t pick = ProgressWindow() ? ProgressWindow()->Prop(c.sort_list, ui::prop::Selected).ToLong() : 1;
  // List rows count from 1, so row 3 is sorts[2]. No selection (0) or a row past the end falls
  // back to the first sort, as does a run without a window.
  if (pick < 1 || pick > static_cast<std::int64_t>(c.sorts.size())) pick = 1;
  return &c.sorts[static_cast<std::size_t>(pick - 1)];
}

// Prepares the window before it is shown. The variables are bound and given their values first, so
// that the Display near the end shows the remembered options, the first sort and the default dates
// together.
void ListingFrame::WindowSetUp() {
  if (!criteria_.tables) return;
  const auto& c = *criteria_.tables;
  ui::Window& w = *ProgressWindow();
  for (const auto& [label, ref] : Locals()) w.Bind(label, ref);
  LoadCriteria();
  FillSortChoices();
  if (c.sort_list) {
    w.SetRows(c.sort_list, criteria_.sort_rows);
    w.SetProp(c.sort_list, ui::prop::Selected, 1);
    if (FieldRef s = Local(c.sort_use); s.valid() && !criteria_.sort_rows.empty())
      s.Set(Value(criteria_.sort_rows.front()));
  }
  const DayNumber today = Today();
  // The dates default to the whole current month: opened on 14 March, the range runs from 1 to 31
  // March. A window without these variables skips the step.
  if (FieldRef f = Local(c.range_from); f.valid()) f.Set(Value(std::int64_t{FirstOfMonth(today)}));
  if (FieldRef t = Local(c.range_to); t.valid()) t.Set(Value(std::int64_t{LastOfMonth(today)}));
  if (c.summary_box) {
    const bool subtotals = Local(c.subtotals_use).valid() && Local(c.subtotals_use).Get().ToLong() != 0;
    // A summary goes with subtotals, so without them its variable is cleared as well as its box
    // disabled: PrepareReport tests the variable and would otherwise still hide the detail lines.
    if (!subtotals) Local(c.summary_use).Set(Value(0));
    w.Enable(c.summary_box, subtotals);
  }
  // Paused until the start button is pressed.
  if (c.starts_paused) {
    HoldTimer();
    if (c.start_button) w.SetProp(c.start_button, ui::prop::Text, Value(c.start_caption));
  }
  w.Display();
  // Kept now because PrepareReport may name the run by it later, when the window's caption can
  // have changed.
  criteria_.opened_caption = w.Caption();
  CriteriaReady();
}

void ListingFrame::WindowAsks() {
  if (criteria_.query && ProgressWindow()) criteria_.query->Prepare(*ProgressWindow());
}

// Returns false in one case only: a typed code was not found and the list was then left without a
// choice. TakeAccepted answers that by sending the user back to the entry.
bool ListingFrame::LookUp(const LookupRow& row, bool from_entry) {
  ui::Window& w = *ProgressWindow();
  FieldRef entry = Local(row.use);
  if (!entry.valid()) return true;
  const std::string typed(Trim(entry.Get().ToString()));
  if (from_entry) {
    // An emptied entry is accepted without a look-up, since ApplyWindowFilters takes a blank entry
    // as no filter.
    if (typed.empty()) return true;
    classlib::FileManager* fm = dict::FindFileManager(row.file);
    int key = fm ? fm->Schema().FindKey(row.key) : -1;
    FieldRef code = dict::FindFieldRef(row.code);
    if (fm && key >= 0 && code.valid()) {
      // The fetch takes its key value from the file's own record, so the typed code is put there
      // first. If it is found the entry stands as typed; if not, the list opens below.
      code.Set(Value(typed));
      if (fm->TryFetch(classlib::KeyRef{row.file, key}) == 0) return true;
    }
  }
  if (Window().Run(row.number, request::Select) == response::Completed) {
    // The picker leaves the chosen record in the file's buffer, and the code is copied from there
    // into the entry's variable.
    entry.Set(dict::FindFieldRef(row.code).Get());
    w.Display(row.entry);
    return true;
  }
  return !from_entry;
}

std::optional<int> ListingFrame::RunPicker(int number, int request) {
  if (!criteria_.tables) return std::nullopt;
  // The qualified name calls the base class's Run directly, past any override. It comes first
  // because the next line reads Window().Request.
  Window().WindowManager::Run(number, request);
  if (Window().Request == request::View) return response::Cancelled;
  for (const auto& row : criteria_.tables->lookups) {
    if (row.number != number) continue;
    // The request goes to the picker through a dictionary global and its answer comes back through
    // another, so GlobalResponse is read straight after the call.
    dict::GlobalRequest = request;
    shell::RunSelectList(row.picker, row.variant);
    return dict::GlobalResponse;
  }
  // A number that no look-up row carries is answered as cancelled, while a listing without tables
  // returned nullopt above to leave the matter to the caller.
  return response::Cancelled;
}

std::optional<int> ListingFrame::TakeAccepted() {
  if (!criteria_.tables) return std::nullopt;
  const auto& c = *criteria_.tables;
  ui::Window& w = *ProgressWindow();
  const int field = Window().Field();
  // The second test matters because 0 stands for no such button and Field() can also be 0. The
  // same guard is repeated for the other optional controls below.
  if (field == c.start_button && c.start_button) {
    // StartRefused is asked only while paused, when the press would start the run. A press during
    // the run pauses it without that question.
    if (Paused() && StartRefused()) return lvl::Benign;
    TogglePause(field);
    StartPressed();
    return lvl::Benign;
  }
  // The base class handles the event before the tables do, and its level is returned unless a
  // branch below returns early.
  int level = Window().classlib::ReportManager::TakeAccepted();
  for (const auto& cal : c.calendars) {
    if (field != cal.button) continue;
    // Stores a date just typed, so that the calendar opens on it and not on the earlier value.
    Window().Update();
    FieldRef ref = Local(cal.use);
    // The ending calendar starts no earlier than the first day.
    DayNumber low =
        cal.entry == c.ending_entry ? static_cast<DayNumber>(Local(c.range_from).Get().ToLong()) : 0;
    DayNumber chosen = dict::SELECTDATE("", static_cast<DayNumber>(ref.Get().ToLong()), low);
    ref.Set(Value(std::int64_t{chosen}));
    w.Display(cal.entry);
  }
  for (const auto& row : c.lookups) {
    if (field == row.entry) {
      // On a refused code the focus returns to the entry and the call ends here, so CriteriaButton
      // is not reached.
      if (!LookUp(row, true)) {
        w.Select(row.entry);
        return lvl::Benign;
      }
      Window().Reset();
    } else if (field == row.button) {
      Window().Update();
      // The result can be ignored: from the button LookUp returns true even when the list is left
      // without a choice, and the entry then keeps its value.
      LookUp(row, false);
      Window().Reset(true);
    }
  }
  if (field == c.sort_list && c.sort_list) {
    if (const SortRow* s = ChosenSort()) {
      // The new sort decides the subtotal box, replacing what the user had set. The box is
      // displayed before its Accepted event is posted, because the branch that takes that event
      // reads the box back from the screen and brings the summary box into line.
      Local(c.subtotals_use).Set(Value(s->subtotal ? 1 : 0));
      w.Enable(c.subtotals_box, s->subtotal);
      w.Display(c.subtotals_box);
      Window().Post(ui::event::Accepted, c.subtotals_box);
    }
  }
  if (field == c.subtotals_box && c.subtotals_box) {
    w.Update(c.subtotals_box);
    const bool on = Local(c.subtotals_use).Get().ToLong() != 0;
    if (!on) Local(c.summary_use).Set(Value(0));
    if (c.summary_box) w.Enable(c.summary_box, on);
    Window().Reset();
  }
  if (criteria_.query && field == c.query->query_button && field) {
    // Reset is forced only when the query step reports true. The refusal is asked for separately,
    // whatever Query returned.
    if (criteria_.query->Query(w)) Window().Reset(true);
    // Conditions the wizard refused are not left out of a report that then
    // runs over more than was asked: the run ends, the refusal said.
    if (criteria_.query->Refused()) {
      Window().Response = classlib::response::Cancelled;
      Window().Post(ui::event::CloseWindow);
      return lvl::Benign;
    }
  }
  if (criteria_.query && field == c.query->reset_button && field) {
    if (criteria_.query->Reset(w)) Window().Reset(true);
  }
  if (field == c.job_type_button && c.job_type_button) {
    Window().Update();
    dict::GlobalRequest = request::Select;
    shell::SELECTJOBTYPE(1, 0);
    Window().Reset();
    // ApplyWindowFilters reads this count to decide whether job types narrow the run: with 3
    // tagged the test is on, with 0 all job types pass.
    Local(c.job_type_count).Set(Value(std::int64_t{dict::CNTTAG_PTRM(c.job_type_set)}));
  }
  if (field == c.setup_button && c.setup_button) {
    Window().Update();
    RememberPrinter(PreviewParams(), dict::GLO::LocalINIFile.view());
  }
  // Controls handled above also arrive here unless their branch returned, so the hook can add to
  // their handling.
  if (field != 0) CriteriaButton(field);
  return level;
}

// Turns the criteria as they stand into the process's filters and resolves the fields that
// FinalVerdict reads for a record. It has to run after the user's last change and before the first
// record is tested.
void ListingFrame::ApplyWindowFilters() {
  if (!criteria_.tables) return;
  const auto& c = *criteria_.tables;
  for (const auto& row : c.lookups) {
    FieldRef entry = Local(row.use);
    const bool set = entry.valid() && !Trim(entry.Get().ToString()).empty();
    // A blank entry passes an empty text under the same id, so a condition set there by an earlier
    // run does not stay in force.
    Process().SetFilter(set ? row.filter : std::string(), row.filter_id);
  }
  if (criteria_.query) criteria_.query->ApplyFilter(Process());
  // The fixed condition comes first and the range is joined to it, for example "QTE:QuoteType =
  // 'Quote' AND QTE:Date => 80000 AND QTE:Date < 80031". If either is missing, no stray AND is
  // left.
  std::string own = c.fixed_filter;
  if (!c.range_field.empty()) {
    const auto first = static_cast<std::int32_t>(Local(c.range_from).Get().ToLong());
    const auto last = static_cast<std::int32_t>(Local(c.range_to).Get().ToLong());
    own += (own.empty() ? "" : " AND ") + DateRangeFilter(c.range_field, first, last);
    // Where a key of the walked file leads with the field, only the range's
    // rows are read (through that key), whatever order the run lists them in.
    if (Process().View() && Process().View()->LeadsKey(c.range_field))
      Process().SetRange(c.range_field, Value(std::int64_t{first}), Value(std::int64_t{last}));
  }
  Process().SetFilter(own);

  // The record tests' fields, once per run.
  criteria_.refs.option_field = c.option_field.empty() ? FieldRef{} : dict::FindFieldRef(c.option_field);
  criteria_.refs.boxes.clear();
  // Starting from options_drop_all lets FinalVerdict test the boxes even when none is checked.
  // With it false and all boxes at 0, any_box stays false and the option test is skipped.
  criteria_.refs.any_box = c.options_drop_all;
  for (const auto& o : c.options) {
    FieldRef box = Local(o.use);
    if (!box.valid()) continue;
    criteria_.refs.boxes.emplace_back(box, o.value);
    criteria_.refs.any_box = criteria_.refs.any_box || box.Get().ToLong() != 0;
  }
  criteria_.refs.job_type_field =
      c.job_type_field.empty() ? FieldRef{} : dict::FindFieldRef(c.job_type_field);
  // The job-type test needs a tag set, a field that was found and a count above 0. No tags
  // therefore means no narrowing, not an empty report.
  criteria_.refs.job_types = c.job_type_set != 0 && criteria_.refs.job_type_field.valid() &&
                             Local(c.job_type_count).valid() && Local(c.job_type_count).Get().ToLong() > 0;
  // A criteria window tags while it waits: the tagged-only mode is
  // decided when the run starts, not when the window opens.
  DecideTaggedOnly();
}

// Decides last whether a record is listed. The option and job-type tests can only drop it,
// whatever verdict came in; the query step comes after them and is given that verdict.
int ListingFrame::FinalVerdict(int verdict) {
  if (!criteria_.tables) return verdict;
  const auto& r = criteria_.refs;
  if (r.any_box && r.option_field.valid()) {
    const std::string value = Upper(Trim(r.option_field.Get().ToString()));
    // The field is trimmed and upper-cased, so the value in the tables must be upper case to
    // match: "Won" meets a box for "WON" and is dropped while that box is 0. A value that no box
    // names passes.
    for (const auto& [box, admits] : r.boxes)
      if (value == admits && box.Get().ToLong() == 0) return classlib::record::Filtered;
  }
  if (r.job_types) {
    auto id = static_cast<std::int32_t>(r.job_type_field.Get().ToLong());
    if (dict::GetTag_PtrM(criteria_.tables->job_type_set, id) == 0) return classlib::record::Filtered;
  }
  if (criteria_.query && Process().View()) return criteria_.query->ValidateRecord(verdict, *Process().View());
  return verdict;
}

// Fits the process's order and the report's structure to the chosen sort and boxes. It also
// resolves the label fields that CriteriaRecord uses, so it must run before the first record.
void ListingFrame::PrepareReport() {
  if (!criteria_.tables) return;
  const auto& c = *criteria_.tables;
  report::Report& report = *Structure();
  const SortRow* sort = ChosenSort();
  // The order is cleared first, as AppendOrder would otherwise add the sort behind one already
  // set.
  Process().ClearOrder();
  if (sort) Process().AppendOrder(sort->order);
  const bool subtotals = Local(c.subtotals_use).valid() && Local(c.subtotals_use).Get().ToLong() != 0;
  // The group label: the chosen sort's field while subtotals are on, else blank.
  criteria_.refs.group_label = Local(c.group_label_use);
  criteria_.refs.label_source = FieldRef{};
  if (subtotals && sort && !sort->label.empty()) {
    // A window variable takes precedence over a dictionary field of the same name, which is how a
    // header composed by the procedure is found.
    criteria_.refs.label_source = Local(sort->label);
    if (!criteria_.refs.label_source.valid()) criteria_.refs.label_source = dict::FindFieldRef(sort->label);
  }
  criteria_.refs.label_picture = sort ? sort->picture : std::string();
  if (report::Control* title = c.sorted_title && ProgressWindow() ? report.Find(c.sorted_title) : nullptr) {
    const std::string description =
        criteria_.query ? std::string(Trim(criteria_.query->Description())) : std::string();
    const std::string name = c.title_from_caption  ? ProgressWindow()->Caption()
                             : description.empty() ? criteria_.opened_caption
                                                   : description;
    const FieldRef chosen = Local(c.sort_use);
    // The sort's name is the text held by the window variable; only when that is not found does
    // the table's own caption serve. A name "Job List" with the choice "Client" gives "Job List
    // (Client)".
    const std::string by = chosen.valid() ? chosen.Get().ToString() : sort ? sort->caption : std::string();
    title->text = std::string(Trim(name)) + " (" + std::string(Trim(by)) + ")";
    report.revision++;
  }
  if (report::Control* brk = report.Find(c.break_band)) {
    // Without subtotals or a sort the break gets an empty field and an empty reference, so a
    // grouping left in the structure does not go on breaking.
    brk->use = subtotals && sort ? sort->group_field : std::string();
    brk->ref = brk->use.empty() ? FieldRef{} : dict::FindFieldRef(brk->use);
    // A group the procedure composes (a month of a date) is a window variable.
    if (!brk->ref.valid() && !brk->use.empty()) brk->ref = Local(brk->use);
    brk->props[report::kBreakWholeRun] = Value(std::int64_t{c.break_whole_run ? 1 : 0});
    report.revision++;
  }
  if (Local(c.summary_use).valid() && Local(c.summary_use).Get().ToLong() != 0) {
    if (report::Control* detail = report.Find(Spec().detail_band)) {
      // The detail band stays in the structure but takes no height, and its controls are hidden,
      // so that only the other bands show.
      detail->h = 0;
      for (auto& ctl : detail->controls) ctl.hidden = true;
    }
  }
  // Money shows the base currency's symbol.
  const std::string symbol(Trim(dict::CUR.Symbol.view()));
  // A blank symbol leaves the pictures as the structure has them.
  if (!symbol.empty()) {
    // Controls can hold further controls, so the function calls itself for the inner ones; a
    // std::function is used because a lambda held by auto could not name itself. The pound sign is
    // looked for both as UTF-8 and as a single byte, and with "$" either becomes "~$~".
    std::function<void(std::vector<report::Control>&)> money = [&](std::vector<report::Control>& cs) {
      for (auto& ctl : cs) {
        // The structure's money pictures are written with the pound sign.
        for (const char* pound : {"~\xC2\xA3~", "~\xA3~"})
          ctl.picture = ReplaceAll(ctl.picture, pound, "~" + symbol + "~");
        money(ctl.controls);
      }
    };
    money(report.controls);
  }
}

void ListingFrame::CriteriaRecord() {
  if (!criteria_.tables) return;
  const auto& r = criteria_.refs;
  if (!r.group_label.valid()) return;
  if (!r.label_source.valid()) {
    // Blanks the label when there is nothing to show, so that text from an earlier record or run
    // does not stay in the header.
    r.group_label.Set(Value(""));
    return;
  }
  const Value v = r.label_source.Get();
  // With a picture the raw value is formatted through it, so a date held as a number can read as a
  // date; without one its plain text is used. Both are trimmed.
  r.group_label.Set(Value(r.label_picture.empty() ? std::string(Trim(v.ToString()))
                                                  : std::string(Trim(Format(v, r.label_picture)))));
}

void ListingFrame::RecordsDone() {
  if (!criteria_.tables) return;
  const auto& c = *criteria_.tables;
  // Where the total band depends on subtotals, a missing subtotals variable counts as off and
  // nothing is printed.
  if (c.total_with_subtotals &&
      !(Local(c.subtotals_use).valid() && Local(c.subtotals_use).Get().ToLong() != 0))
    return;
  if (c.total_band) Window().Print(c.total_band);
}

}  // namespace tv::lib
