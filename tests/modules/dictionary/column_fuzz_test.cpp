// Every column of every data file holding what any SQL tool may leave there:
// NULLs, texts in number columns, numbers out of range, fractions, odd bytes.
// Each read, whole or narrowed to the one field, either gives the exact value
// or is an error naming the field and the record; never a wrapped or cut
// value, never undefined behaviour (the sanitizer build runs this too).
// Seeded and bounded: every column meets NULL and two values drawn from the
// table below.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "modules/dictionary/dictionary.h"
#include "platform/data/database.h"
#include "platform/data/file.h"

namespace tv::dictionary {
namespace {

const std::vector<std::string>& HostileValues() {
  static const std::vector<std::string> values = {
      "''",
      "'abc'",
      "'  12'",
      "'12'",
      "x'00ff'",
      "0",
      "-1",
      "1",
      "255",
      "256",
      "65535",
      "65536",
      "-32769",
      "2147483647",
      "2147483648",
      "4294967296",
      "9223372036854775807",
      "-9223372036854775808",
      "1.5",
      "-0.0",
      "1e308",
      "-1e308",
      "'9999-99-99'",
      "'2026-02-30'",
      "'0001-01-01'",
      "'25:61:00'",
      "'12:00:00.99'",
      "'P" + std::string(31, '9') + "'",
      "'N" + std::string(30, '0') + "1'",
      "'" + std::string(300, 'W') + "'",
      "'caf\xC3\xA9'",
      "char(10) || 'x' || char(27)",
      "'\xFF\xFE'",
      "zeroblob(40)",
  };
  return values;
}

bool Blank(const data::FieldDef& f, const std::byte* p) {
  const std::byte fill = f.type == data::FieldType::String ? std::byte{' '} : std::byte{0};
  for (std::uint32_t i = 0; i < f.ElementSize(); ++i)
    if (p[i] != fill) return false;
  return true;
}

TEST(ColumnFuzz, EveryColumnReadsExactlyOrIsANamedError) {
  std::mt19937 rng(20261213);
  data::Status st;
  std::shared_ptr<data::Database> db = data::Database::Open(":memory:", data::Database::Mode::Create, st);
  ASSERT_TRUE(db) << st.message;
  int cases = 0;
  for (std::size_t index = 0; index < Files().size(); ++index) {
    const auto& schema = SchemaOf(index);
    ASSERT_TRUE(schema);
    if (!schema->alias_of.empty()) continue;  // the aliased file's table is the same
    SCOPED_TRACE(schema->file);
    // The table as a tool may make it: no NOT NULL, no defaults.
    std::string ddl = data::CreateTableSql(*schema);
    for (std::string cut : {" NOT NULL DEFAULT 0", " NOT NULL DEFAULT ''"})
      for (auto at = ddl.find(cut); at != std::string::npos; at = ddl.find(cut)) ddl.erase(at, cut.size());
    ASSERT_TRUE(db->Exec(ddl).ok()) << ddl;
    std::vector<std::byte> buffer(schema->size);
    data::File file(schema, buffer);
    ASSERT_TRUE(file.Open(db).ok()) << file.LastStatus().message;
    file.Clear();
    ASSERT_TRUE(file.Insert().ok()) << file.LastStatus().message;
    const std::int64_t row = file.CurrentRow();
    // The row is found again by its primary key (a kept statement) unless the
    // column is part of that key.
    std::vector<Value> key;
    std::vector<bool> in_key(schema->fields.size(), false);
    for (const auto& c : schema->PrimaryKey().components) {
      key.push_back(file.Field(c.field).Get());
      in_key[c.field] = true;
    }
    const std::string table = data::QuoteIdent(schema->table);
    ASSERT_TRUE(db->Exec("DROP TABLE IF EXISTS temp.blank").ok());
    ASSERT_TRUE(db->Exec("CREATE TEMP TABLE blank AS SELECT * FROM " + table).ok());

    for (std::size_t fi = 0; fi < schema->fields.size(); ++fi) {
      const auto& f = schema->fields[fi];
      for (std::size_t e = 0; e < f.columns.size(); ++e) {
        const std::string column = data::QuoteIdent(f.columns[e]);
        const auto& hostile = HostileValues();
        std::vector<std::string> values{"NULL", hostile[rng() % hostile.size()],
                                        hostile[rng() % hostile.size()]};
        const std::byte* at = buffer.data() + f.offset + f.ElementSize() * e;
        std::vector<FieldRef> used{file.Field(static_cast<int>(fi), static_cast<int>(e))};
        if (!used[0].valid()) used.clear();
        auto narrowed = file.ReadSetFor(used);
        for (const auto& value : values) {
          SCOPED_TRACE(f.columns[e] + " = " + value.substr(0, 40));
          ++cases;
          ASSERT_TRUE(db->Exec("UPDATE " + table + " SET " + column + " = " + value).ok());
          for (const auto& read : {std::shared_ptr<const data::ReadSet>{}, narrowed}) {
            data::Status status;
            if (in_key[fi]) {
              data::ScanSpec spec;
              spec.read = read;
              auto scan = file.OpenScan(spec);
              if (!scan.Next()) status = scan.status();
            } else {
              status = file.Fetch(schema->PrimaryKeyIndex(), key, read);
            }
            if (!status.ok()) {
              ASSERT_EQ(status.code, data::Err::BadValue) << status.message;
              const std::string& msg = status.message;
              EXPECT_NE(msg.find(f.label.empty() ? std::string("bytes") : f.label), std::string::npos) << msg;
              EXPECT_NE(msg.find("record " + std::to_string(row)), std::string::npos) << msg;
              EXPECT_EQ(msg.find('\n'), std::string::npos) << msg;
              EXPECT_EQ(file.CurrentRow(), 0);
              continue;
            }
            if (value == "NULL") {
              EXPECT_TRUE(Blank(f, at)) << "a NULL reads as the empty value";
            }
            // A whole number a whole-number field can hold reads as itself.
            if (f.storage == data::Storage::Integer &&
                value.find_first_not_of("-0123456789") == std::string::npos) {
              EXPECT_EQ(std::to_string(file.Field(static_cast<int>(fi), static_cast<int>(e)).Get().ToLong()),
                        value);
            }
          }
        }
        // Back to what the blank record held, for the next column's reads.
        ASSERT_TRUE(
            db->Exec("UPDATE " + table + " SET " + column + " = (SELECT " + column + " FROM temp.blank)")
                .ok());
      }
    }
  }
  EXPECT_GT(cases, 1000);
  std::printf("%d stored values read\n", cases);
}

}  // namespace
}  // namespace tv::dictionary
