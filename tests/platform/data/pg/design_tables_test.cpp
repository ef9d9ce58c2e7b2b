// The design tables on a server: made once, and a control table without the
// Hidden column gains it, judged by the table the design queries read (the
// first of the search path), never by a table of that name elsewhere.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/data/database.h"
#include "platform/data/pg/connection.h"
#include "platform/designer/store.h"
#include "tests/platform/data/pg/cluster.h"

namespace tv::data::pg {
namespace {

using testing::Cluster;

std::string HiddenColumns(Database& db) {
  Result r;
  EXPECT_TRUE(
      db.server()
          ->Query("SELECT count(*) FROM information_schema.columns WHERE table_schema = current_schema() "
                  "AND table_name = 'r_designctrl' AND column_name = 'hidden'",
                  {}, r)
          .ok());
  return r.Rows() ? std::string(r.Text(0, 0)) : std::string();
}

TEST(PgDesignTables, AControlTableWithoutHiddenGainsItWhateverOtherSchemasHold) {
  TV_NEED_CLUSTER();
  Status st;
  auto db = Database::Connect(Cluster::FreshDatabase("design_tables_hidden"), Database::Mode::Create, st);
  ASSERT_TRUE(db) << st.message;
  ASSERT_TRUE(designer::EnsureDesignTables(*db).ok());
  EXPECT_EQ(HiddenColumns(*db), "1");
  // Made again, nothing changes and nothing fails.
  st = designer::EnsureDesignTables(*db);
  ASSERT_TRUE(st.ok()) << st.message;

  // An older table without the column, beside another schema's that has it.
  ASSERT_TRUE(db->server()->Exec("ALTER TABLE r_designctrl DROP COLUMN hidden").ok());
  ASSERT_TRUE(db->server()->Exec("CREATE SCHEMA archive").ok());
  ASSERT_TRUE(db->server()->Exec("CREATE TABLE archive.r_designctrl (hidden INTEGER)").ok());
  st = designer::EnsureDesignTables(*db);
  ASSERT_TRUE(st.ok()) << st.message;
  EXPECT_EQ(HiddenColumns(*db), "1");
}

}  // namespace
}  // namespace tv::data::pg
