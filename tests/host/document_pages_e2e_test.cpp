// A run of several customers' documents numbers each document's pages as its
// own: every PDF starts at "Page 1", and the run's own output reads the same
// way, document after document.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/demo_data.h"
#include "tests/support/read_back.h"
#include "tests/support/run_host.h"

namespace {

namespace fs = std::filesystem;
using tv::testing::PdfText;

// The page numbers a PDF shows, in page order.
std::vector<int> PageNumbers(const fs::path& pdf) {
  const std::string text = PdfText(pdf);
  static const std::regex page(R"(Page\s+(\d+))");
  std::vector<int> out;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), page); it != std::sregex_iterator(); ++it)
    out.push_back(std::stoi((*it)[1].str()));
  return out;
}

class DocumentPages : public tv::testing::DemoRunTest {};

TEST_F(DocumentPages, EachDocumentNumbersItsPagesFromOne) {
  const struct {
    const char* procedure;
    std::string tags;
    std::string folder;
    std::vector<std::pair<std::string, std::vector<int>>> documents;  // in the run's (the ids') order
  } cases[] = {
      {"PrintChangeOrders", "49=401,402", "changes", {{"5001.pdf", {1}}, {"5002.pdf", {1}}}},
      // 1240 runs to two pages between two of one page.
      {"PrintInvoices",
       "8=101,107,108",
       "invoices",
       {{"1234.pdf", {1}}, {"1240.pdf", {1, 2}}, {"1241.pdf", {1}}}},
      {"PrintDeliveryNotes", "22=7001,7002", "deliveries", {{"7001.pdf", {1}}, {"7002.pdf", {1}}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.procedure);
    const fs::path out = dir.path() / (std::string(c.procedure) + ".pdf");
    auto r =
        RunRequest(c.procedure, "SETPRINTED=1", {"--tag", c.tags}, {"--to", "pdf", "--out", out.string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::vector<int> run;
    for (const auto& [file, numbers] : c.documents) {
      EXPECT_EQ(PageNumbers(data() / "documents" / c.folder / file), numbers) << file;
      run.insert(run.end(), numbers.begin(), numbers.end());
    }
    EXPECT_EQ(PageNumbers(out), run);
  }
}

}  // namespace
