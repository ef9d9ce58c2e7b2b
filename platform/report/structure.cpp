/*
 * Reads a report's tree of bands and controls from JSON, writes it back, and lets a running
 * program find, change, add and remove controls by number. FromJson checks values and nesting
 * while it builds the tree, then numbers the controls that came without a number. Lookups use an
 * index of pointers into the control vectors, so code that moves or removes controls has to raise
 * `revision`, on which Index() rebuilds; Create repairs the index in place instead. Measures stay
 * in the report's own unit until ToTwips or PageSize converts them.
 */
#include "platform/report/structure.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <nlohmann/json.hpp>

#include "platform/core/cp1252.h"
#include "platform/core/resource.h"

namespace tv::report {

using nlohmann::json;

namespace {

struct TypeRow {
  ControlType type;
  std::string_view name;
};
// Serves both directions, number to name and name to number. The names are in lower case because
// TypeFromName lowers its input before comparing.
constexpr TypeRow kTypes[] = {
    {ControlType::String, "string"}, {ControlType::Image, "image"},   {ControlType::Line, "line"},
    {ControlType::Box, "box"},       {ControlType::Text, "text"},     {ControlType::Radio, "radio"},
    {ControlType::Check, "check"},   {ControlType::Report, "report"}, {ControlType::Header, "header"},
    {ControlType::Footer, "footer"}, {ControlType::Break, "break"},   {ControlType::Form, "form"},
    {ControlType::Detail, "detail"},
};

// The Windows paper codes 1 to 41, in points.
constexpr PaperSize kPapers[41] = {
    {612, 792},         {612, 792},          {792, 1224},        {1224, 792},         {612, 1008},
    {396, 612},         {522, 756},          {841.89, 1190.551}, {595.276, 841.89},   {595.276, 841.89},
    {419.528, 595.276}, {708.661, 1003.465}, {515.906, 728.504}, {612, 936},          {609.449, 779.528},
    {720, 1008},        {792, 1224},         {612, 792},         {279, 639},          {297, 684},
    {324, 747},         {342, 792},          {360, 828},         {720, 720},          {720, 720},
    {720, 720},         {311.811, 623.622},  {459.213, 649.134}, {918.425, 1298.268}, {649.134, 918.425},
    {323.15, 459.213},  {323.15, 649.134},   {708.661, 1000.63}, {498.898, 708.661},  {498.898, 354.331},
    {311.811, 651.969}, {279, 540},          {261, 468},         {1071, 792},         {612, 864},
    {612, 936},
};

// The lambda takes an unsigned char because std::tolower is undefined for negative values, which
// bytes above 127 can be as plain char.
std::string Lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Being noreturn, it lets Pick end with a call to it and no return value.
[[noreturn]] void Bad(const std::string& where, const std::string& what) {
  throw StructureError("report structure: " + where + ": " + what);
}

// A fraction is cut toward zero, so 12.7 gives 12. The range is checked before the cast because
// converting a double that does not fit an int32 is undefined; one thousand million still fits.
std::int32_t Int(const json& j, const std::string& where) {
  if (!j.is_number()) Bad(where, "a number was expected");
  double d = j.get<double>();
  if (d < -1e9 || d > 1e9) Bad(where, "number out of range");
  return static_cast<std::int32_t>(d);
}

// Without "at" the four numbers keep what the caller had in them. A position may be negative, a
// size may not.
void ReadAt(const json& j, std::int32_t& x, std::int32_t& y, std::int32_t& w, std::int32_t& h,
            const std::string& where) {
  if (!j.contains("at")) return;
  const json& at = j["at"];
  if (!at.is_array() || at.size() != 4) Bad(where, "\"at\" must be [x, y, w, h]");
  x = Int(at[0], where), y = Int(at[1], where), w = Int(at[2], where), h = Int(at[3], where);
  if (w < 0 || h < 0) Bad(where, "negative size");
}

// A report structure is UTF-8 JSON; the engine's texts are Windows-1252, as
// the records' are. Each text is converted once, here, and one the code page
// cannot hold is refused with where it stands.
std::string Text(const json& j, const std::string& where) {
  // A value that is not a string makes get throw a json exception, which FromJson turns into a
  // StructureError.
  const std::string utf8 = j.get<std::string>();
  std::string offending;
  auto text = Cp1252ExactlyFromUtf8(utf8, &offending);
  if (!text)
    Bad(where, offending.empty() ? "a text that is not UTF-8" : "\"" + offending + "\" cannot be printed");
  return *text;
}

// A key that is absent leaves its field unset, which is how the print engine knows to look
// further, in the band's font and then the report's.
FontSpec ReadFont(const json& j, const std::string& where) {
  FontSpec f;
  if (!j.is_object()) Bad(where, "\"font\" must be an object");
  if (j.contains("face")) f.face = Text(j["face"], where);
  if (j.contains("size")) {
    f.size = j["size"].get<double>();
    if (f.size < 0 || f.size > 1000) Bad(where, "font size out of range");
  }
  if (j.contains("weight")) f.weight = Int(j["weight"], where);
  if (j.contains("italic")) f.italic = j["italic"].get<bool>();
  if (j.contains("underline")) f.underline = j["underline"].get<bool>();
  if (j.contains("strikeout")) f.strikeout = j["strikeout"].get<bool>();
  if (j.contains("colour")) f.colour = j["colour"].get<std::uint32_t>();
  return f;
}

json WriteFont(const FontSpec& f) {
  json j = json::object();
  if (!f.face.empty()) j["face"] = Utf8FromCp1252(f.face);
  if (f.size) j["size"] = f.size;
  if (f.weight) j["weight"] = f.weight;
  // The three styles and the colour are optionals: an explicit false is written, since it can
  // override a band's italic, while an unset one is left out.
  if (f.italic) j["italic"] = *f.italic;
  if (f.underline) j["underline"] = *f.underline;
  if (f.strikeout) j["strikeout"] = *f.strikeout;
  if (f.colour) j["colour"] = *f.colour;
  return j;
}

// The position of the name becomes the enumerator's value: "Right" is lowered, found at index 1 of
// kAligns and returned as the Align with value 1. An unknown name is refused.
template <typename E, std::size_t N>
E Pick(const json& j, const std::string_view (&names)[N], const std::string& where, const char* what) {
  std::string s = Lower(j.get<std::string>());
  for (std::size_t i = 0; i < N; ++i)
    if (names[i] == s) return static_cast<E>(i);
  Bad(where, std::string("unknown ") + what + " \"" + s + "\"");
}

// The order of these lists has to follow the values of their enums, for Pick casts an index to the
// enum and the writers index the lists with the enum. A name put in the middle would change the
// meaning of those after it.
constexpr std::string_view kAligns[] = {"left", "right", "centre"};
constexpr std::string_view kTotals[] = {"none", "count", "sum", "average", "minimum", "maximum"};
constexpr std::string_view kResets[] = {"report", "group", "page"};
constexpr std::string_view kSpecials[] = {"none", "pageno", "pagecount", "lastpageonly"};
constexpr std::string_view kUnits[] = {"thousandths", "mm", "points"};

Value ReadValue(const json& j) {
  if (j.is_string()) return Value(j.get<std::string>());
  // Integers are tested first because is_number is true for them as well and would turn them into
  // reals. A null, an array or an object ends as an empty Value.
  if (j.is_number_integer()) return Value(j.get<std::int64_t>());
  if (j.is_number()) return Value(j.get<double>());
  if (j.is_boolean()) return Value(j.get<bool>() ? 1 : 0);
  return Value();
}

json WriteValue(const Value& v) {
  switch (v.type()) {
    case Value::Type::Long:
      return v.ToLong();
    case Value::Type::Real:
      return v.ToReal();
    default:
      return v.ToString();
  }
}

Control ReadControl(const json& j, const std::string& parent, int depth) {
  // Top-level bands come in at depth 0 and each level adds one, so nine levels are accepted. The
  // limit also bounds the recursion.
  if (depth > 8) Bad(parent, "bands nested too deep");
  if (!j.is_object()) Bad(parent, "a control must be an object");
  Control c;
  if (j.contains("no")) c.no = Int(j["no"], parent);
  // The place grows with the nesting, so that an error names the whole path, such as "report
  // Sales/3 (break)/7". A control without a number shows as 0, since numbers are given out after
  // reading.
  std::string where = parent + "/" + std::to_string(c.no);
  if (!j.contains("type")) Bad(where, "no \"type\"");
  if (j["type"].is_number()) {
    // The cast accepts any number; it is the empty name from TypeName that shows the type is
    // unknown.
    c.type = static_cast<ControlType>(Int(j["type"], where));
    if (TypeName(c.type).empty())
      Bad(where, "unknown control type " + std::to_string(static_cast<int>(c.type)));
  } else {
    auto t = TypeFromName(j["type"].get<std::string>());
    if (!t) Bad(where, "unknown control type \"" + j["type"].get<std::string>() + "\"");
    c.type = *t;
  }
  where += " (" + std::string(TypeName(c.type)) + ")";
  ReadAt(j, c.x, c.y, c.w, c.h, where);
  if (j.contains("text")) c.text = Text(j["text"], where);
  if (j.contains("use")) c.use = j["use"].get<std::string>();
  if (j.contains("picture")) c.picture = Text(j["picture"], where);
  if (j.contains("align")) c.align = Pick<Align>(j["align"], kAligns, where, "alignment");
  if (j.contains("font")) c.font = ReadFont(j["font"], where);
  if (j.contains("background")) c.background = j["background"].get<std::uint32_t>();
  if (j.contains("hidden")) c.hidden = j["hidden"].get<bool>();
  if (j.contains("resize")) c.resize = j["resize"].get<bool>();
  if (j.contains("pen")) c.pen_width = Int(j["pen"], where);
  if (j.contains("value")) c.value = Int(j["value"], where);
  if (j.contains("total")) c.total = Pick<TotalKind>(j["total"], kTotals, where, "total");
  if (j.contains("reset")) c.reset = Pick<TotalReset>(j["reset"], kResets, where, "reset");
  if (j.contains("tally"))
    for (const auto& t : j["tally"]) c.tally.push_back(Int(t, where));
  if (j.contains("special")) c.special = Pick<Special>(j["special"], kSpecials, where, "special");
  if (j.contains("props")) {
    // items() would also walk an array, with the positions as keys, and so quietly make properties
    // 0, 1, 2 of it.
    if (!j["props"].is_object()) Bad(where, "\"props\" must be an object");
    for (const auto& [k, v] : j["props"].items()) {
      int n = 0;
      try {
        // std::stoi throws for a key that does not start with a number and for one beyond the
        // range of int; both are refused with the control's place.
        n = std::stoi(k);
      } catch (const std::exception&) {
        Bad(where, "property \"" + k + "\" is not a number");
      }
      c.props[n] = ReadValue(v);
    }
  }
  if (j.contains("controls")) {
    if (!c.IsBand() && c.type != ControlType::Break) Bad(where, "only bands hold controls");
    for (const auto& k : j["controls"]) {
      Control child = ReadControl(k, where, depth + 1);
      // The child is read in full before its type is checked against the parent, so an error
      // inside the child is reported first.
      if (c.type == ControlType::Break) {
        if (!child.IsBand() || child.type == ControlType::Form)
          Bad(where, "a break holds group headers, details, footers and breaks");
      } else if (child.IsBand()) {
        Bad(where, "a band cannot hold a band");
      }
      c.controls.push_back(std::move(child));
    }
  }
  return c;
}

// Writes just what differs from a default, relying on ReadControl to leave that same default when
// the key is absent. A changed default in Control therefore needs the matching test changed here.
// The type goes out by name even if it was read as a number.
json WriteControl(const Control& c) {
  json j;
  if (c.no) j["no"] = c.no;
  j["type"] = std::string(TypeName(c.type));
  // One number other than zero is enough to write all four, as ReadAt accepts nothing but a full
  // set.
  if (c.x || c.y || c.w || c.h) j["at"] = {c.x, c.y, c.w, c.h};
  if (!c.text.empty()) j["text"] = Utf8FromCp1252(c.text);
  if (!c.use.empty()) j["use"] = c.use;
  if (!c.picture.empty()) j["picture"] = Utf8FromCp1252(c.picture);
  if (c.align != Align::Left) j["align"] = std::string(kAligns[static_cast<int>(c.align)]);
  json f = WriteFont(c.font);
  if (!f.empty()) j["font"] = f;
  if (c.background) j["background"] = *c.background;
  if (c.hidden) j["hidden"] = true;
  if (c.resize) j["resize"] = true;
  if (c.pen_width) j["pen"] = c.pen_width;
  if (c.value != 1) j["value"] = c.value;
  if (c.total != TotalKind::None) j["total"] = std::string(kTotals[static_cast<int>(c.total)]);
  if (c.reset != TotalReset::Report) j["reset"] = std::string(kResets[static_cast<int>(c.reset)]);
  if (!c.tally.empty()) j["tally"] = c.tally;
  if (c.special != Special::None) j["special"] = std::string(kSpecials[static_cast<int>(c.special)]);
  if (!c.props.empty()) {
    json p = json::object();
    // JSON keys are strings, so property 12 is stored under "12" and turned back by std::stoi.
    for (const auto& [k, v] : c.props) p[std::to_string(k)] = WriteValue(v);
    j["props"] = p;
  }
  if (!c.controls.empty()) {
    j["controls"] = json::array();
    for (const auto& k : c.controls) j["controls"].push_back(WriteControl(k));
  }
  return j;
}

// Searches depth first, a control before its children, and returns the first match or null. Ptr
// takes its constness from the list passed in, so one template serves const and changeable trees.
// The decltype is not evaluated, which makes an empty list fine.
template <typename C, typename F>
auto* Walk(C& controls, F&& match) {
  using Ptr = decltype(&controls[0]);
  std::function<Ptr(C&)> go = [&](C& list) -> Ptr {
    for (auto& c : list) {
      if (match(c)) return &c;
      if (auto* inner = go(c.controls)) return inner;
    }
    return nullptr;
  };
  return go(controls);
}

// Fills the zeros in reading order and leaves the given numbers alone: with 0, 5, 0 in the tree
// and `next` at 6, the result is 6, 5, 7.
void NumberAll(std::vector<Control>& list, int& next, std::map<int, bool>& seen) {
  for (auto& c : list) {
    if (c.no == 0) c.no = next++;
    NumberAll(c.controls, next, seen);
  }
}

// Zeros are skipped, as several controls may still be without a number. `highest` is raised across
// the whole tree and is where the numbering goes on from.
void CheckNumbers(const std::vector<Control>& list, std::map<int, bool>& seen, int& highest) {
  for (const auto& c : list) {
    if (c.no != 0) {
      if (seen[c.no])
        throw StructureError("report structure: control number " + std::to_string(c.no) + " used twice");
      seen[c.no] = true;
      highest = std::max(highest, c.no);
    }
    CheckNumbers(c.controls, seen, highest);
  }
}

}  // namespace

// A test on the enum's order: a type added between Header and Detail would count as a band.
bool IsBand(ControlType t) { return t >= ControlType::Header && t <= ControlType::Detail; }

std::string_view TypeName(ControlType t) {
  for (const auto& r : kTypes)
    if (r.type == t) return r.name;
  return {};
}

std::optional<ControlType> TypeFromName(std::string_view name) {
  std::string n = Lower(name);
  for (const auto& r : kTypes)
    if (r.name == n) return r.type;
  return std::nullopt;
}

// Codes start at 1 and the table at 0, so code 9 reads kPapers[8], 595.276 by 841.89 points. Other
// codes give no size, and the caller decides what that means.
std::optional<PaperSize> PaperByCode(int code) {
  if (code < 1 || code > 41) return std::nullopt;
  return kPapers[code - 1];
}

Report Report::FromJson(std::string_view text) {
  json j;
  try {
    j = json::parse(text);
  } catch (const json::exception& e) {
    throw StructureError(std::string("report structure: not valid JSON: ") + e.what());
  }
  Report r;
  // A value of the wrong type, such as a text for "landscape", throws inside the library; the
  // handler below makes a StructureError of it, so callers have one kind of error to deal with.
  try {
    if (!j.is_object()) Bad("report", "not an object");
    if (j.contains("kind") && j["kind"] != "report") Bad("report", "\"kind\" is not \"report\"");
    if (j.contains("name")) r.name = j["name"].get<std::string>();
    std::string where = "report " + r.name;
    if (j.contains("jobname")) r.jobname = Text(j["jobname"], where);
    if (j.contains("units")) r.units = Pick<Units>(j["units"], kUnits, where, "units");
    if (j.contains("paper")) r.paper = Int(j["paper"], where);
    if (j.contains("page")) {
      const json& p = j["page"];
      if (!p.is_array() || p.size() != 2) Bad(where, "\"page\" must be [w, h]");
      r.page_w = Int(p[0], where), r.page_h = Int(p[1], where);
    }
    // Tested once both "paper" and "page" have been read, since custom paper takes its size from
    // the latter. With a known code the "page" numbers are kept but PageSize does not use them.
    if (r.paper != kPaperCustom && !PaperByCode(r.paper))
      Bad(where, "unknown paper code " + std::to_string(r.paper));
    if (r.paper == kPaperCustom && (r.page_w <= 0 || r.page_h <= 0))
      Bad(where, "custom paper without a size");
    if (j.contains("landscape")) r.landscape = j["landscape"].get<bool>();
    if (j.contains("copies")) r.copies = Int(j["copies"], where);
    if (j.contains("source")) r.paper_source = Int(j["source"], where);
    ReadAt(j, r.x, r.y, r.w, r.h, where);
    if (j.contains("font")) r.font = ReadFont(j["font"], where);
    if (j.contains("controls"))
      for (const auto& c : j["controls"]) {
        Control band = ReadControl(c, where, 0);
        if (!band.IsBand() && band.type != ControlType::Break) Bad(where, "the report holds bands only");
        r.controls.push_back(std::move(band));
      }
  } catch (const json::exception& e) {
    throw StructureError(std::string("report structure: wrong value: ") + e.what());
  }
  std::map<int, bool> seen;
  int highest = 0;
  // Has to run over the finished tree before any number is given out: a control late in the text
  // may carry a number that an earlier one without a number would otherwise get.
  CheckNumbers(r.controls, seen, highest);
  int next = highest + 1;
  NumberAll(r.controls, next, seen);
  return r;
}

Report Report::FromResource(std::string_view name) {
  std::string_view text = FindResourceText(name);
  // An empty text counts as not found, so a resource that exists but is empty gives the same
  // error.
  if (text.empty()) throw StructureError("report structure \"" + std::string(name) + "\" not found");
  Report r = FromJson(text);
  if (r.name.empty()) r.name = name;
  return r;
}

// Texts in Windows-1252 are converted first because dump throws on strings that are not valid
// UTF-8. The page size is written for custom paper alone; a coded paper has its size in the table.
std::string Report::ToJson() const {
  json j;
  j["kind"] = "report";
  if (!name.empty()) j["name"] = name;
  if (!jobname.empty()) j["jobname"] = Utf8FromCp1252(jobname);
  j["units"] = std::string(kUnits[static_cast<int>(units)]);
  j["paper"] = paper;
  if (paper == kPaperCustom) j["page"] = {page_w, page_h};
  j["landscape"] = landscape;
  if (copies != 1) j["copies"] = copies;
  if (paper_source) j["source"] = paper_source;
  j["at"] = {x, y, w, h};
  json f = WriteFont(font);
  if (!f.empty()) j["font"] = f;
  j["controls"] = json::array();
  for (const auto& c : controls) j["controls"].push_back(WriteControl(c));
  return j.dump(1);
}

namespace {

// Adds to the index without clearing it, so Create can use it to renew the addresses of one list.
// A `lowest` of 0 means that no control has been entered yet.
void IndexTree(std::vector<Control>& list, ControlIndex& ix) {
  for (auto& c : list) {
    if (c.no != 0) {
      ix.where[c.no] = &c;
      ix.lowest = ix.lowest == 0 ? c.no : std::min(ix.lowest, c.no);
      ix.highest = std::max(ix.highest, c.no);
    }
    IndexTree(c.controls, ix);
  }
}

}  // namespace

// Builds the index on first use and again once `revision` has moved on. Its pointers lead into the
// vectors, so after a change of the tree that did not raise `revision` they could point at freed
// or different controls. The const_cast is there because the index hands out changeable controls,
// also to the const callers.
ControlIndex& Report::Index() const {
  if (!index.valid || index.revision != revision) {
    index.Forget();
    index.lowest = index.highest = 0;
    IndexTree(const_cast<std::vector<Control>&>(controls), index);
    index.revision = revision;
    index.valid = true;
  }
  return index;
}

// The pointer is good until controls are next added or removed; fetch it again after Create or
// Destroy. An unknown number gives null.
Control* Report::Find(int no) {
  auto& ix = Index();
  auto it = ix.where.find(no);
  return it == ix.where.end() ? nullptr : it->second;
}
const Control* Report::Find(int no) const { return const_cast<Report*>(this)->Find(no); }

// Looks for the control that has `no` among its direct children. A band at the top of the report
// has no such parent and gives null, as does an unknown number.
Control* Report::Parent(int no) {
  return Walk(controls, [no](const Control& c) {
    return std::any_of(c.controls.begin(), c.controls.end(), [no](const Control& k) { return k.no == no; });
  });
}

// Gives 0 for a report without controls, and so does LastControl, which is why Create numbers the
// first control 1.
int Report::FirstControl() const { return Index().lowest; }

int Report::LastControl() const { return Index().highest; }

int Report::Create(int band, ControlType type, int no) {
  if (no == 0) no = LastControl() + 1;
  if (Find(no)) throw StructureError("report structure: control number " + std::to_string(no) + " exists");
  Control c;
  c.no = no;
  c.type = type;
  std::vector<Control>* list = &controls;
  // Band 0 means the top level of the report, where just bands and breaks may stand, the same rule
  // FromJson applies.
  if (band == 0) {
    if (!report::IsBand(type) && type != ControlType::Break)
      throw StructureError("report structure: only bands stand at the top of a report");
  } else {
    Control* b = Find(band);
    if (!b || (!b->IsBand() && b->type != ControlType::Break))
      throw StructureError("report structure: no band " + std::to_string(band));
    list = &b->controls;
  }
  // Taken before the append, while tree and revision still agree; any rebuild that is due happens
  // here. The steps below then keep it current, so that adding many controls in a row does not
  // index the whole tree each time.
  ControlIndex& ix = Index();
  const Control* before = list->data();
  list->push_back(std::move(c));
  ++revision;
  // When the append moved the list, its controls (and what they hold, which
  // a copying move renews) are found again; appends double a list's room,
  // so this costs little on the whole.
  if (list->data() != before) IndexTree(*list, ix);
  ix.where[no] = &list->back();
  ix.lowest = ix.lowest == 0 ? no : std::min(ix.lowest, no);
  ix.highest = std::max(ix.highest, no);
  // Marks the repaired index as current; without this the next lookup would rebuild it.
  ix.revision = revision;
  return no;
}

void Report::Destroy(int no) {
  std::function<bool(std::vector<Control>&)> go = [&](std::vector<Control>& list) {
    for (auto it = list.begin(); it != list.end(); ++it) {
      if (it->no == no) {
        list.erase(it);
        // Returns at once because erase has made the iterator invalid. The true passes up through
        // each level and stops the search there too. The control's children go with it.
        return true;
      }
      if (go(it->controls)) return true;
    }
    return false;
  };
  if (go(controls)) ++revision;
}

void Report::DestroyWhere(const std::function<bool(const Control&)>& doomed) {
  std::size_t removed = 0;
  std::function<void(std::vector<Control>&)> go = [&](std::vector<Control>& list) {
    const std::size_t n = list.size();
    // Removes from a list before going into what is left of it, so the children of a removed
    // control are not asked about.
    list.erase(std::remove_if(list.begin(), list.end(), doomed), list.end());
    removed += n - list.size();
    for (auto& c : list) go(c.controls);
  };
  go(controls);
  // However many controls went, the revision rises once, and not at all when none did, which
  // spares a rebuild of the index.
  if (removed) ++revision;
}

// Number 0 addresses the report, any other a control. A missing control and a property that was
// not set both give an empty Value. The unit is shown as three flags of which one is 1, and
// Visible and Hide are two views of the same field.
Value Report::Get(int no, int property) const {
  if (no == 0) {
    switch (property) {
      case prop::XPos:
        return Value(x);
      case prop::YPos:
        return Value(y);
      case prop::Width:
        return Value(w);
      case prop::Height:
        return Value(h);
      case prop::Landscape:
        return Value(landscape ? 1 : 0);
      case prop::Paper:
        return Value(paper);
      case prop::Copies:
        return Value(copies);
      case prop::PaperSource:
        return Value(paper_source);
      case prop::Millimetres:
        return Value(units == Units::Millimetres ? 1 : 0);
      case prop::Thousandths:
        return Value(units == Units::Thousandths ? 1 : 0);
      case prop::Points:
        return Value(units == Units::Points ? 1 : 0);
      case prop::JobName:
        return Value(jobname);
      case prop::Type:
        return Value(static_cast<int>(ControlType::Report));
      default: {
        auto it = props.find(property);
        return it == props.end() ? Value() : it->second;
      }
    }
  }
  const Control* c = Find(no);
  if (!c) return Value();
  switch (property) {
    case prop::Text:
      return Value(c->text);
    case prop::Type:
      return Value(static_cast<int>(c->type));
    case prop::XPos:
      return Value(c->x);
    case prop::YPos:
      return Value(c->y);
    case prop::Width:
      return Value(c->w);
    case prop::Height:
      return Value(c->h);
    case prop::Visible:
      return Value(c->hidden ? 0 : 1);
    case prop::Hide:
      return Value(c->hidden ? 1 : 0);
    case prop::FontColor:
      return Value(static_cast<std::int64_t>(c->font.colour.value_or(0)));
    case prop::FontStyle:
      return Value(c->font.weight);
    case prop::FontName:
      return Value(c->font.face);
    case prop::FontSize:
      return Value(c->font.size);
    case prop::Background:
      // A control without a background gives 0xFFFFFFFF; going through int64 keeps that as
      // 4294967295 instead of -1.
      return Value(static_cast<std::int64_t>(c->background.value_or(0xFFFFFFFF)));
    default: {
      auto it = c->props.find(property);
      return it == c->props.end() ? Value() : it->second;
    }
  }
}

void Report::Set(int no, int property, const Value& v) {
  auto i32 = [&] { return static_cast<std::int32_t>(v.ToLong()); };
  if (no == 0) {
    switch (property) {
      case prop::XPos:
        x = i32();
        return;
      case prop::YPos:
        y = i32();
        return;
      case prop::Width:
        w = i32();
        return;
      case prop::Height:
        h = i32();
        return;
      case prop::Landscape:
        landscape = v.ToBool();
        return;
      case prop::Paper:
        paper = i32();
        return;
      case prop::Copies:
        copies = i32();
        return;
      case prop::PaperSource:
        paper_source = i32();
        return;
      case prop::Millimetres:
        // Switching a unit off does nothing, since that would not say which unit should take its
        // place. The stored measures are not converted; the same numbers are read in the new unit.
        if (v.ToBool()) units = Units::Millimetres;
        return;
      case prop::Thousandths:
        if (v.ToBool()) units = Units::Thousandths;
        return;
      case prop::Points:
        if (v.ToBool()) units = Units::Points;
        return;
      case prop::JobName:
        jobname = v.ToString();
        return;
      default:
        props[property] = v;
        return;
    }
  }
  Control* c = Find(no);
  if (!c) return;  // the runtime ignores properties of missing controls
  switch (property) {
    case prop::Text:
      c->text = v.ToString();
      return;
    case prop::XPos:
      c->x = i32();
      return;
    case prop::YPos:
      c->y = i32();
      return;
    case prop::Width:
      // A negative size becomes 0, keeping the rule ReadAt enforces for sizes read from JSON.
      c->w = std::max(0, i32());
      return;
    case prop::Height:
      c->h = std::max(0, i32());
      return;
    case prop::Visible:
      c->hidden = !v.ToBool();
      return;
    case prop::Hide:
      c->hidden = v.ToBool();
      return;
    // This case and the three after it leave the switch by break to reach the counter at the end,
    // which tells the engine that fonts it has kept are out of date. A new font property has to do
    // the same.
    case prop::FontColor:
      c->font.colour = static_cast<std::uint32_t>(v.ToLong());
      break;
    case prop::FontStyle:
      c->font.weight = i32();
      break;
    case prop::FontName:
      c->font.face = v.ToString();
      break;
    case prop::FontSize:
      c->font.size = v.ToReal();
      break;
    case prop::Background:
      c->background = static_cast<std::uint32_t>(v.ToLong());
      return;
    default:
      c->props[property] = v;
      return;
  }
  ++font_revision;  // a font property: the cases above that break
}

// The result is in points, 20 twips each: a custom width of 210 mm is 11905.5 twips, or about
// 595.28 points.
PaperSize Report::PageSize() const {
  PaperSize p;
  if (paper == kPaperCustom) {
    p = {ToTwips(page_w) / 20.0, ToTwips(page_h) / 20.0};
  } else {
    // Set stores a paper code without checking it, so an unknown one can arrive here; it gets the
    // size of code 9.
    p = PaperByCode(paper).value_or(PaperSize{595.276, 841.89});
  }
  // The table's sizes stand as printed; landscape turns the sheet.
  if (landscape) std::swap(p.width, p.height);
  return p;
}

// A twip is 1/1440 inch, so 25.4 mm, 72 points and 1000 thousandths each give 1440. The result is
// not rounded; FromTwips is the exact reverse in form.
double Report::ToTwips(double u) const {
  switch (units) {
    case Units::Millimetres:
      return u * 1440.0 / 25.4;
    case Units::Points:
      return u * 20.0;
    default:
      return u * 1.44;
  }
}

double Report::FromTwips(double t) const {
  switch (units) {
    case Units::Millimetres:
      return t * 25.4 / 1440.0;
    case Units::Points:
      return t / 20.0;
    default:
      return t / 1.44;
  }
}

// Moves the right and bottom edges by dw and dh, in the report's unit. With dh at -500 a page
// footer at y 10000 goes to 9500 at its old height, and a form 11000 high shrinks to 10500. Sizes
// of 0 stay 0, so a measure left open does not become a fixed one. Bands inside breaks are not
// touched, and as no control changes its place in memory the index stays valid.
void MovePageEdges(Report& report, std::int32_t dw, std::int32_t dh) {
  if (report.w > 0 && report.h > 0) {
    report.w += dw;
    report.h += dh;
  }
  for (auto& band : report.controls) {
    if (band.type == ControlType::Footer) band.y += dh;
    if (band.type == ControlType::Form && band.h > 0) band.h += dh;
    if ((band.type == ControlType::Header || band.type == ControlType::Footer ||
         band.type == ControlType::Form) &&
        band.w > 0)
      band.w += dw;
  }
}

}  // namespace tv::report
