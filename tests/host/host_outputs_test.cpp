// Outputs never replace what they must not, and are the user's alone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/demo_data.h"
#include "tests/support/read_back.h"
#include "tests/support/run_host.h"

using tv::testing::CountLines;
using tv::testing::Slurp;

namespace {

namespace fs = std::filesystem;
using tv::testing::RunHost;
using tv::testing::TempDir;

unsigned Mode(const fs::path& p) {
  struct stat st {};
  return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
}

class HostOutputs : public ::testing::Test {
 protected:
  TempDir dir;
  fs::path data() const { return dir.path() / "data"; }
  fs::path db() const { return data() / "tolvan.db"; }
  // Runs on the demo, which the host makes in the test's data folder on first use.
  tv::testing::HostResult Run(std::vector<std::string> extra) {
    if (!fs::exists(db())) {
      EXPECT_EQ(RunHost({"--data", data().string(), "demo-data"}).exit_code, 0);
    }
    std::vector<std::string> args{"--data", data().string()};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunHost(args);
  }
};

TEST_F(HostOutputs, RefusesPathsThatWouldReplaceWhatTheRunUses) {
  ASSERT_EQ(Run({"list"}).exit_code, 0);  // makes the demo database
  const std::string before = Slurp(db());
  ASSERT_FALSE(before.empty());
  const fs::path d = dir.path();
  fs::create_symlink(db(), d / "link.pdf");
  fs::create_hard_link(db(), d / "hard.pdf");
  ASSERT_EQ(::mkfifo((d / "fifo.pdf").c_str(), 0600), 0);
  // A reader, so that a host that did open the FIFO would fail the test, not hang it.
  const int fifo_reader = ::open((d / "fifo.pdf").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(fifo_reader, 0);
  fs::create_directory(d / "folder");
  std::ofstream(d / "script.txt") << "";
  std::ofstream(d / "plain.txt") << "x";
  const std::string dbs = db().string(), ds = d.string();
  const struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"run", "PrintLabour", "--to", "pdf", "--out", dbs}, "which this run uses"},
      {{"run", "PrintLabour", "--to", "pdf", "--out", data().string() + "/new/../tolvan.db"},
       "which this run uses"},
      {{"run", "PrintLabour", "--to", "pdf", "--out", dbs + "-journal"}, "which this run uses"},
      {{"run", "PrintLabour", "--to", "pdf", "--out", ds + "/link.pdf"}, "which this run uses"},
      {{"run", "PrintLabour", "--to", "pdf", "--out", ds + "/hard.pdf"}, "which this run uses"},
      {{"--transcript", dbs, "run", "PrintLabour"}, "which this run uses"},
      {{"--transcript", ds + "/t.txt", "run", "PrintLabour", "--to", "text", "--out", ds + "/t.txt"},
       "which this run uses"},
      {{"--script", ds + "/script.txt", "run", "PrintLabour", "--to", "text", "--out", ds + "/script.txt"},
       "which this run uses"},
      {{"run", "PrintLabour", "--to", "text", "--out", data().string() + "/local.ini"},
       "which this run uses"},
      {{"run", "PrintLabour", "--to", "pdf", "--out", "/dev/null"}, "is a device, FIFO or socket"},
      {{"run", "PrintLabour", "--to", "pdf", "--out", ds + "/fifo.pdf"}, "is a device, FIFO or socket"},
      {{"run", "PrintLabour", "--to", "pdf", "--out", ds + "/folder"}, "is a folder, not a file"},
      {{"run", "PrintLabour", "--to", "pdf", "--out", ""}, "--out needs a file name"},
      {{"run", "PrintLabour", "--to", "pdf", "--out", ds + "/none/x.pdf"}, "no folder"},
      {{"run", "PrintLabour", "--to", "png", "--out", dbs}, "which this run uses"},
      {{"run", "PrintLabour", "--to", "png", "--out", ""}, "--out needs a folder name"},
      {{"run", "PrintLabour", "--to", "printer", "--out", ds + "/plain.txt"}, "is not a folder"},
      {{"design", "export", "Labour list", "1", dbs}, "which this run uses"},
      {{"design", "export", "Labour list", "1", ds + "/fifo.pdf"}, "is a device, FIFO or socket"},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    auto r = Run(c.args);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(CountLines(r.err), 1) << r.err;
    EXPECT_TRUE(Slurp(db()) == before) << "the database changed";
  }
  char byte;
  EXPECT_LE(::read(fifo_reader, &byte, 1), 0);  // nothing was written into the FIFO
  ::close(fifo_reader);
  EXPECT_TRUE(fs::is_symlink(d / "link.pdf"));
  EXPECT_EQ(Slurp(d / "plain.txt"), "x");
}

TEST_F(HostOutputs, OutputsArePrivate) {
  const fs::path pdf = dir.path() / "l.pdf", png = dir.path() / "png", txt = dir.path() / "old.txt";
  const fs::path transcript = dir.path() / "transcript.txt";
  std::ofstream(txt) << "old";
  fs::permissions(txt, fs::perms(0644));
  ASSERT_EQ(
      Run({"--transcript", transcript.string(), "run", "PrintLabour", "--to", "pdf", "--out", pdf.string()})
          .exit_code,
      0);
  ASSERT_EQ(Run({"run", "PrintLabour", "--to", "png", "--out", png.string()}).exit_code, 0);
  ASSERT_EQ(Run({"run", "PrintLabour", "--to", "text", "--out", txt.string()}).exit_code, 0);
  EXPECT_EQ(Mode(data()), 0700u);
  EXPECT_EQ(Mode(db()), 0600u);
  EXPECT_EQ(Mode(pdf), 0600u);
  EXPECT_EQ(Mode(transcript), 0600u);
  EXPECT_EQ(Mode(txt), 0600u);
  EXPECT_NE(Slurp(txt), "old");
  EXPECT_EQ(Mode(png), 0700u);
  int pages = 0;
  for (const auto& f : fs::directory_iterator(png)) {
    EXPECT_EQ(Mode(f.path()), 0600u) << f.path();
    ++pages;
  }
  EXPECT_GT(pages, 0);
}

// A printer that refuses the pages ends the run as failed, not completed.
TEST_F(HostOutputs, FailedPrintingExitsThree) {
  const fs::path spool = dir.path() / "spool";
  fs::create_directory(spool);
  std::ofstream(spool / "Tolvan PDF") << "";  // where the printer's folder should be
  auto r = Run({"run", "PrintLabour", "--to", "printer", "--out", spool.string()});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_NE(r.err.find("printing failed"), std::string::npos) << r.err;
  EXPECT_EQ(CountLines(r.err), 1) << r.err;
}

// An output that grows past the size limit the run was given fails as a
// write does ("File too large"), for its file, and leaves nothing under its
// name or beside it; the run is not ended by the signal.
TEST_F(HostOutputs, ASizeLimitIsAFailedWriteThatSaysSo) {
  ASSERT_EQ(Run({"list"}).exit_code, 0);  // makes the demo database
  const fs::path out = dir.path() / "out";
  fs::create_directory(out);
  const struct {
    const char* to;
    fs::path path;  // what --out names
    fs::path file;  // the file the message names
  } cases[] = {
      {"pdf", out / "l.pdf", out / "l.pdf"},
      {"xlsx", out, out / "Labour_report.xlsx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.to);
    // Room for the run's page file (about 2 KB), not for the output.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 3072;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto r = Run({"run", "PrintLabour", "--to", c.to, "--out", c.path.string()});
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_NE(r.err.find("cannot write " + c.file.string() + ": File too large"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::is_empty(out));
  }
}

// demo-data replaces the demo, and only the demo unless told to.
TEST_F(HostOutputs, DemoDataReplacesOnlyTheDemo) {
  ASSERT_EQ(Run({"demo-data"}).exit_code, 0);  // no database yet
  ASSERT_EQ(Run({"demo-data"}).exit_code, 0);  // the demo again
  std::ofstream(db(), std::ios::trunc) << "the books of a real printer";
  auto r = Run({"demo-data"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("is not the demo database; tolvan demo-data --force replaces it"), std::string::npos)
      << r.err;
  EXPECT_EQ(CountLines(r.err), 1) << r.err;
  EXPECT_EQ(Slurp(db()), "the books of a real printer");
  r = Run({"--force", "demo-data"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(Run({"run", "PrintLabour", "--to", "text", "--out", (dir.path() / "l.txt").string()}).exit_code,
            0);
}

TEST_F(HostOutputs, UnknownCompanyIsRefused) {
  auto r =
      Run({"--company", "9", "run", "PrintLabour", "--to", "text", "--out", (dir.path() / "l.txt").string()});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("no company 9 in"), std::string::npos) << r.err;
  EXPECT_EQ(CountLines(r.err), 1) << r.err;
  EXPECT_FALSE(fs::exists(dir.path() / "l.txt"));
  for (const char* bad : {"x", "-1", "1.5", ""}) {
    SCOPED_TRACE(bad);
    TempDir fresh;
    auto bad_run = RunHost({"--data", (fresh.path() / "d").string(), "--company", bad, "list"});
    EXPECT_EQ(bad_run.exit_code, 1);
    EXPECT_NE(bad_run.err.find("--company needs a company number"), std::string::npos) << bad_run.err;
    EXPECT_FALSE(fs::exists(fresh.path() / "d"));  // refused before the data folder is made
  }
  for (const char* company : {"0", "1", "2"})
    EXPECT_EQ(Run({"--company", company, "run", "PrintLabour", "--to", "text", "--out",
                   (dir.path() / "l.txt").string()})
                  .exit_code,
              0)
        << company;
}

}  // namespace
