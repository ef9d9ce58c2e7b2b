/*
 * Marks the focused control of the current window and later puts its look back. TakeEvent drives
 * it: Restore undoes the mark on the control in SCFIELD, then Highlight captures the new control's
 * colour, style and position and paints over them. That order matters, because a capture taken
 * before the restore would save the highlight as the control's own look. SCFIELD 0 means nothing
 * is marked, and painting and restoring then do nothing. The touch keyboard hangs on a
 * process-wide switch, of which each highlighter keeps a copy in ENABLEOSK.
 */
#include "library/framework/control_highlighter.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/strfun.h"
#include "platform/ui/codes.h"
#include "platform/ui/session.h"
#include "platform/ui/window.h"

namespace tv::lib {
namespace {

// One switch for the whole process: the first highlighter sets it from the
// touch test, SetTouchKeyboard overrides it for every later one. Atomic so
// that highlighters on several threads never race on it.
std::atomic<bool> g_touch_keyboard{false};
// Set by the first constructor's exchange, so that later ones do not run the touch test again and
// overwrite a switch set by SetTouchKeyboard.
std::atomic<bool> g_touch_tested{false};

constexpr std::uint16_t kDefaultExcluded[] = {1,  2,   3,   4,  5,  6,  7,  10, 13, 18, 25, 32,
                                              35, 270, 128, 19, 20, 22, 24, 37, 38, 39, 9};
constexpr const char* kKeyboardProgram = "Microsoft Shared\\ink\\TabTip.EXE";
constexpr const char* kStandardCommonFiles = "C:\\Program Files\\Common Files";
// The one answer read as a failure; with any other value ShowTouchKeyboard takes the program as
// started.
constexpr int kNotStarted = -4;

// Headless start: a keyboard program that exists is recorded as started; a
// missing one is reported the way the system reports it.
int StartIfPresent(const std::string& path) {
  // Turns a drive path into a local one: C:\Tools\a.exe is looked for as /Tools/a.exe. The note
  // keeps the path as it was given.
  std::string local = path;
  std::replace(local.begin(), local.end(), '\\', '/');
  if (local.size() >= 2 && local[1] == ':') local.erase(0, 2);
  std::error_code ec;
  // The overload with an error code does not throw, so a path that cannot be examined counts as
  // missing.
  if (local.empty() || !std::filesystem::is_regular_file(local, ec)) return kNotStarted;
  ui::Session::Current().Note("start " + path);
  return 0;
}

int64_t Long(const Value& v) { return v.ToLong(); }

}  // namespace

// One object for the process. The folders are copied when a highlighter is built, so a later
// change to them reaches only new highlighters, while start_program is read at each keyboard
// start.
HighlighterDesktop& HighlighterDesktopSettings() {
  static HighlighterDesktop settings{.registry_common_files = {},
                                     .shell_common_files = kStandardCommonFiles,
                                     .max_touches = 0,
                                     .start_program = StartIfPresent};
  return settings;
}

ControlHighlighter::ControlHighlighter() {
  const auto& desk = HighlighterDesktopSettings();
  _POPUPTOUCHKEYBOARDFOLDER =
      desk.registry_common_files.empty() ? desk.shell_common_files : desk.registry_common_files;
  if (_POPUPTOUCHKEYBOARDFOLDER.size() > 259) _POPUPTOUCHKEYBOARDFOLDER.resize(259);
  if (!g_touch_tested.exchange(true)) g_touch_keyboard = TouchScreenPresent();
  ENABLEOSK = g_touch_keyboard ? 1 : 0;
}

ControlHighlighter::~ControlHighlighter() = default;

void ControlHighlighter::Init(std::uint8_t change_color, std::int32_t background, std::uint8_t use_bold_text,
                              std::int32_t background_required, std::uint8_t display_box,
                              std::int32_t box_fill, std::int32_t box_border, std::int16_t box_size,
                              std::int32_t box_fill_required, std::int32_t box_border_required,
                              std::uint8_t display_indicator, std::int32_t indicator_color,
                              std::string_view indicator_character, std::int16_t indicator_offset) {
  CHANGECOLOR = change_color;
  BACKGROUNDCOLOR = background;
  USEBOLDTEXT = use_bold_text;
  BACKGROUNDCOLORREQUIRED = background_required;
  DISPLAYBOX = display_box;
  BOXFILLCOLOR = box_fill;
  BOXBORDERCOLOR = box_border;
  BOXSIZE = box_size;
  BOXFILLCOLORREQUIRED = box_fill_required;
  BOXBORDERCOLORREQUIRED = box_border_required;
  DISPLAYINDICATOR = display_indicator;
  INDICATORCOLOR = indicator_color;
  // Clipped first, then cut to two characters; an empty text stays empty.
  INDICATORCHARACTER = std::string(Clip(indicator_character).substr(0, 2));
  INDICATOROFFSET = indicator_offset;
  for (auto t : kDefaultExcluded) AddExcludedType(t);
}

void ControlHighlighter::InitStandard() {
  // Only the background change is switched on. The box and indicator values are stored but have no
  // effect while their switches are 0.
  Init(1, 0xD9DBE6, 0, 0xEBFEFE, 0, 0xFFFF, 0, 2, 0xFFFF, 0, 0, 0x808080, "\xBB", 8);
}

void ControlHighlighter::TakeEvent() {
  switch (ui::CurrentEvent()) {
    case ui::event::Selected:
    case ui::event::GainFocus:
      Restore();
      Highlight(ui::Focused());
      break;
    case ui::event::Sized:
    case ui::event::Redrawn:
      Restore();
      // The same control is captured again, because its position and size may have changed with
      // the window.
      Highlight(SCFIELD);
      break;
    default:
      break;
  }
}

void ControlHighlighter::Restore() {
  ApplyColour(false);
  DrawBox(false);
}

// When the control is not eligible, Capture has already cleared SCFIELD, so the next Restore has
// nothing to undo.
void ControlHighlighter::Highlight(int feq) {
  if (!Capture(feq)) return;
  if (ENABLEOSK && TakesTyping(SCFIELD)) ShowTouchKeyboard();
  ApplyColour(true);
  DrawBox(true);
}

bool ControlHighlighter::IsEligible(int feq) {
  ui::Window* w = ui::CurrentWindow();
  if (feq == 0 || !w || !w->Has(feq)) return false;
  if (!w->Enabled(feq) || !w->Visible(feq)) return false;
  if (EXCLUDEDCONTROLTYPE.empty()) return true;
  const auto type = static_cast<std::uint16_t>(Long(w->Prop(feq, ui::prop::Type)));
  return std::find(EXCLUDEDCONTROLTYPE.begin(), EXCLUDEDCONTROLTYPE.end(), type) == EXCLUDEDCONTROLTYPE.end();
}

// Type 40 counts as typing here although ApplyColour leaves it uncoloured; the keyboard and the
// box do not depend on the colour.
bool ControlHighlighter::TakesTyping(int feq) {
  ui::Window* w = ui::CurrentWindow();
  if (!w) return false;
  switch (Long(w->Prop(feq, ui::prop::Type))) {
    case 8:
    case 15:
    case 16:
    case 17:
    case 40:
      return true;
    default:
      return false;
  }
}

bool ControlHighlighter::Required() const {
  ui::Window* w = ui::CurrentWindow();
  return w && w->Prop(SCFIELD, ui::prop::Required).ToBool();
}

void ControlHighlighter::ApplyColour(bool on) {
  ui::Window* w = ui::CurrentWindow();
  if (SCFIELD == 0 || !w) return;
  // Only the low byte is compared, so type 270 is treated as 14 and left alone. IsEligible
  // compares 16 bits, which is why 270 can stand in the excluded list as a type of its own.
  const int type = static_cast<int>(Long(w->Prop(SCFIELD, ui::prop::Type)) & 0xFF);
  if (type == 0 || type == 14 || type == 33 || type == 40) return;
  // A control with a list of its own: the list keeps its own look.
  const bool has_list = type == 15 || type == 34;
  int list = 0;
  Value list_color, list_style;
  if (has_list) {
    list = static_cast<int>(Long(w->Prop(SCFIELD, ui::prop::ListFeq)));
    // Read before the control is changed below; read afterwards, these could already carry the
    // control's new look.
    list_color = w->Prop(list, ui::prop::Background);
    list_style = w->Prop(list, ui::prop::FontStyle);
  }
  if (on) {
    if (CHANGECOLOR) {
      if (USEBOLDTEXT) w->SetProp(SCFIELD, ui::prop::FontStyle, 700);
      w->SetProp(SCFIELD, ui::prop::Background,
                 static_cast<std::int64_t>(Required() ? BACKGROUNDCOLORREQUIRED : BACKGROUNDCOLOR));
    }
  } else if (CHANGECOLOR) {
    // Puts back what Capture saved. CHANGECOLOR and USEBOLDTEXT must still be as they were at the
    // highlight, or the wrong properties are restored or left.
    w->SetProp(SCFIELD, ui::prop::Background, SCCOLOR);
    if (USEBOLDTEXT) w->SetProp(SCFIELD, ui::prop::FontStyle, SCSTYLE);
  }
  // Also when the colour goes back: the control's own colour is not the list's.
  if (has_list && list != 0 && list != SCFIELD) {
    w->SetProp(list, ui::prop::Background, list_color);
    w->SetProp(list, ui::prop::FontStyle, list_style);
  }
}

void ControlHighlighter::DrawBox(bool on) {
  ui::Window* w = ui::CurrentWindow();
  if (SCFIELD == 0 || !w) return;
  const int m = BOXSIZE;
  const int i = INDICATOROFFSET;
  if (on) {
    if (DISPLAYBOX) {
      SCPCOLOR = w->PenColor();
      const bool req = Required();
      w->SetPenColor(req ? BOXBORDERCOLORREQUIRED : BOXBORDERCOLOR);
      // The box stands out by BOXSIZE on each side: with size 2, a control at 10,20 of 100 by 12
      // gets a box at 8,18 of 104 by 16.
      w->DrawBox(SCX - m, SCY - m, SCW + 2 * m, SCH + 2 * m, req ? BOXFILLCOLORREQUIRED : BOXFILLCOLOR);
      w->SetPenColor(SCPCOLOR);
    }
    if (DISPLAYINDICATOR) {
      // SCPCOLOR now holds the font colour; its use for the pen colour ended with the box above.
      SCPCOLOR = w->FontColor();
      w->SetFontColor(INDICATORCOLOR);
      w->ShowText(SCX - i, SCY, INDICATORCHARACTER);
      w->SetFontColor(SCPCOLOR);
    }
    return;
  }
  // The indicator may stand further out than the box: blank what covers both.
  if (DISPLAYINDICATOR && (!DISPLAYBOX || i > m)) {
    // With offset 8 and box size 2, a control at x 10 and 100 wide is blanked from x 2 over a
    // width of 116.
    w->Blank(SCX - i, SCY - m, SCW + 2 * i, SCH + 2 * m);
  } else if (DISPLAYBOX) {
    w->Blank(SCX - m, SCY - m, SCW + 2 * m, SCH + 2 * m);
  }
}

// With leave set, the process switch stays as it is and this highlighter only takes its value
// again. Other highlighters already built keep their own ENABLEOSK.
void ControlHighlighter::SetTouchKeyboard(bool on, bool leave) {
  if (!leave) g_touch_keyboard = on;
  ENABLEOSK = g_touch_keyboard ? 1 : 0;
}

void ControlHighlighter::AddExcludedType(std::uint16_t type) { EXCLUDEDCONTROLTYPE.push_back(type); }

void ControlHighlighter::ShowTouchKeyboard() {
  if (!ENABLEOSK) return;
  const auto& desk = HighlighterDesktopSettings();
  // An empty start_program counts as not started, so the fallback and the switch-off below still
  // apply.
  auto start = [&](const std::string& folder) {
    return desk.start_program ? desk.start_program(folder + "\\" + kKeyboardProgram) : kNotStarted;
  };
  if (start(_POPUPTOUCHKEYBOARDFOLDER) != kNotStarted) return;
  // Try the same drive's standard folder; a folder without a drive has none.
  const auto drive_end = _POPUPTOUCHKEYBOARDFOLDER.find(":\\");
  if (Upper(_POPUPTOUCHKEYBOARDFOLDER) != Upper(kStandardCommonFiles) && drive_end != std::string::npos) {
    // D:\Apps\Common becomes D:\Program Files\Common Files. The new folder is kept, so the next
    // focus change tries it first.
    _POPUPTOUCHKEYBOARDFOLDER =
        _POPUPTOUCHKEYBOARDFOLDER.substr(0, drive_end + 2) + "Program Files\\Common Files";
    if (start(_POPUPTOUCHKEYBOARDFOLDER) != kNotStarted) return;
  }
  // No keyboard to be had: do not try again on every focus change.
  ENABLEOSK = 0;
}

bool ControlHighlighter::Capture(int feq) {
  if (!IsEligible(feq)) {
    // Forgets the previous control, so that no later Restore paints with its saved values.
    SCFIELD = 0;
    return false;
  }
  ui::Window* w = ui::CurrentWindow();
  SCFIELD = feq;
  SCSTYLE = static_cast<std::int32_t>(Long(w->Prop(feq, ui::prop::FontStyle)));
  SCCOLOR = Long(w->Prop(feq, ui::prop::Background));
  SCX = static_cast<std::int16_t>(Long(w->Prop(feq, ui::prop::XPos)));
  SCY = static_cast<std::int16_t>(Long(w->Prop(feq, ui::prop::YPos)));
  SCW = static_cast<std::int16_t>(Long(w->Prop(feq, ui::prop::Width)));
  SCH = static_cast<std::int16_t>(Long(w->Prop(feq, ui::prop::Height)));
  return true;
}

bool ControlHighlighter::ControlShown() {
  ui::Window* w = ui::CurrentWindow();
  return SCFIELD != 0 && w && w->Visible(SCFIELD);
}

bool ControlHighlighter::TouchScreenPresent() { return HighlighterDesktopSettings().max_touches != 0; }

bool ControlHighlighter::TouchKeyboardSwitch() { return g_touch_keyboard; }

// Clears the test mark as well as the switch, so the next highlighter built runs the touch test
// again; existing ones keep their ENABLEOSK.
void ControlHighlighter::ResetProcessState() {
  g_touch_keyboard = false;
  g_touch_tested = false;
}

}  // namespace tv::lib
