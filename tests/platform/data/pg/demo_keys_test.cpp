// The demo database on both drivers: copied to the server, every key of every
// table walks the same rows, byte for byte, in the same order, both ways.
#include <unistd.h>

#include <filesystem>
#include <vector>

#include <gtest/gtest.h>

#include "modules/dictionary/dictionary.h"
#include "platform/data/file.h"
#include "platform/data/pg/copy.h"
#include "platform/data/pg/table.h"
#include "tests/platform/data/pg/cluster.h"

namespace tv::data::pg {
namespace {

using testing::Cluster;

TEST(PgDemo, EveryKeyOfEveryTableWalksAsOnTheEmbeddedDatabase) {
  TV_NEED_CLUSTER();
  auto dir = std::filesystem::temp_directory_path() / ("tv_pg_demo_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  auto made = dictionary::CreateDemoDatabase(dir / "tolvan.db");
  ASSERT_TRUE(made.ok) << made.message;
  Status st;
  std::shared_ptr<Database> db = Database::Open(dir / "tolvan.db", Database::Mode::OpenExisting, st);
  ASSERT_TRUE(db) << st.message;

  auto conn = Connection::Open(Cluster::FreshDatabase("demo_keys"), st);
  ASSERT_TRUE(conn) << st.message;
  std::vector<std::shared_ptr<const Schema>> schemas;
  for (std::size_t i = 0; i < dictionary::Files().size(); ++i) schemas.push_back(dictionary::SchemaOf(i));
  std::int64_t copied = 0;
  st = CopyToServer(db, *conn, schemas, false, &copied);
  ASSERT_TRUE(st.ok()) << st.message;
  EXPECT_GT(copied, 100);

  std::size_t walks = 0;
  for (const auto& s : schemas) {
    if (!s->alias_of.empty()) continue;
    Table table(*conn, s);
    ASSERT_TRUE(table.Check().ok()) << s->file;
    std::vector<std::byte> buf(s->size), server_buf(s->size);
    File file(s, buf);
    ASSERT_TRUE(file.Open(db).ok()) << s->file;
    for (std::size_t k = 0; k < s->keys.size(); ++k)
      for (bool backward : {false, true}) {
        std::vector<std::vector<std::byte>> expected;
        ASSERT_TRUE(file.Set(static_cast<int>(k)).ok());
        while ((backward ? file.Previous() : file.Next()).ok()) expected.push_back(buf);
        std::size_t at = 0;
        bool same = true;
        st = table.Walk(static_cast<int>(k), backward, server_buf, [&](std::int64_t) {
          if (at >= expected.size() || expected[at] != server_buf) {
            ADD_FAILURE() << s->file << " key " << s->keys[k].name << (backward ? " backward" : "") << ": row " << at
                          << " differs";
            same = false;
            return false;
          }
          ++at;
          return true;
        });
        ASSERT_TRUE(st.ok()) << st.message;
        ASSERT_TRUE(same);
        ASSERT_EQ(at, expected.size()) << s->file << " key " << s->keys[k].name;
        ++walks;
      }
  }
  EXPECT_GT(walks, 100u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tv::data::pg
