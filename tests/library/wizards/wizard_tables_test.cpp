// The wizards' tables as the library carries them: the counts, the order after
// the sort, the names, the types of the fields and the rows never offered.
#include "library/wizards/wizard_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "modules/dictionary/registry.h"

namespace tv::wizards {
namespace {

struct Counts {
  const char* wizard;
  std::size_t controls, numeric_controls, catalogue, text_rows, sorts;
  const char* first_name;
  const char* last_name;
  const char* first_sort;
  const char* last_sort;
  int first_equate, last_equate;
};

const Counts kCounts[] = {
    {"ORDER", 467, 221, 737, 281, 50, "CLI:ACCOUNTSREF", "SPTXT:TEXTGROUP", "Order  ID number",
     "CreatedOn date/time key", 15, 481},
    {"ORDERPOINT", 344, 205, 214, 99, 22, "CON:ACCOUNT", "ORDP:WEIGHT", "Head ID number key", nullptr, 15, 358},
    {"ORDERITEM", 481, 301, 949, 0, 38, nullptr, nullptr, "ID Number Key", nullptr, 15, 495},
};

class WizardTablesTest : public ::testing::TestWithParam<Counts> {};

TEST_P(WizardTablesTest, CountsOrderAndNames) {
  const auto& c = GetParam();
  std::string error;
  auto t = LoadWizardTables(c.wizard, error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(t.controls.size(), c.controls);
  EXPECT_EQ(std::count_if(t.controls.begin(), t.controls.end(), [](auto& r) { return r.total == -1; }),
            static_cast<long>(c.numeric_controls));
  EXPECT_EQ(t.catalogue.size() + t.withheld.size(), c.catalogue);
  if (c.text_rows) {
    auto text = std::count_if(t.catalogue.begin(), t.catalogue.end(), [](auto& r) { return r.is_string; });
    // withheld rows are text fields
    EXPECT_EQ(static_cast<std::size_t>(text) + t.withheld.size(), c.text_rows);
  }
  ASSERT_EQ(t.sorts.size(), c.sorts);
  EXPECT_EQ(t.sorts.front().caption, c.first_sort);
  if (c.last_sort) {
    EXPECT_EQ(t.sorts.back().caption, c.last_sort);
  }
  if (c.first_name) {
    EXPECT_EQ(t.catalogue.front().name, c.first_name);
  }
  if (c.last_name) {
    EXPECT_EQ(t.catalogue.back().name, c.last_name);
  }
  EXPECT_TRUE(std::is_sorted(t.catalogue.begin(), t.catalogue.end(),
                             [](auto& a, auto& b) { return a.name < b.name; }));

  // The controls run without a gap; every name once in each list.
  ASSERT_FALSE(t.controls.empty());
  EXPECT_EQ(t.controls.front().equate, c.first_equate);
  EXPECT_EQ(t.controls.back().equate, c.last_equate);
  for (std::size_t i = 0; i < t.controls.size(); ++i) EXPECT_EQ(t.controls[i].equate, c.first_equate + int(i));
  std::set<std::string> names;
  for (auto& r : t.controls) EXPECT_TRUE(names.insert(r.name).second) << r.name;
  std::set<std::string> catalogued;
  for (auto& r : t.catalogue) EXPECT_TRUE(catalogued.insert(r.name).second) << r.name;

  // Sort expressions are stored upper-cased; no row is blank.
  for (auto& s : t.sorts) {
    EXPECT_FALSE(s.caption.empty());
    EXPECT_EQ(s.expression.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << s.expression;
  }
  for (auto& r : t.catalogue) {
    EXPECT_FALSE(r.desc.empty()) << r.name;
    EXPECT_LE(r.desc.size(), 39u) << r.name;
    EXPECT_LE(r.picture.size(), 39u) << r.name;
    EXPECT_EQ(r.picture.front(), '@') << r.name;
  }
}

// Labels the dictionary names agree with the tables on their kind; labels it
// does not know yet are listed, not failed.
TEST_P(WizardTablesTest, LabelsAgreeWithTheDictionary) {
  std::string error;
  auto t = LoadWizardTables(GetParam().wizard, error);
  ASSERT_EQ(error, "");
  auto field = [](const std::string& label) -> const data::FieldDef* {
    auto colon = label.find(':');
    int f = dictionary::FindFile(label.substr(0, colon));
    if (f < 0) return nullptr;
    const auto& schema = dictionary::SchemaOf(static_cast<std::size_t>(f));
    int i = schema ? schema->FindField(label) : -1;
    return i < 0 ? nullptr : &schema->fields[static_cast<std::size_t>(i)];
  };
  auto numeric = [](data::FieldType ty) {
    using T = data::FieldType;
    return ty == T::Byte || ty == T::Short || ty == T::UShort || ty == T::Long || ty == T::ULong || ty == T::SReal ||
           ty == T::Real || ty == T::Decimal;
  };
  std::vector<std::string> unknown;
  for (auto& r : t.controls) {
    auto* f = field(r.name);
    if (!f) {
      unknown.push_back(r.desc);
      continue;
    }
    EXPECT_EQ(r.total, numeric(f->type) ? -1 : 0) << r.desc;
  }
  for (auto& r : t.catalogue) {
    auto* f = field(r.name);
    if (!f) {
      unknown.push_back(r.name);
      continue;
    }
    bool text = f->type == data::FieldType::String || f->type == data::FieldType::CString ||
                f->type == data::FieldType::Raw;
    EXPECT_EQ(r.is_string, text) << r.name;
  }
  std::sort(unknown.begin(), unknown.end());
  unknown.erase(std::unique(unknown.begin(), unknown.end()), unknown.end());
  if (!unknown.empty()) {
    std::string list;
    for (auto& u : unknown) list += " " + u;
    std::printf("%s: %zu labels not in the dictionary yet:%s\n", GetParam().wizard, unknown.size(), list.c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(All, WizardTablesTest, ::testing::ValuesIn(kCounts),
                         [](const auto& info) { return std::string(info.param.wizard); });

TEST(WizardTables, SelectedRowsAsTheCatalogueGivesThem) {
  std::string error;
  auto t = LoadWizardTables("ORDER", error);
  ASSERT_EQ(error, "");
  std::map<std::string, CatalogueRow> by_name;
  for (auto& r : t.catalogue) by_name[r.name] = r;
  struct Row {
    const char* name;
    const char* desc;
    const char* picture;
    bool is_string;
  };
  const Row rows[] = {
      {"ORD:NUMBER", "Job-no", "@n_8", false},        {"ORD:REQUIREDAT", "Reqd-at", "@T7", false},
      {"ORD:WEBID", "Web-ref", "@s10", false},        {"CLI:EMPLOYEES", "Employees", "@n6", true},
      {"ORD:DADDRESSGROUP", "DA ddress Group", "@s255", true},
      {"CLI:ACCOUNTSREF", "Accounts Ref", "@s50", true}, {"ORD:TOTAL", "Total", "@n-14.2B", false},
  };
  for (auto& r : rows) {
    ASSERT_TRUE(by_name.count(r.name)) << r.name;
    EXPECT_EQ(by_name[r.name].desc, r.desc) << r.name;
    EXPECT_EQ(by_name[r.name].picture, r.picture) << r.name;
    EXPECT_EQ(by_name[r.name].is_string, r.is_string) << r.name;
  }
  // No delivery-point row and no record id, although the sorts use ORD:OrderID.
  EXPECT_FALSE(by_name.count("ORD:ORDERID"));
  EXPECT_TRUE(std::none_of(t.catalogue.begin(), t.catalogue.end(),
                           [](auto& r) { return r.name.rfind("ORDP:", 0) == 0; }));
  EXPECT_EQ(t.sorts[47].expression, "ORD:CLOSE,-ORD:DATEIN,-ORD:TIMEIN");
}

TEST(WizardTables, SecretsAreWithheldEverywhere) {
  for (const char* wizard : {"ORDER", "ORDERPOINT", "ORDERITEM"}) {
    std::string error;
    auto t = LoadWizardTables(wizard, error);
    ASSERT_EQ(error, "");
    for (auto& r : t.catalogue)
      for (const char* secret : {"CON:WEBPASSWORD", "CON:WEBRESETTOKEN", "CLI:TRANSFERSECRET"})
        EXPECT_NE(r.name, secret) << wizard;
    for (auto& r : t.controls)
      for (const char* secret : {"CON:WEBPASSWORD", "CON:WEBRESETTOKEN", "CLI:TRANSFERSECRET"})
        EXPECT_NE(r.name, secret) << wizard;
  }
  std::string error;
  auto t = LoadWizardTables("ORDER", error);
  std::set<std::string> withheld(t.withheld.begin(), t.withheld.end());
  EXPECT_EQ(withheld, (std::set<std::string>{"CON:WEBPASSWORD", "CON:WEBRESETTOKEN", "CLI:TRANSFERSECRET"}));
}

TEST(WizardTables, DamagedMoneyPicturesAreReplaced) {
  const std::pair<const char*, const char*> rows[] = {
      {"ORDER", "ORD:PRESELLPRICE"}, {"ORDER", "CLI:AGED0"},   {"ORDER", "CLI:AGED3"},
      {"ORDER", "CLI:BALANCE"},      {"ORDER", "CLI:BALANCEBF"}, {"ORDERITEM", "ORD:PRESELLPRICE"},
  };
  for (auto& [wizard, name] : rows) {
    std::string error;
    auto t = LoadWizardTables(wizard, error);
    auto it = std::find_if(t.catalogue.begin(), t.catalogue.end(), [&](auto& r) { return r.name == name; });
    ASSERT_NE(it, t.catalogue.end()) << name;
    EXPECT_EQ(it->picture, "@n14.2B") << wizard << " " << name;
    EXPECT_FALSE(it->is_string);
  }
}

TEST(WizardTables, TheScheduleSortOrdersBySchedule) {
  std::string error;
  auto t = LoadWizardTables("ORDERITEM", error);
  ASSERT_EQ(t.sorts.size(), 38u);
  EXPECT_EQ(t.sorts[28].caption, "OrderID & schedule flag key");
  EXPECT_EQ(t.sorts[28].expression, "ORDI:ORDERID,ORDI:SCHEDULEDON,ORDI:SCHEDULEDAT");
}

TEST(WizardTables, DamagedDataIsRefused) {
  struct Case {
    const char* text;
    std::size_t rows;
    bool ok;
  };
  const Case cases[] = {
      {"A\tB\n1\t2\n3\t4\n", 2, true},
      {"A\tB\r\n1\t2\r\n\r\n", 1, true},
      {"A\tB\n1\t2\t3\n", 0, false},
      {"A\tB\n1\n", 0, false},
  };
  for (auto& c : cases) {
    std::string error;
    auto t = ParseDataTable(c.text, error);
    EXPECT_EQ(error.empty(), c.ok) << c.text;
    EXPECT_EQ(t.rows.size(), c.rows) << c.text;
  }
  std::string error;
  auto t = LoadWizardTables("NOSUCHWIZARD", error);
  EXPECT_NE(error.find("WIZ_NOSUCHWIZARD_CONTROLS"), std::string::npos) << error;
  EXPECT_TRUE(t.controls.empty());
}

}  // namespace
}  // namespace tv::wizards

namespace tv::wizards {
namespace {

// Every wizard's sort choices: how many, the first and the last, and every
// term a field of the dictionary (a sort on an unknown field would be
// refused by the view when the user picks it).
struct SortCounts {
  const char* wizard;
  std::size_t sorts;
  const char* first;
  const char* last;
};

const SortCounts kSortCounts[] = {
    {"ORDER", 50, "Order  ID number", "CreatedOn date/time key"},
    {"ORDERPOINT", 22, "Head ID number key", nullptr},
    {"ORDERITEM", 38, "ID Number Key", nullptr},
    {"QUOTE", 34, "QuoteID number", "Tax-code key"},
    {"WORKING", 24, "ID Number key", "Tag key"},
    {"COSTING", 22, "ID Number key", "Start date & time key"},
    {"ENTRY", 39, "ID Number key", "Posted flag key"},
    {"ITEM", 45, "ID Number Key", "Company No. key"},
    {"STOCK", 33, "ID Number key", "Tag key"},
    {"STOCKACTIVITY", 40, "ID Number Key", "Company number dataset key"},
};

class WizardSortsTest : public ::testing::TestWithParam<SortCounts> {};

TEST_P(WizardSortsTest, CountsEndsAndFields) {
  const auto& c = GetParam();
  std::string error;
  auto sorts = LoadSortChoices(c.wizard, error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(sorts.size(), c.sorts);
  EXPECT_EQ(sorts.front().caption, c.first);
  if (c.last) {
    EXPECT_EQ(sorts.back().caption, c.last);
  }
  std::vector<std::string> unknown;
  for (const auto& s : sorts) {
    EXPECT_EQ(s.expression.find(' '), std::string::npos) << s.caption;
    std::size_t start = 0;
    while (start <= s.expression.size()) {
      auto comma = s.expression.find(',', start);
      std::string term = s.expression.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      start = comma == std::string::npos ? s.expression.size() + 1 : comma + 1;
      if (!term.empty() && (term[0] == '-' || term[0] == '+')) term.erase(0, 1);
      if (term.rfind("UPPER(", 0) == 0 && term.back() == ')') term = term.substr(6, term.size() - 7);
      auto colon = term.find(':');
      ASSERT_NE(colon, std::string::npos) << s.caption << ": " << term;
      int f = dictionary::FindFile(term.substr(0, colon));
      const auto* schema = f < 0 ? nullptr : dictionary::SchemaOf(static_cast<std::size_t>(f)).get();
      if (!schema || schema->FindField(term) < 0) unknown.push_back(term);
    }
  }
  // Reported, as the other tables' labels: a few fields are still to come
  // with the wizards that sort on them.
  if (!unknown.empty()) {
    std::string list;
    for (auto& u : unknown) list += " " + u;
    std::printf("%s: %zu sort fields not in the dictionary yet:%s\n", c.wizard, unknown.size(), list.c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(All, WizardSortsTest, ::testing::ValuesIn(kSortCounts),
                         [](const auto& info) { return std::string(info.param.wizard); });

}  // namespace
}  // namespace tv::wizards
