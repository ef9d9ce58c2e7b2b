// The demo database on both drivers: copied to the server, every key of every
// table walks the same rows, byte for byte, in the same order, both ways.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "modules/dictionary/dictionary.h"
#include "platform/data/copy_to_server.h"
#include "platform/data/file.h"
#include "platform/data/pg/table.h"
#include "tests/platform/data/pg/cluster.h"

namespace tv::data::pg {
namespace {

using testing::Cluster;

TEST(PgDemo, EveryKeyOfEveryTableWalksAsOnTheEmbeddedDatabase) {
  TV_NEED_CLUSTER();
  // The process id keeps test processes running at once out of each other's folder; the removal
  // that follows clears what an earlier process with the same id may have left.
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
  // Aliases go into the list too; the walks below pass over them.
  for (std::size_t i = 0; i < dictionary::Files().size(); ++i) schemas.push_back(dictionary::SchemaOf(i));
  std::int64_t copied = 0;
  st = CopyToServer(db, *conn, schemas, false, &copied);
  ASSERT_TRUE(st.ok()) << st.message;
  // A copy that moved next to nothing would let the comparisons below agree on empty tables.
  EXPECT_GT(copied, 100);

  // The server through the data layer's own files, as reports read it.
  std::shared_ptr<Database> server =
      Database::Connect(Cluster::Url("demo_keys"), Database::Mode::OpenExisting, st);
  ASSERT_TRUE(server) << st.message;
  ASSERT_TRUE(server->IsServer());

  // Each step overwrites the file's one record buffer, so the bytes are copied out before the
  // next. The loop ends on any status that is not ok, an error as well as the end of the rows, so
  // the caller has to look at the status afterwards.
  auto rows_of = [](File& f, std::span<std::byte> buf, bool backward) {
    std::vector<std::vector<std::byte>> rows;
    while ((backward ? f.Previous() : f.Next()).ok()) rows.emplace_back(buf.begin(), buf.end());
    return rows;
  };
  std::size_t walks = 0;
  for (const auto& s : schemas) {
    if (!s->alias_of.empty()) continue;
    // One buffer for each file: with a shared one, a row read from the server would overwrite the
    // row read from the database file.
    std::vector<std::byte> buf(s->size), server_buf(s->size);
    File file(s, buf), on_server(s, server_buf);
    ASSERT_TRUE(file.Open(db).ok()) << s->file;
    ASSERT_TRUE(on_server.Open(server).ok()) << s->file << ": " << on_server.LastStatus().message;
    EXPECT_EQ(on_server.Records(), file.Records()) << s->file;
    for (std::size_t k = 0; k < s->keys.size(); ++k)
      for (bool backward : {false, true}) {
        // Set again before each direction, since the walk before it has run both files to their
        // end.
        ASSERT_TRUE(file.Set(static_cast<int>(k)).ok());
        ASSERT_TRUE(on_server.Set(static_cast<int>(k)).ok());
        auto expected = rows_of(file, buf, backward);
        auto got = rows_of(on_server, server_buf, backward);
        // NotAvailable is the plain end of the rows; any other code means the server's walk broke
        // off.
        EXPECT_EQ(on_server.LastStatus().code, Err::NotAvailable) << on_server.LastStatus().message;
        // The sizes must agree first, as the loop below indexes both lists by the same number.
        ASSERT_EQ(got.size(), expected.size()) << s->file << " key " << s->keys[k].name;
        for (std::size_t i = 0; i < got.size(); ++i)
          ASSERT_TRUE(got[i] == expected[i]) << s->file << " key " << s->keys[k].name
                                             << (backward ? " backward" : "") << ": row " << i << " differs";
        ++walks;
      }
    // A scan sorted first by a text field upper-cased (the runtime's order
    // of texts), then by the primary key.
    for (std::size_t fi = 0; fi < s->fields.size(); ++fi) {
      if (s->fields[fi].storage != Storage::Text || !ScanSpec::SortsInSql(s->fields[fi])) continue;
      for (bool upper : {false, true}) {
        ScanSpec spec;
        spec.sort.push_back({static_cast<std::uint16_t>(fi), true, upper});
        std::vector<std::vector<std::byte>> expected, got;
        // The scan fills the buffer its file was built with, so the file picks both the buffer to
        // copy from and the list to add to.
        for (auto* f : {&file, &on_server}) {
          auto scan = f->OpenScan(spec);
          auto& out = f == &file ? expected : got;
          auto& b = f == &file ? buf : server_buf;
          while (scan.Next()) out.emplace_back(b.begin(), b.end());
          ASSERT_TRUE(scan.status().ok()) << scan.status().message;
        }
        ASSERT_EQ(got.size(), expected.size());
        for (std::size_t i = 0; i < got.size(); ++i)
          ASSERT_TRUE(got[i] == expected[i])
              << s->file << " sorted by " << s->fields[fi].label << ": row " << i;
      }
      // One field for each table: the first that qualifies is scanned with upper off and on, and
      // the rest are left.
      break;
    }
  }
  // Each key counts twice, once for each direction, so 101 walks take at least 51 keys.
  EXPECT_GT(walks, 100u);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tv::data::pg
