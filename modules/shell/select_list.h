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
//   choose SELECTJOBTYPE LEAFLET                (its "pick" list: one job type into the buffer)
//   choose SELECTSUPPLIER ACME                  (a list that picks or tags: a pick ...)
//   choose SELECTSUPPLIER "tag ACME,RSPAPER"    (... or tags, after the word "tag")
//   choose SELECTCLIENT "tag ACME,DUNE"         (the client list tags too)
//   choose SELECTLISTOPTION Coated             (the options of the field left in LST:FieldName)
//
//   choose SELECTRECIPIENTS "contacts 1 4; users 3"   (the recipient chooser: a part per list)
//
// The job and estimating modules' lists (SELECTORDER, SELECTTABLEITEM) are
// rows of the same table; other modules add theirs the same way.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tv::shell {

enum class ListMode : std::uint8_t {
  Pick,       // the chosen record in the buffer
  Tag,        // the chosen records' ids in the tag set (an answer may start with "tag")
  PickOrTag,  // a pick, or tags when the answer starts with "tag"
};

struct SelectList {
  std::string_view picker;   // the session's picker name
  std::string_view file;     // the file whose buffer takes the choice ("CLIENT", "USERALIAS")
  std::string_view key;      // the key the answer is looked up by ("CodeKey")
  std::string_view code;     // the key's field the answer fills ("Code")
  std::string_view shown;    // the field shown beside the code in the offered list
  std::int32_t tag_set = 0;  // the in-memory set the tags go to
  std::string_view id;       // the field the tag set holds ("JobTypeID")
  ListMode mode = ListMode::Pick;
  std::string_view variant;  // one picker, several lists: which one ("L", "M", "O")
  // A list of one part of its file: the rows whose `within` field holds what
  // the caller left in the buffer ("FieldName" of a list option: "MTL:Group").
  // The answer names a row of that part by its `code`.
  std::string_view within;
};

// The lists the modules offer.
std::span<const SelectList> SelectLists();
// Runs one list by its picker name (and variant); answers the response it left.
int RunSelectList(std::string_view picker, std::string_view variant = {});

// The name of the date's month ("January" ... "December"); with the flag 1
// followed by its year ("April 2025"), for lists whose dates span years.
// Blank for no date.
std::string MONTHNAME(std::int32_t date, std::uint8_t flag = 0);
void SELECTSUPPLIER(std::int32_t a = 0, std::int32_t b = 0);
void SELECTOFFICE(std::int32_t a = 0);
void SELECTLISTOPTION(std::string_view field = {});

// The module's entries (their arguments are the callers'; the lists read
// none of them).
void SELECTCLIENT(std::int32_t a = 0, std::int32_t b = 0);
void SELECTUSER(std::int32_t a = 0);
void SELECTJOBTYPE(std::int32_t a = 1, std::int32_t b = 0);

// The dictionary module's recipient chooser (the kind, "Email", and its
// option bytes only shape what a window would show). Leaves the chosen
// contacts' ids in the in-memory tag set 67 and the chosen users' numbers in
// 68, each in ascending order. No answer, a list it does not know or a code
// that names no record chooses nobody: both sets are left empty.
void SELECTRECIPIENTS(std::string_view kind, std::uint8_t a = 0, std::uint8_t b = 1, std::uint8_t c = 1,
                      std::uint8_t d = 1);
// Why the last SELECTRECIPIENTS answer of the thread chose nobody, when it
// could not be read ("the recipients' answer names no contacts 99"); blank
// after an answer it read, or none.
const std::string& RecipientsAnswerUnread();

}  // namespace tv::shell
