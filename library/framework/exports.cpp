/*
 * Collects the library's procedures, and any reasons not to load it, while static objects are
 * being constructed, and hands both to the host through one C entry point. Registrations add rows
 * to a shared table; the first call of the entry point runs the pending checks, joins the
 * refusals, then sorts the table and completes its argument names. The same file holds the strict
 * text-to-number conversions the adapters use and the message shown when one fails. The rows hold
 * views, so the texts behind them are kept in static storage.
 */
#include "library/framework/exports.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <deque>
#include <string>

#include "library/framework/lifecycle.h"
#include "platform/ui/codes.h"
#include "platform/ui/session.h"

namespace tv::lib {
namespace {

// A function-local static is built on first use, so a registration in another file can add to it
// however early it runs.
std::vector<Export>& Table() {
  static std::vector<Export> table;
  return table;
}

std::deque<std::string>& Names() {
  // A deque never moves its elements, so the views in Table() stay valid.
  static std::deque<std::string> names;
  return names;
}

}  // namespace

// Only the name is copied. `prototype` and `argument_names` are stored as views, so their texts
// must live as long as the table.
Registration::Registration(std::string_view name, std::string_view prototype, std::size_t argc,
                           ProcedureAdapter call, OwnFiles own_files, std::string_view argument_names) {
  std::string upper(name);
  // Taken as unsigned char because toupper is undefined for negative values other than EOF.
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  auto& names = Names();
  names.push_back(std::move(upper));
  // The view is of the stored string; one of the local `upper` would dangle on return.
  Table().push_back(Export{names.back(), prototype, argc, call, own_files, argument_names});
}

std::string_view ArgumentNamesOf(std::string_view upper_name, std::size_t argc) {
  for (std::size_t i = 0; i < kArgumentNamesCount; ++i) {
    const ArgumentNames& row = kArgumentNames[i];
    if (row.procedure != upper_name) continue;
    // Names are one more than the commas: "request,attachments" counts 2 and fits only argc 2. A
    // row of another count is passed over, so a procedure may have several rows.
    const std::size_t count = row.names.empty() ? 0 : 1 + std::count(row.names.begin(), row.names.end(), ',');
    if (count == argc) return row.names;
  }
  return {};
}

std::optional<std::int64_t> WholeArgument(std::string_view text, std::int64_t lo, std::int64_t hi,
                                          std::string& why) {
  std::int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The end check refuses leftovers: "7x" stops at the x. A leading space or plus sign fails to
  // parse, and a number too large for 64 bits sets `ec`.
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size() || v < lo || v > hi) {
    why = "needs a whole number from " + std::to_string(lo) + " to " + std::to_string(hi);
    return std::nullopt;
  }
  return v;
}

std::optional<double> ExportArgument<double>::From(const std::string& text, std::string& why) {
  double v = 0;
  // The fixed format takes no exponent, so "1e5" stops at the e and is refused; "-7.5" passes.
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::fixed);
  if (text.empty() || ec != std::errc{} || end != text.data() + text.size()) {
    why = "needs a number";
    return std::nullopt;
  }
  return v;
}

// Gives, for example: Argument 2 (BYTE) needs a whole number from 0 to 255, not "300". The
// adapter's address finds the row; without a match the caption stays empty.
void RefuseArgument(ProcedureAdapter procedure, std::size_t position, std::string_view type,
                    const std::string& text, const std::string& why) {
  // The caption names the procedure as its caller called it.
  std::string_view name;
  for (const Export& e : Table())
    if (e.call == procedure) name = e.name;
  ui::Session::Current().Refusal("Argument " + std::to_string(position) + " (" + std::string(type) + ") " +
                                     why + ", not \"" + text + "\"",
                                 name, ui::icon::Exclamation);
}

namespace export_detail {

std::string_view KeepPrototype(std::string prototype) {
  // As the names: a deque never moves what it holds.
  static std::deque<std::string> prototypes;
  return prototypes.emplace_back(std::move(prototype));
}

}  // namespace export_detail

std::span<const Export> RegisteredProcedures() {
  auto& t = Table();
  // Sorting moves only the rows; the strings they view stay where they are. The returned span is
  // valid until another registration grows the table.
  std::sort(t.begin(), t.end(), [](const Export& a, const Export& b) { return a.name < b.name; });
  // Named once every registration has run, whatever the order in which the
  // library's files were initialised.
  for (Export& e : t)
    if (e.argument_names.empty()) e.argument_names = ArgumentNamesOf(e.name, e.argc);
  return t;
}

namespace {

std::vector<std::string>& Refusals() {
  static std::vector<std::string> refusals;
  return refusals;
}

std::vector<std::function<std::string()>>& Checks() {
  static std::vector<std::function<std::string()>> checks;
  return checks;
}

}  // namespace

void RefuseAtLoad(std::string sentence) { Refusals().push_back(std::move(sentence)); }

void CheckAtLoad(std::function<std::string()> check) { Checks().push_back(std::move(check)); }

// A check may call RefuseAtLoad but not CheckAtLoad, which could reallocate the vector being
// walked. Clearing the list makes a second call return the same sentences without running the
// checks again.
std::span<const std::string> LoadRefusals() {
  // Each check runs once, whenever it was registered.
  auto& checks = Checks();
  for (auto& check : checks)
    if (std::string sentence = check(); !sentence.empty()) Refusals().push_back(std::move(sentence));
  checks.clear();
  return Refusals();
}

}  // namespace tv::lib

// C linkage and default visibility let dlsym find the plain name. Registrations must be complete
// by the first call, since the statics are filled once and later calls return the same table.
extern "C" __attribute__((visibility("default"))) const tv::lib::ExportTable* tolvan_exports() {
  // Static because the table keeps a view of the joined text.
  static const std::string refusal = [] {
    std::string all;
    for (const std::string& r : tv::lib::LoadRefusals()) all += (all.empty() ? "" : " ") + r;
    return all;
  }();
  static tv::lib::ExportTable table{tv::lib::ExportTable::kVersion, &tv::lib::ReportInit,
                                    &tv::lib::ReportKill, tv::lib::RegisteredProcedures(), refusal};
  return &table;
}
