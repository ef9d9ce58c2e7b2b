// The pending-proofs list over the demo data: a line per item of a pending
// proof of the company, each with its job's order number and due date, and
// the group and run counts.
#include "library/listings/status/PrintPendingProofs_report.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

class PendingProofsTest : public StockSalesTest {
 protected:
  PendingProofsTest() : StockSalesTest({"report$PrintPendingProofs_report"}) {}
  int Run(const std::string& window, std::string* text) {
    return RunWith(
        Script(window), [] { PrintPendingProofs(); }, text);
  }
};

TEST_F(PendingProofsTest, ALinePerItemOfAPendingProof) {
  std::string text;
  ASSERT_EQ(Run("", &text), 1);
  // Both items of the pending proof, each with the job's order number and due date.
  for (const char* item : {"Menu cards, front", "Menu cards, back"}) {
    const std::string line = LineWith(text, item);
    EXPECT_NE(line.find("PO-1000"), std::string::npos) << item << "\n" << text;
    EXPECT_NE(line.find("08/05/2025"), std::string::npos) << item << "\n" << text;
    EXPECT_NE(line.find("15,301"), std::string::npos) << item << "\n" << text;
  }
  // Neither an approved proof, nor proofs without a status, nor the second company's.
  for (const char* left_out : {"approved", "Proof by post", "5001_proof1", "RIVERSIDE"})
    EXPECT_EQ(LineWith(text, left_out), "") << left_out << "\n" << text;
  const std::string count =
      One("SELECT COUNT(*) FROM ITEMS i JOIN HEADER h ON h.HeaderID = i.HeaderID WHERE i.Type = 'PF' AND "
          "h.Status = 'Pending' AND i.CompanyNo IN (0, 1)");
  ASSERT_EQ(count, "2");
  EXPECT_NE(LineWith(text, "Records:").find(" " + count), std::string::npos) << text;
}

TEST_F(PendingProofsTest, SubtotalsCountEachGroup) {
  std::string text;
  ASSERT_EQ(Run("check LOC:Subtotal\n", &text), 1);
  // The client's name heads its proofs.
  EXPECT_NE(text.find("Caf\xC3\xA9 Lumi\xC3\xA8re\n"), std::string::npos) << text;
  std::size_t records = 0;
  for (auto at = text.find("Records:"); at != std::string::npos; at = text.find("Records:", at + 1))
    ++records;
  EXPECT_EQ(records, 2u) << text;  // the group's count and the run's
}

TEST_F(PendingProofsTest, AnItemWithoutAJobShowsNoOtherJobs) {
  // After the items of job 1000, a proof of the same client whose item names
  // no job: its job columns stay blank rather than repeat job 1000's.
  dict::Access::HEADER.Clear();
  dict::HDR.HeaderID = 15304;
  dict::HDR.Type = "PF";
  dict::HDR.Reference = "15304";
  dict::HDR.CompanyNo = 1;
  dict::HDR.Code = "CAFE";
  dict::HDR.Status = "Pending";
  ASSERT_EQ(dict::Access::HEADER.Insert(), 0);
  dict::Access::ITEMS.Clear();
  dict::ITM.ItemID = 15305;
  dict::ITM.HeaderID = 15304;
  dict::ITM.ItemNo = 1;
  dict::ITM.Type = "PF";
  dict::ITM.CompanyNo = 1;
  dict::ITM.Description = "Loose proof";
  ASSERT_EQ(dict::Access::ITEMS.Insert(), 0);
  std::string text;
  ASSERT_EQ(Run("", &text), 1);
  const std::string line = LineWith(text, "Loose proof");
  ASSERT_NE(line, "") << text;
  EXPECT_EQ(line.find("PO-1000"), std::string::npos) << text;
  EXPECT_EQ(line.find("08/05/2025"), std::string::npos) << text;
  EXPECT_LT(text.find("Menu cards, back"), text.find("Loose proof")) << text;
}

}  // namespace
}  // namespace tv::lib::testing
