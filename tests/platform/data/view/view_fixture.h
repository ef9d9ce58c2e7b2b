/*
 * Sets up three record files on one new database and adds rows to them the way a program would, by
 * filling a record buffer and inserting it. Each Db creates its database in a scratch folder named
 * after the running test, so it can only be made while a test runs. FillStandard then adds the
 * rows whose ids the view tests expect.
 */
#pragma once
// Estimates, clients and specification texts in a fresh database: enough to
// walk a view with joins, filters, ranges and orders.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/core/datetime.h"
#include "platform/core/decimal.h"
#include "platform/data/file.h"
#include "platform/data/view.h"
#include "tests/platform/data/sample_files.h"

namespace tv::data::viewtest {

using samples::kClientJson;
using samples::kQuotesJson;
using samples::kSpecJson;

inline std::shared_ptr<const Schema> Load(const char* json) {
  std::string err;
  auto s = LoadSchemaJson(json, err);
  // A failed load is reported but does not stop the test; the caller then gets null.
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
  // Kept as text and parsed as a Decimal on insert, so the price never passes through a binary
  // fraction.
  const char* price;
  int client;
};

class Db {
 public:
  Db() {
    Status st;
    // The folder already exists here: dir_ is initialised before the constructor's body runs.
    db = Database::Open(dir_.path() / "v.db", Database::Mode::Create, st);
    EXPECT_TRUE(db) << st.message;
    quotes = std::make_unique<File>(Load(kQuotesJson), std::span<std::byte>(qte_buf));
    clients = std::make_unique<File>(Load(kClientJson), std::span<std::byte>(cli_buf));
    specs = std::make_unique<File>(Load(kSpecJson), std::span<std::byte>(spec_buf));
    EXPECT_TRUE(quotes->Open(db).ok());
    EXPECT_TRUE(clients->Open(db).ok());
    EXPECT_TRUE(specs->Open(db).ok());
  }
  ~Db() {
    // The files go before the database they are open on. All of it is done by hand because dir_,
    // declared last, is destroyed first among the members, which would remove the folder with the
    // database still open.
    specs.reset();
    clients.reset();
    quotes.reset();
    db.reset();
  }

  void AddQuote(const QuoteRow& r) {
    // Empties the buffer so that nothing of the row added before is carried into this one.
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
  // The quote need not exist: a text linked to quote 0 is inserted like any other.
  void AddSpec(int id, int quote, const char* text) {
    specs->Clear();
    specs->Field("SpecID").Set(Value(id));
    specs->Field("QuoteID").Set(Value(quote));
    specs->Field("Text").Set(Value(text));
    auto st = specs->Insert();
    EXPECT_TRUE(st.ok()) << st.message;
  }

  std::shared_ptr<Database> db;
  // The buffer lengths must equal the record sizes stated in the JSON: 57, 36 and 29.
  std::array<std::byte, 57> qte_buf{};
  std::array<std::byte, 36> cli_buf{};
  std::array<std::byte, 29> spec_buf{};
  std::unique_ptr<File> quotes, clients, specs;

 private:
  // Static because it runs while the object is still being built, to initialise dir_.
  static std::string ScratchName() {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("tv_view_") + info->test_suite_name() + "_" + info->name();
  }
  samples::ScratchDir dir_{ScratchName()};
};

// The demo rows most tests walk.
inline void FillStandard(Db& d) {
  d.AddClient(1, "ACME", "Leeds");
  d.AddClient(2, "BETA", "York");
  // Quote 4 links to client 9, which does not exist, to leave a join without a record. Quotes 1
  // and 5 share the price 20.00 to make a tie, and the numbers sort differently as text, where 100
  // comes before 20.
  const QuoteRow rows[] = {
      {1, 100, "ACME", DateFromYmd(2024, 3, 1), 0, "Won", "20.00", 1},
      {2, 20, "BETA", DateFromYmd(2024, 3, 31), 1, "Lost", "300.00", 2},
      {3, 3, "ACME", DateFromYmd(2024, 4, 1), 2, "Won", "5.50", 1},
      {4, 55, "O'NEILL", DateFromYmd(2024, 2, 29), 2, "Pending", "1000.00", 9},
      {5, 7, "BETA", DateFromYmd(2024, 3, 15), 3, "Won", "20.00", 2},
  };
  for (const auto& r : rows) d.AddQuote(r);
  // Quote 1 has two texts, quote 3 has one and the others none, which covers repeated, single and
  // blank joined rows.
  d.AddSpec(1, 1, "first");
  d.AddSpec(2, 1, "second");
  d.AddSpec(3, 3, "only");
}

}  // namespace tv::data::viewtest
