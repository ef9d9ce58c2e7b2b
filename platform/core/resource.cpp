// The process-wide table of named resources.
#include "platform/core/resource.h"

#include <map>
#include <mutex>
#include <string>

#include "platform/core/strfun.h"

namespace tv {
namespace {

struct Registry {
  std::mutex mu;
  // Keyed by the upper-case name; a later registration of a name replaces
  // the earlier one (a reloaded library registers its resources again).
  std::map<std::string, std::span<const unsigned char>, std::less<>> table;
};

Registry& TheRegistry() {
  static Registry r;
  return r;
}

}  // namespace

void RegisterResource(std::string_view name, std::span<const unsigned char> bytes) {
  auto& r = TheRegistry();
  std::lock_guard lock(r.mu);
  r.table[Upper(name)] = bytes;
}

std::span<const unsigned char> FindResource(std::string_view name) {
  auto& r = TheRegistry();
  std::lock_guard lock(r.mu);
  auto it = r.table.find(Upper(name));
  return it == r.table.end() ? std::span<const unsigned char>{} : it->second;
}

void UnregisterResource(std::string_view name) {
  auto& r = TheRegistry();
  std::lock_guard lock(r.mu);
  r.table.erase(Upper(name));
}

}  // namespace tv
