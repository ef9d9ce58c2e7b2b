#pragma once
// Estimates, clients and specification texts in a fresh database: enough to
// walk a view with joins, filters, ranges and orders.
#include <unistd.h>

#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/datetime.h"
#include "platform/core/decimal.h"
#include "platform/data/file.h"
#include "platform/data/view.h"

namespace tv::data::viewtest {

inline constexpr const char* kQuotesJson = R"({
  "file": "QUOTES", "prefix": "QTE", "alias_of": null, "layout": "given", "size": 57,
  "fields": [
    {"name": "QuoteID", "type": "LONG", "offset": 0, "size": 4},
    {"name": "Number", "type": "LONG", "offset": 4, "size": 4},
    {"name": "Code", "type": "CSTRING", "offset": 8, "size": 11},
    {"name": "Date", "type": "DATE", "offset": 19, "size": 4},
    {"name": "CompanyNo", "type": "BYTE", "offset": 23, "size": 1},
    {"name": "Status", "type": "CSTRING", "offset": 24, "size": 21},
    {"name": "SellingPrice1", "type": "DECIMAL", "offset": 45, "size": 8, "digits": 15, "places": 2},
    {"name": "ClientID", "type": "LONG", "offset": 53, "size": 4}
  ],
  "keys": [
    {"name": "QuoteIDKey", "components": [{"field": "QuoteID"}], "unique": true, "primary": true},
    {"name": "DateKey", "components": [{"field": "Date"}, {"field": "Number"}]},
    {"name": "ClientKey", "components": [{"field": "ClientID"}]}
  ]
})";

inline constexpr const char* kClientJson = R"({
  "file": "CLIENT", "prefix": "CLI", "alias_of": null, "layout": "given", "size": 36,
  "fields": [
    {"name": "ClientID", "type": "LONG", "offset": 0, "size": 4},
    {"name": "Code", "type": "CSTRING", "offset": 4, "size": 11},
    {"name": "Town", "type": "CSTRING", "offset": 15, "size": 21}
  ],
  "keys": [
    {"name": "ClientIDKey", "components": [{"field": "ClientID"}], "unique": true, "primary": true}
  ]
})";

inline constexpr const char* kSpecJson = R"({
  "file": "SPECTEXT", "prefix": "SPTXT", "alias_of": null, "layout": "given", "size": 29,
  "fields": [
    {"name": "SpecID", "type": "LONG", "offset": 0, "size": 4},
    {"name": "QuoteID", "type": "LONG", "offset": 4, "size": 4},
    {"name": "Text", "type": "CSTRING", "offset": 8, "size": 21}
  ],
  "keys": [
    {"name": "SpecIDKey", "components": [{"field": "SpecID"}], "unique": true, "primary": true},
    {"name": "QuoteIDKey", "components": [{"field": "QuoteID"}, {"field": "SpecID"}]}
  ]
})";

inline std::shared_ptr<const Schema> Load(const char* json) {
  std::string err;
  auto s = LoadSchemaJson(json, err);
  EXPECT_TRUE(s) << err;
  return s;
}

struct QuoteRow {
  int id;
  int number;
  const char* code;
  DayNumber date;
  int company;
  const char* status;
  const char* price;
  int client;
};

class Db {
 public:
  Db() {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           (std::string("tv_view_") + info->test_suite_name() + "_" + info->name() + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    Status st;
    db = Database::Open(dir_ / "v.db", Database::Mode::Create, st);
    EXPECT_TRUE(db) << st.message;
    quotes = std::make_unique<File>(Load(kQuotesJson), std::span<std::byte>(qte_buf));
    clients = std::make_unique<File>(Load(kClientJson), std::span<std::byte>(cli_buf));
    specs = std::make_unique<File>(Load(kSpecJson), std::span<std::byte>(spec_buf));
    EXPECT_TRUE(quotes->Open(db).ok());
    EXPECT_TRUE(clients->Open(db).ok());
    EXPECT_TRUE(specs->Open(db).ok());
  }
  ~Db() {
    specs.reset();
    clients.reset();
    quotes.reset();
    db.reset();
    std::filesystem::remove_all(dir_);
  }

  void AddQuote(const QuoteRow& r) {
    quotes->Clear();
    quotes->Field("QuoteID").Set(Value(r.id));
    quotes->Field("Number").Set(Value(r.number));
    quotes->Field("Code").Set(Value(r.code));
    quotes->Field("Date").Set(Value(std::int64_t{r.date}));
    quotes->Field("CompanyNo").Set(Value(r.company));
    quotes->Field("Status").Set(Value(r.status));
    quotes->Field("SellingPrice1").Set(Value(Decimal::Parse(r.price)));
    quotes->Field("ClientID").Set(Value(r.client));
    auto st = quotes->Insert();
    EXPECT_TRUE(st.ok()) << st.message;
  }
  void AddClient(int id, const char* code, const char* town) {
    clients->Clear();
    clients->Field("ClientID").Set(Value(id));
    clients->Field("Code").Set(Value(code));
    clients->Field("Town").Set(Value(town));
    auto st = clients->Insert();
    EXPECT_TRUE(st.ok()) << st.message;
  }
  void AddSpec(int id, int quote, const char* text) {
    specs->Clear();
    specs->Field("SpecID").Set(Value(id));
    specs->Field("QuoteID").Set(Value(quote));
    specs->Field("Text").Set(Value(text));
    auto st = specs->Insert();
    EXPECT_TRUE(st.ok()) << st.message;
  }

  std::shared_ptr<Database> db;
  std::array<std::byte, 57> qte_buf{};
  std::array<std::byte, 36> cli_buf{};
  std::array<std::byte, 29> spec_buf{};
  std::unique_ptr<File> quotes, clients, specs;

 private:
  std::filesystem::path dir_;
};

// The demo rows most tests walk.
inline void FillStandard(Db& d) {
  d.AddClient(1, "ACME", "Leeds");
  d.AddClient(2, "BETA", "York");
  const QuoteRow rows[] = {
      {1, 100, "ACME", DateFromYmd(2024, 3, 1), 0, "Won", "20.00", 1},
      {2, 20, "BETA", DateFromYmd(2024, 3, 31), 1, "Lost", "300.00", 2},
      {3, 3, "ACME", DateFromYmd(2024, 4, 1), 2, "Won", "5.50", 1},
      {4, 55, "O'NEILL", DateFromYmd(2024, 2, 29), 2, "Pending", "1000.00", 9},
      {5, 7, "BETA", DateFromYmd(2024, 3, 15), 3, "Won", "20.00", 2},
  };
  for (const auto& r : rows) d.AddQuote(r);
  d.AddSpec(1, 1, "first");
  d.AddSpec(2, 1, "second");
  d.AddSpec(3, 3, "only");
}

}  // namespace tv::data::viewtest
