// The schemas a run builds from the generated tables are the schemas the
// schema files describe: every field, group, key and derived column as the
// files' own text gives them when parsed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "modules/dictionary/registry.h"
#include "platform/data/schema.h"

namespace tv::dictionary {
namespace {

// Binary mode keeps the bytes as they are, with no line-end translation. A file that cannot be
// opened gives an empty text, not an error.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The schema parsed from the text is the measure and the one built from the tables is judged by
// it. A failed ASSERT in here leaves only this function, so the caller goes on to compare the next
// file.
void ExpectSameSchema(const data::Schema& want, const data::Schema& got) {
  SCOPED_TRACE(want.file);
  EXPECT_EQ(got.file, want.file);
  EXPECT_EQ(got.prefix, want.prefix);
  EXPECT_EQ(got.table, want.table);
  EXPECT_EQ(got.alias_of, want.alias_of);
  EXPECT_EQ(got.given_layout, want.given_layout);
  EXPECT_EQ(got.size, want.size);
  EXPECT_EQ(got.bound, want.bound);
  EXPECT_EQ(got.PrimaryKeyIndex(), want.PrimaryKeyIndex());
  ASSERT_EQ(got.fields.size(), want.fields.size());
  for (std::size_t i = 0; i < want.fields.size(); ++i) {
    const auto& w = want.fields[i];
    const auto& g = got.fields[i];
    // A stretch of the record without a label is named in the failure message by its offset.
    SCOPED_TRACE(w.label.empty() ? "range at " + std::to_string(w.offset) : w.label);
    EXPECT_EQ(g.name, w.name);
    EXPECT_EQ(g.label, w.label);
    EXPECT_EQ(g.type, w.type);
    EXPECT_EQ(g.offset, w.offset);
    EXPECT_EQ(g.size, w.size);
    EXPECT_EQ(g.digits, w.digits);
    EXPECT_EQ(g.places, w.places);
    EXPECT_EQ(g.dim, w.dim);
    EXPECT_EQ(g.picture, w.picture);
    EXPECT_EQ(g.prompt, w.prompt);
    EXPECT_EQ(g.choices, w.choices);
    EXPECT_EQ(g.secret, w.secret);
    EXPECT_EQ(g.offered, w.offered);
    EXPECT_EQ(g.added, w.added);
    EXPECT_EQ(g.group, w.group);
    // Members are field indexes, so they agree only when both schemas hold their fields in the
    // same order.
    EXPECT_EQ(g.members, w.members);
    EXPECT_EQ(g.storage, w.storage);
    EXPECT_EQ(g.columns, w.columns);
    EXPECT_EQ(g.sql_name, w.sql_name);
  }
  ASSERT_EQ(got.keys.size(), want.keys.size());
  for (std::size_t k = 0; k < want.keys.size(); ++k) {
    const auto& w = want.keys[k];
    const auto& g = got.keys[k];
    SCOPED_TRACE(w.label);
    EXPECT_EQ(g.name, w.name);
    EXPECT_EQ(g.label, w.label);
    EXPECT_EQ(g.unique, w.unique);
    EXPECT_EQ(g.primary, w.primary);
    EXPECT_EQ(g.autonumber, w.autonumber);
    EXPECT_EQ(g.inferred, w.inferred);
    // The number of components must agree before they are compared one by one, or the loop could
    // index past the shorter list.
    ASSERT_EQ(g.components.size(), w.components.size());
    for (std::size_t c = 0; c < w.components.size(); ++c) {
      EXPECT_EQ(g.components[c].field, w.components[c].field);
      EXPECT_EQ(g.components[c].descending, w.components[c].descending);
      EXPECT_EQ(g.components[c].nocase, w.components[c].nocase);
    }
  }
}

TEST(SchemaTables, EveryFileBuildsTheSchemaItsTextDescribes) {
  // The schema texts are read from the source tree, so the test fails at once when this variable
  // is not set.
  const char* source = std::getenv("TOLVAN_SOURCE_DIR");
  ASSERT_TRUE(source);
  const auto folder = std::filesystem::path(source) / "modules" / "dictionary" / "schema";
  // Base files first: an alias is the base file's schema under its own name.
  std::vector<std::shared_ptr<const data::Schema>> parsed(Files().size());
  std::vector<std::size_t> aliases;
  std::size_t read = 0;
  // The folder is walked in no defined order, so each result is stored at the file's index in the
  // registry.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() != ".json") continue;
    ++read;
    std::string error;
    auto schema = data::LoadSchemaJson(ReadText(entry.path()), error);
    std::string file = entry.path().stem().string();
    // A double underscore in a file name stands for "::", so "A__B.json" is looked up as "A::B".
    // Each pass replaces one pair and the replacement holds no underscore, so the loop ends.
    for (std::size_t at; (at = file.find("__")) != std::string::npos;) file.replace(at, 2, "::");
    int index = FindFile(file);
    ASSERT_GE(index, 0) << entry.path();
    // An alias is set aside by index, and the result of parsing its own text is not used: its base
    // may not have been read yet.
    if (!Files()[static_cast<std::size_t>(index)].alias_of.empty()) {
      aliases.push_back(static_cast<std::size_t>(index));
      continue;
    }
    ASSERT_TRUE(schema) << entry.path() << ": " << error;
    parsed[static_cast<std::size_t>(index)] = schema;
  }
  // The number of texts must equal the number of registered files, so a file registered without a
  // text is noticed.
  EXPECT_EQ(read, Files().size());
  for (std::size_t alias : aliases) {
    const FileInfo& info = Files()[alias];
    int base = FindFile(info.alias_of);
    ASSERT_GE(base, 0) << info.file;
    ASSERT_TRUE(parsed[static_cast<std::size_t>(base)]) << info.alias_of;
    // By now every base has been read, and the alias is made from the parsed base with its own
    // file name and prefix.
    parsed[alias] = data::MakeAlias(*parsed[static_cast<std::size_t>(base)], info.file, info.prefix);
  }
  for (std::size_t i = 0; i < Files().size(); ++i) {
    // An empty place here means that no text led to this file, which the count alone would miss if
    // two texts had led to the same one.
    ASSERT_TRUE(parsed[i]) << Files()[i].file;
    const auto& built = SchemaOf(i);
    ASSERT_TRUE(built) << Files()[i].file;
    ExpectSameSchema(*parsed[i], *built);
  }
}

// A text with quotes, backslashes, a question mark and letters beyond ASCII
// comes out of the tables byte for byte, and a group sits among the fields
// where its offset puts it.
TEST(SchemaTables, BuildsTextsGroupsAndKeysFromThePool) {
  // The specs name their texts by byte offset into this pool, each text ending in a zero byte:
  // Code at 1, Say at 6, Caf\303\251 at 22, Block at 28, CodeKey at 34, T at 42 and TT at 44. The
  // accented letter takes two bytes, so a change to any text moves all offsets after it.
  static constexpr char kPool[] = "\0Code\0Say \"hi\" \\ ok??\0Caf\303\251\0Block\0CodeKey\0T\0TT";
  // The long fills bytes 0 to 3. The group and the string both start at 4 and are six bytes long,
  // which gives the record size of 10; the group stands before the field it covers.
  const data::FieldSpec fields[] = {
      {1, 0, 6, 0, 0, 0, 4, 0, data::FieldType::Long, 0, 0, data::FieldSpec::kOffered},
      {28, 0, 0, 0, 0, 4, 6, 0, data::FieldType::Raw, 0, 0, data::FieldSpec::kGroup},
      {22, 0, 22, 0, 0, 4, 6, 0, data::FieldType::String, 0, 0, data::FieldSpec::kOffered},
  };
  const data::KeyComponentSpec components[] = {{0, data::KeyComponentSpec::kDescending}};
  const data::KeySpec keys[] = {{34, 0, 1, data::KeySpec::kUnique}};
  data::SchemaSpec spec;
  spec.pool = kPool;
  spec.file = 42;
  spec.prefix = 44;
  spec.size = 10;
  spec.fields = fields;
  spec.keys = keys;
  spec.components = components;
  std::string error;
  auto s = data::BuildSchema(spec, error);
  ASSERT_TRUE(s) << error;
  EXPECT_EQ(s->file, "T");
  // No table name was given in the spec, so the table takes the file's name.
  EXPECT_EQ(s->table, "T");
  ASSERT_EQ(s->fields.size(), 3u);
  EXPECT_EQ(s->fields[0].prompt, "Say \"hi\" \\ ok??");
  EXPECT_EQ(s->fields[2].prompt, "Caf\303\251");
  EXPECT_EQ(s->fields[2].label, "TT:Caf\303\251");
  // The column is derived from the field's name, with the letter beyond ASCII kept.
  EXPECT_EQ(s->fields[2].columns, (std::vector<std::string>{"Caf\303\251"}));
  EXPECT_TRUE(s->fields[1].group);
  EXPECT_FALSE(s->fields[1].offered);
  // The group's only member is field 2, the string lying in the same bytes.
  EXPECT_EQ(s->fields[1].members, (std::vector<std::uint16_t>{2}));
  ASSERT_EQ(s->keys.size(), 1u);
  EXPECT_EQ(s->keys[0].label, "TT:CodeKey");
  EXPECT_TRUE(s->keys[0].components[0].descending);
  // The spec marks this key unique but not primary; as the only key, it is made the primary one.
  EXPECT_TRUE(s->keys[0].primary);
}

}  // namespace
}  // namespace tv::dictionary
