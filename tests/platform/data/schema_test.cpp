#include <gtest/gtest.h>

#include "fixture.h"
#include "platform/data/schema.h"

namespace tv::data {
namespace {

using testing::PartSchema;

TEST(Schema, LooksUpLabelsInAnyCaseWithOrWithoutPrefix) {
  auto s = PartSchema();
  ASSERT_TRUE(s);
  int code = s->FindField("Code");
  ASSERT_GE(code, 0);
  EXPECT_EQ(s->FindField("PRT:Code"), code);
  EXPECT_EQ(s->FindField("prt:CODE"), code);
  EXPECT_EQ(s->FindField("code"), code);
  EXPECT_EQ(s->FindField("LBR:Code"), -1);  // another file's prefix
  EXPECT_EQ(s->FindField("Nothing"), -1);
  EXPECT_EQ(s->fields[code].label, "PRT:Code");
  EXPECT_EQ(s->FindKey("prt:codekey"), 1);
  EXPECT_EQ(s->PrimaryKey().name, "IdKey");
  EXPECT_TRUE(s->fields[s->FindField("Weight")].secret);
}

TEST(Schema, KeepsEveryByteInSomeColumn) {
  auto s = PartSchema();
  ASSERT_TRUE(s);
  std::vector<int> owners(s->size, 0);
  for (const auto& f : s->fields)
    if (f.storage != Storage::None)
      for (std::uint32_t b = f.offset; b < f.offset + f.size; ++b) ++owners[b];
  for (std::uint32_t b = 0; b < s->size; ++b) EXPECT_EQ(owners[b], 1) << "byte " << b;
  // The overlay reads the bytes of Code and has no column of its own.
  const auto& head = s->fields[s->FindField("CodeHead")];
  EXPECT_EQ(head.storage, Storage::None);
  EXPECT_TRUE(head.columns.empty());
  // The two bytes between the nameless range and Tags became a range of their own.
  bool gap = false;
  for (const auto& f : s->fields)
    if (f.added && f.offset == 78 && f.size == 2) gap = true;
  EXPECT_TRUE(gap);
  const auto& tags = s->fields[s->FindField("Tags")];
  EXPECT_EQ(tags.columns, (std::vector<std::string>{"Tags_1", "Tags_2", "Tags_3"}));
  EXPECT_EQ(s->fields[s->FindField("Big")].storage, Storage::DecimalText);
  EXPECT_EQ(s->fields[s->FindField("Price")].storage, Storage::ScaledInt);
}

TEST(Schema, RejectsBrokenSchemasWithAReason) {
  struct Case {
    const char* json;
    const char* expect;  // part of the error text
  };
  const Case cases[] = {
      {"not json", "JSON"},
      {R"({"file":"X","prefix":"X","size":4,"fields":[{"name":"A","type":"WORD","offset":0,"size":4}],"keys":[]})",
       "unknown type"},
      {R"({"file":"X","prefix":"X","size":4,"fields":[{"name":"A","type":"LONG","offset":2,"size":4}],
          "keys":[{"name":"K","components":[{"field":"A"}],"unique":true}]})",
       "beyond"},
      {R"({"file":"X","prefix":"X","size":4,"fields":[{"name":"A","type":"LONG","offset":0,"size":2}],
          "keys":[{"name":"K","components":[{"field":"A"}],"unique":true}]})",
       "takes 4 bytes"},
      {R"({"file":"X","prefix":"X","size":4,"fields":[{"name":"A","type":"LONG","offset":0,"size":4}],
          "keys":[{"name":"K","components":[{"field":"B"}],"unique":true}]})",
       "no field B"},
      {R"({"file":"X","prefix":"X","size":4,"fields":[{"name":"A","type":"LONG","offset":0,"size":4}],"keys":[]})",
       "no unique key"},
      {R"({"file":"X","prefix":"X","size":4,"fields":[{"name":"A","type":"LONG","offset":"zero","size":4}]})",
       "X"},
  };
  for (const auto& c : cases) {
    std::string err;
    auto s = LoadSchemaJson(c.json, err);
    EXPECT_FALSE(s) << c.json;
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
  }
}

TEST(Schema, AliasSharesTheTableUnderItsOwnPrefix) {
  auto s = PartSchema();
  ASSERT_TRUE(s);
  auto a = MakeAlias(*s, "PARTALIAS", "PRA");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->table, "PART");
  EXPECT_EQ(a->FindField("PRA:Code"), s->FindField("Code"));
  EXPECT_EQ(a->FindField("PRT:Code"), -1);
  EXPECT_EQ(a->fields[a->FindField("Code")].label, "PRA:Code");
}

TEST(Schema, DdlQuotesNamesAndHonoursCaseAndOrder) {
  auto s = PartSchema();
  ASSERT_TRUE(s);
  EXPECT_NE(CreateIndexSql(*s, s->FindKey("CodeKey")).find("\"Code\" COLLATE NOCASE"), std::string::npos);
  auto grp = CreateIndexSql(*s, s->FindKey("GrpPriceKey"));
  EXPECT_NE(grp.find("\"Grp\", \"Price\" DESC"), std::string::npos) << grp;
  EXPECT_NE(CreateIndexSql(*s, 0).find("UNIQUE"), std::string::npos);
  EXPECT_EQ(QuoteIdent("a\"b"), "\"a\"\"b\"");
}

}  // namespace
}  // namespace tv::data
