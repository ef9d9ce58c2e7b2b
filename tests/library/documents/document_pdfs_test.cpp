// The PDFs of a document run written while it goes on: nothing takes a
// document's name before the run commits, then each goes in place in the
// run's order; a run that does not commit leaves the folder as it was.
#include "library/documents/document_pdfs.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/pdflib/page_fixture.h"

namespace tv::lib {
namespace {

namespace fs = std::filesystem;
using pdftest::MakePage;
using pdftest::PdfText;
using pdftest::ScratchDir;

class DocumentPdfsTest : public ::testing::Test {
 protected:
  void SetUp() override { fs::create_directories(docs()); }
  fs::path docs() const { return dir.path() / "documents"; }
  DocumentPdf Pdf(const std::string& name, const std::string& text) {
    DocumentPdf pdf;
    pdf.pages.push_back(MakePage(dir / (name + "-" + text + ".wmf"), {text}).string());
    pdf.path = (docs() / name).string();
    pdf.title = text;
    pdf.subject = "Estimate";
    return pdf;
  }
  std::vector<std::string> Files() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(docs())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  std::string Text(const std::string& name) { return PdfText(docs() / name, dir.path()); }
  static void Write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }
  static std::string Read(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  ScratchDir dir;
};

TEST_F(DocumentPdfsTest, CommitPutsEachInPlaceTheEarlierOfOneFileKept) {
  Write(docs() / "q2.pdf", "an earlier letter");
  DocumentPdfs pdfs(docs().string() + "/");
  pdfs.Add(0, Pdf("q1.pdf", "First"));
  pdfs.Add(1, Pdf("q2.pdf", "Second"));
  // Not before the run commits: the earlier letter is still there.
  EXPECT_EQ(Read(docs() / "q2.pdf"), "an earlier letter");
  pdfs.Add(2, Pdf("Q1.pdf", "Third"));  // the same file as q1.pdf, in another case
  const auto out = pdfs.Commit(4);
  ASSERT_EQ(out.size(), 4u);
  for (int i : {0, 1})
    EXPECT_TRUE(out[static_cast<std::size_t>(i)].written) << out[static_cast<std::size_t>(i)].failure;
  // The later of one file is not written over the earlier: its record would
  // be stamped with a PDF that is not its own, or the earlier's with none.
  EXPECT_FALSE(out[2].written);
  EXPECT_NE(out[2].failure.find("it is the file of an earlier document of this run"), std::string::npos)
      << out[2].failure;
  EXPECT_FALSE(out[3].written);  // nothing was queued for it
  EXPECT_EQ(out[3].failure, "");
  // One file under the first spelling, holding the earlier letter; nothing
  // of the writing left beside them.
  EXPECT_EQ(Files(), (std::vector<std::string>{"q1.pdf", "q2.pdf"}));
  EXPECT_NE(Text("q1.pdf").find("First"), std::string::npos);
  EXPECT_EQ(Text("q1.pdf").find("Third"), std::string::npos);
  EXPECT_NE(Text("q2.pdf").find("Second"), std::string::npos);
}

TEST_F(DocumentPdfsTest, ARunThatDoesNotCommitLeavesTheFolderAsItWas) {
  Write(docs() / "q1.pdf", "an earlier letter");
  {
    DocumentPdfs pdfs(docs().string() + "/");
    pdfs.Add(0, Pdf("q1.pdf", "First"));
    pdfs.Add(1, Pdf("q2.pdf", "Second"));
    pdfs.Discard();
  }
  EXPECT_EQ(Files(), (std::vector<std::string>{"q1.pdf"}));
  EXPECT_EQ(Read(docs() / "q1.pdf"), "an earlier letter");
  {
    DocumentPdfs pdfs(docs().string() + "/");  // dropped without a word: the same
    pdfs.Add(0, Pdf("q3.pdf", "Third"));
  }
  EXPECT_EQ(Files(), (std::vector<std::string>{"q1.pdf"}));
}

TEST_F(DocumentPdfsTest, AFailureNamesTheDocumentsFileAndTheOthersGoIn) {
  fs::create_directories(docs() / "q2.pdf");  // a folder holds its name
  DocumentPdfs pdfs(docs().string() + "/");
  pdfs.Add(0, Pdf("q1.pdf", "First"));
  pdfs.Add(1, Pdf("q2.pdf", "Second"));
  DocumentPdf missing = Pdf("q3.pdf", "Third");
  missing.pages = {(dir.path() / "gone.wmf").string()};
  pdfs.Add(2, missing);
  const auto out = pdfs.Commit(3);
  EXPECT_TRUE(out[0].written);
  EXPECT_FALSE(out[1].written);
  EXPECT_EQ(out[1].failure.rfind("cannot write " + (docs() / "q2.pdf").string(), 0), 0u) << out[1].failure;
  EXPECT_FALSE(out[2].written);
  EXPECT_NE(out[2].failure, "");
  EXPECT_EQ(out[2].failure.find(".part"), std::string::npos) << out[2].failure;
  EXPECT_EQ(Files(), (std::vector<std::string>{"q1.pdf", "q2.pdf"}));
  EXPECT_TRUE(fs::is_directory(docs() / "q2.pdf"));
}

// A folder that cannot be made, and a write the system refuses (a full disk,
// a size limit), are said with the system's reason for the document's file;
// nothing of the writing is left.
TEST_F(DocumentPdfsTest, AWriteThatFailsSaysItsCause) {
  Write(docs() / "plain", "a file where a folder should be");
  {
    DocumentPdfs pdfs(docs().string() + "/");
    DocumentPdf pdf = Pdf("q1.pdf", "First");
    pdf.path = (docs() / "plain" / "q1.pdf").string();
    pdfs.Add(0, pdf);
    const auto out = pdfs.Commit(1);
    EXPECT_FALSE(out[0].written);
    EXPECT_EQ(out[0].failure, "cannot write " + (docs() / "plain" / "q1.pdf").string() +
                                  ": cannot make the folder " + (docs() / "plain").string() +
                                  ": Not a directory");
  }
  if (::geteuid() != 0) {
    const fs::path locked = docs() / "locked";
    fs::create_directories(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
    DocumentPdfs pdfs(docs().string() + "/");
    DocumentPdf pdf = Pdf("q1.pdf", "First");
    pdf.path = (locked / "quotes" / "q1.pdf").string();
    pdfs.Add(0, pdf);
    const auto out = pdfs.Commit(1);
    fs::permissions(locked, fs::perms::owner_all);
    EXPECT_NE(
        out[0].failure.find("cannot make the folder " + (locked / "quotes").string() + ": Permission denied"),
        std::string::npos)
        << out[0].failure;
  }
  // A size limit below the PDF's size, in a process of its own.
  const DocumentPdf pdf = Pdf("q2.pdf", "Second");
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{600, 600};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    DocumentPdfs pdfs(docs().string() + "/");
    pdfs.Add(0, pdf);
    const auto out = pdfs.Commit(1);
    const std::string said = out[0].written ? std::string("written") : out[0].failure;
    (void)::write(pipe_fds[1], said.data(), said.size());
    std::_Exit(0);
  }
  ::close(pipe_fds[1]);
  std::string said;
  char buf[512];
  for (ssize_t n; (n = ::read(pipe_fds[0], buf, sizeof buf)) > 0;)
    said.append(buf, static_cast<std::size_t>(n));
  ::close(pipe_fds[0]);
  ASSERT_EQ(::waitpid(child, nullptr, 0), child);
  EXPECT_EQ(said, "cannot write " + (docs() / "q2.pdf").string() + ": File too large");
  EXPECT_EQ(Files(), (std::vector<std::string>{"plain"}));
}

TEST(DocumentPdfWriters, TheWritersTakeTheCoresToSpareUpToThree) {
  const struct {
    unsigned cores, writers;
  } table[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 3}, {8, 3}, {64, 3}};
  for (const auto& row : table) EXPECT_EQ(WriterThreads(row.cores), row.writers) << row.cores << " cores";
}

// A thread pinned to one of the cores it may use.
bool PinToOneCore() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) != 0) return false;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &set)) {
      CPU_ZERO(&set);
      CPU_SET(cpu, &set);
      return ::sched_setaffinity(0, sizeof set, &set) == 0;
    }
  return false;
}

TEST(DocumentPdfWriters, TheCoresAreTheRunsNotTheMachines) {
  // On its own thread, so that the pinning ends with it.
  unsigned pinned = 0;
  bool ok = false;
  std::thread([&] {
    ok = PinToOneCore();
    pinned = UsableCores();
  }).join();
  ASSERT_TRUE(ok);
  EXPECT_EQ(pinned, 1u);
  EXPECT_GE(UsableCores(), 1u);
}

TEST_F(DocumentPdfsTest, OnOneCoreTheCommitWritesThemAll) {
  std::vector<DocumentPdfs::Outcome> outcomes;
  bool ok = false;
  std::thread([&] {
    ok = PinToOneCore();
    DocumentPdfs pdfs(docs().string() + "/");
    pdfs.Add(0, Pdf("q1.pdf", "First"));
    pdfs.Add(1, Pdf("q2.pdf", "Second"));
    outcomes = pdfs.Commit(2);
  }).join();
  ASSERT_TRUE(ok);
  ASSERT_EQ(outcomes.size(), 2u);
  EXPECT_TRUE(outcomes[0].written) << outcomes[0].failure;
  EXPECT_TRUE(outcomes[1].written) << outcomes[1].failure;
  EXPECT_NE(Text("q1.pdf").find("First"), std::string::npos);
  EXPECT_NE(Text("q2.pdf").find("Second"), std::string::npos);
}

}  // namespace
}  // namespace tv::lib
