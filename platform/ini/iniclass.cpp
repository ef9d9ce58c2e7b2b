/*
 * Answers each settings call by going to the INI file again, so a change made elsewhere shows at
 * the next call. Reads go through ini_get, writes through PutIni and EditIni. Init has to come
 * first with storage kind 0 and a file name; until then reads find nothing and writes return
 * false.
 */
#include "platform/ini/iniclass.h"

#include <mutex>

#include "platform/os/os.h"

namespace tv {

namespace {
std::string FieldOf(std::string_view text, int field) {
  if (field < 1) return {};
  int n = 1;
  std::size_t start = 0;
  // Runs one step past the end, so the end of the text closes the last field as a comma would:
  // field 2 of "a,b" is "b", field 3 is "". Blanks around a field stay.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == ',') {
      if (n == field) return std::string(text.substr(start, i - start));
      ++n;
      start = i + 1;
    }
  }
  return {};
}
}  // namespace

void INIClass::Init(std::string_view file_name, int storage_kind, int) {
  file_ = os::NormalizePath(file_name);
  kind_ = storage_kind;
}

std::optional<std::string> INIClass::ini_get(std::string_view section, std::string_view key) {
  if (kind_ != 0 || file_.empty()) return std::nullopt;
  return IniFile::Load(file_).Get(section, key);
}

std::string INIClass::Fetch(std::string_view section, std::string_view key) {
  auto v = ini_get(section, key);
  return v ? *v : std::string{};
}

bool INIClass::Fetch(std::string_view section, std::string_view key, const FieldRef& target) {
  auto v = ini_get(section, key);
  if (!v) return false;
  target.Set(Value(*v));
  return true;
}

std::string INIClass::FetchField(std::string_view section, std::string_view key, int field) {
  return FieldOf(Fetch(section, key), field);
}

// Goes through the virtual Fetch, so a derived class that overrides Fetch changes this too.
std::string INIClass::TryFetch(std::string_view section, std::string_view key) { return Fetch(section, key); }

std::string INIClass::TryFetchField(std::string_view section, std::string_view key, int field) {
  return FetchField(section, key, field);
}

bool INIClass::Has(std::string_view section, std::string_view key) {
  return ini_get(section, key).has_value();
}

bool INIClass::Update(std::string_view section, std::string_view key, const Value& value) {
  if (kind_ != 0 || file_.empty()) return false;
  return PutIni(section, key, value, file_);
}

bool INIClass::DeleteKey(std::string_view section, std::string_view key) {
  if (kind_ != 0 || file_.empty()) return false;
  // When the key is absent the edit declines and the file is not rewritten. False therefore means
  // either that nothing was there or that the save failed.
  return EditIni(file_, [&](IniFile& ini) { return ini.Remove(section, key); });
}

bool INIClass::DeleteSection(std::string_view section) {
  if (kind_ != 0 || file_.empty()) return false;
  return EditIni(file_, [&](IniFile& ini) { return ini.RemoveSection(section); });
}

}  // namespace tv
