/*
 * Holds the state of one window and runs its event loop without a real screen. A window is built
 * from JSON or control by control, registered with the thread's session by Open, and then driven
 * by repeated calls to Accept until that answers false. Values travel in two steps: Display
 * carries bound variables to the controls' screen texts, and Update carries the screen texts of
 * input controls back to the variables. Control number 0 stands for the window itself wherever
 * properties are read or set, and for "all controls" in Display and Update. The session keeps
 * plain pointers to open windows, so opening, closing, moving and destroying a window must each
 * keep it informed.
 */
#include "platform/ui/window.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/core/control_text.h"
#include "platform/core/cp1252.h"
#include "platform/core/picture.h"
#include "platform/core/resource.h"
#include "platform/core/strfun.h"
#include "platform/ui/session.h"

namespace tv::ui {
namespace {

bool LabelsMatch(std::string_view a, std::string_view b) { return Upper(Clip(a)) == Upper(Clip(b)); }

// Controls that take a value from the user and give it to their variable.
bool TakesInput(int type) {
  switch (type) {
    case ctl::Entry:
    case ctl::Combo:
    case ctl::Spin:
    case ctl::Text:
    case ctl::Check:
    case ctl::Option:
    case ctl::Radio:
    case ctl::List:
    case ctl::DropList:
    case ctl::DropCombo:
    case ctl::RichEntry:
      return true;
    // Other types may still be bound, and Display then fills their screen text, but Update never
    // writes their variable.
    default:
      return false;
  }
}

std::string Shown(const Control& c, const Value& v) {
  auto pic = c.props.find({prop::Picture, 0});
  if (pic != c.props.end() && !pic->second.ToString().empty()) return Format(v, pic->second.ToString());
  return v.ToString();
}

// The reverse of Shown, except that a check box becomes a whole number before its picture is
// looked at, so a picture on a check box has no effect here.
Value Taken(const Control& c, std::string_view text) {
  auto pic = c.props.find({prop::Picture, 0});
  if (c.type == ctl::Check) return Value(Value(text).ToLong());
  if (pic != c.props.end() && !pic->second.ToString().empty()) return Deformat(text, pic->second.ToString());
  return Value(text);
}

// Wants exactly four integers; a number written as 10.0 is refused too. On false, out may already
// be partly filled, so callers must not use it.
bool ReadAt(const nlohmann::json& j, int out[4]) {
  if (!j.is_array() || j.size() != 4) return false;
  for (int i = 0; i < 4; ++i) {
    if (!j[i].is_number_integer()) return false;
    out[i] = j[i].get<int>();
  }
  return true;
}

Value JsonValue(const nlohmann::json& j) {
  if (j.is_boolean()) return Value(j.get<bool>() ? 1 : 0);
  // Integers must be tested before numbers in general, because is_number is true for them as well
  // and they would end up as doubles. Null, arrays and objects fall through to an empty Value.
  if (j.is_number_integer()) return Value(j.get<std::int64_t>());
  if (j.is_number()) return Value(j.get<double>());
  if (j.is_string()) return Value(j.get<std::string>());
  return Value();
}

// Structure texts are UTF-8 (JSON); the window holds Windows-1252 like every
// other text of the runtime.
std::string Text(const nlohmann::json& j) { return Cp1252FromUtf8(j.get<std::string>()); }

// A control type by its code or by its name (as report structures write it).
int TypeCode(const nlohmann::json& j) {
  // A numeric code is taken without a look at the name table. The -1 given for an unknown name is
  // what AddControls refuses as a negative type.
  if (j.is_number_integer()) return j.get<int>();
  if (!j.is_string()) return -1;
  static const std::pair<const char*, int> kNames[] = {{"PROMPT", ctl::Prompt},
                                                       {"STRING", ctl::String},
                                                       {"IMAGE", ctl::Image},
                                                       {"LINE", ctl::Line},
                                                       {"BOX", ctl::Box},
                                                       {"ELLIPSE", ctl::Ellipse},
                                                       {"REGION", ctl::Region},
                                                       {"ENTRY", ctl::Entry},
                                                       {"BUTTON", ctl::Button},
                                                       {"OPTION", ctl::Option},
                                                       {"RADIO", ctl::Radio},
                                                       {"CHECK", ctl::Check},
                                                       {"GROUP", ctl::Group},
                                                       {"LIST", ctl::List},
                                                       {"COMBO", ctl::Combo},
                                                       {"SPIN", ctl::Spin},
                                                       {"TEXT", ctl::Text},
                                                       {"DROPLIST", ctl::DropList},
                                                       {"DROPCOMBO", ctl::DropCombo},
                                                       {"PROGRESS", ctl::Progress},
                                                       {"SHEET", ctl::Sheet},
                                                       {"TAB", ctl::Tab},
                                                       {"PANEL", ctl::Panel}};
  auto name = Upper(j.get<std::string>());
  for (const auto& [n, code] : kNames)
    if (name == n) return code;
  return -1;
}

// Adds a list of controls and, by recursion, the controls nested in them; parent is the number of
// the enclosing control, 0 at the top. Problems are thrown, and FromJson turns them into its error
// text.
void AddControls(Window& w, const nlohmann::json& list, int parent) {
  for (const auto& c : list) {
    if (!c.is_object()) throw std::runtime_error("a control is not an object");
    // "no" is what report structures call the number; windows accept both.
    const char* num = c.contains("feq") ? "feq" : "no";
    // Zero is refused because SetProp would take it for the window itself.
    if (!c.contains(num) || !c[num].is_number_integer() || c[num].get<int>() <= 0)
      throw std::runtime_error("a control needs a positive \"feq\"");
    int type = c.contains("type") ? TypeCode(c["type"]) : -1;
    if (type < 0) throw std::runtime_error("a control needs a known \"type\"");
    int feq = c[num].get<int>();
    // Add resets a control that already exists, so without this check a repeated number would
    // silently wipe the earlier control.
    if (w.Has(feq)) throw std::runtime_error("control " + std::to_string(feq) + " appears twice");
    // The control has to exist before its properties are set, since SetProp ignores unknown
    // numbers.
    Control& ctl = w.Add(feq, type, parent);
    if (c.contains("use")) ctl.use_name = c["use"].get<std::string>();
    if (c.contains("text")) w.SetProp(feq, prop::Text, Value(Text(c["text"])));
    if (c.contains("picture")) w.SetProp(feq, prop::Picture, Value(c["picture"].get<std::string>()));
    if (c.contains("tip")) w.SetProp(feq, prop::Tip, Value(Text(c["tip"])));
    if (c.contains("at")) {
      int at[4];
      if (!ReadAt(c["at"], at)) throw std::runtime_error("\"at\" must be four whole numbers");
      // Relies on the four position properties having consecutive codes from XPos on: "at": [10,
      // 20, 50, 12] stores 10 under XPos, 20 under XPos + 1, and so on.
      for (int i = 0; i < 4; ++i) w.SetProp(feq, prop::XPos + i, at[i]);
    }
    if (c.value("required", false)) w.SetProp(feq, prop::Required, 1);
    if (c.value("disabled", false)) w.SetProp(feq, prop::Disable, 1);
    if (c.value("hidden", false)) w.SetProp(feq, prop::Visible, 0);
    if (c.contains("from")) {
      std::vector<std::string> rows;
      for (const auto& r : c["from"]) rows.push_back(Text(r));
      w.SetRows(feq, std::move(rows));
    }
    // Runs after the named keys, so an entry here replaces a value set above under the same
    // property. The keys are property codes written as text; one that does not start with a number
    // makes std::stoi throw, and the whole load fails.
    if (c.contains("props")) {
      for (const auto& [k, v] : c["props"].items()) w.SetProp(feq, std::stoi(k), JsonValue(v));
    }
    if (c.contains("controls")) AddControls(w, c["controls"], feq);
  }
}

}  // namespace

// The session must not be left with a pointer to a destroyed window.
Window::~Window() {
  if (open_ && session_) session_->Closed(*this);
}

// The assignment reads open_ before it sets anything, so that member needs a default value in the
// class for this to work.
Window::Window(Window&& o) noexcept { *this = std::move(o); }

// Each member is carried over by hand, so a new field has to be added here or it is lost whenever
// a window is moved, as when FromJson returns one.
Window& Window::operator=(Window&& o) noexcept {
  if (this == &o) return *this;
  // The window being overwritten leaves the session first, while its own session pointer is still
  // in place.
  if (open_ && session_) session_->Closed(*this);
  name_ = std::move(o.name_);
  session_ = o.session_;
  controls_ = std::move(o.controls_);
  props_ = std::move(o.props_);
  posted_ = std::move(o.posted_);
  alerts_ = std::move(o.alerts_);
  current_ = o.current_;
  open_ = o.open_;
  handle_ = o.handle_;
  next_timer_ = o.next_timer_;
  timer_count_ = o.timer_count_;
  idle_refusals_ = o.idle_refusals_;
  keycode_ = o.keycode_;
  focus_ = o.focus_;
  pen_color_ = o.pen_color_;
  font_color_ = o.font_color_;
  drawing_ = std::move(o.drawing_);
  // An open window stays registered with its session under its new address.
  if (o.open_) {
    if (session_) session_->Moved(o, *this);
    // The source no longer counts as open, so its destructor does not unregister the window that
    // has just moved.
    o.open_ = false;
  }
  return *this;
}

// Accepts an array of structures, an object with a "structures" list, or a single structure. The
// first match wins; a structure without "kind" counts as a window, and an empty name matches
// whichever window comes first. On failure the result is nullopt and the reason goes to *error if
// that is given.
std::optional<Window> Window::FromJson(std::string_view json, std::string_view name, std::string* error) {
  try {
    auto doc = nlohmann::json::parse(json);
    const nlohmann::json* s = nullptr;
    auto matches = [&](const nlohmann::json& j) {
      return j.is_object() && j.value("kind", "window") == "window" &&
             (name.empty() || LabelsMatch(j.value("name", ""), name));
    };
    if (doc.is_array() || (doc.is_object() && doc.contains("structures"))) {
      const auto& list = doc.is_array() ? doc : doc["structures"];
      for (const auto& j : list)
        if (matches(j)) {
          s = &j;
          break;
        }
    } else if (matches(doc)) {
      s = &doc;
    }
    if (!s) {
      if (error) *error = "no window structure named \"" + std::string(name) + "\"";
      return std::nullopt;
    }
    // The structure's own spelling of the name is kept; the requested name serves only when the
    // structure has none.
    Window w(s->value("name", std::string(name)));
    if (s->contains("caption")) w.SetCaption(Text((*s)["caption"]));
    if (s->contains("at")) {
      int at[4];
      if (!ReadAt((*s)["at"], at)) throw std::runtime_error("\"at\" must be four whole numbers");
      for (int i = 0; i < 4; ++i) w.SetProp(0, prop::XPos + i, at[i]);
    }
    if (s->contains("timer")) w.SetTimer((*s)["timer"].get<int>());
    if (s->contains("controls")) AddControls(w, (*s)["controls"], 0);
    return w;
  } catch (const std::exception& e) {
    // Malformed JSON, values of the wrong type and the errors thrown above all arrive here, and
    // the half-built window is discarded.
    if (error) *error = e.what();
    return std::nullopt;
  }
}

// One name serves for both the resource and the structure in it. A resource without text gives
// nullopt, just as a structure that cannot be read does.
std::optional<Window> Window::Load(std::string_view name) {
  auto text = FindResourceText(name);
  if (text.empty()) return std::nullopt;
  return FromJson(text, name);
}

std::optional<Window> Window::Load(std::string_view resource, std::string_view name) {
  auto text = FindResourceText(resource);
  if (text.empty()) return std::nullopt;
  return FromJson(text, name);
}

// Adding a number that is already in use starts that control afresh: its properties, rows and
// variable binding are gone.
Control& Window::Add(int feq, int type, int parent) {
  Control& c = controls_[feq];
  c = Control{};
  c.feq = feq;
  c.type = type;
  c.parent = parent;
  return c;
}

namespace {
// Runs an owed fill at the first need of the rows, from Rows or Display, and does nothing when
// none is owed. The fill must not destroy the control, because c is still used after it returns.
void FillRows(Control& c) {
  // Taken first: the fill sets the rows, and may owe them again.
  auto translate = std::exchange(c.fill_translation, nullptr);
  if (auto fill = std::exchange(c.fill, nullptr)) {
    fill();
    // Rows owed when the window's texts were translated come translated,
    // as the rows shown then were.
    if (translate)
      for (auto& r : c.rows) r = translate(r);
  }
}
}  // namespace

Control* Window::Find(int feq) {
  auto it = controls_.find(feq);
  return it == controls_.end() ? nullptr : &it->second;
}
const Control* Window::Find(int feq) const {
  auto it = controls_.find(feq);
  return it == controls_.end() ? nullptr : &it->second;
}

// Returns a copy of the numbers, so a caller may add or destroy controls while going through it.
std::vector<int> Window::Controls() const {
  std::vector<int> out;
  for (const auto& [feq, c] : controls_) out.push_back(feq);
  return out;
}

// Controls inside the destroyed one stay, but their parent number now leads nowhere, so Visible
// answers false for them. Focus falls back to 0 rather than naming a control that is gone.
void Window::Destroy(int feq) {
  controls_.erase(feq);
  if (focus_ == feq) focus_ = 0;
}

void Window::DestroyAll() {
  controls_.clear();
  focus_ = 0;
}

// All use names are tried before any text, so a use name wins over another control's matching
// caption. The answer 0 means not found, which cannot be mistaken for a control loaded from JSON,
// as those are numbered from 1.
int Window::FindByName(std::string_view name) const {
  for (const auto& [feq, c] : controls_)
    if (!c.use_name.empty() && LabelsMatch(c.use_name, name)) return feq;
  auto wanted = Upper(WithoutAmpersand(name));
  for (const auto& [feq, c] : controls_) {
    auto it = c.props.find({prop::Text, 0});
    if (it != c.props.end() && Upper(Clip(WithoutAmpersand(it->second.ToString()))) == Clip(wanted))
      return feq;
  }
  return 0;
}

namespace {
// An unset property reads as an empty text or as 0, by what it holds.
Value Unset(int p) {
  switch (p) {
    case prop::Text:
    case prop::Tip:
    case prop::Picture:
    case prop::Cursor:
    case prop::Use:
      return Value("");
    default:
      return Value();
  }
}
}  // namespace

// Visible, Hide, Type, Use and the window's handle are worked out rather than read from the
// property map. The rest come from the map, with a default when unset; HasProp tells a stored
// value from a default.
Value Window::Prop(int feq, int p, int index) const {
  if (feq == 0) {
    if (p == prop::Handle) return Value(Handle());
    if (p == prop::Visible) return Value(1);
    auto it = props_.find({p, index});
    return it == props_.end() ? Unset(p) : it->second;
  }
  const Control* c = Find(feq);
  if (!c) return Unset(p);
  switch (p) {
    case prop::Type:
      return Value(c->type);
    case prop::Use:
      return Value(c->use_name);
    case prop::Visible:
      // Takes the enclosing controls into account: a control whose own Visible is 1 still reads 0
      // inside a hidden group.
      return Value(Visible(feq) ? 1 : 0);
    case prop::Hide:
      return Value(Visible(feq) ? 0 : 1);
    case prop::Background: {
      auto it = c->props.find({p, index});
      return it == c->props.end() ? Value(ColorNone) : it->second;
    }
    case prop::FontStyle: {
      auto it = c->props.find({p, index});
      return it == c->props.end() ? Value(400) : it->second;
    }
    default: {
      auto it = c->props.find({p, index});
      return it == c->props.end() ? Unset(p) : it->second;
    }
  }
}

// Looks only at what is stored. Setting Hide on a control stores Visible, so asking for Hide
// afterwards still answers false.
bool Window::HasProp(int feq, int p, int index) const {
  if (feq == 0) return props_.count({p, index}) != 0;
  const Control* c = Find(feq);
  return c && c->props.count({p, index}) != 0;
}

void Window::SetProp(int feq, int p, const Value& value, int index) {
  if (feq == 0) {
    if (p == prop::Handle) return;  // the session owns handles
    props_[{p, index}] = value;
    // A new period on an open window counts from now: set to 100 when the clock is at 500, the
    // next tick is due at 600. For a closed window the value is just stored, and Open schedules
    // the first tick.
    if (p == prop::Timer && open_ && session_) next_timer_ = session_->Now() + value.ToLong();
    return;
  }
  Control* c = Find(feq);
  if (!c) return;  // the runtime ignores properties of controls that do not exist
  if (p == prop::Type) return;
  if (p == prop::Hide) {
    // Hide is kept as the opposite of Visible, so the two can never disagree.
    c->props[{prop::Visible, 0}] = Value(value.ToBool() ? 0 : 1);
    return;
  }
  c->props[{p, index}] = value;
  // A combo's list is part of it: its colour and style follow the combo's.
  if ((p == prop::Background || p == prop::FontStyle) &&
      (c->type == ctl::Combo || c->type == ctl::DropCombo || c->type == ctl::DropList)) {
    // The link to the list must already be set, because the value is copied once, at this moment.
    // It is written straight into the list's properties, so it goes no further than that one
    // control.
    auto lf = c->props.find({prop::ListFeq, 0});
    if (lf != c->props.end()) {
      int list = static_cast<int>(lf->second.ToLong());
      if (Control* l = Find(list); l && list != feq) l->props[{p, index}] = value;
    }
  }
}

bool Window::Visible(int feq) const {
  // Climbs from the control through its parents up to the window, number 0. The limit of 64 steps
  // ends the climb even if parents refer to each other in a circle.
  for (int guard = 0; feq != 0 && guard < 64; ++guard) {
    const Control* c = Find(feq);
    if (!c) return false;
    auto it = c->props.find({prop::Visible, 0});
    if (it != c->props.end() && !it->second.ToBool()) return false;
    feq = c->parent;  // a control inside a hidden group is hidden too
  }
  return true;
}

// Binds every control with this use name, since several may show the same variable, and returns
// how many there were; 0 means the label matched nothing. The screen texts stay as they are until
// Display.
int Window::Bind(std::string_view label, FieldRef ref) {
  int n = 0;
  for (auto& [feq, c] : controls_)
    if (!c.use_name.empty() && LabelsMatch(c.use_name, label)) {
      c.use = ref;
      ++n;
    }
  return n;
}

void Window::SetUse(int feq, FieldRef ref) {
  if (Control* c = Find(feq)) c->use = ref;
}

// Unbound controls are skipped and keep the screen text they have.
void Window::Display(int feq) {
  for (auto& [n, c] : controls_) {
    if (feq != 0 && n != feq) continue;
    if (!c.use.valid()) continue;
    // A variable of a record buffer as it stands: a field the run's read
    // left out shows as its blank.
    Value v = c.use.GetAsItStands();
    c.screen = Shown(c, v);
    if (c.type == ctl::List || c.type == ctl::DropList || c.type == ctl::DropCombo || c.type == ctl::Combo) {
      // A list shows its variable's row as the selected one.
      const std::string text = v.ToString();  // the view below must not outlive it
      auto want = Clip(text);
      FillRows(c);
      // Selected counts from 1. The loop does not stop at a match, so with rows A, B, B and the
      // value B it ends at 3; when no row matches, the earlier selection stays.
      for (std::size_t i = 0; i < c.rows.size(); ++i)
        if (Clip(c.rows[i]) == want) c.props[{prop::Selected, 0}] = Value(static_cast<std::int64_t>(i + 1));
    }
  }
}

void Window::Update(int feq) {
  for (auto& [n, c] : controls_) {
    if (feq != 0 && n != feq) continue;
    if (!c.use.valid() || !TakesInput(c.type)) continue;
    c.use.Set(Taken(c, c.screen));
  }
}

std::string Window::ScreenText(int feq) const {
  const Control* c = Find(feq);
  return c ? c->screen : std::string();
}

// Changes only what the control shows; its variable follows at the next Update.
void Window::SetScreenText(int feq, std::string_view text) {
  if (Control* c = Find(feq)) c->screen = std::string(text);
}

void Window::SetRows(int feq, std::vector<std::string> rows) {
  if (Control* c = Find(feq)) {
    c->rows = std::move(rows);
    // A fill still owed would otherwise run at the next read and replace the rows just given.
    c->fill = nullptr;
  }
}

void Window::SetRowsPending(int feq, std::function<void()> fill) {
  if (Control* c = Find(feq)) {
    // Rows set after the window's texts were translated are shown as read.
    c->fill = std::move(fill);
    c->fill_translation = nullptr;
  }
}

// Not const, because reading may run an owed fill. The reference is to the control's own list, so
// a caller that changes the rows or destroys the control should copy it first.
const std::vector<std::string>& Window::Rows(int feq) {
  static const std::vector<std::string> none;
  Control* c = Find(feq);
  if (c == nullptr) return none;
  FillRows(*c);
  return c->rows;
}

// Replaces the texts in place, so a second call would translate the translations. Use names are
// left alone, which keeps Bind working on a translated window.
void Window::TranslateTexts(const std::function<std::string(std::string_view)>& translate) {
  auto one = [&](std::map<std::pair<int, int>, Value>& props, int p) {
    auto it = props.find({p, 0});
    if (it != props.end() && it->second.IsString() && !it->second.Str().empty())
      it->second = Value(translate(it->second.Str()));
  };
  one(props_, prop::Text);
  for (auto& [feq, c] : controls_) {
    one(c.props, prop::Text);
    one(c.props, prop::Tip);
    if (c.type == ctl::List || c.type == ctl::DropList || c.type == ctl::DropCombo || c.type == ctl::Combo) {
      // Rows still owed are translated as they are read.
      if (c.fill) c.fill_translation = translate;
      for (auto& r : c.rows) r = translate(r);
    }
  }
}

// A second call on an open window does nothing. The window binds to the session that is current
// now and stays with it even if another is installed later. Events posted before opening come
// ahead of OpenWindow in the queue.
void Window::Open() {
  if (open_) return;
  open_ = true;
  timer_count_ = 0;
  idle_refusals_ = 0;
  session_ = &Session::Current();
  session_->Opened(*this);
  next_timer_ = session_->Now() + Timer();
  Display();
  posted_.push_back({event::OpenWindow, 0});
}

void Window::Close() {
  if (!open_) return;
  // Cleared before the session is told, so neither a second Close nor the destructor unregisters
  // the window again.
  open_ = false;
  posted_.clear();
  if (session_) session_->Closed(*this);
}

void Window::Post(int code, int feq) { posted_.push_back({code, feq}); }

// Delivers the next event into current_, in a fixed order of preference: posted events, then the
// script, then the timer, then a close on the user's behalf. False means the loop is over, either
// because the window is closed or because it kept refusing to close.
bool Window::Accept() {
  if (!open_) return false;
  Session& s = session_ ? *session_ : Session::Current();
  for (;;) {
    // Checked on each round, as playing a script step may have closed the window.
    if (!open_) return false;
    if (!posted_.empty()) {
      current_ = posted_.front();
      posted_.pop_front();
      return true;
    }
    if (s.PlayStep(*this)) {
      idle_refusals_ = 0;
      // The step may have posted events, so the queue is looked at again before the timer gets a
      // turn.
      continue;
    }
    int period = Timer();
    if (period > 0) {
      // The clock jumps to the next tick: a run never waits for real time.
      if (next_timer_ > s.now_) s.now_ = next_timer_;
      next_timer_ = s.now_ + period;
      ++timer_count_;
      current_ = {event::Timer, 0};
      s.ShowProgress(*this);
      return true;
    }
    // Nothing will happen any more: the user closes the window. When the
    // window keeps refusing, give up rather than wait for ever.
    if (idle_refusals_ >= 3) {
      s.transcript_.Line("idle " + name_ + ": the window refuses to close; its loop ends");
      return false;
    }
    ++idle_refusals_;
    s.transcript_.Line("idle " + name_ + ": closed by the user");
    posted_.push_back({event::CloseWindow, 0});
  }
}

// Focus changes at once, while the Selected event waits its turn in the queue. Selecting the
// control that already has focus posts nothing.
void Window::Select(int feq) {
  if (feq == focus_) return;
  focus_ = feq;
  posted_.push_back({event::Selected, feq});
}

// Drawing is only recorded, in call order. The pen colour is stored with the box, so changing it
// later does not affect boxes already drawn.
void Window::DrawBox(int x, int y, int w, int h, std::int64_t fill) {
  drawing_.push_back({DrawOp::Kind::Box, x, y, w, h, fill, pen_color_, {}});
}
void Window::ShowText(int x, int y, std::string_view text) {
  drawing_.push_back({DrawOp::Kind::Show, x, y, 0, 0, 0, font_color_, std::string(text)});
}
// Added as an operation of its own; what was recorded before it stays in the list.
void Window::Blank(int x, int y, int w, int h) {
  drawing_.push_back({DrawOp::Kind::Blank, x, y, w, h, 0, 0, {}});
}

// This and the functions below speak for the innermost open window of the thread's session. While
// a nested window is open they report its state, not that of the window beneath, and with no
// window open they give 0.
int CurrentEvent() {
  Window* w = CurrentWindow();
  return w ? w->Current().code : 0;
}
int CurrentField() {
  Window* w = CurrentWindow();
  return w ? w->Current().field : 0;
}
int Keycode() {
  Window* w = CurrentWindow();
  return w ? w->Keycode() : 0;
}
void SetKeycode(int key) {
  if (Window* w = CurrentWindow()) w->SetKeycode(key);
}
int Focused() {
  Window* w = CurrentWindow();
  return w ? w->Focus() : 0;
}
Window* CurrentWindow() { return Session::Current().Active(); }

}  // namespace tv::ui
