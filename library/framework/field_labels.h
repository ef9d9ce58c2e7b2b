#pragma once
// A field of the calling thread's record buffers read or written by its label
// ("ORD:OrderID"), for steps that take their fields as data (rows of kinds,
// dispatchers and mail routines). A blank or unknown label reads as nothing
// and takes no write.
#include <cstdint>
#include <string>
#include <string_view>

#include "modules/dictionary/dictionary.h"
#include "platform/core/strfun.h"
#include "platform/core/value.h"

namespace tv::lib::by_label {

inline FieldRef Field(std::string_view label) {
  return label.empty() ? FieldRef{} : dictionary::FindFieldRef(label);
}
// The field's value; an empty value for a blank or unknown label.
inline Value Get(std::string_view label) {
  FieldRef f = Field(label);
  return f.valid() ? f.Get() : Value();
}
// The field's text, clipped.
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

}  // namespace tv::lib::by_label
