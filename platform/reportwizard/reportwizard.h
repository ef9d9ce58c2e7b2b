#pragma once
// The report wizard's entries: what a wizard report hands it and takes back.
//
//   REPWIZGETFEATURES   the switches, from section "Features" of the wizard's
//                       settings file "Rwizard.ini" in the data folder (all 0
//                       unless set there)
//   ZIREDIZU()          the translator: section "Translation" of that file;
//                       a text it has no entry for passes unchanged
//   URBROWSE            the column picker (browse.h) over the procedure's
//                       queues; the last accepted choice per wizard and user
//                       is kept in section "Choice <wizard>" and preselected
//                       (its key "default" serves a user without one)
//   URINIT, REPWIZSETPAPERSIZE, URINITCONTROL, URPOST
//                       the run-time layout on the current target: the chosen
//                       columns in a new detail band, groups around it, the
//                       totals band (layout.h)
//   URADJUST            a page-header control realigned after the width changed
//
// The rows and the groups are fixed-layout records, passed byte for byte.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/fieldref.h"
#include "platform/core/fstring.h"
#include "platform/core/layout.h"
#include "platform/core/queue.h"
#include "platform/querywizard/querywizard.h"

namespace tv::report {
struct Report;
}

namespace tv::reportwizard {

// The features group has the query wizard's layout.
using Features = querywizard::Features;

inline constexpr std::string_view kSettingsFileName = "Rwizard.ini";

// A row of the numbered field list and of the chosen-column queue.
struct TQRPTFIELD {
  CString<40> DESC;
  CString<40> ALTDESC;
  CString<40> PICTURE;
  LeLong MODIFIED;
  LeLong DESCMODIFIED;
  LeLong FLDEQUATE;
  CString<40> NAME;
  LeLong TOTAL;       // numbered list: -1 a number; chosen: 1 totalled
  LeLong BREAKLEVEL;  // chosen: the group level of the field (1 or 2), 0 none
  LeLong ROW;         // chosen: the line of the detail band (1 or 2)
  LeLong WIDTH;       // chosen: the column's width; -1 a group field not shown as a column
  LeLong COLUMNCOLOR;
  CString<4> COLUMNCOLORAPPLYTO;
  CString<4> COLUMNBOLDAPPLYTO;
  CString<40> ALTIDPICTURE;
  CString<40> ALTIDTOOLTIP;
  LeLong ALTIDAVAILABLE;
  LeLong FORMATVERSION;
  // The row buffer as a procedure sets it up before filling it.
  void Reset();
};
TV_ASSERT_OFFSET(TQRPTFIELD, ALTDESC, 40);
TV_ASSERT_OFFSET(TQRPTFIELD, PICTURE, 80);
TV_ASSERT_OFFSET(TQRPTFIELD, MODIFIED, 120);
TV_ASSERT_OFFSET(TQRPTFIELD, FLDEQUATE, 128);
TV_ASSERT_OFFSET(TQRPTFIELD, NAME, 132);
TV_ASSERT_OFFSET(TQRPTFIELD, TOTAL, 172);
TV_ASSERT_OFFSET(TQRPTFIELD, BREAKLEVEL, 176);
TV_ASSERT_OFFSET(TQRPTFIELD, ROW, 180);
TV_ASSERT_OFFSET(TQRPTFIELD, WIDTH, 184);
TV_ASSERT_OFFSET(TQRPTFIELD, COLUMNCOLORAPPLYTO, 192);
TV_ASSERT_OFFSET(TQRPTFIELD, COLUMNBOLDAPPLYTO, 196);
TV_ASSERT_OFFSET(TQRPTFIELD, ALTIDPICTURE, 200);
TV_ASSERT_OFFSET(TQRPTFIELD, ALTIDAVAILABLE, 280);
TV_ASSERT_SIZE(TQRPTFIELD, 288);

// A row of the report-wizard column catalogue.
struct TQRWFIELD {
  CString<40> DESC;
  CString<40> NAME;
  std::uint8_t ISSTRING = 0;
  CString<40> PICTURE;
  CString<40> ALTIDPICTURE;
  CString<40> ALTIDTOOLTIP;
  LeLong ALTIDAVAILABLE;
};
TV_ASSERT_OFFSET(TQRWFIELD, NAME, 40);
TV_ASSERT_OFFSET(TQRWFIELD, ISSTRING, 80);
TV_ASSERT_OFFSET(TQRWFIELD, PICTURE, 81);
TV_ASSERT_OFFSET(TQRWFIELD, ALTIDAVAILABLE, 201);
TV_ASSERT_SIZE(TQRWFIELD, 205);

// A row of the sort-key queue.
struct SortKeyRow {
  FString<40> KEYDESC;
  CString<256> KEYSORT;
};
TV_ASSERT_OFFSET(SortKeyRow, KEYSORT, 40);
TV_ASSERT_SIZE(SortKeyRow, 296);

// The grouping options: two levels each.
struct GroupingOptions {
  std::array<std::uint8_t, 2> GHEAD{};
  std::array<std::uint8_t, 2> GHEADUSEALTERNATEID{};
  std::array<std::uint8_t, 2> GHEADFONTMODIFIED{};
  std::array<std::uint8_t, 2> GFOOT{};
  std::array<std::uint8_t, 2> GFOOTUSEALTERNATEID{};
  std::array<std::uint8_t, 2> GPAGE{};
  std::array<std::uint8_t, 2> GTOTAL{};
  std::array<std::uint8_t, 2> GCOUNT{};
  std::uint8_t GSUPPRESS = 0;
  std::uint8_t GTOTALCOUNT = 0;
  std::uint8_t GREPORTTOTALS = 0;
};
TV_ASSERT_OFFSET(GroupingOptions, GFOOT, 6);
TV_ASSERT_OFFSET(GroupingOptions, GCOUNT, 14);
TV_ASSERT_OFFSET(GroupingOptions, GSUPPRESS, 16);
TV_ASSERT_OFFSET(GroupingOptions, GREPORTTOTALS, 18);
TV_ASSERT_SIZE(GroupingOptions, 19);

// --- settings and translation ---
// The folder of the settings file (the current folder until set).
void SetDataFolder(std::string folder);
std::string SettingsFile();
std::string REPWIZGETFEATURES();

class Translator {
 public:
  virtual ~Translator() = default;
  virtual std::string Translate(std::string_view text) const;
};
Translator& ZIREDIZU();

// The three translations a wizard report asks for, each when TRANENABLED
// and its own switch are on: the numbered list's DESC (FIELDDESC), the
// catalogue's DESC (SORTFIELDDESC) and the sort captions (SORTKEYDESC).
void TranslateFieldList(Queue<TQRPTFIELD>& list, const Features& features);
void TranslateCatalogue(Queue<TQRWFIELD>& catalogue, const Features& features);
void TranslateSortKeys(Queue<SortKeyRow>& sorts, const Features& features);

// --- the picker ---
// Fills the chosen-column queue, the grouping options, the sort order and
// the description from the user's choice. Answers 0 when the user left
// without accepting or the choice was refused (the reason shown to the user
// in one line), 1 when accepted. `user` keys the remembered choice.
int URBROWSE(const Queue<TQRPTFIELD>& fields, std::string_view wizard, const Queue<TQRWFIELD>& catalogue,
             std::string& sort_order, const Queue<SortKeyRow>& sort_keys, Queue<TQRPTFIELD>& chosen,
             GroupingOptions& grouping, std::string& description, std::int32_t mode, const Features& features,
             std::string_view user = {});
// Names the wizard never offers nor accepts (upper-cased labels).
void SetWithheld(std::vector<std::string> names);

// --- the run-time layout, on the current target ---
void URINIT(GroupingOptions& grouping, int header_band, int header_line);
void REPWIZSETPAPERSIZE(report::Report& report, int header_band, int detail_band, int footer_band, int paper);
void URINITCONTROL(Queue<TQRPTFIELD>& chosen, FieldRef field, std::string_view label,
                   std::int32_t* totals_band, int header_band, GroupingOptions& grouping, std::int32_t* work);
void URPOST(Queue<TQRPTFIELD>& chosen, std::int32_t* totals_band, report::Report& report, int header_band,
            int header_line, int column_line, int footer_band, GroupingOptions& grouping);
// Mode 2 keeps the control's distance from the right edge; mode 3 stretches
// a rule as far, never past the body's right edge, and keeps one that
// reaches that edge reaching it.
void URADJUST(int control, std::int32_t saved_width, std::uint8_t mode);

}  // namespace tv::reportwizard
