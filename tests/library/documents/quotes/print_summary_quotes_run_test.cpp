// The printed summary letters run over the demo database: which of the
// tagged estimates the run takes, by the request's method, the letter's
// style and, for a request for quotation, the caller's own disk rows.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "library/documents/quotes/PrintSummaryQuotes_report.h"
#include "library/framework/output_request.h"
#include "library/framework/tag_sets.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/tags.h"
#include "platform/ui/session.h"
#include "tests/support/library_demo.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;
namespace fs = std::filesystem;

class SummaryQuoteRun : public tv::testing::LibraryDemoTest {
 protected:
  SummaryQuoteRun()
      : LibraryDemoTest({.prefix = "summary_run", .company = 0, .tag_sets = {tagset::kEstimates}}) {}
  void SetUp() override {
    RegisterLibraryResources();
    dict::GLO::THREADED.PrintMode = 0;
    LibraryDemoTest::SetUp();
  }
  fs::path Letters() const { return fs::path(std::string(dict::INI.DocumentsFolder.clipped())) / "quotes"; }
  void Sql(const std::string& sql) { ASSERT_TRUE(db_->Exec(sql).ok()) << sql; }
  // The printed letters of the tagged estimates; the files the run wrote.
  std::vector<std::string> Run(const char* method, std::uint8_t request_for_quote = 0) {
    fs::remove_all(Letters());
    OutputRequest request{};
    request.OUTPUTTO = method;
    {
      ui::Session session;
      ui::Session::Scope in(session);
      PrintSummaryQuotes(request, 0, "", 0, request_for_quote, "");
    }
    std::vector<std::string> written;
    if (fs::is_directory(Letters()))
      for (const auto& e : fs::directory_iterator(Letters())) written.push_back(e.path().filename().string());
    std::sort(written.begin(), written.end());
    return written;
  }
};

// Cafe's 20001 answers by e-mail, Bluebell's 20002 (client style "JOBTYPE",
// job type summary) by post; Dune's 20003 is a detailed one.
TEST_F(SummaryQuoteRun, TheRunTakesOnlyItsOwnLetters) {
  using Files = std::vector<std::string>;
  Sql("UPDATE QUOTES SET RespondBy = 'Print' WHERE QuoteID = 20002");
  const struct {
    const char* name;
    const char* sql;
    const char* method;
    Files written;
  } cases[] = {
      {"every summary letter", "", "PDF", Files{"2101A.pdf", "2102.pdf"}},
      // As the parent says: only the estimates to be printed.
      {"as parent", "", "ASPARENT", Files{"2102.pdf"}},
      // A job type of any style but "SUMMARY" is no summary letter's.
      {"a brochure job type", "UPDATE QUOTES SET JobTypeID = 2, JobType = 'BROCHURE' WHERE QuoteID = 20002",
       "PDF", Files{"2101A.pdf"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (*c.sql) Sql(c.sql);
    for (std::int32_t id : {20001, 20002, 20003}) dict::SetTag_PtrM(tagset::kEstimates, id);
    EXPECT_EQ(Run(c.method), c.written);
    dict::NEWTAG_PTRM(tagset::kEstimates);
  }
}

// A request for quotation prints the estimates its caller put into the disk
// set, whatever the user tagged, and leaves both sets as they were.
TEST_F(SummaryQuoteRun, ARequestForQuotationPrintsTheCallersDiskSet) {
  ASSERT_TRUE(dict::NEWTAG_(tagset::kEstimates));
  ASSERT_TRUE(dict::SetTag_(tagset::kEstimates, 20004));
  dict::SetTag_PtrM(tagset::kEstimates, 20001);
  for (auto [file, key, id] : {std::tuple{&dict::Access::SUPPLIER, dict::SUP_SupplierIDKey, 2104},
                               std::tuple{&dict::Access::CONTACT, dict::CON_ContactIDKey, 2104}}) {
    ASSERT_EQ(file->Open(), 0);
    file->Clear();
    if (file == &dict::Access::SUPPLIER)
      dict::SUP.SupplierID = id;
    else
      dict::CON.ContactID = id;
    ASSERT_EQ(file->TryFetch(key), 0);
  }
  EXPECT_EQ(Run("PDF", 1), (std::vector<std::string>{"2104-BOXCO.pdf"}));
  EXPECT_EQ(dict::TaggedIds_(tagset::kEstimates), (std::vector<std::int32_t>{20004}));
  EXPECT_EQ(dict::FstTag_PtrM(tagset::kEstimates), 20001);
  EXPECT_TRUE(dict::NEWTAG_(tagset::kEstimates));
}

}  // namespace
}  // namespace tv::lib
