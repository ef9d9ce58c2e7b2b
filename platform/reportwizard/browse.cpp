/*
 * Turns the text of a report choice into a checked Choice, writes one back as text, and runs the
 * dialogue that asks for it. ParseChoice cuts the text into clauses at semicolons and checks their
 * field labels against the Offer, refusing withheld names before it looks them up. Browse sends
 * the session a description of the offer together with a kept choice that still parses, and puts
 * the answer through the same ParseChoice. Labels are compared in upper case, so text is
 * upper-cased before it meets the offer's names. Failures come back as an empty result with the
 * reason in `error`.
 */
#include "platform/reportwizard/browse.h"

#include <algorithm>
#include <cctype>

#include "platform/ui/session.h"

namespace tv::reportwizard {

namespace {

// The cast to unsigned char matters: toupper is undefined for the negative values a plain char can
// hold.
std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Answers trimmed views into `s`, so the text behind it must outlive them. There is always at
// least one piece: an empty text gives one empty piece, and "A,,B" gives three with the middle one
// empty. Callers decide whether an empty piece is skipped or an error.
std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  for (;;) {
    auto p = s.find(sep);
    out.push_back(Trim(s.substr(0, p)));
    if (p == std::string_view::npos) return out;
    s.remove_prefix(p + 1);
  }
}

// A field label: a prefix, a colon and a name of letters, digits and '_'.
bool IsLabel(std::string_view s) {
  auto colon = s.find(':');
  // Refuses a colon that is missing, first or last, so both the prefix and the name hold at least
  // one character.
  if (colon == 0 || colon == std::string_view::npos || colon + 1 == s.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (i == colon) continue;
    auto c = static_cast<unsigned char>(s[i]);
    // An underscore counts only after the colon: "LBR:DEPT_ID" passes, "LB_R:ID" does not. A
    // second colon fails here too, since only the first is skipped.
    if (!(std::isalnum(c) || (c == '_' && i > colon))) return false;
  }
  return true;
}

// Compares exactly, so `name` must already be in upper case, as the callers here pass it.
bool Withheld(const Offer& offer, const std::string& name) {
  return std::find(offer.withheld.begin(), offer.withheld.end(), name) != offer.withheld.end();
}

// A field of the numbered list, by label; sets `error` when there is none.
const OfferedField* Field(const Offer& offer, std::string_view label, std::string& error) {
  std::string name = Upper(Trim(label));
  if (name.empty()) {
    error = "A field is missing in the choice";
    return nullptr;
  }
  // Tested before the lookup, so a withheld field is refused even when the offer lists it, and
  // with its own message.
  if (Withheld(offer, name)) {
    error = name + " may not be reported";
    return nullptr;
  }
  const OfferedField* f = IsLabel(name) ? offer.Find(name) : nullptr;
  if (!f) error = "Unknown field " + name;
  return f;
}

// Labels that sort orders of the offer already use (record ids and keys that
// have no column of their own).
bool InSortOffer(const Offer& offer, const std::string& name) {
  for (const auto& s : offer.sorts)
    for (auto term : Split(s.expression, ',')) {
      if (!term.empty() && term.front() == '-') term.remove_prefix(1);
      // "UPPER(" takes six characters and ")" one, hence the 7: "UPPER(LBR:NAME)" has 15
      // characters, and the 8 from position 6 are "LBR:NAME".
      if (term.starts_with("UPPER(") && term.ends_with(")")) term = term.substr(6, term.size() - 7);
      if (term == name) return true;
    }
  return false;
}

// A written-out sort expression: terms of known labels, each optionally
// descending and optionally written UPPER(...).
std::optional<std::string> SortExpression(std::string_view text, const Offer& offer, std::string& error) {
  // The result is put together again from the checked parts rather than copied from the input:
  // "-upper(lbr:name), lbr:code" becomes "-UPPER(LBR:NAME),LBR:CODE".
  std::string out;
  // Held in a named string because the terms from Split are views into it for the whole loop.
  const std::string upper = Upper(text);
  for (auto term : Split(upper, ',')) {
    std::string t(term);
    std::string written = t;
    bool descending = !t.empty() && t.front() == '-';
    if (descending) t.erase(0, 1);
    bool upper = t.starts_with("UPPER(") && t.ends_with(")");
    if (upper) t = t.substr(6, t.size() - 7);
    // Allows blanks after the minus sign or inside the brackets, as in "- LBR:CODE" or "UPPER(
    // LBR:NAME )".
    t = std::string(Trim(t));
    // Comes before the known-label test, because a withheld label may still occur in one of the
    // offer's sort orders and would pass there.
    if (Withheld(offer, t)) {
      error = t + " may not be reported";
      return std::nullopt;
    }
    if (!IsLabel(t) || (!offer.Find(t) && !InSortOffer(offer, t))) {
      error = t.empty() ? "A sort term is empty" : "Unknown field " + t + " in the sort order";
      return std::nullopt;
    }
    if (!out.empty()) out += ',';
    out += (descending ? "-" : "") + (upper ? "UPPER(" + t + ")" : t);
  }
  return out;
}

// Reduces a term to its bare label, so that "-UPPER(LBR:NAME)" and "LBR:NAME" count as the same
// field.
std::string SortTermField(std::string_view term) {
  if (!term.empty() && term.front() == '-') term.remove_prefix(1);
  if (term.starts_with("UPPER(") && term.ends_with(")")) term = term.substr(6, term.size() - 7);
  return std::string(term);
}

}  // namespace

const OfferedField* Offer::Find(std::string_view name) const {
  // Only the name asked for is upper-cased; the offer's field names are compared as they stand and
  // must be in upper case to be found.
  std::string n = Upper(name);
  for (const auto& f : fields)
    if (f.name == n) return &f;
  return nullptr;
}

std::string Choice::EffectiveSort() const {
  // Group fields lead the order, outermost group first, so that the rows of a group come together.
  // A later sort term on a field already used is dropped: group DPT:DEPTID with sort
  // "DPT:DEPTID,-LBR:CODE" gives "DPT:DEPTID,-LBR:CODE".
  std::vector<std::string> terms;
  std::vector<std::string> fields;
  for (const auto& g : groups) {
    terms.push_back(g.name);
    fields.push_back(g.name);
  }
  // Without this test Split would give one empty term for an empty sort and leave a stray comma at
  // the end.
  if (!sort.empty())
    for (auto term : Split(sort, ',')) {
      if (std::find(fields.begin(), fields.end(), SortTermField(term)) != fields.end()) continue;
      terms.emplace_back(term);
      fields.push_back(SortTermField(term));
    }
  std::string out;
  for (const auto& t : terms) out += (out.empty() ? "" : ",") + t;
  return out;
}

std::optional<Choice> ParseChoice(std::string_view text, const Offer& offer, std::string& error) {
  error.clear();
  Choice c;
  bool have_columns = false, have_sort = false, have_title = false, have_total = false;
  for (auto clause : Split(text, ';')) {
    // Lets a text end in a semicolon or hold two in a row.
    if (clause.empty()) continue;
    auto space = clause.find_first_of(" \t");
    std::string verb = Upper(clause.substr(0, space));
    std::string_view rest = space == std::string_view::npos ? std::string_view{} : Trim(clause.substr(space));
    if (verb == "TITLE") {
      // The comma operator sets `error` first and then returns nullopt; the refusals below use the
      // same form.
      if (have_title) return error = "The title is given twice", std::nullopt;
      have_title = true;
      if (rest.size() > kMaxTitle)
        return error = "The title is longer than " + std::to_string(kMaxTitle) + " characters", std::nullopt;
      c.title = std::string(rest);
    } else if (verb == "COLUMNS") {
      if (have_columns) return error = "The columns are given twice", std::nullopt;
      have_columns = true;
      // An empty list or a trailing comma gives an empty label, which Field refuses.
      for (auto label : Split(rest, ',')) {
        const OfferedField* f = Field(offer, label, error);
        if (!f) return std::nullopt;
        if (std::find(c.columns.begin(), c.columns.end(), f->name) != c.columns.end())
          return error = f->name + " is chosen twice", std::nullopt;
        c.columns.push_back(f->name);
      }
    } else if (verb == "SORT") {
      if (have_sort) return error = "The sort order is given twice", std::nullopt;
      have_sort = true;
      if (rest.empty()) return error = "The sort order is empty", std::nullopt;
      const SortOffer* chosen = nullptr;
      // A number counts from 1 as DescribeOffer lists them, so "#2" takes sorts[1]; "#0" and
      // numbers past the end are refused.
      if (rest.front() == '#') {
        std::string digits(rest.substr(1));
        std::size_t n = 0;
        // At most five digits are let through, so stoul cannot throw on a value out of range.
        bool ok =
            !digits.empty() && digits.size() < 6 &&
            std::all_of(digits.begin(), digits.end(), [](unsigned char ch) { return std::isdigit(ch); });
        if (ok) n = std::stoul(digits);
        if (!ok || n < 1 || n > offer.sorts.size())
          return error = "There is no sort order " + std::string(rest), std::nullopt;
        chosen = &offer.sorts[n - 1];
      } else {
        // A caption is tried first, without regard to case, and the first match wins; only a text
        // that is no caption is read as a sort expression.
        for (const auto& s : offer.sorts)
          if (Upper(Trim(s.caption)) == Upper(rest)) {
            chosen = &s;
            break;
          }
      }
      if (chosen) {
        c.sort = Upper(chosen->expression);
      } else {
        auto expr = SortExpression(rest, offer, error);
        if (!expr) return std::nullopt;
        c.sort = *expr;
      }
    } else if (verb == "GROUP") {
      if (c.groups.size() == kMaxGroups) return error = "At most two groups can be chosen", std::nullopt;
      std::vector<std::string_view> words;
      // Several blanks between words make empty pieces, which are dropped here.
      for (auto w : Split(rest, ' '))
        if (!w.empty()) words.push_back(w);
      if (words.empty()) return error = "A group needs a field", std::nullopt;
      const OfferedField* f = Field(offer, words[0], error);
      if (!f) return std::nullopt;
      GroupChoice g;
      g.name = f->name;
      for (std::size_t i = 1; i < words.size(); ++i) {
        std::string w = Upper(words[i]);
        if (w == "HEADER")
          g.header = true;
        else if (w == "FOOTER")
          g.footer = true;
        else if (w == "PAGE")
          g.page = true;
        else if (w == "COUNT")
          g.count = true;
        else
          return error = "Unknown group option " + std::string(words[i]), std::nullopt;
      }
      for (const auto& other : c.groups)
        if (other.name == g.name) return error = g.name + " is grouped twice", std::nullopt;
      c.groups.push_back(g);
    } else if (verb == "TOTAL") {
      if (have_total) return error = "The totals are given twice", std::nullopt;
      have_total = true;
      // Unlike a column, a field named twice here is not an error and is kept once.
      for (auto label : Split(rest, ',')) {
        const OfferedField* f = Field(offer, label, error);
        if (!f) return std::nullopt;
        if (!f->numeric || f->is_string)
          return error = f->name + " does not hold a number to total", std::nullopt;
        if (std::find(c.totals.begin(), c.totals.end(), f->name) == c.totals.end())
          c.totals.push_back(f->name);
      }
    } else if (verb == "GRAND") {
      // May be repeated: "grand count; grand" still counts, since nothing resets the flag.
      c.grand = true;
      if (Upper(rest) == "COUNT")
        c.grand_count = true;
      else if (!rest.empty())
        return error = "Unknown option of grand: " + std::string(rest), std::nullopt;
    } else if (verb == "SUPPRESS") {
      if (!rest.empty()) return error = "suppress takes no value", std::nullopt;
      c.suppress = true;
    } else {
      return error = "Unknown clause " + std::string(clause.substr(0, space)), std::nullopt;
    }
  }
  // Checked after the loop because clauses may come in any order, so a total can stand before the
  // columns it refers to.
  if (c.columns.empty()) return error = "No columns are chosen", std::nullopt;
  for (const auto& t : c.totals)
    if (std::find(c.columns.begin(), c.columns.end(), t) == c.columns.end())
      return error = t + " is totalled but not a column", std::nullopt;
  return c;
}

// Writes the clause syntax ParseChoice reads. The sort goes out as its expression, never as a
// caption or "#n", so it does not depend on the order of the offer's list.
std::string FormatChoice(const Choice& c) {
  std::string out = c.title.empty() ? "columns " : "title " + c.title + "; columns ";
  for (std::size_t i = 0; i < c.columns.size(); ++i) out += (i ? "," : "") + c.columns[i];
  if (!c.sort.empty()) out += "; sort " + c.sort;
  // The order of the groups is kept, as EffectiveSort builds the sort from it.
  for (const auto& g : c.groups) {
    out += "; group " + g.name;
    if (g.header) out += " header";
    if (g.footer) out += " footer";
    if (g.page) out += " page";
    if (g.count) out += " count";
  }
  if (!c.totals.empty()) {
    out += "; total ";
    for (std::size_t i = 0; i < c.totals.size(); ++i) out += (i ? "," : "") + c.totals[i];
  }
  if (c.grand) out += c.grand_count ? "; grand count" : "; grand";
  if (c.suppress) out += "; suppress";
  return out;
}

// One summary line, then a line for each field and each sort order. The "#" numbers are those
// ParseChoice accepts after "sort"; fields are chosen by label, not by their number.
std::string DescribeOffer(const Offer& offer) {
  std::string out = offer.wizard + ": " + std::to_string(offer.fields.size()) + " fields, " +
                    std::to_string(offer.sorts.size()) + " sort orders";
  for (std::size_t i = 0; i < offer.fields.size(); ++i) {
    const auto& f = offer.fields[i];
    out += "\n" + std::to_string(i + 1) + " " + f.name + " \"" + f.heading + "\" " + f.picture;
  }
  for (std::size_t i = 0; i < offer.sorts.size(); ++i)
    out += "\n#" + std::to_string(i + 1) + " " + std::string(Trim(offer.sorts[i].caption));
  return out;
}

BrowseResult Browse(ui::Session& session, const Offer& offer, const std::optional<std::string>& preselected,
                    Choice& choice, std::string& error) {
  error.clear();
  // A stored choice that no longer fits the offer (or was written to name
  // what may not be reported) is not preselected; a wizard left without a
  // choice then says why it offered none.
  std::optional<std::string> pre;
  // Kept apart from `error`, so that a stale stored choice leaves no message behind when the user
  // goes on to make a new one.
  std::string kept_error;
  if (preselected && ParseChoice(*preselected, offer, kept_error)) pre = preselected;
  auto answer = session.Choose("URBROWSE", DescribeOffer(offer), pre);
  if (!answer) {
    // No answer counts as a refusal only when a stored choice was given and did not parse;
    // otherwise it is a plain cancel and `error` stays empty.
    if (!pre && preselected) {
      error = "The choice kept for " + offer.wizard + " is refused: " + kept_error;
      return BrowseResult::Refused;
    }
    return BrowseResult::Cancelled;
  }
  // The answer is parsed like any other text, and `choice` is written only on success, so the
  // caller's value survives a refusal or a cancel.
  auto parsed = ParseChoice(*answer, offer, error);
  if (!parsed) return BrowseResult::Refused;
  choice = std::move(*parsed);
  return BrowseResult::Accepted;
}

}  // namespace tv::reportwizard
