#pragma once
// Report structures: a report with its paper, units and body area, its bands
// and their controls, numbered as the procedures number them and readable and
// settable by property number. One JSON form serves the resource shells
// carried in the library, the user designs stored in the database and the
// reports the wizards build at run time:
//
//   { "kind": "report", "name": "P1$REPORT", "jobname": "Labour list",
//     "units": "thousandths" | "mm" | "points", "paper": 9, "landscape": false,
//     "at": [x, y, w, h],            // the body: where detail bands flow
//     "font": {"face": "Arial", "size": 10, "weight": 400, "italic": false,
//              "underline": false, "strikeout": false, "colour": 0},
//     "controls": [                   // the bands, in order
//       {"no": 1, "type": "header", "at": [x, y, w, h], "controls": [...]},
//       {"no": 2, "type": "detail", "at": [x, 0, w, h], "controls": [
//          {"no": 10, "type": "string", "at": [0, 0, 1000, 200], "use": "LBR:CODE",
//           "picture": "@s10", "align": "left"} ]},
//       {"no": 3, "type": "break", "use": "DPT:DEPTID", "controls": [
//          {"no": 4, "type": "header", ...}, {"no": 5, "type": "detail", ...},
//          {"no": 6, "type": "footer", "controls": [
//             {"no": 20, "type": "string", "use": "LBR:RATE", "total": "sum",
//              "reset": "group", "picture": "@n10.2"} ]} ]},
//       {"no": 7, "type": "footer", ...}, {"no": 8, "type": "form", ...} ] }
//
// Positions are whole numbers of the report's units. Header, footer and form
// bands stand where their "at" puts them on the page; detail bands (and the
// group headers and footers of a break) flow down the body, "at" x offsetting
// them from the body's left. Controls stand relative to their band's corner.
// A control's "type" is a name or the runtime's type code; "props" keeps
// properties by number that have no field of their own.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/codes.h"
#include "platform/core/fieldref.h"
#include "platform/core/value.h"

namespace tv::report {

// Runtime property numbers: the one table in core.
namespace prop = ::tv::code::prop;
// A property only reports have, next to them: a break without a field
// encloses the whole run (1) or prints none of its bands (0, or not set).
inline constexpr int kBreakWholeRun = 32718;

// The runtime's control type codes for what a report can hold. Bands are
// 27 to 31; 26 is the report itself.
enum class ControlType : int {
  None = code::ctl::None,
  String = code::ctl::String,
  Image = code::ctl::Image,
  Line = code::ctl::Line,
  Box = code::ctl::Box,
  Text = code::ctl::Text,  // multi-line, wrapped at its width
  Radio = code::ctl::Radio,
  Check = code::ctl::Check,
  Report = code::ctl::Report,
  Header = code::ctl::Header,
  Footer = code::ctl::Footer,
  Break = code::ctl::Break,
  Form = code::ctl::Form,
  Detail = code::ctl::Detail,
};
bool IsBand(ControlType t);
std::string_view TypeName(ControlType t);
std::optional<ControlType> TypeFromName(std::string_view name);  // case-insensitive

enum class Units : std::uint8_t { Thousandths, Millimetres, Points };
enum class Align : std::uint8_t { Left, Right, Centre };
enum class TotalKind : std::uint8_t { None, Count, Sum, Average, Minimum, Maximum };
enum class TotalReset : std::uint8_t { Report, Group, Page };
// LastPageOnly: a page-footer control printed only on the page that ends a
// document (ENDPAGE or the report's close), never on a page that ended
// because the next band did not fit or a group starts a page, so that a
// document's totals in its page footer stand after its last line only.
enum class Special : std::uint8_t { None, PageNumber, PageCount, LastPageOnly };

struct FontSpec {
  std::string face;  // empty: the band's or report's
  double size = 0;   // points; 0: inherited
  int weight = 0;    // 0: inherited
  std::optional<bool> italic, underline, strikeout;
  std::optional<std::uint32_t> colour;  // 0x00BBGGRR
};

// A string, text, image, line or box, or a band holding controls.
struct Control {
  int no = 0;
  ControlType type = ControlType::None;
  std::int32_t x = 0, y = 0, w = 0, h = 0;  // report units
  std::string text;                         // fixed text, caption, or an image's file
  std::string use;                          // use-name as the design gives it ("LBR:CODE")
  FieldRef ref;                             // what the control prints at band time, when bound
  std::string picture;                      // "@s20", "@n10.2"
  Align align = Align::Left;
  FontSpec font;
  std::optional<std::uint32_t> background;  // none: transparent
  bool hidden = false;
  bool resize = false;  // a text control that grows its band to show every line
  // What it prints is a text whatever it looks like (a reference "5001"): an
  // output that reads numbers, dates or times from texts keeps it a text.
  bool literal = false;
  std::int32_t pen_width = 0;  // lines and boxes, report units (0: thinnest)
  std::int32_t value = 1;      // a radio control is on when its use equals this
  TotalKind total = TotalKind::None;
  TotalReset reset = TotalReset::Report;
  std::vector<int> tally;  // detail bands counted; empty = every detail in scope
  Special special = Special::None;
  std::map<int, Value> props;     // properties by number without a field of their own
  std::vector<Control> controls;  // a band's controls; a break's bands

  bool IsBand() const { return report::IsBand(type); }
};

// Paper sizes by paper code, in points, portrait as the table stands.
struct PaperSize {
  double width = 0, height = 0;
};
std::optional<PaperSize> PaperByCode(int code);
inline constexpr int kPaperCustom = 256;

class StructureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where each control of a report stands, by number, so that finding one
// costs the same in a design of twenty controls as in one of twenty
// thousand. It is kept up as controls are created and rebuilt after a
// control is destroyed; a copy of a report starts without one.
struct Control;
class ControlIndex {
 public:
  ControlIndex() = default;
  ControlIndex(const ControlIndex&) {}
  ControlIndex(ControlIndex&&) noexcept {}
  ControlIndex& operator=(const ControlIndex&) {
    Forget();
    return *this;
  }
  ControlIndex& operator=(ControlIndex&&) noexcept {
    Forget();
    return *this;
  }
  void Forget() {
    where.clear();
    valid = false;
  }

  std::unordered_map<int, Control*> where;
  int lowest = 0, highest = 0;
  std::uint64_t revision = 0;
  bool valid = false;
};

struct Report {
  std::string name;
  std::string jobname;
  Units units = Units::Thousandths;
  int paper = 9;
  std::int32_t page_w = 0, page_h = 0;  // custom paper, report units
  bool landscape = false;
  int copies = 1;
  int paper_source = 0;
  std::int32_t x = 0, y = 0, w = 0, h = 0;  // the body
  FontSpec font;                            // the report's default
  std::vector<Control> controls;            // bands
  std::map<int, Value> props;
  // Bumped by Create and Destroy, so that an engine knows to look again.
  std::uint64_t revision = 0;
  // Bumped when Set changes a control's font, so that an engine resolves
  // the fonts it keeps again.
  std::uint64_t font_revision = 0;
  // The tree is changed only through Create and Destroy once controls are
  // looked up by number.
  mutable ControlIndex index;

  // Parses the JSON form; a malformed structure is a StructureError naming
  // what is wrong, never a half-built report.
  static Report FromJson(std::string_view json);
  // Opens the structure carried as a named resource ("P1$REPORT").
  static Report FromResource(std::string_view name);
  std::string ToJson() const;

  // Controls by number, anywhere in the tree; nullptr when there is none.
  Control* Find(int no);
  const Control* Find(int no) const;
  // The band a control stands in (nullptr for a band at the top).
  Control* Parent(int no);
  // The lowest and highest control numbers (0 when there are none).
  int FirstControl() const;
  int LastControl() const;
  // Adds a control to a band; a number of 0 takes the next free one.
  // Answers the number.
  int Create(int band, ControlType type, int no = 0);
  // Removes a control (and what it holds).
  void Destroy(int no);
  // Removes every control `doomed` answers true for (and what it holds), in
  // one pass over the tree.
  void DestroyWhere(const std::function<bool(const Control&)>& doomed);
  // The index Find works with, brought up to date.
  ControlIndex& Index() const;

  // Properties by number of control `no`; 0 names the report itself.
  Value Get(int no, int property) const;
  void Set(int no, int property, const Value& v);

  // Page size in points, landscape applied.
  PaperSize PageSize() const;
  // Report units to the page files' units (1/1440 inch) and back.
  double ToTwips(double units) const;
  double FromTwips(double twips) const;
};

// The page's right and bottom edges moved by dw and dh (report units): the
// body, the header, footer and form bands widen, the footers move down.
// Another paper or orientation is this step with the difference of the sizes.
void MovePageEdges(Report& report, std::int32_t dw, std::int32_t dh);

}  // namespace tv::report
