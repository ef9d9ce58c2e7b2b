// A database file copied to a server (tolvan copy-database) is the same
// database there: the demo run under a frozen clock on the copy writes the
// same files and says the same as on the file, and after its stamps, web
// tasks, links and tags both hold the same records.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "modules/dictionary/dictionary.h"
#include "platform/data/database.h"
#include "platform/data/file.h"
#include "platform/data/pg/ddl.h"
#include "tests/platform/data/pg/cluster.h"
#include "tests/support/read_back.h"
#include "tests/support/run_host.h"

namespace tv::data::pg {
namespace {

namespace fs = std::filesystem;
using testing::Cluster;
using tv::testing::BuildBin;
using tv::testing::RunProgram;
using tv::testing::Slurp;
using tv::testing::TempDir;

const fs::path kFakeTime = "/usr/bin/faketime";

// The host under the frozen clock, in a home of the test's own; `off`, the
// speed devices it goes without (TOLVAN_OFF).
tv::testing::HostResult Frozen(const fs::path& home, std::vector<std::string> args,
                               const std::string& off = "") {
  args.insert(args.begin(), {"-f", "2026-12-01 12:00:00 x0", (BuildBin() / "tolvan").string()});
  std::vector<std::string> env{"HOME=" + home.string()};
  if (!off.empty()) env.push_back("TOLVAN_OFF=" + off);
  return RunProgram(kFakeTime, args, env);
}

// What the demo printed, but for the line that names the database.
std::string Printed(const std::string& out) {
  std::istringstream lines(out);
  std::string kept;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("Demo database:", 0) != 0) kept += line + "\n";
  return kept;
}

// Every record of every table the dictionary knows, by its primary key, as
// its fields' bytes: what a run reads back, whichever database holds it.
std::map<std::string, std::vector<std::string>> Records(const std::shared_ptr<Database>& db) {
  std::map<std::string, std::vector<std::string>> out;
  for (std::size_t i = 0; i < dictionary::Files().size(); ++i) {
    const auto schema = dictionary::SchemaOf(i);
    if (out.count(schema->table)) continue;
    auto& rows = out[schema->table];
    std::vector<std::byte> buffer(schema->size);
    File file(schema, buffer);
    Status st = file.Open(db);
    EXPECT_TRUE(st.ok()) << st.message;
    if (!st.ok() || !file.Set(schema->PrimaryKeyIndex()).ok()) continue;
    while ((st = file.Next()).ok()) {
      std::string record;
      for (const auto& f : schema->fields)
        record.append(reinterpret_cast<const char*>(buffer.data() + f.offset), f.size);
      rows.push_back(std::move(record));
    }
    EXPECT_EQ(st.code, Err::NotAvailable) << schema->file << ": " << st.message;
  }
  return out;
}

// The demo on the file, then on a server database copied from the file
// before it ran, the server's run going without the devices `off` names.
void DemoOnTheCopy(const std::string& database, const std::string& off) {
  const std::string url = Cluster::FreshDatabase(database);
  TempDir dir;
  const fs::path data = dir.path() / "data", made = dir.path() / "made", on_file = dir.path() / "on_file";
  const fs::path home = dir.path() / "home";
  fs::create_directories(home);
  auto r = Frozen(home, {"--data", data.string(), "demo-data"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  r = Frozen(home,
             {"--data", data.string(), "--database", url, "copy-database", (data / "tolvan.db").string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("records and the designs"), std::string::npos) << r.out;
  // The folder as the demo made it, for the run on the server (the same
  // path: the server's settings name it, and the outputs print it).
  fs::copy(data, made, fs::copy_options::recursive);

  const auto file_run = Frozen(home, {"--data", data.string(), "demo"});
  ASSERT_EQ(file_run.exit_code, 0) << file_run.err;
  fs::rename(data, on_file);
  fs::rename(made, data);
  const auto server_run = Frozen(home, {"--data", data.string(), "--database", url, "demo"}, off);
  ASSERT_EQ(server_run.exit_code, 0) << server_run.err;
  EXPECT_EQ(server_run.err, file_run.err);
  EXPECT_EQ(Printed(server_run.out), Printed(file_run.out));

  std::size_t compared = 0;
  for (const auto& e : fs::recursive_directory_iterator(on_file)) {
    if (!e.is_regular_file()) continue;
    const fs::path relative = fs::relative(e.path(), on_file);
    if (relative.filename().string().rfind("tolvan.db", 0) == 0) continue;
    SCOPED_TRACE(relative.string());
    ASSERT_TRUE(fs::exists(data / relative)) << "written only on the file";
    EXPECT_TRUE(Slurp(e.path()) == Slurp(data / relative)) << "differs";
    ++compared;
  }
  for (const auto& e : fs::recursive_directory_iterator(data))
    if (e.is_regular_file() && !fs::exists(on_file / fs::relative(e.path(), data)))
      ADD_FAILURE() << e.path() << " written only on the server";
  EXPECT_GT(compared, 20u);

  Status st;
  std::shared_ptr<Database> file_db = Database::Open(on_file / "tolvan.db", Database::Mode::OpenExisting, st);
  ASSERT_TRUE(file_db) << st.message;
  std::shared_ptr<Database> server_db = Database::Connect(url, Database::Mode::OpenExisting, st);
  ASSERT_TRUE(server_db) << st.message;
  const auto on_server = Records(server_db), in_file = Records(file_db);
  ASSERT_EQ(on_server.size(), in_file.size());
  for (const auto& [table, rows] : in_file) {
    SCOPED_TRACE(table);
    const auto& copied = on_server.at(table);
    ASSERT_EQ(copied.size(), rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_TRUE(copied[i] == rows[i]) << "record " << i + 1;
  }
  // The runs stamped, logged and tagged on both.
  for (const char* table : {"WEBTASK", "CRMLINKS", "TAGFILE_"})
    EXPECT_FALSE(in_file.at(table).empty()) << table;
}

TEST(CopiedDatabase, TheDemoOnTheCopyWritesAndStoresWhatItDoesOnTheFile) {
  TV_NEED_CLUSTER();
  if (!fs::exists(kFakeTime)) GTEST_SKIP() << "faketime is not installed";
  DemoOnTheCopy("copied_demo", "");
}

// Each speed device only saves time: a run without any of them writes and
// stores the same.
TEST(CopiedDatabase, TheDemoWithoutTheSpeedDevicesWritesAndStoresTheSame) {
  TV_NEED_CLUSTER();
  if (!fs::exists(kFakeTime)) GTEST_SKIP() << "faketime is not installed";
  DemoOnTheCopy("copied_demo_off",
                "row-cache,memo,prefetch,view-ahead,copy,ask-ahead,records-ahead,made-ahead,pushdown,totals,"
                "kept-updates,many-inserts,walk-plans");
}

}  // namespace
}  // namespace tv::data::pg
