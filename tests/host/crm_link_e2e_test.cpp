// The estimate's PDF linked to its activities through the host, as the main
// program calls it with the estimate current: read back from the database.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/demo_data.h"
#include "tests/support/run_host.h"

namespace {

namespace fs = std::filesystem;
using tv::testing::RunHost;
using tv::testing::TempDir;

class CrmLinkThroughHost : public ::testing::Test {
 protected:
  TempDir dir;
  void SetUp() override { ASSERT_TRUE(tv::testing::CopyDemoData(data())); }
  fs::path data() const { return dir.path() / "data"; }
  fs::path pdf() const { return data() / "documents" / "quotes" / "1001A.pdf"; }
  tv::testing::HostResult Link() {
    return RunHost({"--data", data().string(), "--transcript", (dir.path() / "t.txt").string(), "--current",
                    "QUOTES=1", "run", "QuotePDFCRMLink"});
  }
  std::string Transcript() const {
    std::ifstream in(dir.path() / "t.txt");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // One text column of the demo database: the rows' values joined by '\n'.
  std::string Query(const std::string& sql) const {
    sqlite3* db = nullptr;
    std::string out;
    if (sqlite3_open_v2((data() / "tolvan.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_exec(
          db, sql.c_str(),
          [](void* o, int, char** v, char**) {
            *static_cast<std::string*>(o) += std::string(v[0] ? v[0] : "") + "\n";
            return 0;
          },
          &out, nullptr);
    }
    sqlite3_close(db);
    return out;
  }
};

TEST_F(CrmLinkThroughHost, AnExistingPdfIsLinkedOncePerActivity) {
  // No PDF yet: nothing linked, the run does not complete, and it says why.
  auto r = Link();
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_NE(Transcript().find("QuotePDFCRMLink: no document to link: " + pdf().string()), std::string::npos)
      << Transcript();
  EXPECT_EQ(Query("SELECT COUNT(*) FROM CRMLINKS"), "0\n");

  fs::create_directories(pdf().parent_path());
  std::ofstream(pdf()) << "%PDF-1.4\n";
  r = Link();
  EXPECT_EQ(r.exit_code, 0) << r.err;
  const std::string twice = pdf().string() + "\n" + pdf().string() + "\n";
  EXPECT_EQ(Query("SELECT Document FROM CRMLINKS ORDER BY ActivityID"), twice);
  EXPECT_EQ(Query("SELECT ActivityID FROM CRMLINKS ORDER BY ActivityID"), "1\n2\n");
  EXPECT_EQ(Query("SELECT Document FROM ACTIVITY WHERE ActivityID IN (1, 2) ORDER BY ActivityID"), twice);

  // Both activities have their document: a second run links nothing more.
  r = Link();
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_EQ(Query("SELECT COUNT(*) FROM CRMLINKS"), "2\n");
}

}  // namespace
