// A run of documents on the server reads them a window at a time, with what
// each window's documents and lines name (DocumentsAhead), and asks for the
// next window while it prints the one it has: the next window's documents
// and lines first, then, once they are in, the records they name. A run that
// reaches the next window finds all of it asked, and reads every document,
// line and named record as the server holds them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "library/documents/document_row_cache.h"
#include "platform/classlib/file_manager.h"
#include "platform/data/database.h"
#include "platform/data/fetch_memo.h"
#include "platform/data/file.h"
#include "platform/data/pg/connection.h"
#include "tests/platform/data/pg/cluster.h"

namespace tv::data::pg {
namespace document_windows {
namespace {

using testing::Cluster;

constexpr const char* kDocJson = R"({
  "file": "DOC", "prefix": "DOC", "alias_of": null, "layout": "given", "size": 8,
  "fields": [
    {"name": "Id", "type": "LONG", "offset": 0, "size": 4},
    {"name": "TownId", "type": "LONG", "offset": 4, "size": 4}
  ],
  "keys": [{"name": "IdKey", "components": [{"field": "Id"}], "unique": true, "primary": true}]
})";

constexpr const char* kLineJson = R"({
  "file": "LINE", "prefix": "LIN", "alias_of": null, "layout": "given", "size": 16,
  "fields": [
    {"name": "DocId", "type": "LONG", "offset": 0, "size": 4},
    {"name": "Seq", "type": "LONG", "offset": 4, "size": 4},
    {"name": "TownId", "type": "LONG", "offset": 8, "size": 4},
    {"name": "Id", "type": "LONG", "offset": 12, "size": 4}
  ],
  "keys": [
    {"name": "DocSeqKey", "components": [{"field": "DocId"}, {"field": "Seq"}], "unique": true, "primary": true},
    {"name": "IdKey", "components": [{"field": "Id"}], "unique": true}
  ]
})";

// Towns the documents name, and places their lines name: two tables of the
// same shape (one statement holds one answer sent ahead at a time, so the
// two sets come from tables of their own).
std::string NamesJson(const char* file, const char* prefix) {
  return std::string(R"({"file": ")") + file + R"(", "prefix": ")" + prefix + R"(", "alias_of": null,
  "layout": "given", "size": 25,
  "fields": [
    {"name": "Id", "type": "LONG", "offset": 0, "size": 4},
    {"name": "Name", "type": "CSTRING", "offset": 4, "size": 21}
  ],
  "keys": [{"name": "IdKey", "components": [{"field": "Id"}], "unique": true, "primary": true}]
})";
}

// The run's connection, as the thread's database is to a file manager.
std::shared_ptr<Database> g_db;
std::shared_ptr<Database> Connect(Status&) { return g_db; }

// 600 documents: three windows of 250, 250 and 100. Document i names town
// 1000 + i and has two lines, each naming a place of its own (5000 + 2i + s).
constexpr int kDocuments = 600;
int DocTown(int i) { return 1000 + i; }
int LineTown(int i, int seq) { return 5000 + 2 * i + seq; }
std::string TownName(int id) { return "town " + std::to_string(id); }

struct Managed {
  explicit Managed(const std::string& json) {
    std::string error;
    schema = LoadSchemaJson(json, error);
    EXPECT_TRUE(schema) << error;
    buffer.assign(schema->size, std::byte{0});
    fm = std::make_unique<classlib::FileManager>(schema->file, schema, buffer, &Connect);
  }
  std::shared_ptr<const Schema> schema;
  std::vector<std::byte> buffer;
  std::unique_ptr<classlib::FileManager> fm;
};

TEST(DocumentWindows, TheNextWindowIsAskedWhileThisOnePrintsAndReadsWhatTheServerHolds) {
  TV_NEED_CLUSTER();
  Status st;
  g_db = Database::Connect(Cluster::FreshDatabase("document_windows"), Database::Mode::Create, st);
  ASSERT_TRUE(g_db) << st.message;
  Managed docs(kDocJson), lines(kLineJson), towns(NamesJson("TOWN", "TWN")),
      places(NamesJson("PLACE", "PLC"));
  for (Managed* m : {&docs, &lines, &towns, &places}) ASSERT_EQ(m->fm->Open(), 0);
  File& doc = docs.fm->File();
  File& line = lines.fm->File();
  File& town = towns.fm->File();
  File& place = places.fm->File();
  std::vector<std::int32_t> ids;
  const auto add = [&](File& f, int id) {
    f.Clear();
    f.Field("Id").Set(Value(id));
    f.Field("Name").Set(Value(TownName(id)));
    ASSERT_TRUE(f.Insert().ok());
  };
  ASSERT_TRUE(g_db->Begin(std::chrono::seconds(10)).ok());
  for (int i = 0; i < kDocuments; ++i) {
    ids.push_back(i + 1);
    doc.Clear();
    doc.Field("Id").Set(Value(i + 1));
    doc.Field("TownId").Set(Value(DocTown(i)));
    ASSERT_TRUE(doc.Insert().ok());
    add(town, DocTown(i));
    for (int seq = 0; seq < 2; ++seq) {
      line.Clear();
      line.Field("DocId").Set(Value(i + 1));
      line.Field("Seq").Set(Value(seq));
      line.Field("TownId").Set(Value(LineTown(i, seq)));
      line.Field("Id").Set(Value(2 * i + seq + 1));
      ASSERT_TRUE(line.Insert().ok());
      add(place, LineTown(i, seq));
    }
  }
  ASSERT_TRUE(g_db->Commit().ok());

  const int doc_key = docs.schema->FindKey("IdKey");
  const int line_key = lines.schema->FindKey("DocSeqKey");
  const int town_key = towns.schema->FindKey("IdKey");
  FetchMemo* memo = g_db->fetch_memo();
  ASSERT_TRUE(memo);
  memo->Hold();
  {
    lib::DocumentsAhead ahead;
    ahead.Set(ids);
    // A kind's window reads: the documents' lines, the towns the documents
    // name, and the places their lines name.
    ahead.SetWindowReads([&](const lib::WindowDocuments& window) {
      lib::WalksAhead(*lines.fm, line_key, window.ids(), lines.schema->FindKey("IdKey"));
      lib::FetchesAhead(*towns.fm, town_key, window.Numbers("DOC:TownId"));
      lib::FetchesAhead(*places.fm, town_key,
                        lib::WalkNumbers(*lines.fm, line_key, window.ids(), "LIN:TownId"));
    });
    const auto exchanges = [] { return g_db->server()->Exchanges(); };
    const auto name = [&](File& f, int id) {
      f.Clear();
      const Value key(id);
      return f.Fetch(town_key, {&key, 1}).ok() ? std::string(f.Field("Name").Get().ToString()) : "?";
    };
    std::vector<std::int64_t> cost;
    for (int i = 0; i < kDocuments; ++i) {
      SCOPED_TRACE(i);
      const std::int64_t before = exchanges();
      ahead.Before(*docs.fm, doc_key, ids[static_cast<std::size_t>(i)], nullptr);
      doc.Clear();
      const Value id(i + 1);
      ASSERT_TRUE(doc.Fetch(doc_key, {&id, 1}).ok());
      EXPECT_EQ(name(town, static_cast<int>(doc.Field("TownId").Get().ToLong())), TownName(DocTown(i)));
      line.Clear();
      line.Field("DocId").Set(Value(i + 1));
      ASSERT_TRUE(line.SetFrom(line_key).ok());
      int seq = 0;
      while (line.Next().ok() && line.Field("DocId").Get().ToLong() == i + 1) {
        EXPECT_EQ(name(place, static_cast<int>(line.Field("TownId").Get().ToLong())),
                  TownName(LineTown(i, seq)));
        ++seq;
      }
      EXPECT_EQ(seq, 2);
      cost.push_back(exchanges() - before);
    }
    // The first window is asked as it starts, as those after it are asked
    // ahead: its documents and lines in one exchange, what they name in
    // another (each statement prepared as it is sent), with the check of
    // the window's own file of the documents, not a statement an exchange;
    // its other documents wait on nothing, but for the two that ask for
    // the next window.
    EXPECT_LE(cost[0], 3);
    std::int64_t rest = 0;
    for (std::size_t i = 1; i < 250; ++i) {
      EXPECT_LE(cost[i], 1) << "document " << i;
      rest += cost[i];
    }
    EXPECT_LE(rest, 2);
    // Each window after the first was asked
    // before the run reached it: once for its documents and lines, once for
    // what they name, and no document waits on more than one exchange.
    for (std::size_t from = 250; from < cost.size(); from += 250) {
      SCOPED_TRACE(from);
      std::int64_t window = 0;
      for (std::size_t i = from; i < std::min(cost.size(), from + 250); ++i) {
        EXPECT_LE(cost[i], 1) << "document " << i;
        window += cost[i];
      }
      EXPECT_LE(window, 3);
    }
  }
  memo->Release();
  for (Managed* m : {&docs, &lines, &towns, &places}) m->fm->Close();
  g_db.reset();
}

}  // namespace
}  // namespace document_windows
}  // namespace tv::data::pg
