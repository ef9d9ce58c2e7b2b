#pragma once
// A user design in memory: the report-level settings, the size of each band
// and the controls of each band in the order they are created. This is what
// the designer runtime reads from the database and what the export and
// import files hold; nothing here knows a data file of the system.
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/codes.h"

namespace tv::designer {

// Band kinds, numbered as the design reader is asked for them: 1 opens the
// reading, 0 closes it, the others name a band of the report shell.
namespace band {
inline constexpr int End = 0;
inline constexpr int Begin = 1;
inline constexpr int Form = 4;
inline constexpr int Header = 5;
inline constexpr int Footer = 6;
inline constexpr int Detail = 7;
}  // namespace band

inline constexpr int kMaxDetails = 12;

// The kinds a design may hold, by the runtime's control type codes, so a
// stored control becomes a report control of the same number.
namespace kind {
inline constexpr int String = code::ctl::String;  // a fixed text, or a field when it has a use-name
inline constexpr int Image = code::ctl::Image;    // its file name comes from its field at print time
inline constexpr int Line = code::ctl::Line;
inline constexpr int Box = code::ctl::Box;
inline constexpr int Text = code::ctl::Text;  // a multi-line text, wrapped at its width
}  // namespace kind
bool IsDesignKind(int kind);
std::string_view KindName(int kind);                // "string", "image", ... ; "" when unknown
std::optional<int> KindFromName(std::string_view);  // case-insensitive; numbers accepted too

// Units of positions and sizes, as the report's unit properties say.
enum class Units { Millimetres, Thousandths, Points };
std::string_view UnitsName(Units u);  // "mm", "thousandths", "points", as report structures name them
std::optional<Units> UnitsFromName(std::string_view name);

struct Font {
  std::string face;         // empty: the report's font
  int size = 0;             // points; 0: the report's size
  int style = 0;            // weight (400 normal, 700 bold), + 4096 italic, + 8192 underline
  std::int32_t colour = 0;  // red in the lowest byte
  bool operator==(const Font&) const = default;
};

enum class Align { Left, Centre, Right, Decimal };
std::string_view AlignName(Align a);  // "left", "centre", "right", "decimal"
std::optional<Align> AlignFromName(std::string_view name);

// What a control's special makes of it: the page number, the document's
// page count, or a page-footer control printed only on the page that ends
// the document (a document's totals after its last line).
namespace special {
inline constexpr std::string_view Page = "page";
inline constexpr std::string_view PageCount = "pagecount";
inline constexpr std::string_view LastPageOnly = "lastpageonly";
}  // namespace special

struct Control {
  int band = band::Detail;  // 4 form, 5 header, 6 footer, 7 detail
  int detail = 1;           // 1..12 for a detail band, 0 otherwise
  int kind = kind::String;
  int x = 0, y = 0, width = 0, height = 0;  // within the band, in the design's units
  Font font;
  std::int32_t background = -1;  // -1: transparent
  Align align = Align::Left;
  std::string text;     // fixed text; for an image the file shown until its field says otherwise
  std::string picture;  // display picture of a field ("@n-10.2", "@d17")
  std::string use;      // use-name: a catalogue label ("LBR:Code"); empty for fixed texts and shapes
  std::string special;  // one of the specials below; empty otherwise
  bool hidden = false;  // kept in the design but never printed
  bool operator==(const Control&) const = default;
};

struct BandSize {
  int band = band::Detail;
  int detail = 1;
  int height = 0;
  bool operator==(const BandSize&) const = default;
};

struct ReportSettings {
  Units units = Units::Thousandths;
  int paper = 9;  // Windows paper code: 9 A4, 1 Letter
  bool landscape = false;
  int margin_left = 0, margin_top = 0, margin_right = 0, margin_bottom = 0;
  Font font{"Arial", 10, 400, 0};
  bool operator==(const ReportSettings&) const = default;
};

struct Design {
  std::string type_name;  // the report type it belongs to ("Labour list")
  std::string name;       // its name within the type
  ReportSettings report;
  std::vector<BandSize> bands;
  std::vector<Control> controls;  // in creation order within each band

  // Controls of one band, in creation order.
  std::vector<const Control*> BandControls(int band, int detail) const;
  // The highest detail number used by a band size or a control (0 when none).
  int DetailCount() const;
  bool operator==(const Design&) const = default;
};

// What a design may hold. Positions, sizes and band heights stay within
// kMaxExtent design units either way (100 inches, 100 metres or 1,400 inches),
// so that any of them turned into page units fits the engine's numbers; fonts
// are at most kMaxFontSize points; texts, pictures and font names have
// bounded lengths, and a design a bounded number of controls.
inline constexpr int kMaxExtent = 100000;
inline constexpr int kMaxFontSize = 1000;
inline constexpr std::size_t kMaxControls = 50000;
inline constexpr std::size_t kMaxTextLength = 8192;
inline constexpr std::size_t kMaxPictureLength = 64;
inline constexpr std::size_t kMaxFontFaceLength = 64;
// An import file larger than this is refused before it is read.
inline constexpr std::uintmax_t kMaxDesignFileSize = 16u << 20;

// Checks what a reader or the database relies on: known kinds and bands,
// detail numbers 1..12 on detail bands and 0 elsewhere, sizes not negative,
// positions, sizes, fonts and lengths within the bounds above, names not
// empty and within 32 characters. Empty text when sound, else the first
// fault, naming the control and the bound passed ("control 3 of the header:
// the width 200000 is outside 0 to 100000").
std::string Validate(const Design& d);

// The page of the design's paper (landscape applied) in the design's units;
// the body of the report is this page inside the margins.
struct PageExtent {
  int width = 0, height = 0;
};
PageExtent PageInUnits(const ReportSettings& s);

// The export file's form: a report structure ("kind": "report", units,
// paper, landscape, the body "at" the margins, the font, and the bands as
// its controls, each holding the design's controls of that band) with the
// design's identity, "design": {"type": ..., "name": ...}. A detail band
// carries its detail number as "detail"; a sized band carries its height as
// the last of its "at". FromJson answers nullopt and the reason in *error
// for a file that is not a design; it never half-fills a design.
nlohmann::json ToJson(const Design& d);
std::optional<Design> FromJson(const nlohmann::json& j, std::string* error);
std::optional<Design> ParseDesign(std::string_view text, std::string* error);
std::string DesignText(const Design& d);  // pretty-printed, stable key order

}  // namespace tv::designer
