/*
 * Runs a wizard report from the user's choice of columns to the finished layout. URBROWSE merges
 * the field list with the catalogue, has the picker take a choice, saves it in the settings file
 * and encodes it as rows in `chosen` plus flags in `grouping`. The report's set-up calls then
 * gather bands and field references in a thread-local build, which URPOST combines with those rows
 * into a LayoutSpec for LayOut. URINIT must come before the other set-up calls because it empties
 * the build, and everything must run on one thread, since the withheld names and text fields are
 * thread-local too.
 */
#include "platform/reportwizard/reportwizard.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>

#include "platform/ini/ini.h"
#include "platform/report/current_target.h"
#include "platform/report/structure.h"
#include "platform/reportwizard/browse.h"
#include "platform/reportwizard/layout.h"
#include "platform/ui/session.h"

namespace tv::reportwizard {

namespace {

// Guards g_folder, which all threads share, unlike the thread_local state below.
std::mutex g_folder_mutex;
std::string g_folder;

thread_local std::vector<std::string> g_withheld;  // the running wizard's
// The chosen fields the catalogue declares texts (ISSTRING): their cells stay
// texts in every output, whatever their values look like.
thread_local std::set<std::string> g_texts;

// The size test comes first so that picture[1] exists; an empty picture or a lone "@" is neither a
// date nor a time.
bool IsDateOrTimePicture(std::string_view picture) {
  return picture.size() > 1 && picture[0] == '@' &&
         std::string_view("dDtT").find(picture[1]) != std::string_view::npos;
}

// Names are compared exactly everywhere below, so both sides must pass through here first. The
// cast to unsigned char is needed because toupper is undefined for negative char values.
std::string UpperOf(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string_view TrimView(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool On(const LeLong& v) { return v.get() != 0; }

// What the layout calls gather between URINIT and URPOST on this thread.
struct Build {
  GroupingOptions* grouping = nullptr;
  int header_band = 1;
  int header_line = 12;
  int detail_band = 506;
  std::map<std::string, FieldRef> fields;  // upper-cased label -> the field
};
thread_local Build t_build;

}  // namespace

// A plain blank row is not enough: the two APPLYTO fields start as "000".
void TQRPTFIELD::Reset() {
  *this = TQRPTFIELD{};
  COLUMNCOLORAPPLYTO = "000";
  COLUMNBOLDAPPLYTO = "000";
}

void SetDataFolder(std::string folder) {
  std::lock_guard lock(g_folder_mutex);
  g_folder = std::move(folder);
}

// The path is built under the lock and returned as a copy, so a later SetDataFolder cannot disturb
// it. With no folder set it points into the current directory.
std::string SettingsFile() {
  std::lock_guard lock(g_folder_mutex);
  return (std::filesystem::path(g_folder.empty() ? "." : g_folder) / kSettingsFileName).string();
}

std::string REPWIZGETFEATURES() { return querywizard::FeaturesFrom(SettingsFile()); }

std::string Translator::Translate(std::string_view text) const {
  return querywizard::TranslatedBy(text, SettingsFile());
}

Translator& ZIREDIZU() {
  static Translator translator;
  return translator;
}

// Rewrites DESC in place when both switches are on. URBROWSE reads these headings afterwards, so a
// translation must run before it to be seen in the picker.
void TranslateFieldList(Queue<TQRPTFIELD>& list, const Features& f) {
  if (!On(f.DADIDEZEVORE.TRANENABLED) || !On(f.DADIDEZEVORE.FIELDDESC)) return;
  for (auto& row : list) row.DESC = ZIREDIZU().Translate(row.DESC.clipped());
}

void TranslateCatalogue(Queue<TQRWFIELD>& catalogue, const Features& f) {
  if (!On(f.DADIDEZEVORE.TRANENABLED) || !On(f.DADIDEZEVORE.SORTFIELDDESC)) return;
  for (auto& row : catalogue) row.DESC = ZIREDIZU().Translate(row.DESC.clipped());
}

void TranslateSortKeys(Queue<SortKeyRow>& sorts, const Features& f) {
  if (!On(f.DADIDEZEVORE.TRANENABLED) || !On(f.DADIDEZEVORE.SORTKEYDESC)) return;
  for (auto& row : sorts) row.KEYDESC = ZIREDIZU().Translate(row.KEYDESC.clipped());
}

// Replaces the whole list for this thread, so an empty vector withholds nothing. Upper-casing
// matters because URBROWSE matches against upper-cased field names.
void SetWithheld(std::vector<std::string> names) {
  for (auto& n : names) n = UpperOf(n);
  g_withheld = std::move(names);
}

// Returns 1 when a choice was accepted and 0 when it was cancelled or refused; on 0 the output
// arguments are left as they were.
int URBROWSE(const Queue<TQRPTFIELD>& fields, std::string_view wizard, const Queue<TQRWFIELD>& catalogue,
             std::string& sort_order, const Queue<SortKeyRow>& sort_keys, Queue<TQRPTFIELD>& chosen,
             GroupingOptions& grouping, std::string& description, std::int32_t /*mode*/,
             const Features& /*features*/, std::string_view user) {
  // The offer: each field of the numbered list headed and pictured by the
  // catalogue row of the same name, else by what the list row carries.
  std::map<std::string, const TQRWFIELD*> by_name;
  // When two catalogue rows share a name, the later one wins.
  for (const auto& row : catalogue) by_name[UpperOf(row.NAME.clipped())] = &row;
  Offer offer;
  offer.wizard = std::string(TrimView(wizard));
  offer.withheld = g_withheld;
  std::map<std::string, const TQRPTFIELD*> list_rows;
  for (const auto& row : fields) {
    OfferedField f;
    f.name = UpperOf(row.NAME.clipped());
    if (std::find(offer.withheld.begin(), offer.withheld.end(), f.name) != offer.withheld.end()) continue;
    f.equate = row.FLDEQUATE.get();
    f.numeric = row.TOTAL.get() != 0;
    auto it = by_name.find(f.name);
    if (it != by_name.end()) {
      f.heading = std::string(it->second->DESC.clipped());
      f.picture = std::string(it->second->PICTURE.clipped());
      f.is_string = it->second->ISSTRING != 0;
    }
    // The heading falls back from the catalogue's DESC to the row's ALTDESC and then to its DESC,
    // taking the first that is not empty.
    if (f.heading.empty()) f.heading = std::string(row.ALTDESC.clipped());
    if (f.heading.empty()) f.heading = std::string(row.DESC.clipped());
    if (f.picture.empty()) f.picture = std::string(row.PICTURE.clipped());
    // Without a catalogue row a field is text unless it counts or its picture
    // shows a date or a time.
    if (it == by_name.end()) f.is_string = !f.numeric && !IsDateOrTimePicture(f.picture);
    // A text prints as text whatever picture its control has.
    if (f.is_string) f.numeric = false;
    list_rows[f.name] = &row;
    offer.fields.push_back(std::move(f));
  }
  for (const auto& s : sort_keys)
    offer.sorts.push_back({std::string(s.KEYDESC.clipped()), UpperOf(s.KEYSORT.clipped())});

  const std::string file = SettingsFile();
  const std::string section = "Choice " + offer.wizard;
  // A choice made without a user name is saved under "default", the same key that users with no
  // stored choice fall back to.
  const std::string key = user.empty() ? std::string("default") : std::string(TrimView(user));
  std::optional<std::string> last;
  // The user's own last choice, else the one the site keeps for everyone.
  if (auto stored = GetIni(section, key, "", file); !stored.empty())
    last = stored;
  else if (auto site = GetIni(section, "default", "", file); !site.empty())
    last = site;

  Choice choice;
  std::string error;
  auto result = Browse(ui::Session::Current(), offer, last, choice, error);
  if (result == BrowseResult::Cancelled) return 0;
  if (result == BrowseResult::Refused) {
    ui::Session::Current().Refusal(error, "Report Wizard", "Exclamation");
    return 0;
  }
  PutIni(section, key, Value(FormatChoice(choice)), file);

  description = choice.title;
  sort_order = choice.EffectiveSort();
  grouping = GroupingOptions{};
  chosen.Free();
  // Texts of the previous report must go, or URPOST would mark a field of the same name as text in
  // this one.
  g_texts.clear();
  auto add = [&](const std::string& name, int width, int level) {
    const OfferedField* f = offer.Find(name);
    if (!f) return;
    if (f->is_string) g_texts.insert(f->name);
    chosen.buffer.Reset();
    chosen.buffer.NAME = f->name;
    chosen.buffer.DESC = f->name;
    chosen.buffer.ALTDESC = f->heading;
    // A text prints as text whatever picture its control has.
    std::string picture = f->picture;
    // A text field with "@n-14.2" or no picture gets "@s30", while "@s20" or "@S20" is kept.
    if (f->is_string && (picture.size() < 2 || (picture[1] != 's' && picture[1] != 'S'))) picture = "@s30";
    chosen.buffer.PICTURE = picture;
    chosen.buffer.FLDEQUATE = f->equate;
    const bool totalled = std::find(choice.totals.begin(), choice.totals.end(), name) != choice.totals.end();
    // URPOST reads this code back: 1 is a summed number, -1 a number that is not summed, 0 not a
    // number. Any nonzero value right-aligns the column.
    chosen.buffer.TOTAL = totalled ? 1 : (f->numeric ? -1 : 0);
    chosen.buffer.BREAKLEVEL = level;
    chosen.buffer.ROW = 1;
    chosen.buffer.WIDTH = width;
    chosen.Add();
  };
  auto level_of = [&](const std::string& name) {
    for (std::size_t i = 0; i < choice.groups.size(); ++i)
      if (choice.groups[i].name == name) return static_cast<int>(i + 1);
    return 0;
  };
  // Columns go in first, then groups that are not columns, with width -1 so that they break
  // without printing a column. Columns A,B with groups B,C give A at level 0, B at level 1 and C
  // at level 2 with width -1.
  for (const auto& c : choice.columns) add(c, 0, level_of(c));
  for (std::size_t i = 0; i < choice.groups.size(); ++i) {
    const auto& g = choice.groups[i];
    if (std::find(choice.columns.begin(), choice.columns.end(), g.name) == choice.columns.end())
      add(g.name, -1, static_cast<int>(i + 1));
    grouping.GHEAD[i] = g.header;
    grouping.GFOOT[i] = g.footer;
    grouping.GPAGE[i] = g.page;
    grouping.GCOUNT[i] = g.count;
    grouping.GTOTAL[i] = !choice.totals.empty();
  }
  grouping.GSUPPRESS = choice.suppress;
  grouping.GREPORTTOTALS = choice.grand;
  grouping.GTOTALCOUNT = choice.grand_count;
  return 1;
}

// Starts from a fresh build, dropping fields left by an earlier report and putting the detail band
// back to 506 until REPWIZSETPAPERSIZE sets it.
void URINIT(GroupingOptions& grouping, int header_band, int header_line) {
  t_build = Build{};
  t_build.grouping = &grouping;
  t_build.header_band = header_band;
  t_build.header_line = header_line;
}

void REPWIZSETPAPERSIZE(report::Report& report, int /*header_band*/, int detail_band, int /*footer_band*/,
                        int paper) {
  t_build.detail_band = detail_band;
  // A zero, negative or unknown paper code leaves the report's own paper in place.
  if (paper > 0 && report::PaperByCode(paper)) report.paper = paper;
}

void URINITCONTROL(Queue<TQRPTFIELD>& /*chosen*/, FieldRef field, std::string_view label,
                   std::int32_t* /*totals_band*/, int /*header_band*/, GroupingOptions& /*grouping*/,
                   std::int32_t* /*work*/) {
  // The label is the key by which URPOST finds the field for a chosen row; a repeated label
  // replaces the earlier reference.
  t_build.fields[UpperOf(TrimView(label))] = field;
}

void URPOST(Queue<TQRPTFIELD>& chosen, std::int32_t* totals_band, report::Report& report, int header_band,
            int header_line, int column_line, int footer_band, GroupingOptions& grouping) {
  LayoutSpec spec;
  spec.header_band = header_band;
  spec.footer_band = footer_band;
  spec.header_line = header_line;
  spec.column_line = column_line;
  spec.detail_band = t_build.detail_band;
  std::vector<std::pair<int, LayoutGroup>> groups;
  for (const auto& row : chosen) {
    const std::string name = UpperOf(row.NAME.clipped());
    auto it = t_build.fields.find(name);
    // A chosen field that was never registered still gets its column or group, but with an empty
    // reference.
    const FieldRef ref = it == t_build.fields.end() ? FieldRef{} : it->second;
    // One row can yield a column, a group or both: width -1 drops the column, and level 1 or 2
    // adds a group.
    if (row.WIDTH.get() != -1) {
      LayoutColumn c;
      c.name = name;
      c.heading = std::string(row.ALTDESC.clipped());
      c.picture = std::string(row.PICTURE.clipped());
      c.number = row.TOTAL.get() != 0;
      c.text = g_texts.count(name) != 0;
      c.total = row.TOTAL.get() == 1;
      c.ref = ref;
      spec.columns.push_back(std::move(c));
    }
    if (int level = row.BREAKLEVEL.get(); level >= 1 && level <= 2) {
      LayoutGroup g;
      g.name = name;
      g.heading = std::string(row.ALTDESC.clipped());
      g.picture = std::string(row.PICTURE.clipped());
      g.text = g_texts.count(name) != 0;
      g.ref = ref;
      const auto i = static_cast<std::size_t>(level - 1);
      g.header = grouping.GHEAD[i] != 0;
      g.footer = grouping.GFOOT[i] != 0;
      g.page = grouping.GPAGE[i] != 0;
      g.count = grouping.GCOUNT[i] != 0;
      groups.emplace_back(level, std::move(g));
    }
  }
  // Rows come in column order, but LayOut nests breaks in list order, outermost first. If the
  // level 2 field is the first column, the sort still puts level 1 ahead of it.
  std::sort(groups.begin(), groups.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (auto& [level, g] : groups) spec.groups.push_back(std::move(g));
  spec.grand = grouping.GREPORTTOTALS != 0;
  spec.grand_count = grouping.GTOTALCOUNT != 0;
  spec.suppress = grouping.GSUPPRESS != 0;
  const LayoutResult result = LayOut(report, spec);
  if (totals_band) *totals_band = result.totals_band;
  // The picker's rows learn where their columns went.
  t_build = Build{};
}

// Fits a control to a body whose width changed from `saved_width`, for instance when LayOut turned
// the page. Mode 2 moves it, keeping its distance from the right edge: x 6500 in a body of 7500
// becomes 9000 in one of 10000. Mode 3 stretches it instead; other modes change nothing, as does a
// missing report or control.
void URADJUST(int control, std::int32_t saved_width, std::uint8_t mode) {
  report::Report* r = report::CurrentTarget();
  if (!r) return;
  report::Control* c = r->Find(control);
  if (!c) return;
  const std::int32_t delta = r->w - saved_width;
  if (mode == 2) {
    c->x += delta;
  } else if (mode == 3) {
    // A rule the layout already drew to the body's right edge stays there,
    // and no rule runs past it.
    const std::int32_t edge = std::max<std::int32_t>(r->w - c->x, 0);
    // With the body grown from 7500 to 10000, a rule at x 500 and 3000 wide becomes 5500 wide,
    // below the limit of 9500. The limit is never negative, which std::clamp needs for its bounds
    // to be in order.
    c->w = c->x + c->w >= r->w ? edge : std::clamp<std::int32_t>(c->w + delta, 0, edge);
  }
}

}  // namespace tv::reportwizard
