/*
 * Keeps bindings under upper-case keys and shares them with compiled expressions. Put changes an
 * existing Binding in place, while Unbind and Clear mark it dead before dropping it, so holders
 * notice either change.
 */
#include "platform/expr/bind.h"

#include <atomic>

#include "platform/expr/text.h"

namespace tv::expr {

BindTable::~BindTable() { Clear(); }

// Atomic because tables on different threads draw from this one counter.
std::uint64_t BindTable::NextGeneration() {
  static std::atomic<std::uint64_t> counter{0};
  return ++counter;
}

void BindTable::Put(std::shared_ptr<Binding> b) {
  auto key = UpperName(b->Name());
  auto it = map_.find(key);
  if (it == map_.end()) {
    map_.emplace(std::move(key), std::move(b));
    generation_ = NextGeneration();
    return;
  }
  // Retarget in place, so expressions compiled earlier follow the new target.
  Binding& old = *it->second;
  // The Binding object stays the same, so the generation does too; name_ keeps its first spelling.
  old.ref_ = b->ref_;
  old.value_ = std::move(b->value_);
  old.is_ref_ = b->is_ref_;
}

void BindTable::Bind(std::string_view name, FieldRef ref) {
  Put(std::make_shared<Binding>(std::string(name), ref));
}

void BindTable::BindValue(std::string_view name, Value value) {
  Put(std::make_shared<Binding>(std::string(name), std::move(value)));
}

bool BindTable::Unbind(std::string_view name) {
  auto it = map_.find(UpperName(name));
  if (it == map_.end()) return false;
  it->second->alive_ = false;
  map_.erase(it);
  generation_ = NextGeneration();
  return true;
}

void BindTable::Clear() {
  for (auto& [k, b] : map_) b->alive_ = false;
  map_.clear();
  generation_ = NextGeneration();
}

std::shared_ptr<Binding> BindTable::Find(std::string_view name) const {
  auto it = map_.find(UpperName(name));
  return it == map_.end() ? nullptr : it->second;
}

// Scope::Thread points at this table, so its scopes must not outlive the thread.
BindTable& ThreadBindings() {
  thread_local BindTable table;
  return table;
}

// The allow filter runs first, so a refused name is unknown in each table. After that the earliest
// table added wins.
std::shared_ptr<Binding> Scope::Find(std::string_view name) const {
  if (allow_ && !allow_(UpperName(name))) return nullptr;
  for (const BindTable* t : tables_)
    if (auto b = t->Find(name)) return b;
  return nullptr;
}

Scope Scope::Thread() {
  Scope s;
  s.Add(ThreadBindings());
  return s;
}

void BIND(std::string_view name, FieldRef ref) { ThreadBindings().Bind(name, ref); }
void UNBIND(std::string_view name) { ThreadBindings().Unbind(name); }

}  // namespace tv::expr
