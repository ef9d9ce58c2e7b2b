#pragma once
// ControlHighlighter: marks the control that has the focus in a procedure's
// window (background, bold text, a box, an indicator character) and puts the
// control's own look back when the focus leaves it. On a touch screen it can
// start the on-screen keyboard for controls that take typing.
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tv::ui {
class Window;
}

namespace tv::lib {

// What the highlighter asks of the desktop, as settings of ours. The defaults
// are those of a desktop without a touch screen: no registry value, the
// shell's common program files folder, no touches, and a keyboard program
// that starts only when its file exists (headless: the start is recorded).
struct HighlighterDesktop {
  std::string registry_common_files;  // "CommonW6432Dir"; empty when absent
  std::string shell_common_files = "C:\\Program Files\\Common Files";
  int max_touches = 0;
  // Starts a program without waiting; answers -4 when it did not start.
  std::function<int(const std::string& path)> start_program;
};
HighlighterDesktop& HighlighterDesktopSettings();

class ControlHighlighter {
 public:
  ControlHighlighter();
  virtual ~ControlHighlighter();
  ControlHighlighter(const ControlHighlighter&) = delete;
  ControlHighlighter& operator=(const ControlHighlighter&) = delete;

  // --- fields, in their order ---
  std::uint8_t CHANGECOLOR = 0;
  std::int32_t BACKGROUNDCOLOR = 0;
  std::uint8_t USEBOLDTEXT = 0;
  std::int32_t BACKGROUNDCOLORREQUIRED = 0;
  std::uint8_t DISPLAYBOX = 0;
  std::int32_t BOXFILLCOLOR = 0;
  std::int32_t BOXBORDERCOLOR = 0;
  std::int16_t BOXSIZE = 0;
  std::int32_t BOXFILLCOLORREQUIRED = 0;
  std::int32_t BOXBORDERCOLORREQUIRED = 0;
  std::uint8_t DISPLAYINDICATOR = 0;
  std::int32_t INDICATORCOLOR = 0;
  std::string INDICATORCHARACTER;  // at most 2 characters (Windows-1252)
  std::int16_t INDICATOROFFSET = 0;
  std::uint8_t ENABLEOSK = 0;
  std::string _POPUPTOUCHKEYBOARDFOLDER;  // at most 259 characters
  std::int32_t SCFIELD = 0;
  std::int64_t SCCOLOR = 0;
  std::int32_t SCSTYLE = 0;
  std::int64_t SCPCOLOR = 0;
  std::int16_t SCX = 0, SCY = 0, SCW = 0, SCH = 0;
  std::vector<std::uint16_t> EXCLUDEDCONTROLTYPE;

  // --- virtual operations, in slot order ---
  virtual void Init(std::uint8_t change_color, std::int32_t background, std::uint8_t use_bold_text,
                    std::int32_t background_required, std::uint8_t display_box, std::int32_t box_fill,
                    std::int32_t box_border, std::int16_t box_size, std::int32_t box_fill_required,
                    std::int32_t box_border_required, std::uint8_t display_indicator,
                    std::int32_t indicator_color, std::string_view indicator_character,
                    std::int16_t indicator_offset);
  virtual void TakeEvent();
  virtual void Restore();
  virtual void Highlight(int feq);
  virtual bool IsEligible(int feq);
  virtual bool TakesTyping(int feq);
  virtual void ApplyColour(bool on);
  virtual void DrawBox(bool on);

  // The settings every report procedure passes.
  void InitStandard();

  void SetTouchKeyboard(bool on, bool leave);
  void AddExcludedType(std::uint16_t type);
  void ShowTouchKeyboard();
  bool Capture(int feq);
  bool ControlShown();
  static bool TouchScreenPresent();

  // The process-wide keyboard switch and touch-test mark, for tests that must
  // start from a fresh process.
  static bool TouchKeyboardSwitch();
  static void ResetProcessState();

 private:
  bool Required() const;
};

}  // namespace tv::lib
