/*
 * Runs one window's event loop and passes each event through virtual steps that derived managers
 * override. Run goes through Init, Ask and Kill; TakeEvent shows an event to the items, then
 * routes it, and the level that comes back tells Ask whether to go on. The outcome travels
 * separately in Response, which a button or the close step fills in.
 */
#include "platform/classlib/window_manager.h"

#include <algorithm>

#include "platform/ini/translator.h"
#include "platform/ui/window.h"

namespace tv {

// Puts the window's texts through the translator as the window opens.
class WindowManager::TranslatorItem : public WindowComponent {
 public:
  // Holds only a reference, so the translator must outlive the manager that owns this item.
  explicit TranslatorItem(TranslatorClass& t) : t_(t) {}
  void Opened(ui::Window& w) override {
    // Once per opening: a table that maps A to B and B to C must not chain.
    if (w.Handle() == done_) return;
    done_ = w.Handle();
    w.TranslateTexts([this](std::string_view s) { return t_.TranslateString(s); });
  }

 private:
  TranslatorClass& t_;
  std::int64_t done_ = 0;
};

WindowManager::WindowManager() = default;
WindowManager::~WindowManager() = default;

int WindowManager::Init() {
  Response = response::None;
  // Clearing Dead lets a manager run again after Kill; while it is set, Ask answers Fatal.
  Dead = 0;
  return level::Benign;
}

void WindowManager::Open(ui::Window& window) {
  window_ = &window;
  if (!window.IsOpen()) window.Open();
  Opened = 1;
}

int WindowManager::Ask() {
  if (Dead || !window_) return level::Fatal;
  if (!window_->IsOpen()) Open(*window_);
  while (window_->Accept()) {
    // Read before the handlers run, so the close test below judges the event that was delivered.
    const int code = window_->Current().code;
    int lvl = TakeEvent();
    if (lvl == level::Fatal) {
      CloseWindow();
      break;
    }
    if ((code == ui::event::CloseWindow || code == ui::event::CloseDown) && lvl != level::Notify) {
      CloseWindow();
      break;
    }
  }
  return level::Benign;
}

int WindowManager::Kill() {
  if (Dead) return level::Benign;
  // Items end while the window is still open; Dead is set last and turns a second call into a
  // no-op.
  for (auto* item : items_) item->Kill();
  CloseWindow();
  Dead = 1;
  return level::Benign;
}

int WindowManager::Run() {
  int lvl = Init();
  if (lvl == level::Benign) Ask();
  // Kill runs whatever Init answered: it undoes only what Init did.
  Kill();
  return Response;
}

int WindowManager::Run(int /*number*/, int /*request*/) { return response::Cancelled; }

int WindowManager::TakeEvent() {
  if (!window_) return level::Benign;
  for (auto* item : items_) item->TakeEvent();
  const ui::Event& e = window_->Current();
  if (e.field != 0) return TakeFieldEvent();
  int lvl = TakeWindowEvent();
  if (lvl != level::Benign) return lvl;
  if (e.code == ui::event::CloseWindow || e.code == ui::event::CloseDown) return TakeCloseEvent();
  return lvl;
}

int WindowManager::TakeWindowEvent() {
  if (!window_) return level::Benign;
  if (window_->Current().code == ui::event::OpenWindow) {
    // Items hear of the opening before the first control is selected; a FirstField the window
    // lacks is passed over.
    for (auto* item : items_) item->Opened(*window_);
    if (FirstField != 0 && window_->Has(FirstField)) window_->Select(FirstField);
  }
  return level::Benign;
}

int WindowManager::TakeFieldEvent() {
  switch (window_->Current().code) {
    case ui::event::Accepted:
      return TakeAccepted();
    case ui::event::Selected:
    case ui::event::GainFocus:
      return TakeSelected();
    case ui::event::NewSelection:
      return TakeNewSelection();
    default:
      return level::Benign;
  }
}

int WindowManager::TakeAccepted() {
  const int feq = window_->Current().field;
  for (const auto& b : response_buttons_)
    if (b.feq == feq) {
      Response = b.response;
      // Posting the close instead of closing here sends it through TakeEvent, where an override
      // can still refuse it. A button added with response 1 sets Response to 1, so TakeCloseEvent
      // finds it filled and leaves it.
      window_->Post(ui::event::CloseWindow);
      break;
    }
  return level::Benign;
}

int WindowManager::TakeSelected() { return level::Benign; }
int WindowManager::TakeNewSelection() { return level::Benign; }

int WindowManager::TakeCloseEvent() {
  if (Response == response::None) Response = response::Cancelled;
  return level::Benign;
}

void WindowManager::Reset(bool force) {
  ++reset_count_;
  if (window_) window_->Display();
  for (auto* item : items_) item->Reset(force);
}

void WindowManager::SetAlerts() {}

void WindowManager::Update() {
  if (window_) window_->Update();
  for (auto* item : items_) item->Update();
}

// The manager keeps only the address: the caller owns the item and must keep it alive through
// Kill. Duplicates are not filtered, so an item added twice gets each call twice.
void WindowManager::AddItem(WindowComponent& item) { items_.push_back(&item); }

bool WindowManager::HoldsItem(const WindowComponent& item) const {
  return std::find(items_.begin(), items_.end(), &item) != items_.end();
}

void WindowManager::AddItem(TranslatorClass& translator) {
  owned_items_.push_back(std::make_unique<TranslatorItem>(translator));
  // The raw pointer stays valid when owned_items_ grows, because the vector moves the unique_ptrs
  // and not the objects.
  items_.push_back(owned_items_.back().get());
  // A window already open is translated at once; a later one when it opens.
  if (window_ && window_->IsOpen()) owned_items_.back()->Opened(*window_);
}

void WindowManager::AddResponseButton(int feq, int response) { response_buttons_.push_back({feq, response}); }

void WindowManager::Post(int event, int feq) {
  if (window_) window_->Post(event, feq);
}

int WindowManager::Event() const { return window_ ? window_->Current().code : 0; }
int WindowManager::Field() const { return window_ ? window_->Current().field : 0; }

void WindowManager::CloseWindow() {
  if (window_ && window_->IsOpen()) window_->Close();
}

}  // namespace tv
