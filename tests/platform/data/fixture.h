/*
 * Gives storage tests one record layout and a database to keep it in. PartSchema turns the JSON
 * text into a schema, and TempDb names a folder after the running test and opens test.db inside
 * it. Failures are reported through EXPECT, which lets the test go on, so a caller must check the
 * returned pointer before using it.
 */
#pragma once
// A small file with every field kind, an unnamed byte range, a gap the layout
// leaves to no field and an overlay, so that storage round trips are exact.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/data/file.h"
#include "tests/platform/data/sample_files.h"

namespace tv::data::testing {

// Offsets are given, not computed: the unnamed range ends at 72 + 6 = 78 and Tags starts at 80, so
// bytes 78 and 79 belong to no field. CodeHead shares bytes 4 and 5 with Code, so writing one
// changes the other.
inline constexpr const char* kPartJson = R"({
  "file": "PART", "prefix": "PRT", "alias_of": null, "layout": "given", "size": 102,
  "fields": [
    {"name": "Id", "type": "LONG", "offset": 0, "size": 4},
    {"name": "Code", "type": "STRING", "offset": 4, "size": 10, "picture": "@s10"},
    {"name": "CodeHead", "type": "STRING", "offset": 4, "size": 2},
    {"name": "Name", "type": "CSTRING", "offset": 14, "size": 21},
    {"name": "Price", "type": "DECIMAL", "offset": 35, "size": 5, "digits": 9, "places": 2},
    {"name": "Big", "type": "DECIMAL", "offset": 40, "size": 13, "digits": 25, "places": 4},
    {"name": "When", "type": "DATE", "offset": 53, "size": 4},
    {"name": "At", "type": "TIME", "offset": 57, "size": 4},
    {"name": "Qty", "type": "SHORT", "offset": 61, "size": 2},
    {"name": "Flag", "type": "BYTE", "offset": 63, "size": 1},
    {"name": "Ratio", "type": "REAL", "offset": 64, "size": 8},
    {"name": null, "type": "RAW", "offset": 72, "size": 6},
    {"name": "Tags", "type": "LONG", "offset": 80, "size": 12, "dim": 3},
    {"name": "Grp", "type": "USHORT", "offset": 92, "size": 2},
    {"name": "Count", "type": "ULONG", "offset": 94, "size": 4},
    {"name": "Weight", "type": "SREAL", "offset": 98, "size": 4, "secret": true}
  ],
  "keys": [
    {"name": "IdKey", "components": [{"field": "Id"}], "unique": true, "primary": true, "autonumber": true},
    {"name": "CodeKey", "components": [{"field": "Code", "nocase": true}], "unique": false},
    {"name": "CaseKey", "components": [{"field": "PRT:Code"}], "unique": false},
    {"name": "GrpPriceKey", "components": [{"field": "Grp"}, {"field": "Price", "descending": true}]},
    {"name": "WhenKey", "components": [{"field": "When"}, {"field": "At"}]}
  ]
})";

// Parses the text anew on each call, so two calls do not share a schema object.
inline std::shared_ptr<const Schema> PartSchema() {
  std::string err;
  auto s = LoadSchemaJson(kPartJson, err);
  EXPECT_TRUE(s) << err;
  return s;
}

// A fresh database file in the test's temporary folder.
class TempDb {
 public:
  std::filesystem::path path() const { return dir_.path() / "test.db"; }
  const std::filesystem::path& dir() const { return dir_.path(); }
  // Each call opens the same path.
  std::shared_ptr<Database> Open() {
    Status st;
    std::shared_ptr<Database> db = Database::Open(path(), Database::Mode::Create, st);
    EXPECT_TRUE(db) << st.message;
    return db;
  }

 private:
  // current_test_info() is null when no test is running, so a TempDb must be created during one.
  // Test A.B gives "tv_data_A_B", and a second TempDb in that test asks for the same name.
  static std::string ScratchName() {
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return std::string("tv_data_") + info->test_suite_name() + "_" + info->name();
  }
  samples::ScratchDir dir_{ScratchName()};
};

}  // namespace tv::data::testing
