/*
 * Gives the designer tests a database file that lasts as long as its TempDb object, a one-number
 * query and a ready-made design. The tests quote the sample's positions, heights and fonts as
 * expected values, so a change to SampleDesign has to be followed there. The functions are inline
 * because more than one test source includes them.
 */
#pragma once
// A throw-away database, a count by SQL and a small design with something in
// every band.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/data/database.h"
#include "platform/designer/design.h"
#include "platform/designer/store.h"

namespace tv::designer::testing {

// The process id keeps test programs running side by side apart, and the counter separates calls
// within one process, as in designer_4711_0.db and designer_4711_1.db. Only the name is made here,
// not the file.
inline std::filesystem::path TempPath(const std::string& stem, const std::string& ext) {
  static std::atomic<int> n{0};
  return std::filesystem::temp_directory_path() /
         (stem + "_" + std::to_string(::getpid()) + "_" + std::to_string(n++) + ext);
}

class TempDb {
 public:
  TempDb() : path_(TempPath("designer", ".db")) {
    data::Status st;
    db_ = data::Database::Open(path_, data::Database::Mode::Create, st);
    EXPECT_TRUE(st.ok()) << st.message;
    EXPECT_TRUE(EnsureDesignTables(*db_).ok());
  }
  ~TempDb() {
    // The database is closed before its files are removed.
    db_.reset();
    std::error_code ec;
    // The error code overload does not throw when a -wal or -shm file is absent, which matters
    // inside a destructor.
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path_.string() + suffix, ec);
  }
  data::Database& db() { return *db_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  std::unique_ptr<data::Database> db_;
};

// Each control gets the same place and size, so a test that depends on position must set its own.
inline Control Make(int band, int detail, int kind, std::string use, std::string text = {}) {
  Control c;
  c.band = band;
  c.detail = detail;
  c.kind = kind;
  c.use = std::move(use);
  c.text = std::move(text);
  c.x = 100;
  c.y = 20;
  c.width = 1000;
  c.height = 200;
  return c;
}

// Form: a box. Header: a title and a caption. Footer: the page number.
// Detail 1: two fields; detail 2: nothing; detail 3: an image and a tab text.
inline Design SampleDesign(std::string type = "Labour list", std::string name = "Standard") {
  Design d;
  d.type_name = std::move(type);
  d.name = std::move(name);
  d.report.landscape = true;
  d.report.paper = 1;
  d.report.margin_left = 250;
  // Detail 3 has controls but no height here, and detail 2 has neither. Tests of band heights and
  // empty bands rely on both gaps.
  d.bands = {{band::Header, 0, 700}, {band::Footer, 0, 300}, {band::Detail, 1, 250}};
  d.controls = {
      Make(band::Form, 0, kind::Box, ""),
      Make(band::Header, 0, kind::String, "", "Labour list"),
      Make(band::Header, 0, kind::String, "", "Code"),
      Make(band::Footer, 0, kind::String, ""),
      Make(band::Detail, 1, kind::String, "LBR:Code"),
      Make(band::Detail, 1, kind::String, "LBR:Description"),
      Make(band::Detail, 3, kind::Image, "LOC:TABTEXT"),
      Make(band::Detail, 3, kind::Text, "loc:TabText"),
  };
  // These positions count through the list above, so inserting a control there shifts them.
  d.controls[1].font = {"Arial", 14, 700, 0x0000FF};
  d.controls[3].special = "page";
  d.controls[3].picture = "@n3";
  d.controls[5].align = Align::Right;
  d.controls[5].background = 0xEAEAEA;
  return d;
}

// The first column of the first row `sql` answers; -1 for none.
inline int Count(data::Database& db, const char* sql) {
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db.handle(), sql, -1, &st, nullptr), SQLITE_OK) << sql;
  // A step that fails also gives -1, and an SQL NULL reads as 0.
  int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
  sqlite3_finalize(st);
  return n;
}

}  // namespace tv::designer::testing
