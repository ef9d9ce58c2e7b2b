#pragma once
// The document frame's reads and writes of a field by its label ("ORD:OrderID"),
// shared by the frame's parts: a blank or unknown label reads as nothing and
// takes no write.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "modules/dictionary/dictionary.h"
#include "platform/classlib/file_manager.h"
#include "platform/core/strfun.h"
#include "platform/core/value.h"

namespace tv::lib::document_frame {

inline FieldRef Field(std::string_view label) {
  return label.empty() ? FieldRef{} : dictionary::FindFieldRef(label);
}
inline std::string Text(std::string_view label) {
  FieldRef f = Field(label);
  return f.valid() ? std::string(Clip(f.Get().ToString())) : std::string();
}
inline std::int64_t Number(std::string_view label) {
  FieldRef f = Field(label);
  return f.valid() ? f.Get().ToLong() : 0;
}
inline void Put(std::string_view label, const Value& v) {
  if (FieldRef f = Field(label); f.valid()) f.Set(v);
}

inline bool IsRegularFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// A key of a file by its label within the file ("QuoteIDKey").
inline classlib::KeyRef KeyOf(classlib::FileManager& fm, std::string_view key) {
  return classlib::KeyRef{fm.Name(), fm.Schema().FindKey(key)};
}

}  // namespace tv::lib::document_frame
