/*
 * Paints a progress window from the dictionary's INI settings record and works out the background
 * colour for report windows. One pass over the window sets the prompt box, then the header box,
 * then the texts, line, thermometer and Cancel button. A settings colour of 0 mostly means "not
 * set" and gives way to another colour. Along the way, controls lying high enough are collected
 * for the caller, which gets them as title, last value, line, Cancel.
 */
#include "library/framework/progress_appearance.h"

#include "library/framework/report_colour.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "platform/ui/codes.h"
#include "platform/ui/window.h"

namespace tv::lib {

namespace dict = tv::dictionary;
namespace ap = appearance;

std::vector<int> ApplyProgressAppearance(ui::Window& w, const ProgressControls& c) {
  std::vector<int> toolbar;
  // Has comes first, so the position is read only from a control the window holds. The limit is
  // inclusive: with 12, a title at 12 joins the list and one at 13 does not.
  auto near_top = [&w](int feq, std::int64_t limit) {
    return w.Has(feq) && w.Prop(feq, ui::prop::YPos).ToLong() <= limit;
  };

  if (dict::INI.HandCursor != 0) w.SetProp(c.cancel, ui::prop::Cursor, Value("~Hand.cur"));

  const std::int64_t first = dict::INI.PromptColour;
  const std::int64_t second = dict::INI.PromptColour2;
  if (dict::INI.PromptShading == 1) {
    w.SetProp(c.prompt_box, ui::prop::Background, Value(second != 0 ? second : first));
    w.SetProp(c.prompt_box, ap::Fill, Value(first));
    w.SetProp(c.prompt_box, ap::GradientTo,
              Value(std::int64_t{LightenColour(static_cast<std::int32_t>(first), 40)}));
    w.SetProp(c.prompt_box, ap::Gradient, Value(std::int64_t{1}));
  } else {
    // The default replaces 0 before the background is chosen, so with both colours at 0 fill and
    // background are both PromptDefault.
    const std::int64_t fill = first != 0 ? first : ap::PromptDefault;
    w.SetProp(c.prompt_box, ap::Fill, Value(fill));
    w.SetProp(c.prompt_box, ui::prop::Background, Value(second != 0 ? second : fill));
  }

  const std::int64_t header = dict::INI.WindowColour;
  if (dict::INI.HeaderShading == 1) {
    w.SetProp(c.header_box, ap::Fill, Value(header));
    w.SetProp(c.header_box, ap::GradientTo,
              Value(std::int64_t{LightenColour(static_cast<std::int32_t>(header), 40)}));
    w.SetProp(c.header_box, ap::Gradient, Value(std::int64_t{1}));
  } else {
    w.SetProp(c.header_box, ap::Fill, Value(header != 0 ? header : ap::HeaderDefault));
    w.SetProp(c.header_box, ui::prop::Background, Value(header != 0 ? header : std::int64_t{-1}));
  }

  const std::int64_t text = dict::INI.HeaderTextColour;
  for (int feq : {c.title, c.last_value}) {
    w.SetProp(feq, ap::FontColour, Value(text != 0 ? text : ap::TextDefault), 3);
    w.SetProp(feq, ap::Transparent, Value(std::int64_t{1}));
    if (near_top(feq, 12)) toolbar.push_back(feq);
  }
  if (near_top(c.line, 10)) toolbar.push_back(c.line);
  w.SetProp(c.thermometer, ui::prop::Flat, Value(std::int64_t{1}));
  // Cancel turns flat and transparent only near the top; placed lower, it keeps its ordinary
  // button look.
  if (near_top(c.cancel, 12)) {
    w.SetProp(c.cancel, ui::prop::Flat, Value(std::int64_t{1}));
    w.SetProp(c.cancel, ap::Transparent, Value(std::int64_t{1}));
    toolbar.push_back(c.cancel);
  }
  return toolbar;
}

std::int64_t ReportWindowColour() {
  // A window colour of 0 or below is not lightened, even with the switch on; the system colour is
  // answered instead.
  if (dict::INI.UseWindowColour == 1 && dict::INI.WindowColour > 0)
    return LightenColour(dict::INI.WindowColour, 92);
  return ui::ColorWindow;
}

}  // namespace tv::lib
