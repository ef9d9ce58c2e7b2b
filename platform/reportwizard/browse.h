#pragma once
// URBROWSE, the report wizard's column picker. It offers the numbered field
// list of a wizard report (each field headed and pictured by its catalogue
// row) and the predefined sort orders, and takes back one choice in a line of
// clauses separated by ';':
//
//   title T                         the page-header title, at most 40 characters
//   columns L,...                   the columns, in order
//   sort CAPTION | #N | EXPR        a sort order by caption, by number, or written out
//   group L [header] [footer] [page] [count]   a break on a field (at most two)
//   total L,...                     columns totalled in the group footers and the totals band
//   grand [count]                   print the totals band (with the record count)
//   suppress                        leave out the detail lines
//
// A choice that names an unknown or withheld field, totals a field that does
// not hold a number, or has a title over 40 characters is refused with one
// line naming what is wrong.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv::ui {
class Session;
}

namespace tv::reportwizard {

inline constexpr std::size_t kMaxTitle = 40;  // the report description is a CSTRING(41)
inline constexpr std::size_t kMaxGroups = 2;  // the grouping options carry two levels

// One row of the numbered field list as offered.
struct OfferedField {
  std::string name;      // upper-cased label, "ORD:NUMBER"
  std::string heading;   // the catalogue's heading, else the dictionary prompt
  std::string picture;   // the catalogue's picture, else the control's
  bool numeric = false;  // TOTAL -1: the field may be totalled
  bool is_string = false;
  int equate = 0;  // the detail control showing the field
};

struct SortOffer {
  std::string caption;
  std::string expression;  // upper-cased
};

struct Offer {
  std::string wizard;  // the wizard's name, "PrintOrderWizard"
  std::vector<OfferedField> fields;
  std::vector<SortOffer> sorts;
  std::vector<std::string> withheld;  // upper-cased names never offered nor accepted

  const OfferedField* Find(std::string_view name) const;  // case-insensitive
};

struct GroupChoice {
  std::string name;
  bool header = false, footer = false, page = false, count = false;
  bool operator==(const GroupChoice&) const = default;
};

struct Choice {
  std::string title;
  std::vector<std::string> columns;  // upper-cased names, in order
  std::string sort;                  // upper-cased expression; empty: none
  std::vector<GroupChoice> groups;
  std::vector<std::string> totals;
  bool grand = false, grand_count = false, suppress = false;
  bool operator==(const Choice&) const = default;

  // The record order the report needs: the group fields first, so each group
  // prints once, then the chosen sort's terms that are not group fields.
  std::string EffectiveSort() const;
};

// Reads a choice. On a bad choice answers nullopt and one line in `error`.
std::optional<Choice> ParseChoice(std::string_view text, const Offer& offer, std::string& error);
// The choice written back in the same clauses (ParseChoice reads it again).
std::string FormatChoice(const Choice& choice);
// The offer as the transcript shows it: the wizard, one numbered line per
// field and per sort order.
std::string DescribeOffer(const Offer& offer);

enum class BrowseResult { Accepted, Cancelled, Refused };

// Shows the picker in the session. `preselected` is the last choice of this
// wizard and user, confirmed when the script has no choice waiting. On
// Refused `error` holds the one-line reason.
BrowseResult Browse(ui::Session& session, const Offer& offer, const std::optional<std::string>& preselected,
                    Choice& choice, std::string& error);

}  // namespace tv::reportwizard
