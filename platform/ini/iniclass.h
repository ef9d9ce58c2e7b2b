#pragma once
// INIClass: the class library's settings manager over one INI file (or, with
// a non-zero storage kind, the same calls answered empty, as the runtime's
// registry storage would on this system).
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/fieldref.h"
#include "platform/core/value.h"
#include "platform/ini/ini.h"

namespace tv {

class INIClass {
 public:
  INIClass() = default;
  virtual ~INIClass() = default;

  // Init(file, storage kind, reserved): storage kind 0 is an INI file.
  virtual void Init(std::string_view file_name, int storage_kind = 0, int reserved = 0);
  virtual void Kill() {}

  // The text stored under section and key; "" when absent.
  virtual std::string Fetch(std::string_view section, std::string_view key);
  // Stores the value into `target` when the key exists; leaves it alone when not.
  virtual bool Fetch(std::string_view section, std::string_view key, const FieldRef& target);
  template <typename T>
  requires(std::is_arithmetic_v<T> || std::is_same_v<T, std::string>) bool Fetch(std::string_view section,
                                                                                 std::string_view key,
                                                                                 T& target) {
    auto v = ini_get(section, key);
    if (!v) return false;
    if constexpr (std::is_same_v<T, std::string>)
      target = *v;
    else if constexpr (std::is_floating_point_v<T>)
      target = static_cast<T>(Value(*v).ToReal());
    else
      target = static_cast<T>(IniTextToLong(*v));
    return true;
  }
  // The n-th (1-based) comma-separated field of the stored text; "" when absent.
  virtual std::string FetchField(std::string_view section, std::string_view key, int field);
  // Like Fetch, but says "absent" apart from "empty": "" for both here, with
  // Has telling them apart.
  virtual std::string TryFetch(std::string_view section, std::string_view key);
  virtual std::string TryFetchField(std::string_view section, std::string_view key, int field);
  bool Has(std::string_view section, std::string_view key);

  virtual bool Update(std::string_view section, std::string_view key, const Value& value);
  virtual bool DeleteKey(std::string_view section, std::string_view key);
  virtual bool DeleteSection(std::string_view section);

  const std::string& FileName() const { return file_; }
  int StorageKind() const { return kind_; }

 protected:
  std::optional<std::string> ini_get(std::string_view section, std::string_view key);

 private:
  std::string file_;
  int kind_ = 0;
};

}  // namespace tv
