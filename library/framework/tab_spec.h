#pragma once
// Tab texts: an estimate's or a job's specification tabs in printable form.
// Two parallel columns for two side-by-side text controls of the caller's
// report (prompts on the left, texts on the right, the shorter column padded
// after every entry so that each prompt stands where its text begins, by the
// lines each control shows once wrapped), and the thread's GLO:TABSPECS and
// GLO:TABPROMPTS slots for designs that bind tabs one by one.
//
// The arguments are named: callers elsewhere have passed them in other
// orders, and a positional list of eleven would let that go unnoticed.
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/core/fstring.h"

namespace tv::lib {

struct TabSpecRequest {
  std::uint8_t document_mode = 1;    // 1: the tab's document flag admits it; 0: its works flag
  CString<10001>* values = nullptr;  // the values column
  std::int32_t values_control = 0;   // the text control that shows it
  CString<2001>* prompts = nullptr;  // the prompts column
  std::int32_t prompts_control = 0;
  std::uint8_t blank_line = 0;   // 1: an empty line after every entry
  std::string_view caller;       // the calling procedure (not used for the result)
  std::string_view title;        // QTE:Title / ORD:Title
  std::string_view kind;         // "QTE" or "ORD"
  std::string_view record_id;    // QTE:QuoteID / ORD:OrderID as text
  std::string_view job_type_id;  // blank: none
  // The lines a control shows for its current text (the print target's
  // LineCount; an unknown control counts 0). Null: no padding.
  std::function<int(std::int32_t control)> line_count;
};

void AssignTabSpec(const TabSpecRequest& request);

}  // namespace tv::lib
