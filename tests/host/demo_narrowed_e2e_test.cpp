// The demo under a frozen clock writes the same bytes when every record is
// read whole (TOLVAN_WHOLE_RECORDS) as when each run reads only the fields
// it uses: a field a step reads that no read names would print blank in the
// narrowed run and show here as a file that differs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_host.h"

namespace {

namespace fs = std::filesystem;
using tv::testing::BuildBin;
using tv::testing::RunProgram;
using tv::testing::TempDir;

const fs::path kFakeTime = "/usr/bin/faketime";

std::string Bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The demo's database and reports written into `data` (the same path for
// both runs: paths are printed), under the frozen clock.
void Demo(const fs::path& data, bool whole) {
  fs::create_directories(data / "home");
  std::vector<std::string> env{"HOME=" + (data / "home").string()};
  if (whole) env.push_back("TOLVAN_WHOLE_RECORDS=1");
  const std::string host = (BuildBin() / "tolvan").string();
  for (const char* command : {"demo-data", "demo"}) {
    const auto r =
        RunProgram(kFakeTime, {"-f", "2026-12-01 12:00:00 x0", host, "--data", data.string(), command}, env);
    ASSERT_EQ(r.exit_code, 0) << command << ": " << r.out << r.err;
  }
}

TEST(DemoNarrowed, EveryFileIsTheSameReadNarrowedAndWhole) {
  if (!fs::exists(kFakeTime)) GTEST_SKIP() << "faketime is not installed";
  TempDir dir;
  const fs::path data = dir.path() / "data", narrowed = dir.path() / "narrowed";
  ASSERT_NO_FATAL_FAILURE(Demo(data, false));
  fs::rename(data, narrowed);
  ASSERT_NO_FATAL_FAILURE(Demo(data, true));
  std::size_t compared = 0;
  for (const auto& e : fs::recursive_directory_iterator(data)) {
    if (!e.is_regular_file()) continue;
    const fs::path relative = fs::relative(e.path(), data);
    // The database file's pages may be laid out differently; what the runs
    // wrote into it shows in their outputs.
    if (relative.filename().string().rfind("tolvan.db", 0) == 0) continue;
    SCOPED_TRACE(relative.string());
    ASSERT_TRUE(fs::exists(narrowed / relative)) << "written only when read whole";
    EXPECT_TRUE(Bytes(e.path()) == Bytes(narrowed / relative)) << "differs";
    ++compared;
  }
  EXPECT_GT(compared, 0u);
}

// Run again under the same frozen clock, the demo writes every file again
// and shows each one (a file's time reads the same; it is another file): the
// same listing, but for the names with the minute in them, which take the
// next free name, and a completed run; what it wrote nothing of (a document
// whose PDF is there) it says on standard error.
TEST(DemoFrozen, ASecondDemoShowsEveryFileItWroteAgain) {
  if (!fs::exists(kFakeTime)) GTEST_SKIP() << "faketime is not installed";
  TempDir dir;
  const fs::path data = dir.path() / "data";
  ASSERT_NO_FATAL_FAILURE(Demo(data, false));
  const std::string host = (BuildBin() / "tolvan").string();
  const std::vector<std::string> env{"HOME=" + (data / "home").string()};
  const auto first =
      RunProgram(kFakeTime, {"-f", "2026-12-01 12:00:00 x0", host, "--data", data.string(), "demo"}, env);
  const auto second =
      RunProgram(kFakeTime, {"-f", "2026-12-01 12:00:00 x0", host, "--data", data.string(), "demo"}, env);
  EXPECT_EQ(second.exit_code, 0) << second.err;
  EXPECT_EQ(second.out.find("(no file written)"), std::string::npos) << second.out;
  const auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
      if (line.find("_12-00") == std::string::npos) out.push_back(line);
    return out;
  };
  EXPECT_EQ(lines(second.out), lines(first.out));
  EXPECT_NE(second.err.find("tolvan: PDFDeliveryNotes: nothing written: "), std::string::npos) << second.err;
}

}  // namespace
