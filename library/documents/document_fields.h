#pragma once
// What the document frame's parts share: the reads and writes of a field by
// its label (field_labels.h) and a key of a file by its label.
#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

#include "library/framework/field_labels.h"
#include "modules/dictionary/dictionary.h"
#include "platform/classlib/file_manager.h"
#include "platform/core/strfun.h"
#include "platform/core/value.h"

namespace tv::lib::document_frame {

using by_label::Field;
using by_label::Number;
using by_label::Put;
using by_label::Text;

// A key of a file by its label within the file ("QuoteIDKey").
inline classlib::KeyRef KeyOf(classlib::FileManager& fm, std::string_view key) {
  return classlib::KeyRef{fm.Name(), fm.Schema().FindKey(key)};
}

}  // namespace tv::lib::document_frame
