#pragma once
// The query wizard: the filter builder report procedures call to let a user
// narrow their records. A procedure hands it a field queue (loaded from its
// field definitions), a query name and buffers for the query text and its
// description; the wizard answers a filter text in the expression syntax of
// view filters, with every value written as a literal, and a readable
// description of it.
//
// Headless, the user's query comes from the session's picker "TC_QWIZARD":
//
//   choose TC_QWIZARD "QTE:Status = Won and CLI:Town contains north"
//   choose TC_QWIZARD saved      the query kept under the procedure's query name
//   choose TC_QWIZARD cancel     (or no choice) cancels: TCQW:Response 0
//
// A condition is FIELD OP VALUE; conditions are joined by "and" / "or"
// (AND binding tighter, as in filters). FIELD is a label of the queue in any
// case; OP one of = <> < <= > >= contains begins; VALUE is typed by the
// field's row: text (quoted with ' or " to keep blanks or the words and/or),
// a number, an ISO date (2025-03-31), a time (hh:mm), 0/1 for a check box, or
// one of a drop list's choices. Anything else is refused: the response is 0
// and the caller's buffers keep what they held.
//
// Settings live in the wizard's settings file in the data folder
// ("Qwizard.ini"): section "Features" holds the translation switches
// (all 0 unless set), section "Translation" the translator's table
// (text=translation), section "Query <name>" the queries kept by name.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/fstring.h"
#include "platform/core/layout.h"
#include "platform/core/queue.h"

namespace tv::data {
class View;
}
namespace tv::expr {
class BindTable;
}

namespace tv::querywizard {

// One row of the published field queue (TCQW:FIELDSQUEUE).
struct FieldRow {
  FString<40> QWFLDDESC;
  LeShort QWFLDQPOINTER;
  LeShort QWFLDFIELDPOINTER;
  std::uint8_t QWFLDFIELDTYPE = 0;
  FString<60> QWFLDNAME;
  FString<20> QWFLDPICTURE;
  LeUShort QWFLDLENGTH;
  std::uint8_t QWFLDDATATYPE = 0;  // 1 text, 2 number, 4 date, 5 time
  std::uint8_t QWFLDCONTROL = 0;   // 1 entry, 2 check box, 3 drop list
  FString<40> QWFLDLOOKUP;
  FString<255> QWFLDOPTIONS;  // check-box caption or "A|B|C" choices
};
TV_ASSERT_SIZE(FieldRow, 40 + 2 + 2 + 1 + 60 + 20 + 2 + 1 + 1 + 40 + 255);

namespace datatype {
inline constexpr std::uint8_t Text = 1;
inline constexpr std::uint8_t Number = 2;
inline constexpr std::uint8_t Date = 4;
inline constexpr std::uint8_t Time = 5;
}  // namespace datatype
namespace control {
inline constexpr std::uint8_t Entry = 1;
inline constexpr std::uint8_t Check = 2;
inline constexpr std::uint8_t DropList = 3;
}  // namespace control

// The queue a procedure keeps; TC_INITFIELDSQUEUE readies it for a query name.
class FieldsQueue : public Queue<FieldRow> {
 public:
  std::string query_name;  // set by TC_INITFIELDSQUEUE
  // The row of a label (any case); nullptr when the queue offers none.
  const FieldRow* Find(std::string_view label) const;
  // Every label offered, upper-cased (group headings, of length 0, left out).
  std::vector<std::string> Labels() const;
};

// The features group (476 bytes), passed as a text and back by reference.
struct TranslationSwitches {
  LeLong TRANENABLED;    // 444
  LeLong FIELDDESC;      // 448
  LeLong FIELDPICTURE;   // 452
  LeLong FIELDCHOICES;   // 456
  LeLong SORTFIELDDESC;  // 460
  LeLong SORTKEYDESC;    // 464
  LeLong EXCELFORMAT;    // 468
  LeLong DISABLEFORQW;   // 472
};
struct SettingsFileOptions {
  std::array<char, 16> options{};
  CString<256> REREDADEVANAME;
};
struct Features {
  std::array<char, 140> VAZUDEVUV{};  // access settings
  std::array<char, 32> ZIRIVUZIRA{};  // display settings
  SettingsFileOptions REREDADEVA;     // settings-file options
  TranslationSwitches DADIDEZEVORE;   // translation switches
  // Zeros and blanks, as a procedure clears it before the wizard fills it.
  void Clear();
  std::string_view Text() const { return {reinterpret_cast<const char*>(this), sizeof *this}; }
  void Assign(std::string_view text);
};
TV_ASSERT_SIZE(Features, 476);
TV_ASSERT_OFFSET(Features, ZIRIVUZIRA, 140);
TV_ASSERT_OFFSET(Features, REREDADEVA, 172);
TV_ASSERT_OFFSET(Features, DADIDEZEVORE, 444);
static_assert(offsetof(Features, REREDADEVA) + offsetof(SettingsFileOptions, REREDADEVANAME) == 188);
static_assert(offsetof(Features, DADIDEZEVORE) + offsetof(TranslationSwitches, DISABLEFORQW) == 472);

inline constexpr std::string_view kSettingsFileName = "Qwizard.ini";
// The data folder the settings file lives in (set once at start-up; the
// current folder until then).
void SetDataFolder(const std::filesystem::path& folder);
std::filesystem::path SettingsFile();

// --- the wizard's calls ---
// The features as the settings file gives them (switches 0 by default).
std::string QWGETFEATURES();
// The [Features] switches of a wizard's settings file, as the features group's
// text (the query wizard and the report wizard read the same switches).
std::string FeaturesFrom(const std::string& settings_file);
// The settings file's name (at most 260 characters).
std::string QWGETINIFILENAME(Features& features);
// Loads the definitions text (records ended by 0xAB, ten cells separated by
// 0xA6) into the queue: all rows or none. On a bad record `error` becomes
// its number (1 for the first) and `ErrorText()` says what is wrong with it.
void TC_ADDFIELDSQUEUEDATA(FieldsQueue& queue, std::int32_t& error, std::string_view definitions);
const std::string& ErrorText();
void TC_INITFIELDSQUEUE(FieldsQueue& queue, std::string_view query_name);

// `text` as the [Translation] table of the settings file `settings` has it
// (looked up trimmed); the text itself when the table has no entry for it.
std::string TranslatedBy(std::string_view text, const std::string& settings);

// The wizard's translator: identity unless the settings file has a table.
class Translator {
 public:
  std::string Translate(std::string_view text) const;
};
Translator& ZEZERARO();

namespace preaction {
inline constexpr std::uint8_t Run = 1;
inline constexpr std::uint8_t RunExtra = 2;
inline constexpr std::uint8_t GiveUp = 3;
inline constexpr std::uint8_t Skip = 4;
}  // namespace preaction
// Asks whether to run the wizard before a wizard report (picker
// "TC_QWPREACTION": 1, 2, 3 or 4; unanswered 4, or 1 when the script's next
// step is the query itself).
std::uint8_t TC_QWPREACTION();

// The outcome of turning the user's conditions into a filter.
struct Built {
  std::string expression;   // literals only; AND / OR between conditions
  std::string description;  // the conditions as the user reads them
};
// Builds the filter for `conditions` over the queue's rows; nullopt and
// `error` when a field, operator or value is not acceptable.
std::optional<Built> BuildQuery(const FieldsQueue& queue, std::string_view conditions,
                                std::string* error = nullptr);

// Runs the wizard. The query text is a buffer of `query_size` characters
// (blank-padded on return), the description one of `description_size`
// (cut to it). Sets TCQW_Response: 1 confirmed, 0 cancelled or refused.
void TC_QWIZARD(FieldsQueue& queue, std::string_view query_name, std::string& query, std::size_t query_size,
                std::string& description, std::size_t description_size, std::uint8_t flags,
                std::uint8_t option1, std::optional<std::int32_t> option2,
                std::optional<std::uint8_t> option3, Features& features);
// TCQW:Response of the calling thread.
std::int32_t& TCQW_Response();
// Whether the thread's last wizard refused what the user gave it (said in a
// refusal message) rather than being cancelled: the caller's run must not
// start without the conditions the user asked for.
bool TCQW_Refused();

// True when a row of the child view linked to the current record satisfies
// the query. `link` is "CHILD:Field = PARENT:Field" (or any filter text);
// `parent` adds the parent's fields to the names the query and link may read;
// `allowed` (when not empty) limits the query to those labels. A query that
// does not parse or names anything else is false, and `error` says why.
bool TC_CHILDQUERY(data::View& child, std::string_view key, std::string_view query, std::string_view link,
                   const expr::BindTable* parent = nullptr, const std::vector<std::string>& allowed = {},
                   std::string* error = nullptr);

}  // namespace tv::querywizard
