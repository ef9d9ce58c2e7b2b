/*
 * Pins down the dBase III table code twice over: as bytes in memory, where encoded tables are
 * compared offset by offset and damaged or impossible ones must be refused with a telling message,
 * and as files, where tables are written, read back and listed in a scratch folder. One small
 * table with two fields runs through nearly all of it, so its widths, its deleted record and its
 * date decide many of the expected numbers. The record-by-record writer is held to the whole-table
 * encoder: both must give the same bytes.
 */
#include "platform/office/dbf.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "platform/os/os.h"

namespace tv::dbf {
namespace {

namespace fs = std::filesystem;

class DbfTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/tv_dbf_test_XXXXXX";
    // mkdtemp writes the name it chose over the X's, so the template has to be a writable array
    // and not a pointer to a literal.
    dir_ = ::mkdtemp(tmpl);
  }
  void TearDown() override {
    std::error_code ec;
    // The error_code form keeps a failed clean-up from throwing out of the fixture.
    fs::remove_all(dir_, ec);
  }
  // Gives the names in whatever order the folder yields them, so a comparison with a list is only
  // sound while one file is expected.
  std::vector<std::string> Listing() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    return names;
  }
  std::string dir_;
};

// The values are picked for their edge cases: a Windows-1252 byte above ASCII, a text of 13
// characters in a field of 6, and a record marked as deleted. Changing a width or value here
// shifts the offsets and strings expected by the tests below.
Table TwoFields() {
  Table t;
  t.fields = {{"SPEC", 6}, {"QUOTENO", 3}};
  t.records = {{false, {"Caf\xE9", "12"}}, {true, {"long text cut", "7"}}};
  t.updated = DateFromYmd(2026, 12, 13);
  return t;
}

TEST(DbfBytes, HeaderFieldsRecordsAndEndMark) {
  std::string error;
  std::string b = Encode(TwoFields(), &error);
  ASSERT_EQ(error, "");
  const std::size_t header = 32 + 32 * 2 + 1;
  // The header is 32 + 64 + 1 = 97 bytes, each record one flag byte plus 6 + 3, and one end mark
  // follows: 97 + 20 + 1 = 118.
  ASSERT_EQ(b.size(), header + 2 * 10 + 1);
  EXPECT_EQ(static_cast<unsigned char>(b[0]), 0x03);
  EXPECT_EQ(static_cast<unsigned char>(b[1]), 126);  // 2026 - 1900
  EXPECT_EQ(b[2], 12);
  EXPECT_EQ(b[3], 13);
  // The explicit length is needed because the literal holds zero bytes, at which a plain C string
  // would end.
  EXPECT_EQ(b.substr(4, 4), std::string("\x02\x00\x00\x00", 4));
  // Lengths are stored low byte first; the casts stop a byte of 0x80 or more from turning negative
  // before it is shifted and joined.
  EXPECT_EQ(static_cast<unsigned char>(b[8]) | static_cast<unsigned char>(b[9]) << 8, header);
  EXPECT_EQ(static_cast<unsigned char>(b[10]) | static_cast<unsigned char>(b[11]) << 8, 10);
  // Field descriptors: name zero padded to 11, type, length, decimals.
  EXPECT_EQ(b.substr(32, 11), std::string("SPEC\0\0\0\0\0\0\0", 11));
  EXPECT_EQ(b[32 + 11], 'C');
  EXPECT_EQ(b[32 + 16], 6);
  EXPECT_EQ(b[32 + 17], 0);
  EXPECT_EQ(b.substr(64, 11), std::string("QUOTENO\0\0\0\0", 11));
  EXPECT_EQ(b[64 + 16], 3);
  EXPECT_EQ(static_cast<unsigned char>(b[header - 1]), 0x0D);
  // Records: the deletion flag, blank padded values in Windows-1252, cut to width.
  EXPECT_EQ(b.substr(header, 10), " Caf\xE9  12 ");
  EXPECT_EQ(b.substr(header + 10, 10), "*long t7  ");
  EXPECT_EQ(static_cast<unsigned char>(b.back()), 0x1A);
}

TEST(DbfBytes, MergeShapedTableHasTheExpectedSizes) {
  // 122 fields whose widths make a record of 5,478 characters.
  Table t;
  for (int i = 0; i < 122; ++i) {
    // 21 fields of 254, 43 of 2 and 58 of 1 give 5334 + 86 + 58 = 5478; the deletion flag makes it
    // 5479.
    int width = i < 21 ? 254 : (i < 64 ? 2 : 1);
    t.fields.push_back({"F" + std::to_string(i), width});
  }
  t.records.push_back({false, std::vector<std::string>(122, "x")});
  EXPECT_EQ(HeaderLength(t.fields), 32u + 32u * 122u + 1u);
  EXPECT_EQ(RecordLength(t.fields), 5479u);
  std::string b = Encode(t);
  EXPECT_EQ(b.size(), 3937u + 5479u + 1u);
}

TEST(DbfBytes, RefusesBadFieldListsAndRecords) {
  struct Case {
    std::vector<Field> fields;
    std::size_t values;
    const char* message;
  } cases[] = {
      {{}, 0, "at least one field"},
      {{{"lower", 3}}, 1, "not a dBase field name"},
      {{{"ELEVENCHARS", 3}}, 1, "not a dBase field name"},
      {{{"1ST", 3}}, 1, "not a dBase field name"},
      {{{"A", 0}}, 1, "width 0"},
      {{{"A", 255}}, 1, "width 255"},
      {{{"A", 3}, {"A", 4}}, 2, "appears twice"},
      {{{"A", 3}, {"B", 4}}, 1, "has 1 values for 2 fields"},
  };
  for (const Case& c : cases) {
    Table t;
    t.fields = c.fields;
    // Except in the last case, the number of values matches the number of fields, so the field
    // list itself is what has to be refused.
    t.records.push_back({false, std::vector<std::string>(c.values, "v")});
    std::string error;
    EXPECT_EQ(Encode(t, &error), "");
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

TEST_F(DbfTest, WritesThroughATemporaryFileAndReadsBack) {
  std::string path = dir_ + "/Merge11.dbf";
  std::string error;
  ASSERT_TRUE(Write(path, TwoFields(), &error)) << error;
  EXPECT_EQ(Listing(), std::vector<std::string>{"Merge11.dbf"});
  auto t = Read(path, &error);
  ASSERT_TRUE(t) << error;
  ASSERT_EQ(t->fields.size(), 2u);
  EXPECT_EQ(t->fields[1].name, "QUOTENO");
  EXPECT_EQ(t->fields[1].width, 3);
  EXPECT_EQ(t->updated, DateFromYmd(2026, 12, 13));
  ASSERT_EQ(t->records.size(), 2u);
  EXPECT_FALSE(t->records[0].deleted);
  EXPECT_EQ(t->records[0].values, (std::vector<std::string>{"Caf\xE9", "12"}));
  EXPECT_TRUE(t->records[1].deleted);
  // The cut made on writing is permanent: "long text cut" comes back as its first six characters,
  // while the blanks that pad "7" are taken off again.
  EXPECT_EQ(t->records[1].values, (std::vector<std::string>{"long t", "7"}));
}

TEST_F(DbfTest, AFailedWriteLeavesTheEarlierTable) {
  std::string path = dir_ + "/Merge11.dbf";
  ASSERT_TRUE(Write(path, TwoFields()));
  std::string before = os::ReadFile(path).value();
  Table bad = TwoFields();
  bad.fields[0].width = 300;
  std::string error;
  EXPECT_FALSE(Write(path, bad, &error));
  EXPECT_EQ(os::ReadFile(path).value(), before);
  EXPECT_EQ(Listing(), std::vector<std::string>{"Merge11.dbf"});
}

TEST_F(DbfTest, WriterAppendsRecordByRecordToTheSameBytes) {
  Table t = TwoFields();
  std::string path = dir_ + "/private.dbf";
  Writer w;
  ASSERT_TRUE(w.Create(path, t.fields, t.updated)) << w.Error();
  for (const Record& r : t.records) ASSERT_TRUE(w.Append(r.values)) << w.Error();
  // Refused between good records and the closing: the byte comparison below also proves that it
  // added neither data nor a count to the file.
  EXPECT_FALSE(w.Append({"one value"}));
  EXPECT_NE(w.Error().find("1 values for 2 fields"), std::string::npos);
  ASSERT_TRUE(w.Close()) << w.Error();
  // The same bytes as the whole table, but for the deletion flag of record 2.
  t.records[1].deleted = false;
  EXPECT_EQ(os::ReadFile(path).value(), Encode(t));
  Writer empty;
  ASSERT_TRUE(empty.Create(dir_ + "/empty.dbf", t.fields, t.updated));
  ASSERT_TRUE(empty.Close());
  t.records.clear();
  EXPECT_EQ(os::ReadFile(dir_ + "/empty.dbf").value(), Encode(t));
  Writer nowhere;
  EXPECT_FALSE(nowhere.Create(dir_ + "/no/such/folder/x.dbf", t.fields));
  // Two values would suit the two fields, so the refusal comes from the failed Create and not from
  // the number of values.
  EXPECT_FALSE(nowhere.Append({"a", "b"}));
}

TEST(DbfRead, RefusesDamagedTables) {
  // The good table has 118 bytes. Without the last 12, 106 remain, which is the header and 9 of
  // the first record's 10 bytes; the first 40 bytes end inside the first field descriptor.
  std::string good = Encode(TwoFields());
  struct Case {
    std::string bytes;
    const char* message;
  } cases[] = {
      {"", "Not a dBase III"},
      {std::string(1, '\x30') + good.substr(1), "Not a dBase III"},
      {good.substr(0, good.size() - 12), "shorter than its record count"},
      {good.substr(0, 40), "header is damaged"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(Decode(c.bytes, &error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace tv::dbf
