// Customer-relations links over the demo database: estimate 1 with two
// activities, job 5001 with one.
#include <gtest/gtest.h>

#include <fstream>

#include "library/documents/OrderPDFCRMLink_report.h"
#include "modules/dictionary/gen/records.h"
#include "platform/core/strfun.h"
#include "tests/modules/dictionary/demo_fixture.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;

// The folder may end in a slash, a backslash or nothing, and the path still gets one forward slash
// at each join: "\docs\" with 12345 gives /docs/orders/12345.pdf. A number of seven digits gets no
// grouping, and the blank after the version "A " is dropped.
TEST(CrmLinkPaths, OneSeparatorAndPlainDigits) {
  struct Case {
    std::string path, want;
  };
  const Case cases[] = {
      {OrderDocumentPath("/docs", 12345), "/docs/orders/12345.pdf"},
      {OrderDocumentPath("/docs/", 12345), "/docs/orders/12345.pdf"},
      {OrderDocumentPath("\\docs\\", 12345), "/docs/orders/12345.pdf"},
      {QuoteDocumentPath("/docs", 12345, "B"), "/docs/quotes/12345B.pdf"},
      {QuoteDocumentPath("/docs/", 12345, ""), "/docs/quotes/12345.pdf"},
      {QuoteDocumentPath("/docs", 1234567, "A "), "/docs/quotes/1234567A.pdf"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.path, c.want);
}

class CrmLinkTest : public dict::testing::DemoDb {
 protected:
  // Leaves estimate 1 in the shared QTE record after the file is closed. QuotePDFCRMLink takes no
  // arguments, so the tests choose its estimate through that record.
  void SetUp() override {
    DemoDb::SetUp();
    dict::INI.DocumentsFolder = (dir_ / "documents").string();
    std::filesystem::create_directories(dir_ / "documents" / "quotes");
    std::filesystem::create_directories(dir_ / "documents" / "orders");
    dict::Relate::QUOTES.Open();
    dict::QTE.QuoteID = 1;
    ASSERT_EQ(dict::Access::QUOTES.TryFetch(dict::QTE_QuoteIDKey), 0);
    dict::Relate::QUOTES.Close();
  }
  // The temporary stream closes at the end of the statement, so the file is on disk before the
  // next call. The folder must exist already, as a failed open goes unreported.
  void Touch(const std::filesystem::path& p) { std::ofstream(p) << "%PDF-1.4\n"; }
  // Counts the whole table, so the expected numbers hold only while the demo data starts without
  // links.
  std::int64_t Links() {
    dict::Relate::CRMLINKS.Open();
    auto n = dict::Access::CRMLINKS.Records();
    dict::Relate::CRMLINKS.Close();
    return n;
  }
  // Fetches the activity again, so the result is what was stored, not what the linking call left
  // in ACT.
  std::string Document(int activity) {
    dict::Relate::ACTIVITY.Open();
    dict::ACT.ActivityID = activity;
    dict::Access::ACTIVITY.TryFetch(dict::ACT_ActivityIDKey);
    dict::Relate::ACTIVITY.Close();
    return std::string(dict::ACT.Document.view());
  }
};

TEST_F(CrmLinkTest, AnExistingPdfIsLinkedOncePerActivity) {
  const auto pdf = dir_ / "documents" / "quotes" / "1001A.pdf";
  Touch(pdf);
  QuotePDFCRMLink();
  EXPECT_EQ(Links(), 2);
  EXPECT_EQ(Document(1), pdf.string());
  EXPECT_EQ(Document(2), pdf.string());
  QuotePDFCRMLink();  // both activities have their document now
  EXPECT_EQ(Links(), 2);
}

TEST_F(CrmLinkTest, TheSameActivityTwiceGetsOneLink) {
  Touch(dir_ / "documents" / "quotes" / "1001A.pdf");
  // Changed in memory only; the estimate on file keeps its second activity, number 2, which must
  // stay without a document.
  dict::QTE.ActivityID2 = dict::QTE.ActivityID;
  QuotePDFCRMLink();
  EXPECT_EQ(Links(), 1);
  EXPECT_EQ(Document(2), "");
}

TEST_F(CrmLinkTest, NoFileOrTooLongAPathLinksNothing) {
  QuotePDFCRMLink();  // no PDF written
  EXPECT_EQ(Links(), 0);
  EXPECT_EQ(Document(1), "");
  // A folder whose paths do not fit the activity's document.
  const auto deep = dir_ / std::string(120, 'd');
  std::filesystem::create_directories(deep / "quotes");
  // The PDF does exist here, so only the path's length can prevent the link.
  Touch(deep / "quotes" / "1001A.pdf");
  dict::INI.DocumentsFolder = deep.string();
  QuotePDFCRMLink();
  EXPECT_EQ(Links(), 0);
  EXPECT_EQ(Document(1), "");
}

TEST_F(CrmLinkTest, AJobLinksItsOwnPdf) {
  Touch(dir_ / "documents" / "orders" / "5001.pdf");
  // The job is handed over in ORD, as the estimate is in QTE.
  dict::Relate::ORDERS.Open();
  dict::ORD.OrderID = 5001;
  ASSERT_EQ(dict::Access::ORDERS.TryFetch(dict::ORD_OrderIDKey), 0);
  dict::Relate::ORDERS.Close();
  OrderPDFCRMLink();
  EXPECT_EQ(Links(), 1);
  EXPECT_EQ(Document(3), (dir_ / "documents" / "orders" / "5001.pdf").string());
}

}  // namespace
}  // namespace tv::lib
