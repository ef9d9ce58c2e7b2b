#pragma once
// Names for run-time expressions (BIND / UNBIND). A name is bound to a field
// reference (a record field, a global, a procedure's local), read each time an
// expression is evaluated, or to a fixed value (how a procedure hands a typed
// value to a filter without pasting it into the text). Lookups ignore case:
// the procedures spell one label in varying case ("ORD:Datein", "ORD:DateIn").
//
// A compiled expression holds the binding itself, not the name, so it reads
// the live field; after UNBIND it reports an error instead of reading memory
// that may no longer exist.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/fieldref.h"
#include "platform/core/value.h"

namespace tv::expr {

class Binding {
 public:
  Binding(std::string name, FieldRef ref) : name_(std::move(name)), ref_(ref), is_ref_(true) {}
  Binding(std::string name, Value value) : name_(std::move(name)), value_(std::move(value)) {}

  const std::string& Name() const { return name_; }
  bool Alive() const { return alive_; }
  bool IsField() const { return is_ref_; }
  const FieldRef& Ref() const { return ref_; }
  Value Get() const { return is_ref_ ? ref_.Get() : value_; }

 private:
  friend class BindTable;
  std::string name_;
  FieldRef ref_;
  Value value_;
  bool is_ref_ = false;
  bool alive_ = true;
};

class BindTable {
 public:
  BindTable() = default;
  BindTable(const BindTable&) = delete;
  BindTable& operator=(const BindTable&) = delete;
  ~BindTable();

  // Binding a name again retargets it; expressions compiled earlier read the
  // new target.
  void Bind(std::string_view name, FieldRef ref);
  void BindValue(std::string_view name, Value value);
  bool Unbind(std::string_view name);
  void Clear();

  std::shared_ptr<Binding> Find(std::string_view name) const;
  std::size_t Size() const { return map_.size(); }
  // Changes whenever a name comes or goes (not when one is retargeted): an
  // expression compiled against the table stays good while it is the same.
  std::uint64_t Generation() const { return generation_; }

 private:
  void Put(std::shared_ptr<Binding> b);
  std::unordered_map<std::string, std::shared_ptr<Binding>> map_;  // key: upper-case name
  // Drawn from one counter of the process: no two tables, nor two states of
  // one table, share a generation.
  static std::uint64_t NextGeneration();
  std::uint64_t generation_ = NextGeneration();
};

// The thread's own table, as the runtime keeps one per thread.
BindTable& ThreadBindings();

// Where an expression looks names up: tables searched in order (a view puts
// its files' fields first, then the thread's bound names), optionally
// narrowed to an allowed set (a query-wizard filter may name only the fields
// it was offered).
class Scope {
 public:
  Scope() = default;
  Scope& Add(const BindTable& table) {
    tables_.push_back(&table);
    return *this;
  }
  // Names for which `allow(upper-case name)` answers false are unknown.
  Scope& Allow(std::function<bool(std::string_view)> allow) {
    allow_ = std::move(allow);
    return *this;
  }
  std::shared_ptr<Binding> Find(std::string_view name) const;
  // The thread's bound names only.
  static Scope Thread();

 private:
  std::vector<const BindTable*> tables_;
  std::function<bool(std::string_view)> allow_;
};

// The runtime's spellings, on the thread's table.
void BIND(std::string_view name, FieldRef ref);
void UNBIND(std::string_view name);

}  // namespace tv::expr
