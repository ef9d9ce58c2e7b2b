/*
 * Turns a report design into JSON text and back, and checks it against the limits a design must
 * keep. ParseDesign parses the text and passes it to FromJson, which fills a Design over its
 * defaults, runs Validate and sorts the result into reading order. DesignText goes the other way
 * through ToJson, which sorts a copy and does not validate. Reading stops at the first fault, with
 * a message naming the place and no design. Margins are stored as the box they leave on the page,
 * so both directions rely on PageInUnits giving the same size.
 */
#include "platform/designer/design.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>
#include <tuple>
#include <type_traits>

#include "platform/report/structure.h"

namespace tv::designer {

namespace {

using nlohmann::json;

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// casts matter as well: tolower is undefined for a negative char.
bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Ties a control's kind code to its name in the file. kKinds decides what counts as a design
// control: writing, reading and Validate all look there.
struct KindEntry {
  int code;
  std::string_view name;
};
constexpr std::array kKinds{KindEntry{kind::String, "string"}, KindEntry{kind::Image, "image"},
                            KindEntry{kind::Line, "line"}, KindEntry{kind::Box, "box"},
                            KindEntry{kind::Text, "text"}};

// Ties a band code to its name in the file. IsBand keeps a list of its own, so a new band has to
// be added in both places.
struct BandEntry {
  int band;
  std::string_view name;
};
constexpr std::array kBands{BandEntry{band::Form, "form"}, BandEntry{band::Header, "header"},
                            BandEntry{band::Footer, "footer"}, BandEntry{band::Detail, "detail"}};

// Gives an empty name for a code outside the table.
std::string_view BandName(int b) {
  for (const auto& e : kBands)
    if (e.band == b) return e.name;
  return {};
}

std::optional<int> BandFromName(std::string_view s) {
  for (const auto& e : kBands)
    if (EqualNoCase(e.name, s)) return e.band;
  return std::nullopt;
}

bool IsBand(int b) { return b == band::Form || b == band::Header || b == band::Footer || b == band::Detail; }

// The order the reader visits bands in: form, header, footer, details 1..12.
int ReadingRank(int b, int detail) { return b == band::Detail ? 10 + detail : b; }

// Names a band for messages, such as "detail 3" or "header".
std::string Where(int b, int detail) {
  return b == band::Detail ? fmt::format("detail {}", detail) : std::string(BandName(b));
}

// Sorts bands and controls into reading order; controls keep their order
// within a band, which is their creation order.
void Normalise(Design& d) {
  std::stable_sort(d.controls.begin(), d.controls.end(), [](const Control& a, const Control& b) {
    return ReadingRank(a.band, a.detail) < ReadingRank(b.band, b.detail);
  });
  std::stable_sort(d.bands.begin(), d.bands.end(), [](const BandSize& a, const BandSize& b) {
    return ReadingRank(a.band, a.detail) < ReadingRank(b.band, b.detail);
  });
}

// Reads an optional member of the wanted JSON kind; a member of another kind
// is a fault, not a silent default, so a mistyped file is refused whole.
template <class T>
bool Get(const json& obj, const char* key, T& out, std::string& error, std::string_view where) {
  // An absent or null member is no fault: out keeps the value it came with, so callers put their
  // default there first.
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return true;
  if constexpr (std::is_same_v<T, bool>) {
    if (it->is_boolean()) return out = it->get<bool>(), true;
    // A whole number also serves as a flag: 0 is false, anything else true.
    if (it->is_number_integer()) return out = it->get<long long>() != 0, true;
  } else if constexpr (std::is_integral_v<T>) {
    if (it->is_number_integer()) {
      // Read wide and then checked, so that 3000000000 for an int is refused rather than wrapped
      // to a negative number. A value such as 12.0 is not a JSON integer and ends as the wrong
      // kind.
      long long v = it->get<long long>();
      if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max()) {
        error = fmt::format("{}: \"{}\" is out of range", where, key);
        return false;
      }
      return out = static_cast<T>(v), true;
    }
  } else {
    if (it->is_string()) return out = it->get<std::string>(), true;
  }
  error = fmt::format("{}: \"{}\" has the wrong kind of value", where, key);
  return false;
}

// Fonts are written as report structures write them: weight and the italic,
// underline and strikeout flags apart, where the design keeps them in one
// style number as the runtime's font style property does.
constexpr int kItalic = 4096, kUnderline = 8192, kStrikeout = 16384, kWeightMask = 0x0FFF;

// Takes the style number apart and leaves out whatever is zero. Style 4796 is 700 + 4096, written
// as weight 700 and italic true; FontFrom puts the same number together again.
json FontJson(const Font& f) {
  json j = json::object();
  if (!f.face.empty()) j["face"] = f.face;
  if (f.size) j["size"] = f.size;
  if (f.style & kWeightMask) j["weight"] = f.style & kWeightMask;
  if (f.style & kItalic) j["italic"] = true;
  if (f.style & kUnderline) j["underline"] = true;
  if (f.style & kStrikeout) j["strikeout"] = true;
  if (f.colour) j["colour"] = f.colour;
  return j;
}

bool FontFrom(const json& j, Font& f, std::string& error, std::string_view where) {
  // Callers pass whatever stands under "font", so a null is refused here, where Get would take it
  // as absent.
  if (!j.is_object()) {
    error = fmt::format("{}: \"font\" must be an object", where);
    return false;
  }
  int weight = 0;
  bool italic = false, underline = false, strikeout = false;
  if (!Get(j, "face", f.face, error, where) || !Get(j, "size", f.size, error, where) ||
      !Get(j, "weight", weight, error, where) || !Get(j, "italic", italic, error, where) ||
      !Get(j, "underline", underline, error, where) || !Get(j, "strikeout", strikeout, error, where) ||
      !Get(j, "colour", f.colour, error, where))
    return false;
  // A larger weight would run into the flag bits: 4096 would come out as italic with no weight.
  if (weight < 0 || weight > kWeightMask) {
    error = fmt::format("{}: font weight {} is out of range", where, weight);
    return false;
  }
  // The style is built anew, so a flag missing from the JSON is off whatever f held before.
  f.style = weight | (italic ? kItalic : 0) | (underline ? kUnderline : 0) | (strikeout ? kStrikeout : 0);
  return true;
}

json At(int x, int y, int w, int h) { return json::array({x, y, w, h}); }

// Reads "at": [x, y, w, h], whole numbers; absent leaves the values alone.
bool AtFrom(const json& obj, int& x, int& y, int& w, int& h, std::string& error, std::string_view where) {
  auto it = obj.find("at");
  if (it == obj.end() || it->is_null()) return true;
  if (!it->is_array() || it->size() != 4) {
    error = fmt::format("{}: \"at\" must be [x, y, w, h]", where);
    return false;
  }
  // The numbers are stored one at a time, so a fault in the third leaves x and y already changed.
  // Callers give up on false and drop the whole design.
  int* out[] = {&x, &y, &w, &h};
  for (std::size_t i = 0; i < 4; ++i) {
    const json& v = (*it)[i];
    if (!v.is_number_integer()) {
      error = fmt::format("{}: \"at\" has the wrong kind of value", where);
      return false;
    }
    long long n = v.get<long long>();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
      error = fmt::format("{}: \"at\" is out of range", where);
      return false;
    }
    *out[i] = static_cast<int>(n);
  }
  return true;
}

// The design's special "page" is the structure's "pageno".
constexpr std::string_view kPageSpecial = special::Page, kPageSpecialName = "pageno";

// Writes the type and place at all times and other members only where they differ from the usual
// value. A member left out comes back as Control's default, so the values tested here must agree
// with those defaults. Band and detail are not written, as the enclosing band entry carries them.
json ControlJson(const Control& c) {
  json j = json::object();
  j["type"] = std::string(KindName(c.kind));
  j["at"] = At(c.x, c.y, c.width, c.height);
  if (!c.use.empty()) j["use"] = c.use;
  if (!c.text.empty()) j["text"] = c.text;
  if (!c.picture.empty()) j["picture"] = c.picture;
  if (!c.special.empty())
    j["special"] = c.special == kPageSpecial ? std::string(kPageSpecialName) : c.special;
  if (c.align != Align::Left) j["align"] = std::string(AlignName(c.align));
  if (c.background != -1) j["background"] = c.background;
  if (c.font != Font{}) j["font"] = FontJson(c.font);
  if (c.hidden) j["hidden"] = true;
  return j;
}

// Fills a control from its JSON object; the caller has already set its band and detail. Names are
// settled here, while sizes, lengths and the special are left to Validate.
bool ControlFrom(const json& j, Control& c, std::string& error, std::string_view where) {
  if (!j.is_object()) {
    error = fmt::format("{}: a control must be an object", where);
    return false;
  }
  // These stand for members left out: a control without a type is a string, and one without an
  // alignment is left-aligned, which ControlJson does not write.
  std::string type_name = "string", align = "left", special;
  if (!Get(j, "type", type_name, error, where)) return false;
  auto k = KindFromName(type_name);
  if (!k) {
    error = fmt::format("{}: unknown control type \"{}\"", where, type_name);
    return false;
  }
  c.kind = *k;
  if (!AtFrom(j, c.x, c.y, c.width, c.height, error, where) || !Get(j, "use", c.use, error, where) ||
      !Get(j, "text", c.text, error, where) || !Get(j, "picture", c.picture, error, where) ||
      !Get(j, "special", special, error, where) || !Get(j, "align", align, error, where) ||
      !Get(j, "background", c.background, error, where) || !Get(j, "hidden", c.hidden, error, where))
    return false;
  // Only the structure's name is translated. Other names go through as they are, for Validate to
  // accept or refuse.
  if (!special.empty()) c.special = special == kPageSpecialName ? std::string(kPageSpecial) : special;
  auto a = AlignFromName(align);
  if (!a) {
    error = fmt::format("{}: unknown alignment \"{}\"", where, align);
    return false;
  }
  c.align = *a;
  if (auto f = j.find("font"); f != j.end() && !FontFrom(*f, c.font, error, where)) return false;
  return true;
}

// Negative margins count too, which is how Validate comes to see them.
bool HasMargins(const ReportSettings& r) {
  return r.margin_left || r.margin_top || r.margin_right || r.margin_bottom;
}

}  // namespace

bool IsDesignKind(int k) { return !KindName(k).empty(); }

// The empty name for an unknown code is what IsDesignKind tests, so no entry of kKinds may have an
// empty name.
std::string_view KindName(int k) {
  for (const auto& e : kKinds)
    if (e.code == k) return e.name;
  return {};
}

// Takes a name in any case, or the kind's code written as a number. The number must fill the whole
// string and be in kKinds, so a known code followed by a letter is refused.
std::optional<int> KindFromName(std::string_view s) {
  for (const auto& e : kKinds)
    if (EqualNoCase(e.name, s)) return e.code;
  int n = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec == std::errc{} && p == s.data() + s.size() && IsDesignKind(n)) return n;
  return std::nullopt;
}

std::string_view UnitsName(Units u) {
  switch (u) {
    case Units::Millimetres:
      return "mm";
    case Units::Thousandths:
      return "thousandths";
    case Units::Points:
      return "points";
  }
  // Reached only by a value outside the enumeration.
  return "thousandths";
}

// Compares against UnitsName itself, so that the spelling of the current names is kept in one
// place.
std::optional<Units> UnitsFromName(std::string_view s) {
  for (Units u : {Units::Millimetres, Units::Thousandths, Units::Points})
    if (EqualNoCase(UnitsName(u), s)) return u;
  // Databases written before the units took the structure's names hold this.
  if (EqualNoCase(s, "inch/1000")) return Units::Thousandths;
  return std::nullopt;
}

std::string_view AlignName(Align a) {
  switch (a) {
    case Align::Left:
      return "left";
    case Align::Centre:
      return "centre";
    case Align::Right:
      return "right";
    case Align::Decimal:
      return "decimal";
  }
  return "left";
}

std::optional<Align> AlignFromName(std::string_view s) {
  for (Align a : {Align::Left, Align::Centre, Align::Right, Align::Decimal})
    if (EqualNoCase(AlignName(a), s)) return a;
  // Accepted when reading only; AlignName writes "centre".
  if (EqualNoCase(s, "center")) return Align::Centre;
  return std::nullopt;
}

// Gives the band's controls in the order they are stored; detail matters only for detail bands.
// The pointers lead into this design's controls and last only until that vector changes or the
// design goes.
std::vector<const Control*> Design::BandControls(int b, int detail) const {
  std::vector<const Control*> out;
  for (const auto& c : controls)
    if (c.band == b && (b != band::Detail || c.detail == detail)) out.push_back(&c);
  return out;
}

// The highest detail number in use, not how many are used: details 1 and 4 give 4, and none gives
// 0. A band with a size but no controls counts.
int Design::DetailCount() const {
  int n = 0;
  for (const auto& c : controls)
    if (c.band == band::Detail) n = std::max(n, c.detail);
  for (const auto& b : bands)
    if (b.band == band::Detail) n = std::max(n, b.detail);
  return n;
}

// Returns the first fault as text, or an empty string for a design that keeps the rules. The order
// matters: each band is checked before its number is used for a name or an index.
std::string Validate(const Design& d) {
  auto name_fault = [](std::string_view what, const std::string& s) -> std::string {
    // A name made only of spaces counts as empty.
    if (s.empty() || s.find_first_not_of(' ') == std::string::npos)
      return fmt::format("the {} is empty", what);
    // size() counts bytes, so a character that takes two bytes uses up two of the 32.
    if (s.size() > 32) return fmt::format("the {} \"{}\" is longer than 32 characters", what, s);
    return {};
  };
  if (auto e = name_fault("report type name", d.type_name); !e.empty()) return e;
  if (auto e = name_fault("design name", d.name); !e.empty()) return e;
  auto band_fault = [](int b, int detail) -> std::string {
    if (!IsBand(b)) return fmt::format("band kind {} is not a band", b);
    if (b == band::Detail && (detail < 1 || detail > kMaxDetails))
      return fmt::format("detail number {} is outside 1 to {}", detail, kMaxDetails);
    // Other bands must carry 0, so that one band cannot appear under two different band and detail
    // pairs.
    if (b != band::Detail && detail != 0) return fmt::format("the {} band has a detail number", BandName(b));
    return {};
  };
  for (std::size_t i = 0; i < d.bands.size(); ++i) {
    const auto& b = d.bands[i];
    if (auto e = band_fault(b.band, b.detail); !e.empty()) return fmt::format("band size {}: {}", i + 1, e);
    if (b.height < 0) return fmt::format("the {} band has a negative height", Where(b.band, b.detail));
    // Compares with the sizes before it. A repeat ends the check, so this loop stays as short as
    // the number of distinct bands.
    for (std::size_t k = 0; k < i; ++k)
      if (d.bands[k].band == b.band && d.bands[k].detail == b.detail)
        return fmt::format("the {} band is sized twice", Where(b.band, b.detail));
  }
  auto font_fault = [](const Font& f) -> std::string {
    if (f.size < 0 || f.size > kMaxFontSize)
      return fmt::format("the font size {} is outside 0 to {}", f.size, kMaxFontSize);
    if (f.face.size() > kMaxFontFaceLength)
      return fmt::format("the font name is longer than {} characters", kMaxFontFaceLength);
    // Only the weight part is held to 1000: style 4796 has weight 700 and passes, while 1001 is
    // refused.
    if (f.style < 0 || (f.style & 0x0FFF) > 1000)
      return fmt::format("the font style {} is not known", f.style);
    return {};
  };
  if (d.controls.size() > kMaxControls)
    return fmt::format("the design has {} controls, more than {}", d.controls.size(), kMaxControls);
  for (const auto& b : d.bands)
    if (b.height > kMaxExtent)
      return fmt::format("the {} band's height {} is more than {}", Where(b.band, b.detail), b.height,
                         kMaxExtent);
  // Counts controls per band, indexed by reading rank, which is 22 for detail 12. band_fault has
  // to run first, or a wild detail number would index outside the vector.
  std::vector<int> seq(32, 0);
  for (const auto& c : d.controls) {
    if (auto e = band_fault(c.band, c.detail); !e.empty()) return fmt::format("a control: {}", e);
    // The second control met in detail 3 has rank 13 and becomes "control 2 of the detail 3", even
    // where the design is not sorted yet.
    int n = ++seq[ReadingRank(c.band, c.detail)];
    auto where = fmt::format("control {} of the {}", n, Where(c.band, c.detail));
    if (!IsDesignKind(c.kind)) return fmt::format("{}: kind {} is not a design control", where, c.kind);
    if (c.width < 0 || c.height < 0) return fmt::format("{}: negative size", where);
    // A control may start left of or above its band, so positions reach down to -kMaxExtent while
    // sizes start at 0.
    for (auto [what, v, low] :
         {std::tuple{"x position", c.x, -kMaxExtent}, std::tuple{"y position", c.y, -kMaxExtent},
          std::tuple{"width", c.width, 0}, std::tuple{"height", c.height, 0}})
      if (v < low || v > kMaxExtent)
        return fmt::format("{}: the {} {} is outside {} to {}", where, what, v, low, kMaxExtent);
    if (c.use.size() > 32)
      return fmt::format("{}: the use-name \"{}\" is longer than 32 characters", where, c.use);
    if (c.text.size() > kMaxTextLength)
      return fmt::format("{}: the text is longer than {} characters", where, kMaxTextLength);
    if (c.picture.size() > kMaxPictureLength)
      return fmt::format("{}: the picture is longer than {} characters", where, kMaxPictureLength);
    if (auto e = font_fault(c.font); !e.empty()) return fmt::format("{}: {}", where, e);
    if (!c.special.empty() && c.special != special::Page && c.special != special::PageCount &&
        c.special != special::LastPageOnly)
      return fmt::format("{}: unknown special \"{}\"", where, c.special);
  }
  if (auto e = font_fault(d.report.font); !e.empty()) return fmt::format("the report: {}", e);
  if (d.report.paper < 0) return "the paper code is negative";
  // The body is written as the page inside the margins, so the page must be
  // one the paper table knows and the margins must leave room on it.
  if (!report::PaperByCode(d.report.paper))
    return fmt::format("the paper code {} is not known", d.report.paper);
  if (HasMargins(d.report)) {
    // The paper code was looked up just above, so the page size asked for here is that of a known
    // paper.
    auto page = PageInUnits(d.report);
    const auto& r = d.report;
    // Done before the sums below, so that they add no margin above kMaxExtent.
    for (int m : {r.margin_left, r.margin_top, r.margin_right, r.margin_bottom})
      if (m > kMaxExtent) return fmt::format("a margin of {} is more than {}", m, kMaxExtent);
    // Margins may meet but not cross: on a page 200 wide, 100 and 100 pass while 100 and 101 do
    // not.
    if (d.report.margin_left < 0 || d.report.margin_top < 0 || d.report.margin_right < 0 ||
        d.report.margin_bottom < 0 || d.report.margin_left + d.report.margin_right > page.width ||
        d.report.margin_top + d.report.margin_bottom > page.height)
      return "the margins leave no room on the page";
  }
  return {};
}

// Converts the paper's size from points, 72 to the inch, into the report's units and drops the
// fraction: 595 points become 8263 thousandths or 209 millimetres.
PageExtent PageInUnits(const ReportSettings& s) {
  report::Report r;
  r.paper = s.paper;
  r.landscape = s.landscape;
  auto page = r.PageSize();  // points
  double k = 1000.0 / 72.0;
  if (s.units == Units::Millimetres) k = 25.4 / 72.0;
  if (s.units == Units::Points) k = 1.0;
  return {static_cast<int>(page.width * k), static_cast<int>(page.height * k)};
}

json ToJson(const Design& in) {
  // Sorting is done on a copy, so the caller's design keeps its order.
  Design d = in;
  Normalise(d);
  json j = json::object();
  j["kind"] = "report";
  j["design"] = {{"type", d.type_name}, {"name", d.name}};
  j["units"] = std::string(UnitsName(d.report.units));
  j["paper"] = d.report.paper;
  j["landscape"] = d.report.landscape;
  // Without margins no "at" is written, and FromJson then leaves the margins at their defaults.
  if (HasMargins(d.report)) {
    auto page = PageInUnits(d.report);
    // On a page 209 wide, margins of 10 and 19 give a width of 180; FromJson gets 209 - 10 - 180 =
    // 19 back. The dropped fraction cancels out because both use the same page size.
    j["at"] = At(d.report.margin_left, d.report.margin_top,
                 page.width - d.report.margin_left - d.report.margin_right,
                 page.height - d.report.margin_top - d.report.margin_bottom);
  }
  j["font"] = FontJson(d.report.font);

  // One band per band that has a size or controls, in reading order; a sized
  // band stands at the band's corner with its height and no width of its own.
  json bands = json::array();
  // Runs in step with bands: seen[i] is the band and detail of bands[i].
  std::vector<std::pair<int, int>> seen;
  // Finds the band's entry or adds an empty one. The reference points into bands and may not
  // outlive the next entry added, so each caller uses it at once.
  auto entry = [&](int b, int detail) -> json& {
    for (std::size_t i = 0; i < seen.size(); ++i)
      if (seen[i] == std::pair{b, detail}) return bands[i];
    seen.emplace_back(b, detail);
    json e = json::object();
    e["type"] = std::string(BandName(b));
    if (b == band::Detail) e["detail"] = detail;
    e["controls"] = json::array();
    bands.push_back(std::move(e));
    return bands.back();
  };
  // Sized bands and bands with controls are merged and sorted before any entry is made, since
  // entries keep the order in which they are added. Repeats do no harm, as entry finds the one
  // already there.
  std::vector<std::pair<int, int>> order;
  for (const auto& b : d.bands) order.emplace_back(b.band, b.detail);
  for (const auto& c : d.controls) order.emplace_back(c.band, c.detail);
  std::stable_sort(order.begin(), order.end(), [](auto a, auto b) {
    return ReadingRank(a.first, a.second) < ReadingRank(b.first, b.second);
  });
  for (auto [b, detail] : order) entry(b, detail);
  // A band known only from its controls gets no "at", and FromJson makes a BandSize only where
  // there is one, so an unsized band stays unsized.
  for (const auto& b : d.bands) entry(b.band, b.detail)["at"] = At(0, 0, 0, b.height);
  for (const auto& c : d.controls) entry(c.band, c.detail)["controls"].push_back(ControlJson(c));
  j["controls"] = std::move(bands);
  return j;
}

// Reads a whole design or none. error_out may be null, and it is left untouched on success.
std::optional<Design> FromJson(const json& j, std::string* error_out) {
  std::string error;
  auto fail = [&](std::string e) -> std::optional<Design> {
    if (error_out) *error_out = std::move(e);
    return std::nullopt;
  };
  if (!j.is_object()) return fail("a design must be a JSON object");
  // A missing "kind" is taken as a report.
  std::string structure_kind = "report";
  if (!Get(j, "kind", structure_kind, error, "design")) return fail(error);
  if (structure_kind != "report") return fail("design: \"kind\" is not \"report\"");
  Design d;
  if (auto id = j.find("design"); id != j.end() && !id->is_null()) {
    if (!id->is_object()) return fail("\"design\" must be an object");
    if (!Get(*id, "type", d.type_name, error, "design") || !Get(*id, "name", d.name, error, "design"))
      return fail(error);
  }
  // Starts from the default's own name, so absent units pass through UnitsFromName unchanged.
  std::string units(UnitsName(d.report.units));
  if (!Get(j, "units", units, error, "report") || !Get(j, "paper", d.report.paper, error, "report") ||
      !Get(j, "landscape", d.report.landscape, error, "report"))
    return fail(error);
  auto u = UnitsFromName(units);
  if (!u) return fail(fmt::format("report: unknown units \"{}\"", units));
  d.report.units = *u;
  // Comes after units, paper and landscape because the page size depends on all three.
  if (j.contains("at")) {
    // Checked here as well as in Validate, because the margins are worked out from this paper
    // before Validate runs.
    if (!report::PaperByCode(d.report.paper))
      return fail(fmt::format("report: the paper code {} is not known", d.report.paper));
    int x = 0, y = 0, w = 0, h = 0;
    if (!AtFrom(j, x, y, w, h, error, "report")) return fail(error);
    if (w < 0 || h < 0) return fail("report: negative size");
    for (int v : {x, y, w, h})
      if (v < 0 || v > kMaxExtent)
        return fail(fmt::format("report: \"at\" {} is outside 0 to {}", v, kMaxExtent));
    auto page = PageInUnits(d.report);
    d.report.margin_left = x;
    d.report.margin_top = y;
    // A box wider than the page leaves a negative margin: page 209, x 10 and width 205 give -6,
    // which Validate then refuses.
    d.report.margin_right = page.width - x - w;
    d.report.margin_bottom = page.height - y - h;
  }
  if (auto f = j.find("font"); f != j.end() && !FontFrom(*f, d.report.font, error, "report"))
    return fail(error);
  auto bands = j.find("controls");
  if (bands != j.end() && !bands->is_null()) {
    if (!bands->is_array()) return fail("\"controls\" must be a list of bands");
    for (std::size_t i = 0; i < bands->size(); ++i) {
      const json& b = (*bands)[i];
      std::string where = fmt::format("band {}", i + 1);
      if (!b.is_object()) return fail(where + ": must be an object");
      std::string name;
      if (!Get(b, "type", name, error, where)) return fail(error);
      auto kind = BandFromName(name);
      if (!kind) return fail(fmt::format("{}: unknown band \"{}\"", where, name));
      // A detail band without a number is detail 1; the other bands have 0.
      int detail = *kind == band::Detail ? 1 : 0;
      if (!Get(b, "detail", detail, error, where)) return fail(error);
      // Checked here as well as in Validate: a band with neither a size nor
      // controls leaves nothing behind for Validate to see.
      if (*kind == band::Detail && (detail < 1 || detail > kMaxDetails))
        return fail(fmt::format("{}: detail number {} is outside 1 to {}", where, detail, kMaxDetails));
      if (*kind != band::Detail && detail != 0)
        return fail(fmt::format("{}: the {} band has a detail number", where, name));
      if (b.contains("at")) {
        int x = 0, y = 0, w = 0;
        // Only the height is kept. The other three numbers must still be well formed, but their
        // values are dropped.
        BandSize s{*kind, detail, 0};
        if (!AtFrom(b, x, y, w, s.height, error, where)) return fail(error);
        d.bands.push_back(s);
      }
      auto controls = b.find("controls");
      if (controls == b.end() || controls->is_null()) continue;
      if (!controls->is_array()) return fail(where + ": \"controls\" must be a list");
      for (std::size_t k = 0; k < controls->size(); ++k) {
        Control c;
        // Set before the control is read, as its own JSON does not name its band.
        c.band = *kind;
        c.detail = detail;
        if (!ControlFrom((*controls)[k], c, error, fmt::format("{}, control {}", where, k + 1)))
          return fail(error);
        d.controls.push_back(std::move(c));
      }
    }
  }
  // Runs before sorting, so the control numbers in its messages follow the file's order within
  // each band.
  if (auto e = Validate(d); !e.empty()) return fail(e);
  Normalise(d);
  return d;
}

// Parses without exceptions: bad JSON comes back as a discarded value and is reported through
// error, which may be null.
std::optional<Design> ParseDesign(std::string_view text, std::string* error) {
  json j = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (j.is_discarded()) {
    if (error) *error = "the file is not valid JSON";
    return std::nullopt;
  }
  return FromJson(j, error);
}

// Indents by one space and ends with a newline. Members come out sorted by name, not in the order
// ToJson sets them, and dump throws if a string is not valid UTF-8.
std::string DesignText(const Design& d) { return ToJson(d).dump(1) + "\n"; }

}  // namespace tv::designer
