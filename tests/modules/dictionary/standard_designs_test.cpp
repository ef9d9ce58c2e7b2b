// The standard designs the dictionary ships: every report type of the system
// gets one, once; each names only the dictionary's fields and shows page
// numbers that fit.
#include "modules/dictionary/standard_designs.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "platform/core/picture.h"
#include "tests/platform/designer/fixture.h"

namespace tv::designer {
namespace {

using testing::Count;
using testing::TempDb;

// The report types of the standard designs the system ships, as the designs
// folder holds them (one file each, the type in its "design"): a type added
// there is held to the same rules without a line here.
std::set<std::string> ShippedTypes() {
  const char* source = std::getenv("TOLVAN_SOURCE_DIR");
  if (!source) source = DICTIONARY_SOURCE_DIR;
  std::set<std::string> types;
  for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(source) /
                                                           "modules/dictionary/demo/designs")) {
    if (e.path().extension() != ".json") continue;
    std::ifstream in(e.path());
    const auto j = nlohmann::json::parse(in, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << e.path();
    if (j.is_discarded()) continue;
    EXPECT_TRUE(types.insert(j.at("design").at("type").get<std::string>()).second)
        << e.path() << ": a second design of its type";
  }
  return types;
}

TEST(StandardDesigns, EveryTypeGetsAStandardDesignOnce) {
  const std::set<std::string> shipped = ShippedTypes();
  ASSERT_FALSE(shipped.empty());
  TempDb t;
  int installed = 0;
  auto st = dictionary::InstallStandardDesigns(t.db(), &installed);
  ASSERT_TRUE(st.ok()) << st.message;
  EXPECT_EQ(installed, static_cast<int>(shipped.size()));
  for (const auto& name : shipped) {
    auto type = FindType(t.db(), name);
    ASSERT_TRUE(type) << name;
    auto standard = StandardDesignOf(t.db(), type->number);
    ASSERT_TRUE(standard) << name;
    EXPECT_EQ(*standard, type->standard_design) << name;
    Design d;
    ASSERT_TRUE(LoadDesign(t.db(), *standard, d).ok()) << name;
    EXPECT_FALSE(d.BandControls(band::Header, 0).empty()) << name;
    EXPECT_GE(d.BandControls(band::Detail, 1).size(), 3u) << name;
    auto footer = d.BandControls(band::Footer, 0);
    EXPECT_TRUE(std::any_of(footer.begin(), footer.end(), [](auto c) { return c->special == "page"; }))
        << name;
  }
  // "Change Orders" is the same type: no second one was made.
  EXPECT_EQ(Count(t.db(), "SELECT count(*) FROM R_TYPES"), static_cast<int>(shipped.size()));

  // Installing again adds nothing and keeps what users changed.
  ASSERT_TRUE(
      t.db().Exec("UPDATE R_DESIGNCTRL SET ControlText = 'Mine' WHERE Band = 5 AND Sequence = 1").ok());
  ASSERT_TRUE(dictionary::InstallStandardDesigns(t.db(), &installed).ok());
  EXPECT_EQ(installed, 0);
  EXPECT_EQ(Count(t.db(), "SELECT count(*) FROM R_DESIGNCTRL WHERE ControlText = 'Mine'"),
            static_cast<int>(shipped.size()));
}

// A database made before a report type was added: the type's standard
// design is installed when asked for, the types it has are left as its users
// keep them, and a type the system does not ship is refused with the words
// a missing type always had.
TEST(StandardDesigns, ATypeTheDatabaseLacksIsInstalledAloneAndOnce) {
  const std::set<std::string> shipped = ShippedTypes();
  ASSERT_GE(shipped.size(), 2u);
  const std::string added = *shipped.begin();
  TempDb t;
  ASSERT_TRUE(dictionary::InstallStandardDesigns(t.db()).ok());
  const auto before = FindType(t.db(), added);
  ASSERT_TRUE(before);
  // The database as it was before the type: no type, no design, no content.
  const std::string designs =
      fmt::format("SELECT DesignNumber FROM R_DESIGN WHERE TypeNumber = {}", before->number);
  for (const std::string& sql : {"DELETE FROM R_DESIGNCTRL WHERE DesignNumber IN (" + designs + ")",
                                 "DELETE FROM R_DESIGNBAND WHERE DesignNumber IN (" + designs + ")",
                                 "DELETE FROM R_DESIGNRPT WHERE DesignNumber IN (" + designs + ")",
                                 fmt::format("DELETE FROM R_STDDES WHERE TypeNr = {}", before->number),
                                 fmt::format("DELETE FROM R_DESIGN WHERE TypeNumber = {}", before->number),
                                 fmt::format("DELETE FROM R_TYPES WHERE TypeNumber = {}", before->number)})
    ASSERT_TRUE(t.db().Exec(sql).ok()) << sql;
  ASSERT_TRUE(
      t.db().Exec("UPDATE R_DESIGNCTRL SET ControlText = 'Mine' WHERE Band = 5 AND Sequence = 1").ok());
  const int others = Count(t.db(), "SELECT count(*) FROM R_DESIGN");
  const int mine = Count(t.db(), "SELECT count(*) FROM R_DESIGNCTRL WHERE ControlText = 'Mine'");

  int installed = -1;
  // Named in another case, as procedures name types.
  std::string asked = added;
  for (auto& c : asked) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto st = dictionary::InstallStandardDesignOf(t.db(), asked, &installed);
  ASSERT_TRUE(st.ok()) << st.message;
  EXPECT_EQ(installed, 1);
  const auto type = FindType(t.db(), added);
  ASSERT_TRUE(type);
  EXPECT_EQ(type->name, added);
  EXPECT_GT(type->number, before->number);  // a number of its own, after every other type's
  auto standard = StandardDesignOf(t.db(), type->number);
  ASSERT_TRUE(standard);
  EXPECT_EQ(*standard, type->standard_design);
  Design d;
  ASSERT_TRUE(LoadDesign(t.db(), *standard, d).ok());
  EXPECT_EQ(d.type_name, added);
  EXPECT_EQ(Count(t.db(), "SELECT count(*) FROM R_DESIGN"), others + 1);
  EXPECT_EQ(Count(t.db(), "SELECT count(*) FROM R_DESIGNCTRL WHERE ControlText = 'Mine'"), mine);

  // Asked again, and for a type the database always had: nothing is written.
  for (const std::string& name : {added, *shipped.rbegin()}) {
    installed = -1;
    st = dictionary::InstallStandardDesignOf(t.db(), name, &installed);
    ASSERT_TRUE(st.ok()) << name << ": " << st.message;
    EXPECT_EQ(installed, 0) << name;
  }
  EXPECT_EQ(Count(t.db(), "SELECT count(*) FROM R_DESIGN"), others + 1);
  EXPECT_EQ(Count(t.db(), "SELECT count(*) FROM R_DESIGNCTRL WHERE ControlText = 'Mine'"), mine);

  st = dictionary::InstallStandardDesignOf(t.db(), "Sales ledger", &installed);
  EXPECT_EQ(st.code, data::Err::NotFound);
  EXPECT_EQ(st.message, "Report type not found: Sales ledger");
  EXPECT_EQ(installed, 0);
  EXPECT_FALSE(FindType(t.db(), "Sales ledger"));
}

// A standard design may only name fields that exist: a misspelt use-name
// would print as a blank where the users expect data.
TEST(StandardDesigns, UseNamesAreFieldsOfTheDictionary) {
  const char* source = std::getenv("TOLVAN_SOURCE_DIR");
  if (!source) source = DICTIONARY_SOURCE_DIR;
  std::map<std::string, std::set<std::string>> fields;  // upper prefix -> upper names
  std::map<std::string, std::string> alias_of;
  std::map<std::string, std::string> prefix_of_file;
  for (const auto& e :
       std::filesystem::directory_iterator(std::filesystem::path(source) / "modules/dictionary/schema")) {
    if (e.path().extension() != ".json") continue;
    std::ifstream in(e.path());
    auto j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_discarded() || !j.contains("prefix")) continue;
    std::string prefix = j["prefix"];
    for (auto& c : prefix) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    prefix_of_file[j["file"]] = prefix;
    if (j.contains("alias_of") && j["alias_of"].is_string()) alias_of[prefix] = j["alias_of"];
    for (const auto& f : j.value("fields", nlohmann::json::array())) {
      if (!f.contains("name") || !f["name"].is_string()) continue;
      std::string n = f["name"];
      for (auto& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      fields[prefix].insert(n);
    }
  }
  for (auto [prefix, base] : alias_of) fields[prefix] = fields[prefix_of_file[base]];
  const std::set<std::string> globals = {"GLO:DATE", "GLO:TIME", "GLO:LOGINUSER"};
  for (const auto& file : dictionary::StandardDesignFiles()) {
    std::string error;
    auto d = ParseDesign(file.text, &error);
    ASSERT_TRUE(d) << file.name << ": " << error;
    for (const auto& c : d->controls) {
      if (c.use.empty()) continue;
      std::string use = c.use;
      for (auto& ch : use) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      if (globals.count(use)) continue;
      // A procedure's own texts (the quotation's price and tab columns) are
      // bound by that procedure's catalogue, not the dictionary.
      if (use.rfind("LOC:", 0) == 0) continue;
      // So are the thread's tab slots ("TAB:TextValue01", "TAB:TextPrompt01").
      if (use.rfind("TAB:TEXTVALUE", 0) == 0 || use.rfind("TAB:TEXTPROMPT", 0) == 0) continue;
      auto colon = use.find(':');
      ASSERT_NE(colon, std::string::npos) << file.name << ": " << c.use;
      EXPECT_TRUE(fields[use.substr(0, colon)].count(use.substr(colon + 1))) << file.name << ": " << c.use;
    }
  }
}

// Long listings run to thousands of pages: the page number of every standard
// design shows them, not the picture's overflow marks.
TEST(StandardDesigns, PageNumbersOfLongReportsFit) {
  for (const auto& file : dictionary::StandardDesignFiles()) {
    std::string error;
    auto d = ParseDesign(file.text, &error);
    ASSERT_TRUE(d) << file.name << ": " << error;
    int numbers = 0;
    for (const auto& c : d->controls) {
      if (c.special != "page") continue;
      ++numbers;
      for (int page : {1, 999, 1000, 1905, 99999}) {
        const std::string shown = Format(Value(page), c.picture);
        EXPECT_EQ(shown.find('#'), std::string::npos)
            << file.name << ": page " << page << " as " << c.picture;
        EXPECT_NE(shown.find(std::to_string(page)), std::string::npos) << file.name << ": " << shown;
      }
    }
    EXPECT_EQ(numbers, 1) << file.name;
  }
}

}  // namespace
}  // namespace tv::designer
