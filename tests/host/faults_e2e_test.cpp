// Runs through the host under faults a user meets: runs started at once,
// a first label position past the sheet, a kept file offered for mail, a
// company the user may not run in. Each in the test's own data folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/demo_data.h"
#include "tests/support/read_back.h"
#include "tests/support/run_host.h"

namespace {

namespace fs = std::filesystem;
using tv::testing::Has;
using tv::testing::HostResult;
using tv::testing::PdfText;
using tv::testing::RunHost;

class Faults : public tv::testing::DemoRunTest {
 protected:
  HostResult Run(std::vector<std::string> args) const {
    args.insert(args.begin(), {"--data", data().string()});
    return RunHost(args);
  }
  int FilesUnder(const fs::path& folder) const {
    int n = 0;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      n += it->is_regular_file() ? 1 : 0;
    return n;
  }
};

// Four unattended listings of the same minute, two clients each twice: four
// files, each caller handed its own client's report.
TEST_F(Faults, UnattendedListingsStartedAtOnceEachWriteTheirOwnFile) {
  const char* clients[] = {"ACME", "CAFE", "ACME", "CAFE"};
  HostResult results[4];
  std::vector<std::thread> runs;
  for (int i = 0; i < 4; ++i)
    runs.emplace_back([&, i] {
      results[i] = Run({"--request",
                        std::string("AUTOMATED=1;STARTING=2025-01-01;ENDING=2025-12-31;CLIENT_FILTER=") + clients[i],
                        "run", "PrintStockActivityByClient", "@request"});
    });
  for (auto& t : runs) t.join();
  std::set<std::string> paths;
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(clients[i]);
    ASSERT_EQ(results[i].exit_code, 0) << results[i].err;
    std::string path = results[i].out.substr(0, results[i].out.find('\n'));
    if (const auto quote = path.find('"'); quote != std::string::npos) path = path.substr(quote + 1, path.rfind('"') - quote - 1);
    ASSERT_TRUE(fs::is_regular_file(path)) << results[i].out;
    paths.insert(path);
    const std::string text = PdfText(path);
    const std::string other = clients[i] == std::string("ACME") ? "CAFE" : "ACME";
    EXPECT_TRUE(Has(text, clients[i]) && !Has(text, other)) << path << "\n" << text;
  }
  EXPECT_EQ(paths.size(), 4u);
}

// A first label position past the sheet's labels is refused before a page
// is made; one on the sheet still prints.
TEST_F(Faults, AFirstLabelPositionBeyondTheSheetIsRefused) {
  for (const char* procedure : {"PrintJobLabels", "PrintParcelLabels"}) {
    SCOPED_TRACE(procedure);
    const std::vector<std::string> tail = std::string(procedure) == "PrintJobLabels"
                                              ? std::vector<std::string>{"3", "FRAGILE", "2147483647", "0"}
                                              : std::vector<std::string>{"", "FRAGILE", "2147483647", "1", "0"};
    std::vector<std::string> args{"--tag", std::string(procedure) == "PrintJobLabels" ? "4=5001" : "26=7001",
                                  "run", procedure};
    args.insert(args.end(), tail.begin(), tail.end());
    args.insert(args.end(), {"--to", "pdf", "--out", (dir.path() / "labels.pdf").string()});
    const auto r = Run(args);
    EXPECT_EQ(r.exit_code, 3) << r.err << r.out;
    EXPECT_TRUE(Has(r.err, "the first label position 2147483647 is beyond the sheet's")) << r.err;
    EXPECT_FALSE(fs::exists(dir.path() / "labels.pdf"));
  }
}

// The database, the settings and the password files are never mailed, even
// when the user says Yes.
TEST_F(Faults, AKeptFileIsNeverEmailed) {
  const auto script = WriteScript("answer Yes\nchoose EMAILDIALOG \"send to x@y.invalid\"\n");
  const fs::path transcript = dir.path() / "transcript.txt";
  const auto r = Run({"--script", script.string(), "--transcript", transcript.string(), "run", "EmailReport",
                      (data() / "tolvan.db").string()});
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_TRUE(Has(tv::testing::Slurp(transcript), "a file this system keeps: not e-mailed"));
  EXPECT_EQ(FilesUnder(data() / "outbox"), 0);
}

// A user of one company runs in it alone; a user who may see every
// company's data runs in any, or in all.
TEST_F(Faults, AUserRunsOnlyInTheCompaniesTheDatabaseGrants) {
  Exec("UPDATE \"SSEC::USER\" SET CompanyNo = 1, AllCompanies = 0 WHERE User = 'JSR'");
  Exec("UPDATE \"SSEC::USER\" SET AllCompanies = 1 WHERE User = 'ADM'");
  struct Case {
    const char* user;
    const char* company;
    int exit_code;
  } cases[] = {{"JSR", "2", 1}, {"JSR", "0", 1}, {"JSR", "1", 0}, {"ADM", "2", 0}, {"ADM", "0", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.user) + " in " + c.company);
    const auto r = Run({"--user", c.user, "--company", c.company, "run", "PrintCostCentres", "--to", "text", "--out",
                        (dir.path() / "c.txt").string()});
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    if (c.exit_code == 1) EXPECT_TRUE(Has(r.err, std::string("user JSR may not run in"))) << r.err;
  }
}

}  // namespace
