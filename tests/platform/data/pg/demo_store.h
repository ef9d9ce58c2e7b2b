#pragma once
// A demo database with its data folder for runs through the host: a database
// file, or a database on the test cluster. What another client of the
// database would write goes in through that driver's own client, and every
// row of a table comes back as that client shows it.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/pg/connection.h"
#include "tests/support/demo_data.h"
#include "tests/support/run_host.h"

namespace tv::data::pg::testing {

// column -> value, for every row by its id.
using Rows = std::map<std::string, std::map<std::string, std::string>>;

inline std::string Lower(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// One demo database with its data folder: a file, or a server's database.
class Store {
 public:
  explicit Store(std::string url) : url_(std::move(url)) {}
  bool server() const { return !url_.empty(); }
  const std::string& url() const { return url_; }
  std::filesystem::path data() const { return dir_.path() / "data"; }

  void Build() {
    if (!server()) {
      ASSERT_TRUE(tv::testing::CopyDemoData(data()));
      return;
    }
    auto r = tv::testing::RunHost({"--data", data().string(), "--database", url_, "demo-data"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    Status st;
    conn_ = Connection::Open(url_, st);
    ASSERT_TRUE(conn_) << st.message;
  }

  tv::testing::HostResult Run(std::vector<std::string> args) const {
    std::vector<std::string> all{"--data", data().string()};
    if (server()) all.insert(all.end(), {"--database", url_});
    all.insert(all.end(), args.begin(), args.end());
    return tv::testing::RunHost(all);
  }

  // As another client of the database would write it (UTF-8 text).
  void Exec(const std::string& sql) const {
    if (server()) {
      ASSERT_TRUE(conn_->Exec(sql).ok()) << sql;
      return;
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((data() / "tolvan.db").c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << sql << ": " << error;
    sqlite3_free(error);
    sqlite3_close(db);
  }

  // Every row and column of a table, each value as the database's client shows it.
  Rows Dump(const std::string& table) const {
    Rows rows;
    if (server()) {
      Status st;
      std::vector<std::string> names;
      for (const auto& n : conn_->TableColumns(Lower(table), st)) names.push_back(Lower(n));
      EXPECT_TRUE(st.ok()) << st.message;
      std::string sql;
      for (const auto& n : names) sql += (sql.empty() ? "SELECT \"" : ", \"") + n + "\"";
      Result r;
      EXPECT_TRUE(conn_->Query(sql + " FROM " + Lower(table), {}, r).ok()) << sql;
      const auto id = std::find(names.begin(), names.end(), "rowid") - names.begin();
      for (int i = 0; i < r.Rows(); ++i) {
        auto& row = rows[std::string(r.Text(i, static_cast<int>(id)))];
        for (int c = 0; c < r.Columns(); ++c)
          row[names[c]] = r.IsNull(i, c) ? "<null>" : std::string(r.Text(i, c));
      }
      return rows;
    }
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open_v2((data() / "tolvan.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    const std::string sql = "SELECT rowid, * FROM " + table;
    EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
    while (st && sqlite3_step(st) == SQLITE_ROW) {
      auto& row = rows[reinterpret_cast<const char*>(sqlite3_column_text(st, 0))];
      for (int c = 1; c < sqlite3_column_count(st); ++c) {
        const auto* t = sqlite3_column_text(st, c);
        row[Lower(sqlite3_column_name(st, c))] = t ? reinterpret_cast<const char*>(t) : "<null>";
      }
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    return rows;
  }

 private:
  std::string url_;
  tv::testing::TempDir dir_;
  std::unique_ptr<Connection> conn_;
};

}  // namespace tv::data::pg::testing
