#pragma once
// The shell's selection lists, one table-driven picker: each list names its
// file, the key and field the user's answer is looked up by, and either the
// buffer that receives the chosen record or the in-memory tag set that
// receives the chosen records' ids.
//
// Called with GlobalRequest 4 (select). Answers GlobalResponse 1 with the
// record in the file's buffer (or the tag set rebuilt); anything else is 2
// and leaves the buffer and the tag set as they were.
//
//   choose SELECTCLIENT ACME
//   choose SELECTUSER JSR
//   choose SELECTJOBTYPE "LEAFLET BROCHURE"     (tags: codes separated by blanks)
#include <cstdint>
#include <span>
#include <string_view>

namespace tv::shell {

struct SelectList {
  std::string_view picker;  // the session's picker name
  std::string_view file;    // the file whose buffer takes the choice ("CLIENT", "USERALIAS")
  std::string_view key;     // the key the answer is looked up by ("CodeKey")
  std::string_view code;    // the key's field the answer fills ("Code")
  std::string_view shown;   // the field shown beside the code in the offered list
  std::int32_t tag_set = 0; // non-zero: the answer tags records in this in-memory set
  std::string_view id;      // the field the tag set holds ("JobTypeID")
};

// The lists the shell offers.
std::span<const SelectList> SelectLists();
// Runs one list by its picker name; answers the response it left.
int RunSelectList(std::string_view picker);

// The module's entries (their arguments are the callers'; the lists read
// none of them).
void SELECTCLIENT(std::int32_t a = 0, std::int32_t b = 0);
void SELECTUSER(std::int32_t a = 0);
void SELECTJOBTYPE(std::int32_t a = 1, std::int32_t b = 0);

}  // namespace tv::shell
