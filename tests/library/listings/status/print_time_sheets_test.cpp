// The time-sheet forms over the demo data's users: one form per tagged user
// in full-name order, each with its own user's signature, user groups left
// out, the caller's tags kept, and a catalogue that offers no secret.
#include <algorithm>

#include "library/framework/tag_sets.h"
#include "library/listings/status/PrintTimeSheets_report.h"
#include "modules/dictionary/tags.h"
#include "tests/library/listings/stock_fixture.h"

namespace tv::lib::testing {
namespace {

class TimeSheetsTest : public StockSalesTest {
 protected:
  TimeSheetsTest() : StockSalesTest({}) {}
  void TearDown() override {
    dict::NEWTAG_PTRM(tagset::kUsers);
    StockSalesTest::TearDown();
  }
  // Runs the forms for the tagged users into out.pdf; answers GlobalResponse.
  int Run(const std::vector<std::int32_t>& users) {
    dict::NEWTAG_PTRM(tagset::kUsers);
    for (std::int32_t no : users) dict::SetTag_PtrM(tagset::kUsers, no);
    std::filesystem::remove(dir_ / "out.pdf");
    ui::Script s;
    s.Choose("RPM_REPORTPREVIEW", "save PDF");
    s.Choose("RPM_REPORTPREVIEW", "close");
    return RunWith(std::move(s), [] { PrintTimeSheets(); });
  }
  std::string Text() { return Capture("pdftotext", dir_ / "out.pdf"); }
  // The pictures of out.pdf as "width x height", in the order they print.
  std::vector<std::string> Pictures() {
    const std::string list = tv::testing::RunTool({"pdfimages", "-list", (dir_ / "out.pdf").string()}).out;
    std::vector<std::string> out;
    std::istringstream lines(list);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string page, num, type, width, height;
      words >> page >> num >> type >> width >> height;
      if (type == "image") out.push_back(width + "x" + height);
    }
    return out;
  }
  void SetSignature(const char* user, const std::string& path) {
    auto& fm = dict::Access::SSEC::USER;
    ASSERT_EQ(fm.Open(), 0);
    dict::SUser_.User = user;
    ASSERT_EQ(fm.TryFetch(dict::SUser__UserKey), 0);
    dict::SUser_.Signature = path;
    ASSERT_EQ(fm.Update(), 0);
    fm.Close();
  }
};

TEST_F(TimeSheetsTest, EachFormShowsItsOwnUsersSignature) {
  // The estimator's signature is 120 by 36 pixels, the operator's 96 by 32;
  // Alex Admin has none.
  struct Case {
    const char* what;
    std::vector<std::int32_t> users;
    std::vector<std::string> pictures;  // in full-name order
  };
  const Case cases[] = {
      {"estimator and operator", {4, 3}, {"120x36", "96x32"}},
      {"the first form without a signature", {4, 1}, {"96x32"}},
      {"one form", {4}, {"96x32"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(Run(c.users), 1);
    EXPECT_EQ(Pictures(), c.pictures);
  }
  // A signature whose file is not there shows nothing, and the run goes on.
  SetSignature("OPR", (dir_ / "images" / "signatures" / "gone.png").string());
  ASSERT_EQ(Run({3, 4}), 1);
  EXPECT_EQ(Pictures(), std::vector<std::string>{"120x36"});
  const std::string text = Text();
  EXPECT_NE(text.find("Olly Operator"), std::string::npos) << text;
}

TEST_F(TimeSheetsTest, FormsInFullNameOrderForTaggedUsersOnlyAndTheTagsStay) {
  // A user group tagged with the users gets no form, nor a user of another
  // company (Rita Rep's is 2, the current one 1).
  auto& fm = dict::Access::SSEC::USER;
  ASSERT_EQ(fm.Open(), 0);
  fm.Clear();
  dict::SUser_.No = 50;
  dict::SUser_.User = "GRP";
  dict::SUser_.GroupFlag = 1;
  dict::SUser_.Fullname = "Night shift group";
  ASSERT_EQ(fm.Insert(), 0);
  fm.Close();
  ASSERT_EQ(Run({4, 50, 1, 5, 3, 999}), 1);
  const std::string text = Text();
  const auto alex = text.find("Alex Admin"), ed = text.find("Ed Estimator"),
             olly = text.find("Olly Operator");
  ASSERT_NE(alex, std::string::npos) << text;
  EXPECT_LT(alex, ed);
  EXPECT_LT(ed, olly);
  EXPECT_EQ(text.find("Night shift group"), std::string::npos) << text;
  EXPECT_EQ(text.find("Rita Rep"), std::string::npos) << text;
  EXPECT_EQ(text.find("Jane Rep"), std::string::npos) << text;
  for (std::int32_t no : {4, 50, 1, 5, 3, 999}) EXPECT_NE(dict::GetTag_PtrM(tagset::kUsers, no), 0) << no;
}

TEST_F(TimeSheetsTest, NothingTaggedSaysSoAndPrintsNothing) {
  EXPECT_EQ(Run({}), 2);
  EXPECT_FALSE(std::filesystem::exists(dir_ / "out.pdf"));
  const auto said = MessageTexts();
  EXPECT_NE(std::find(said.begin(), said.end(), "No tags found!  Aborting..."), said.end());
}

TEST(TimesheetsCatalogue, BothUsersSignaturesAndNoSecret) {
  const auto labels = CatalogueLabels(TimesheetsCatalogue());
  const auto has = [&](std::string_view l) {
    return std::find(labels.begin(), labels.end(), l) != labels.end();
  };
  for (const char* l : {"SY:COMPANYLOGO", "SUSER_:SIGNATURE", "USRA:SIGNATURE", "USRA:FULLNAME",
                        "SUSER_:FULLNAME", "SY:NAME", "GLO:LOGINUSER"})
    EXPECT_TRUE(has(l)) << l;
  for (const auto& l : labels)
    for (const char* secret : {"PASSWORD", "SECRET", "TOKEN"})
      EXPECT_EQ(l.find(secret), std::string::npos) << l;
}

}  // namespace
}  // namespace tv::lib::testing
