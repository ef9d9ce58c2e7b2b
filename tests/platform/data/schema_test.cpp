/*
 * Checks what a JSON record description turns into: fields with labels, storage and columns, keys,
 * groups, and the SQL made from them. The fixture's part schema serves the tests of lookup, byte
 * coverage, aliases and SQL, while the others load JSON of their own through LoadSchemaJson, which
 * gives null and an error text when it refuses. FindField answers with an index into fields, or -1
 * for a miss, and many checks go on from that index.
 */
#include "platform/data/schema.h"

#include <gtest/gtest.h>

#include "fixture.h"

namespace tv::data {
namespace {

using testing::PartSchema;

TEST(Schema, LooksUpLabelsInAnyCaseWithOrWithoutPrefix) {
  auto s = PartSchema();
  ASSERT_TRUE(s);
  int code = s->FindField("Code");
  // Asserted, not just expected, because code indexes fields further down and a miss is -1.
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

// Counts, for every byte of the record, the stored fields that cover it. A count of 0 would be a
// byte lost on the way to the table, a count of 2 a byte kept in two columns that could come to
// disagree.
TEST(Schema, KeepsEveryByteInSomeColumn) {
  auto s = PartSchema();
  ASSERT_TRUE(s);
  std::vector<int> owners(s->size, 0);
  // Fields without storage are skipped: an overlay lies on bytes another field already owns and
  // would count them twice.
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
  // Bytes 78 and 79 belong to no declared field, so the loader must add one of exactly that offset
  // and size and mark it as added.
  for (const auto& f : s->fields)
    if (f.added && f.offset == 78 && f.size == 2) gap = true;
  EXPECT_TRUE(gap);
  const auto& tags = s->fields[s->FindField("Tags")];
  // An array field becomes one column per element, numbered from 1.
  EXPECT_EQ(tags.columns, (std::vector<std::string>{"Tags_1", "Tags_2", "Tags_3"}));
  EXPECT_EQ(s->fields[s->FindField("Big")].storage, Storage::DecimalText);
  EXPECT_EQ(s->fields[s->FindField("Price")].storage, Storage::ScaledInt);
}

// Each case must give no schema and an error containing the expected words, so a description
// refused for some other reason fails the test too.
TEST(Schema, RejectsBrokenSchemasWithAReason) {
  struct Case {
    const char* json;
    const char* expect;  // part of the error text
  };
  // The ends are worked out as offset plus size: a LONG at 2 takes bytes up to 6 in a record of 4,
  // and so does the group at 2. The WORD case has no keys either, so it also fixes that the
  // unknown type is reported ahead of the missing unique key. A and a clash because lookups ignore
  // case. The offset given as text is only required to produce an error that has the file's name
  // in it.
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
      {R"({"file":"X","prefix":"X","size":4,"bound":8,"fields":[{"name":"A","type":"LONG","offset":0,"size":4}],
          "keys":[{"name":"K","components":[{"field":"A"}],"unique":true}]})",
       "exceeds the record size"},
      {R"({"file":"X","prefix":"X","size":8,"fields":[{"name":"A","type":"LONG","offset":0,"size":4},
          {"name":"a","type":"LONG","offset":4,"size":4}],
          "keys":[{"name":"K","components":[{"field":"A"}],"unique":true}]})",
       "two fields are named"},
      {R"({"file":"X","prefix":"X","size":4,"fields":[{"name":"A","type":"LONG","offset":0,"size":4}],
          "groups":[{"name":"G","offset":2,"size":4}],
          "keys":[{"name":"K","components":[{"field":"A"}],"unique":true}]})",
       "beyond"},
      {R"({"file":"X","prefix":"X","size":4,"fields":[{"name":"A","type":"LONG","offset":0,"size":4}],
          "groups":[{"name":"G","offset":0,"size":4}],
          "keys":[{"name":"K","components":[{"field":"G"}],"unique":true}]})",
       "cannot be a key component"},
      // Texts are held in Windows-1252: one that has no form there is refused.
      {R"({"file":"X","prefix":"X","size":4,"fields":[{"name":"A","type":"LONG","offset":0,"size":4,
          "picture":"@n~\u4e00~4"}],"keys":[{"name":"K","components":[{"field":"A"}],"unique":true}]})",
       "outside Windows-1252"},
  };
  for (const auto& c : cases) {
    std::string err;
    auto s = LoadSchemaJson(c.json, err);
    EXPECT_FALSE(s) << c.json;
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
  }
}

// A picture's currency sign is held as the records' code page holds it.
TEST(Schema, TextsAreHeldInTheRecordsCodePage) {
  // The JSON escape is code point U+00A3, which Windows-1252 holds as the single byte A3; UTF-8
  // would take two, C2 A3.
  std::string err;
  auto s = LoadSchemaJson(R"({"file":"X","prefix":"X","size":4,"fields":[{"name":"A","type":"LONG","offset":0,
      "size":4,"picture":"@n~\u00a3~4"}],"keys":[{"name":"K","components":[{"field":"A"}],"unique":true}]})",
                          err);
  ASSERT_TRUE(s) << err;
  // The hex escape in the literal ends at the tilde, which is no hex digit; a digit or a letter
  // from A to F straight after it would be taken into the escape.
  EXPECT_EQ(s->fields[0].picture, "@n~\xA3~4");
}

// A group reads its members' bytes and is no column; fields past the fixed
// layout are columns like the others; the offered mark never covers a secret.
TEST(Schema, GroupsExtensionsAndOfferedMarks) {
  // The fixed layout ends at byte 12, where Post ends (9 + 3); Extra and Token lie past it.
  // AddressGroup spans bytes 4 to 11, exactly Town and Post, while Heading has no bytes at all.
  constexpr const char* kJson = R"({
    "file": "BOX", "prefix": "BOX", "layout": "given", "size": 20, "bound": 12,
    "fields": [
      {"name": "Id", "type": "LONG", "offset": 0, "size": 4},
      {"name": "Town", "type": "CSTRING", "offset": 4, "size": 5},
      {"name": "Post", "type": "CSTRING", "offset": 9, "size": 3, "offered": false},
      {"name": "Extra", "type": "LONG", "offset": 12, "size": 4},
      {"name": "Token", "type": "CSTRING", "offset": 16, "size": 4, "secret": true, "offered": true}
    ],
    "groups": [{"name": "AddressGroup", "offset": 4, "size": 8}, {"name": "Heading", "offset": 12, "size": 0, "offered": true}],
    "keys": [{"name": "IdKey", "components": [{"field": "Id"}], "unique": true},
             {"name": "ExtraKey", "components": [{"field": "Extra"}]}]
  })";
  std::string err;
  auto s = LoadSchemaJson(kJson, err);
  ASSERT_TRUE(s) << err;
  EXPECT_EQ(s->bound, 12u);
  EXPECT_EQ(s->size, 20u);
  int g = s->FindField("BOX:AddressGroup");
  ASSERT_GE(g, 0);
  const auto& group = s->fields[static_cast<std::size_t>(g)];
  EXPECT_TRUE(group.group);
  EXPECT_EQ(group.storage, Storage::None);
  EXPECT_TRUE(group.columns.empty());
  // Asserted because the next two lines index both members.
  ASSERT_EQ(group.members.size(), 2u);
  EXPECT_EQ(s->fields[group.members[0]].name, "Town");
  EXPECT_EQ(s->fields[group.members[1]].name, "Post");
  // Declared ahead of its first member, as a record declares it.
  EXPECT_EQ(g + 1, s->FindField("Town"));
  // Heading starts where Extra does, but with size 0 it must not take Extra in as a member.
  EXPECT_TRUE(s->fields[static_cast<std::size_t>(s->FindField("Heading"))].members.empty());
  EXPECT_EQ(s->fields[static_cast<std::size_t>(s->FindField("Extra"))].columns,
            std::vector<std::string>{"Extra"});
  std::vector<std::string> offered;
  for (int i : s->OfferedFields()) offered.push_back(s->fields[static_cast<std::size_t>(i)].name);
  // Post is left out by its own mark, Token because it is secret even though it is marked offered,
  // and AddressGroup because a group is offered only when marked, as Heading is. The order is that
  // of the record: Heading stands ahead of Extra, the field at its offset.
  EXPECT_EQ(offered, (std::vector<std::string>{"Id", "Town", "Heading", "Extra"}));
  // Without a stated end the whole record is the fixed layout.
  EXPECT_EQ(PartSchema()->bound, PartSchema()->size);
}

TEST(Schema, AliasSharesTheTableUnderItsOwnPrefix) {
  auto s = PartSchema();
  ASSERT_TRUE(s);
  auto a = MakeAlias(*s, "PARTALIAS", "PRA");
  ASSERT_TRUE(a);
  EXPECT_EQ(a->table, "PART");
  // An alias keeps the positions of the fields, so an index found in one schema fits the other;
  // only the prefix changes, and the old one no longer matches.
  EXPECT_EQ(a->FindField("PRA:Code"), s->FindField("Code"));
  EXPECT_EQ(a->FindField("PRT:Code"), -1);
  EXPECT_EQ(a->fields[a->FindField("Code")].label, "PRA:Code");
}

TEST(Schema, DdlQuotesNamesAndHonoursCaseAndOrder) {
  auto s = PartSchema();
  ASSERT_TRUE(s);
  // The SQL is searched for the part that matters, which leaves the rest of the statement free to
  // change.
  EXPECT_NE(CreateIndexSql(*s, s->FindKey("CodeKey")).find("\"Code\" COLLATE NOCASE"), std::string::npos);
  auto grp = CreateIndexSql(*s, s->FindKey("GrpPriceKey"));
  // Both the order of the components and the direction of each count: Grp comes first and
  // ascending, Price second and descending.
  EXPECT_NE(grp.find("\"Grp\", \"Price\" DESC"), std::string::npos) << grp;
  EXPECT_NE(CreateIndexSql(*s, 0).find("UNIQUE"), std::string::npos);
  // A quote inside a name is doubled; left single, it would end the name early.
  EXPECT_EQ(QuoteIdent("a\"b"), "\"a\"\"b\"");
}

}  // namespace
}  // namespace tv::data
