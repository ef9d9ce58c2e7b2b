#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "modules/shell/select_design.h"
#include "platform/ui/session.h"

namespace tv::shell {

namespace {

std::string TrimSpaces(std::string_view s) {
  auto b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  return std::string(s.substr(b, s.find_last_not_of(' ') - b + 1));
}

bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::string DesignListText(const std::vector<designer::DesignRecord>& designs) {
  std::string out;
  for (const auto& d : designs) {
    if (!out.empty()) out += '\n';
    out += fmt::format("{}  {}", d.number, d.name);
  }
  return out;
}

std::optional<designer::DesignRecord> PickDesign(data::Database& db, int type_number) {
  data::Status st;
  auto designs = designer::DesignsOfType(db, type_number, &st);
  std::string detail = st.ok() ? DesignListText(designs) : st.message;
  auto& session = ui::Session::Current();
  // The list opens on the type's standard design, so a user who just
  // confirms it prints with that one.
  // A standard design that is gone is no row of the list to open on.
  std::optional<std::string> preselected;
  const auto standard = designer::StandardDesignOf(db, type_number);
  if (standard && *standard != 0) {
    if (std::any_of(designs.begin(), designs.end(), [&](const auto& d) { return d.number == *standard; }))
      preselected = std::to_string(*standard);
  } else if (!designs.empty())
    preselected = std::to_string(designs.front().number);
  auto choice = session.Choose("SELECTDESIGN", detail, preselected);
  if (!choice || designs.empty()) return std::nullopt;
  std::string wanted = TrimSpaces(*choice);
  // A number picks by design number; a name picks by name. Only the rows
  // offered can be picked: the list is of this type's designs alone.
  int number = 0;
  auto [p, ec] = std::from_chars(wanted.data(), wanted.data() + wanted.size(), number);
  if (ec == std::errc{} && p == wanted.data() + wanted.size()) {
    for (const auto& d : designs)
      if (d.number == number) return d;
  }
  for (const auto& d : designs)
    if (d.name == wanted) return d;
  for (const auto& d : designs)
    if (SameName(d.name, wanted)) return d;
  session.Note(fmt::format("SELECTDESIGN: \"{}\" is not a design of the list", wanted));
  return std::nullopt;
}

}  // namespace tv::shell
