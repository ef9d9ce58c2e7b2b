#include "platform/core/unread.h"

#include <atomic>
#include <cstdio>
#include <stdexcept>

namespace tv {

namespace {
std::atomic<bool> g_marked{false};
std::atomic<std::string (*)(const void*)> g_namer{nullptr};
}  // namespace

bool UnreadMarked() { return g_marked.load(std::memory_order_relaxed); }
void SetUnreadMarked(bool marked) { g_marked.store(marked, std::memory_order_relaxed); }

void SetUnreadFieldNamer(std::string (*namer)(const void* addr)) { g_namer.store(namer); }

bool IsUnread(const void* p, std::size_t size) {
  if (size < 2 || !UnreadMarked()) return false;
  const auto* b = static_cast<const unsigned char*>(p);
  for (std::size_t i = 0; i < size; ++i)
    if (b[i] != kUnreadByte) return false;
  return true;
}

void CheckRead(const void* p, std::size_t size) {
  if (!IsUnread(p, size)) return;
  std::string (*namer)(const void*) = g_namer.load();
  std::string field = namer ? namer(p) : std::string();
  if (field.empty()) {
    char at[32];
    std::snprintf(at, sizeof at, "%p", p);
    field = std::string("the field at ") + at;
  }
  throw std::runtime_error(field + " is read, but the run's read of its record did not load it");
}

}  // namespace tv
