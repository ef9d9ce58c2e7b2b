/*
 * Collects filters, order and ranges and replays them onto the view, clearing what the view held
 * first, so that each Apply step can be repeated. Open puts on the order and ranges itself, while
 * filters go on through ApplyFilter, which ReadKept calls before Open. Without a view the Apply
 * steps and Close do nothing, Open answers 3 and Next answers 1.
 */
#include "platform/classlib/view_manager.h"

#include "platform/classlib/error_class.h"

namespace tv::classlib {

ViewManager::~ViewManager() = default;

void ViewManager::Init(data::View* view, RelationManager* relation) {
  view_ = view;
  relation_ = relation;
}

void ViewManager::AddSortOrder(std::string_view key) { order_key_ = std::string(key); }

void ViewManager::AppendOrder(std::string_view order_text) {
  if (order_text.find_first_not_of(" \t\r\n") != std::string_view::npos) orders_.emplace_back(order_text);
}

void ViewManager::AddRange(std::string_view field) {
  ranges_.push_back(HeldRange{std::string(field), true, {}, {}});
}

void ViewManager::AddRange(std::string_view field, const Value& low, const Value& high) {
  ranges_.push_back(HeldRange{std::string(field), false, low, high});
}

void ViewManager::SetRange(std::string_view field, const Value& low, const Value& high) {
  // Drops every range held on this field, those on its current value included, since AddRange
  // alone would put a second one beside them.
  std::erase_if(ranges_, [&](const HeldRange& r) { return r.field == field; });
  AddRange(field, low, high);
}

void ViewManager::SetFilter(std::string_view text) { SetFilter(text, {}); }

void ViewManager::SetFilter(std::string_view text, std::string_view id) {
  std::string key(id);
  // New text voids the labels kept for the old one; the overload taking `allowed` calls this one
  // first and stores its list afterwards.
  allowed_.erase(key);
  if (text.find_first_not_of(" \t\r\n") == std::string_view::npos)
    filters_.erase(key);
  else
    filters_[key] = std::string(text);
}

std::string ViewManager::GetFilter(std::string_view id) const {
  auto it = filters_.find(std::string(id));
  return it == filters_.end() ? std::string() : it->second;
}

void ViewManager::ApplyFilter() {
  if (!view_) return;
  view_->ClearFilters();
  for (const auto& [id, text] : filters_) {
    auto a = allowed_.find(id);
    if (a != allowed_.end())
      view_->SetFilter(text, id, a->second);
    else
      view_->SetFilter(text, id);
  }
}

void ViewManager::SetFilter(std::string_view text, std::string_view id, std::vector<std::string> allowed) {
  SetFilter(text, id);
  if (!allowed.empty()) allowed_[std::string(id)] = std::move(allowed);
}

void ViewManager::ApplyOrder() {
  if (!view_) return;
  view_->ClearOrder();
  if (!order_key_.empty() && !view_->SetOrderKey(order_key_)) Report(view_->LastError());
  for (const auto& o : orders_) view_->AppendOrder(o);
}

void ViewManager::ApplyRange() {
  if (!view_) return;
  view_->ClearRanges();
  for (const auto& r : ranges_) {
    bool ok;
    if (r.current) {
      // The value is read now, not when the range was added, so the buffer must hold the wanted
      // one by the time Open runs. An invalid field stops before Get.
      FieldRef ref = view_->Member(data::View::kPrimary).Field(r.field);
      ok = ref.valid() && view_->AddRange(r.field, ref.Get());
    } else {
      ok = view_->AddRange(r.field, r.low, r.high);
    }
    if (!ok) Report("Unknown range field '" + r.field + "'");
  }
}

int ViewManager::Open() {
  if (!view_) return 3;
  ApplyOrder();
  ApplyRange();
  if (!view_->Open()) {
    // A preceding CloseToReopen may have left the buffers' rows uncompleted, so a failed open has
    // to complete them.
    view_->CompleteMembers();
    Report(view_->LastError());
    return 3;
  }
  return 0;
}

void ViewManager::Close() {
  if (view_) view_->Close();
}

void ViewManager::CloseToReopen() {
  if (view_) view_->Close(false);
}

void ViewManager::CompleteMembers(std::span<const data::File* const> files) {
  if (view_) view_->CompleteMembers(files);
}

std::int64_t ViewManager::ReadKept(const std::function<bool()>& step) {
  std::int64_t given = 0;
  CloseToReopen();
  ApplyFilter();
  if (Open() == 0) {
    while (Next() == 0) {
      const int verdict = ValidateRecord();
      if (verdict == record::OutOfRange) break;
      if (verdict == record::Filtered) continue;
      // Counted before the call, so the record on which `step` answers false is included: stopping
      // at the third kept record answers 3.
      ++given;
      if (!step()) break;
    }
  }
  Close();
  return given;
}

int ViewManager::Next() {
  if (!view_ || !view_->Next()) return 1;
  return 0;
}

void ViewManager::Kill() { Close(); }

void ViewManager::Report(const std::string& message) {
  if (Errors) Errors->Throw(level::Fatal, message);
}

}  // namespace tv::classlib
