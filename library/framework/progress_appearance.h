#pragma once
// The look a progress window takes from the settings record: the prompt box
// and the header box in the settings' colours (each with a gradient towards a
// lighter shade when its shading switch is on), the title and the last value
// in the header text colour, flat thermometer and Cancel button, the hand
// cursor on Cancel. Controls near the top edge join the toolbar-button list
// the window zooms as one.
#include <cstdint>
#include <vector>

namespace tv::ui {
class Window;
}

namespace tv::lib {

// The controls of a progress window, by number.
struct ProgressControls {
  int prompt_box = 0;
  int header_box = 0;
  int title = 0;
  int last_value = 0;
  int line = 0;
  int thermometer = 0;
  int cancel = 0;
};

// Properties the appearance sets, by number.
namespace appearance {
inline constexpr int Fill = 31841;         // a box's colour
inline constexpr int GradientTo = 30981;   // the colour a shaded box runs to
inline constexpr int Gradient = 30982;     // 1: the box is shaded
inline constexpr int FontColour = 31760;   // index 3: the text colour
inline constexpr int Transparent = 31880;  // 1: drawn on the box beneath
inline constexpr std::int64_t PromptDefault = 0x998877;
inline constexpr std::int64_t HeaderDefault = 0x666666;
inline constexpr std::int64_t TextDefault = 0xFFFFFF;
}  // namespace appearance

// Applies the settings record's appearance; answers the controls that join
// the toolbar-button list, in the order they joined.
std::vector<int> ApplyProgressAppearance(ui::Window& window, const ProgressControls& controls);

// The window colour every report window hands to EmptyHook: the settings'
// window colour lightened by 92 per cent when the settings switch it on and
// it is above 0, else the system window colour.
std::int64_t ReportWindowColour();

}  // namespace tv::lib
