// The wizards' tables as the library carries them: the counts, the order after
// the sort, the names, the types of the fields, the headings and pictures, and
// the rows never offered.
#include "library/wizards/wizard_tables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <tuple>

#include "modules/dictionary/query_definitions.h"
#include "modules/dictionary/registry.h"
#include "platform/core/decimal.h"
#include "platform/core/picture.h"
#include "platform/core/strfun.h"

namespace tv::wizards {
namespace {

struct Counts {
  const char* wizard;
  std::size_t controls, numeric_controls, distinct_controls, catalogue, text_rows, sorts;
  const char* first_name;
  const char* last_name;
  const char* first_sort;
  const char* last_sort;
  int first_equate, last_equate;
  std::size_t withheld;
};

// The counts each wizard's tables are known by; the names first and last
// after the catalogue's sort on name.
const Counts kCounts[] = {
    {"ORDER", 467, 221, 467, 737, 281, 50, "CLI:ACCOUNTSREF", "SPTXT:TEXTGROUP", "Order  ID number",
     "CreatedOn date/time key", 15, 481, 3},
    {"ORDERPOINT", 344, 205, 344, 214, 99, 22, "CON:ACCOUNT", "ORDP:WEIGHT", "Head ID number key", nullptr,
     15, 358, 2},
    {"ORDERITEM", 481, 301, 481, 949, 0, 38, nullptr, nullptr, "ID Number Key", nullptr, 15, 495, 0},
    {"QUOTE", 473, 317, 473, 925, 309, 34, "CLI:ACCOUNTSREF", "SPTXT:TEXTGROUP", "QuoteID number",
     "Tax-code key", 15, 487, 3},
    {"WORKING", 355, 222, 355, 1196, 266, 24, "QTE:ADDRESS", "QTW:WEIGHTGROUP", "ID Number key", nullptr, 15,
     369, 0},
    {"COSTING", 319, 216, 319, 956, 291, 22, "CST:ACTUALCOST", "OW:WEBENABLE", "ID Number key",
     "Start date & time key", 15, 333, 0},
    {"ENTRY", 351, 230, 351, 1083, 0, 39, "CST:ACTUALCOST", "OW:WEBENABLE", "ID Number key", nullptr, 15, 365,
     0},
    // One field has two controls in the invoice-item report.
    {"ITEM", 367, 197, 366, 764, 247, 45, "HDR:ACTIVITYTYPE", "ORD:WIPCOST", "ID Number Key", nullptr, 15,
     381, 0},
    {"STOCK", 147, 89, 147, 579, 214, 33, "DPT:AUTONUMBER", "SUP:XMLTRANSFERRFQ", "ID Number key", nullptr,
     15, 161, 0},
    {"STOCKACTIVITY", 334, 186, 334, 1127, 0, 40, "CLI:ACCOUNTSREF", "STA:WRITEOFFQTY", "ID Number Key",
     nullptr, 15, 348, 1},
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
  for (std::size_t i = 0; i < t.controls.size(); ++i)
    EXPECT_EQ(t.controls[i].equate, c.first_equate + int(i));
  std::set<std::string> names;
  for (auto& r : t.controls) names.insert(r.name);
  EXPECT_EQ(names.size(), c.distinct_controls);
  EXPECT_EQ(t.withheld.size(), c.withheld);
  // Nothing withheld is offered, and the secrets are withheld wherever their
  // file is catalogued.
  for (auto& w : t.withheld) {
    EXPECT_TRUE(std::none_of(t.catalogue.begin(), t.catalogue.end(), [&](auto& r) { return r.name == w; }))
        << w;
  }
  for (auto& r : t.catalogue) {
    EXPECT_NE(r.name, "CON:WEBPASSWORD");
    EXPECT_NE(r.name, "CON:WEBRESETTOKEN");
    EXPECT_NE(r.name, "CLI:TRANSFERSECRET");
  }
  std::set<std::string> catalogued;
  for (auto& r : t.catalogue) EXPECT_TRUE(catalogued.insert(r.name).second) << r.name;

  // Sort expressions are stored upper-cased and never blank; a few stock
  // orders have no caption.
  const std::map<std::string, long> blank_captions = {{"STOCK", 1}, {"STOCKACTIVITY", 4}};
  auto blank = blank_captions.find(c.wizard);
  EXPECT_EQ(std::count_if(t.sorts.begin(), t.sorts.end(), [](auto& s) { return s.caption.empty(); }),
            blank == blank_captions.end() ? 0 : blank->second);
  for (auto& s : t.sorts) {
    EXPECT_FALSE(s.expression.empty()) << s.caption;
    EXPECT_EQ(s.expression.find_first_of("abcdefghijklmnopqrstuvwxyz"), std::string::npos) << s.expression;
  }
  for (auto& r : t.catalogue) {
    EXPECT_FALSE(r.desc.empty()) << r.name;
    EXPECT_LE(r.desc.size(), 39u) << r.name;
    EXPECT_LE(r.picture.size(), 39u) << r.name;
    EXPECT_EQ(r.picture.front(), '@') << r.name;
  }
}

// Labels the dictionary names agree with the tables on their kind: a number
// is totalled and offered as a number, a text as a text. Labels it does not
// know yet are listed, not failed.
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
    return ty == T::Byte || ty == T::Short || ty == T::UShort || ty == T::Long || ty == T::ULong ||
           ty == T::SReal || ty == T::Real || ty == T::Decimal;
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
    // A group row is offered as text whatever its members hold.
    const bool group = r.name.size() > 5 && r.name.compare(r.name.size() - 5, 5, "GROUP") == 0;
    if (group && r.is_string) continue;
    bool text = f->type == data::FieldType::String || f->type == data::FieldType::CString ||
                f->type == data::FieldType::Raw;
    EXPECT_EQ(r.is_string, text) << r.name;
  }
  std::sort(unknown.begin(), unknown.end());
  unknown.erase(std::unique(unknown.begin(), unknown.end()), unknown.end());
  if (!unknown.empty()) {
    std::string list;
    for (auto& u : unknown) list += " " + u;
    std::printf("%s: %zu labels not in the dictionary yet:%s\n", GetParam().wizard, unknown.size(),
                list.c_str());
  }
}

// A heading is the caption the picker and the report show, never a picture;
// a text column's picture holds its whole field (the dictionary's display
// picture where it gives one, else every character up to the 255 a picture
// holds), so that no value is cut short in the report.
TEST_P(WizardTablesTest, HeadingsAreCaptionsAndTextPicturesHoldTheirField) {
  static const std::regex kPicture(
      R"(@?([nN][-_]?(~[^~]*~)?[0-9]+(\.[0-9]+)?(~[^~]*~)?[bB]?|[sSdDtT][0-9]+))");
  // Pictures the system itself gives narrower than the dictionary holds the
  // field: the on-stop text's 149 characters of 150, and the stock
  // activity's user codes and references.
  static const std::map<std::string, std::string> kNarrowByDesign = {
      {"CLI:ONSTOPTEXT", "@s149"},    {"STA:CREATEDBY", "@s3"},    {"STA:UPDATEDBY", "@s3"},
      {"STA:PORDERMETHOD", "@s5"},    {"STA:RECEIVEDBY", "@s10"},  {"STA:TAXCODE", "@s10"},
      {"STA:STOCKTYPE", "@s20"},      {"STA:DELIVERYREF", "@s20"}, {"STA:NOMINAL", "@s20"},
      {"STA:INVOICENO", "@s20"},      {"STA:SUPPLIERREF", "@s25"}, {"STA:BATCHREF", "@s25"},
      {"STA:LOCATIONBARCODE", "@s27"}};
  auto text_chars = [](const std::string& picture) -> int {
    if (picture.size() < 3 || picture[0] != '@' || (picture[1] != 's' && picture[1] != 'S')) return -1;
    int n = 0;
    for (std::size_t i = 2; i < picture.size(); ++i) {
      if (picture[i] < '0' || picture[i] > '9') return -1;
      n = n * 10 + (picture[i] - '0');
    }
    return n;
  };
  std::string error;
  auto t = LoadWizardTables(GetParam().wizard, error);
  ASSERT_EQ(error, "");
  for (const auto& r : t.catalogue) {
    EXPECT_FALSE(std::regex_match(r.desc, kPicture)) << r.name << " is headed by a picture: " << r.desc;
    const int shown = text_chars(r.picture);
    if (!r.is_string || shown < 0) continue;
    auto colon = r.name.find(':');
    int f = dictionary::FindFile(r.name.substr(0, colon));
    const auto* schema = f < 0 ? nullptr : dictionary::SchemaOf(static_cast<std::size_t>(f)).get();
    const int i = schema ? schema->FindField(r.name) : -1;
    if (i < 0) continue;
    const auto& def = schema->fields[static_cast<std::size_t>(i)];
    using T = data::FieldType;
    if ((def.type != T::String && def.type != T::CString) || def.group || def.dim > 1) continue;
    int holds = text_chars(def.picture);
    if (holds < 0) holds = std::min<int>(static_cast<int>(def.size) - (def.type == T::CString ? 1 : 0), 255);
    if (auto narrow = kNarrowByDesign.find(r.name); narrow != kNarrowByDesign.end()) {
      EXPECT_EQ(r.picture, narrow->second) << r.name;
      continue;
    }
    EXPECT_GE(shown, holds) << r.name << " " << r.picture << " cuts a field of " << holds << " characters";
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
      {"ORD:NUMBER", "Job-no", "@n_8", false},
      {"ORD:REQUIREDAT", "Reqd-at", "@T7", false},
      {"ORD:WEBID", "Web-ref", "@s10", false},
      {"CLI:EMPLOYEES", "Employees", "@n6", true},
      {"ORD:DADDRESSGROUP", "DA ddress Group", "@s255", true},
      {"CLI:ACCOUNTSREF", "Accounts Ref", "@s50", true},
      {"ORD:TOTAL", "Total", "@n-14.2B", false},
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

// The variances print their sign, as their totals do.
TEST(WizardTables, VariancesCarryTheirSign) {
  const std::tuple<const char*, const char*, const char*> rows[] = {
      {"COSTING", "CST:QTYVARIANCE", "@n-13.2B"}, {"COSTING", "CST:RUNVARIANCE", "@n-13.2"},
      {"COSTING", "CST:SPEEDVARIANCE", "@n-8"},   {"ENTRY", "CST:QTYVARIANCE", "@n-13.2B"},
      {"ENTRY", "CST:RUNVARIANCE", "@n-13.2"},    {"ENTRY", "CST:SPEEDVARIANCE", "@n-8"},
  };
  for (auto& [wizard, name, picture] : rows) {
    std::string error;
    auto t = LoadWizardTables(wizard, error);
    ASSERT_EQ(error, "");
    auto it = std::find_if(t.catalogue.begin(), t.catalogue.end(), [&](auto& r) { return r.name == name; });
    ASSERT_NE(it, t.catalogue.end()) << name;
    EXPECT_EQ(it->picture, picture) << wizard << " " << name;
    EXPECT_EQ(Trim(Format(Value(Decimal::Parse("-1.50")), it->picture)).front(), '-')
        << wizard << " " << name;
  }
}

TEST(WizardTables, SecretsAreWithheldEverywhere) {
  for (const auto& c : kCounts) {
    const char* wizard = c.wizard;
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

// The money rows whose picture came damaged take a money picture: the job
// report's (its catalogue and its query fields alike) with the pound sign in
// front, as its other money columns print; the other wizards the plain one.
TEST(WizardTables, DamagedMoneyPicturesAreReplaced) {
  constexpr const char* kPound = "@n~\xA3~14.2B";
  const std::tuple<const char*, const char*, const char*> rows[] = {
      {"ORDER", "ORD:PRESELLPRICE", kPound},
      {"ORDER", "CLI:AGED0", kPound},
      {"ORDER", "CLI:AGED1", kPound},
      {"ORDER", "CLI:AGED2", kPound},
      {"ORDER", "CLI:AGED3", kPound},
      {"ORDER", "CLI:BALANCE", kPound},
      {"ORDER", "CLI:BALANCEBF", kPound},
      {"ORDERITEM", "ORD:PRESELLPRICE", "@n14.2B"},
      {"QUOTE", "QTE:PRESELLPRICE1", "@n14.2B"},
      {"QUOTE", "CLI:AGED2", "@n14.2B"},
      {"WORKING", "QTE:PRESELLPRICE5", "@n14.2B"},
      {"COSTING", "ORD:PRESELLPRICE", "@n14.2B"},
      {"ENTRY", "ORD:PRESELLPRICE", "@n14.2B"},
      {"ITEM", "ORD:PRESELLPRICE", "@n14.2B"},
      {"STOCKACTIVITY", "ORD:PRESELLPRICE", "@n14.2B"},
      {"STOCKACTIVITY", "CLI:BALANCEBF", "@n14.2B"},
  };
  for (auto& [wizard, name, picture] : rows) {
    std::string error;
    auto t = LoadWizardTables(wizard, error);
    ASSERT_EQ(error, "");
    auto it = std::find_if(t.catalogue.begin(), t.catalogue.end(), [&](auto& r) { return r.name == name; });
    ASSERT_NE(it, t.catalogue.end()) << name;
    EXPECT_EQ(it->picture, picture) << wizard << " " << name;
    EXPECT_FALSE(it->is_string);
  }
  // The query fields of the job report and of the delivery points (which
  // offer the job report's) carry the job report's picture, and keep the size.
  for (const char* wizard : {"ORDER", "ORDERPOINT"}) {
    std::string error;
    auto fields = LoadQueryFields(wizard, error);
    ASSERT_EQ(error, "");
    auto it =
        std::find_if(fields.begin(), fields.end(), [](auto& r) { return r.name == "ORD:PresellPrice"; });
    ASSERT_NE(it, fields.end()) << wizard;
    EXPECT_EQ(it->picture, kPound) << wizard;
    EXPECT_EQ(it->size, 13) << wizard;
  }
}

// The estimate columns are one list: the estimate and workings wizards offer
// the same rows; texts shown under a number picture keep their flag.
TEST(WizardTables, SharedRowsAndFlagsThatDoNotFollowThePicture) {
  std::string error;
  auto quote = LoadWizardTables("QUOTE", error);
  ASSERT_EQ(error, "");
  auto working = LoadWizardTables("WORKING", error);
  ASSERT_EQ(error, "");
  std::map<std::string, CatalogueRow> quoted;
  for (auto& r : quote.catalogue)
    if (r.name.rfind("QTE:", 0) == 0) quoted[r.name] = r;
  std::size_t estimate = 0;
  for (auto& r : working.catalogue) {
    if (r.name.rfind("QTE:", 0) != 0) continue;
    ++estimate;
    ASSERT_TRUE(quoted.count(r.name)) << r.name;
    EXPECT_EQ(quoted[r.name].desc, r.desc);
    EXPECT_EQ(quoted[r.name].picture, r.picture);
  }
  EXPECT_EQ(estimate, 529u);
  EXPECT_EQ(quoted.size(), 529u);

  struct Row {
    const char* wizard;
    const char* name;
    const char* picture;
    bool is_string;
  };
  const Row rows[] = {
      {"QUOTE", "QTE:PAPERSELLGROUP", "@n13.2", true}, {"QUOTE", "CLI:EMPLOYEES", "@n6", true},
      {"COSTING", "MTL:CUSTOMUNIT", "@n8", true},      {"COSTING", "ORD:WEBID", "@s10", false},
      {"ENTRY", "ENT:DUETIME", "@d17", false},         {"ITEM", "ITM:PORDER", "@n_8", true},
      {"STOCK", "MTL:ROUNDGROUP", "@n3", false},       {"STOCKACTIVITY", "STA:ITEMREFBARCODE", "@n8", true},
      {"WORKING", "QTS:PADGROUP", nullptr, false},
  };
  for (auto& r : rows) {
    auto t = LoadWizardTables(r.wizard, error);
    ASSERT_EQ(error, "");
    auto it = std::find_if(t.catalogue.begin(), t.catalogue.end(), [&](auto& x) { return x.name == r.name; });
    ASSERT_NE(it, t.catalogue.end()) << r.name;
    if (r.picture) {
      EXPECT_EQ(it->picture, r.picture) << r.name;
    }
    EXPECT_EQ(it->is_string, r.is_string) << r.name;
  }
}

// The schedule-flag choice orders as the job's sequence choice does, by the
// item's place in the job: the system offers the two under their own names.
TEST(WizardTables, TheScheduleFlagSortIsTheSequenceOrder) {
  std::string error;
  auto t = LoadWizardTables("ORDERITEM", error);
  ASSERT_EQ(t.sorts.size(), 38u);
  EXPECT_EQ(t.sorts[23].caption, "Order & sequence key");
  EXPECT_EQ(t.sorts[28].caption, "OrderID & schedule flag key");
  EXPECT_EQ(t.sorts[28].expression, "ORDI:ORDERID,ORDI:SEQUENCE,UPPER(ORDI:CODE)");
  EXPECT_EQ(t.sorts[28].expression, t.sorts[23].expression);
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
      // UTF-8 becomes the report's code page; what it cannot hold, or bytes
      // that are not UTF-8, refuse the table.
      {"A\tB\n@n~\xC2\xA3~14.2B\t2\n", 1, true},
      {"A\tB\n\xE2\x86\x92\t2\n", 0, false},
      {"A\tB\n\xA3\t2\n", 0, false},
  };
  for (auto& c : cases) {
    std::string error;
    auto t = ParseDataTable(c.text, error);
    EXPECT_EQ(error.empty(), c.ok) << c.text;
    EXPECT_EQ(t.rows.size(), c.rows) << c.text;
  }
  std::string converted;
  EXPECT_EQ(ParseDataTable("A\tB\n@n~\xC2\xA3~14.2B\t2\n", converted).rows.at(0).at(0), "@n~\xA3~14.2B");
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
      std::string term =
          s.expression.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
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

// The costing sorts named after the start date and time order by the
// entry's date and time: after their leading fields, or alone.
TEST(WizardSorts, CostingStartDateAndTimeSortsByTheEntry) {
  std::string error;
  auto sorts = LoadSortChoices("COSTING", error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(sorts.size(), 22u);
  const std::pair<std::size_t, const char*> cases[] = {
      {16, "CST:ORDERID,CST:ENTRYDATE,CST:ENTRYTIME"},
      {18, "CST:DEPTID,CST:ENTRYDATE,CST:ENTRYTIME"},
      {19, "UPPER(CST:OPERATOR),CST:ENTRYDATE,CST:ENTRYTIME"},
      {20, "CST:MACHINEID,CST:ENTRYDATE,CST:ENTRYTIME"},
      {21, "CST:PARENTID,CST:ENTRYDATE,CST:ENTRYTIME"},
      {22, "CST:ENTRYDATE,CST:ENTRYTIME"},
  };
  for (const auto& [n, expression] : cases)
    EXPECT_EQ(sorts[n - 1].expression, expression) << sorts[n - 1].caption;
  for (const auto& s : sorts)
    if (s.caption.find("date/time") == std::string::npos &&
        s.caption.find("date & time") == std::string::npos) {
      EXPECT_EQ(s.expression.find("ENTRYDATE"), std::string::npos) << s.caption;
    }
}

}  // namespace
}  // namespace tv::wizards

namespace tv::wizards {
namespace {

// Every wizard's query-wizard field definitions: how many records, how many
// of each data type and each control, the first and the last label. The
// byte total of the text is printed, not checked: the replaced money
// pictures make it shorter than the original text.
struct QueryCounts {
  const char* wizard;
  std::size_t records;
  std::size_t text, number, date, time;
  std::size_t entry, check, drop;
  const char* first;
  const char* last;
};

const QueryCounts kQueryCounts[] = {
    {"QUOTE", 581, 146, 407, 14, 14, 544, 26, 11, "MU:Notes", "SPTXT:Other"},
    {"WORKING", 184, 43, 137, 2, 2, 164, 14, 6, "QTW:Notes", nullptr},
    {"COSTING", 363, 104, 233, 14, 12, 333, 19, 11, "CST:Operator", "SPTXT:Other"},
    {"ENTRY", 109, 46, 49, 8, 6, 94, 13, 2, "ENT:Notes", nullptr},
    {"ITEM", 764, 247, 447, 36, 34, 666, 75, 23, "HDR:Notes", nullptr},
    // The supplier's and the clients' transfer secrets are never offered: one
    // text entry fewer than the stock list's 553, three fewer than 1560.
    {"STOCK", 552, 202, 300, 25, 25, 429, 90, 33, "WOR:Keyword", nullptr},
    {"STOCKACTIVITY", 1557, 572, 819, 85, 81, 1265, 216, 76, "CLI:ExternalID", nullptr},
    // Jobs: their delivery points, the jobs, the specification texts.
    {"ORDER", 432, 148, 252, 17, 15, 383, 35, 14, "ORDP:ExternalRef", "SPTXT:Other"},
    // Delivery points: contacts and document lines, then the job report's
    // points and jobs; the contact's web password and reset token (two of
    // 679) are never offered.
    {"ORDERPOINT", 677, 223, 382, 37, 35, 566, 84, 27, "CON:Notes", "ORD:Close"},
    // Job items: layers, items, then the job report's points, jobs and texts.
    {"ORDERITEM", 703, 223, 438, 22, 20, 615, 64, 24, "LYR:SectionID", "SPTXT:Other"},
};

class QueryDefinitionsTest : public ::testing::TestWithParam<QueryCounts> {};

TEST_P(QueryDefinitionsTest, CountsKindsAndText) {
  const auto& c = GetParam();
  std::string error;
  auto rows = LoadQueryFields(c.wizard, error);
  ASSERT_EQ(error, "");
  ASSERT_EQ(rows.size(), c.records);
  auto count = [&](auto pred) {
    return static_cast<std::size_t>(std::count_if(rows.begin(), rows.end(), pred));
  };
  EXPECT_EQ(count([](auto& r) { return r.type == 1; }), c.text);
  EXPECT_EQ(count([](auto& r) { return r.type == 2; }), c.number);
  EXPECT_EQ(count([](auto& r) { return r.type == 4; }), c.date);
  EXPECT_EQ(count([](auto& r) { return r.type == 5; }), c.time);
  EXPECT_EQ(count([](auto& r) { return r.control == 1; }), c.entry);
  EXPECT_EQ(count([](auto& r) { return r.control == 2; }), c.check);
  EXPECT_EQ(count([](auto& r) { return r.control == 3; }), c.drop);
  EXPECT_EQ(rows.front().name, c.first);
  if (c.last) {
    EXPECT_EQ(rows.back().name, c.last);
  }
  std::set<std::string> names;
  for (auto& r : rows) {
    EXPECT_TRUE(names.insert(r.name).second) << r.name;
    EXPECT_EQ(r.picture.front(), '@') << r.name;
    // A check box is a number of one byte; a date or a time four bytes.
    if (r.control == 2) {
      EXPECT_EQ(r.type, 2) << r.name;
      EXPECT_EQ(r.size, 1) << r.name;
    }
    if (r.type == 4 || r.type == 5) {
      EXPECT_EQ(r.size, 4) << r.name;
    }
  }
  for (const char* secret : {"CON:WebPassword", "CON:WebResetToken", "CLI:TransferSecret",
                             "CLIA:TransferSecret", "SUP:TransferSecret"})
    EXPECT_FALSE(names.count(secret)) << secret;

  // The text the query wizard takes: ten cells a record, every record closed.
  auto text = LoadQueryDefinitions(c.wizard, error);
  ASSERT_EQ(error, "");
  EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\xAB')), c.records);
  EXPECT_EQ(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\xA6')), c.records * 9);
  EXPECT_EQ(text.back(), '\xAB');
  EXPECT_EQ(dictionary::DefinitionLabels(text).size(), c.records);
  std::printf("%s: query definitions of %zu records, %zu bytes\n", c.wizard, rows.size(), text.size());
}

// The definitions and the dictionary agree on each field's kind: a text is
// stored as text, a number as a number, a date as a date. Group rows are
// offered as text whatever their members hold.
TEST_P(QueryDefinitionsTest, KindsAgreeWithTheDictionary) {
  std::string error;
  auto rows = LoadQueryFields(GetParam().wizard, error);
  ASSERT_EQ(error, "");
  std::vector<std::string> unknown;
  for (auto& r : rows) {
    auto colon = r.name.find(':');
    int f = dictionary::FindFile(r.name.substr(0, colon));
    const auto* schema = f < 0 ? nullptr : dictionary::SchemaOf(static_cast<std::size_t>(f)).get();
    int i = schema ? schema->FindField(r.name) : -1;
    if (i < 0) {
      unknown.push_back(r.name);
      continue;
    }
    const auto& def = schema->fields[static_cast<std::size_t>(i)];
    const bool group = r.name.size() > 5 && r.name.compare(r.name.size() - 5, 5, "Group") == 0;
    if (group && r.type == 1) continue;  // a group row; QTW:Group is a number of its own
    using T = data::FieldType;
    int kind = 2;
    if (def.type == T::String || def.type == T::CString || def.type == T::Raw) kind = 1;
    if (def.type == T::Date) kind = 4;
    if (def.type == T::Time) kind = 5;
    EXPECT_EQ(r.type, kind) << r.name;
  }
  if (!unknown.empty()) {
    std::string list;
    for (auto& u : unknown) list += " " + u;
    std::printf("%s: %zu query fields not in the dictionary yet:%s\n", GetParam().wizard, unknown.size(),
                list.c_str());
  }
}

INSTANTIATE_TEST_SUITE_P(All, QueryDefinitionsTest, ::testing::ValuesIn(kQueryCounts),
                         [](const auto& info) { return std::string(info.param.wizard); });

TEST(QueryDefinitions, DamagedRowsAreRefused) {
  std::string error;
  auto rows = LoadQueryFields("NOSUCHWIZARD", error);
  EXPECT_NE(error.find("WIZ_NOSUCHWIZARD_QUERY"), std::string::npos) << error;
  EXPECT_TRUE(rows.empty());
  // One row made into the text.
  const std::vector<QueryFieldRow> one = {{"ENT:Status", "@s12", 12, 1, 3, "Active|Paused|Complete|Void"}};
  EXPECT_EQ(QueryDefinitionsText(one),
            "ENT:Status\xA6"
            "0\xA6"
            "ENT:Status\xA6@s12\xA6"
            "12\xA6"
            "1\xA6"
            "3\xA6\xA6"
            "Active|Paused|Complete|Void\xA6\xAB");
}

}  // namespace
}  // namespace tv::wizards
