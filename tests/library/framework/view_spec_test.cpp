// Views described as data and built on the demo data's files: which member
// a join hangs on, what a to-one join keeps, and the one line a view that
// cannot be built leaves.
#include "library/framework/view_spec.h"

#include <functional>
#include <string>
#include <vector>

#include "library/listings/master/PrintLabour_report.h"
#include "modules/dictionary/registry.h"
#include "platform/classlib/file_manager.h"
#include "platform/data/view.h"
#include "tests/library/listings/labour_fixture.h"

namespace tv::lib::testing {
namespace {

class ViewSpecTest : public LabourTest {
 protected:
  // Builds and walks the view; answers its rows (-1 when it was not built).
  std::int64_t Rows(const ViewSpec& spec, std::string& error, const std::function<void()>& each = {}) {
    if (auto* fm = dict::FindFileManager(spec.primary)) fm->UseFile();
    for (const auto& j : spec.joins)
      if (auto* fm = dict::FindFileManager(j.file)) fm->UseFile();
    auto view = BuildView(spec, error);
    if (!view) return -1;
    std::int64_t rows = 0;
    if (!view->Open()) {
      error = view->LastError();
      return -1;
    }
    while (view->Next()) {
      ++rows;
      if (each) each();
    }
    return rows;
  }
};

TEST_F(ViewSpecTest, AViewThatCannotBeBuiltSaysWhyInOneLine) {
  struct Case {
    const char* what;
    ViewSpec spec;
    std::string error;  // the line starts so; empty: built
  };
  const Case cases[] = {
      {"a join on the first file", {"LABOUR", {{"DEPT", "DeptIDKey"}}, {}}, ""},
      {"a join on the second member",
       {"ORDERITEMS", {{"ORDERS", "OrderIDKey"}, ViewJoin{"CONTACT", "ContactIDKey"}.On(1)}, {}},
       ""},
      // The item has no contact of its own: only its job links to one.
      {"the same join on the first file",
       {"ORDERITEMS", {{"ORDERS", "OrderIDKey"}, {"CONTACT", "ContactIDKey"}}, {}},
       "CONTACT: No field of ORDERITEMS links to"},
      {"a member not joined yet",
       {"LABOUR", {ViewJoin{"DEPT", "DeptIDKey"}.On(1)}, {}},
       "DEPT: Join to a member the view does not have"},
      {"an unknown joined file", {"LABOUR", {{"NOSUCHFILE", "AnyKey"}}, {}}, "no data file NOSUCHFILE"},
      {"an unknown first file", {"NOSUCHFILE", {}, {}}, "no data file NOSUCHFILE"},
      {"an unknown key", {"LABOUR", {{"DEPT", "NoSuchKey"}}, {}}, "DEPT: Unknown key 'NoSuchKey'"},
      {"an unknown link field",
       {"LABOUR", {{"DEPT", "DeptIDKey", {"LBR:NoSuchField"}}}, {}},
       "DEPT: Unknown link field 'LBR:NoSuchField'"},
      {"an unknown order key", {"LABOUR", {}, "NoSuchKey"}, "Unknown key 'NoSuchKey'"},
  };
  for (const auto& c : cases) {
    std::string error = "left over";
    auto view = BuildView(c.spec, error);
    if (c.error.empty()) {
      EXPECT_NE(view, nullptr) << c.what << ": " << error;
      EXPECT_EQ(error, "") << c.what;
    } else {
      EXPECT_EQ(view, nullptr) << c.what;
      EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.what << ": " << error;
      EXPECT_EQ(error.find('\n'), std::string::npos) << c.what;
    }
  }
}

TEST_F(ViewSpecTest, AJoinReadsTheMemberItHangsOn) {
  // Each item's job, and the job's contact: never a contact read by another
  // member's field.
  const ViewSpec spec{
      "ORDERITEMS", {{"ORDERS", "OrderIDKey"}, ViewJoin{"CONTACT", "ContactIDKey"}.On(1)}, {}};
  std::string error;
  FieldRef job_contact = dict::FindFieldRef("ORD:ContactID");
  FieldRef contact = dict::FindFieldRef("CON:ContactID");
  ASSERT_TRUE(job_contact.valid() && contact.valid());
  int joined = 0, mismatched = 0;
  const auto rows = Rows(spec, error, [&] {
    if (contact.Get().ToLong() == 0) return;
    ++joined;
    if (contact.Get().ToLong() != job_contact.Get().ToLong()) ++mismatched;
  });
  ASSERT_GT(rows, 0) << error;
  EXPECT_GT(joined, 0);
  EXPECT_EQ(mismatched, 0);
}

TEST_F(ViewSpecTest, AToOneJoinNeverRepeatsItsParentRow) {
  std::string error;
  const auto jobs = Rows({"ORDERS", {}, {}}, error);
  ASSERT_GT(jobs, 0) << error;
  const auto every_point = Rows({"ORDERS", {{"ORDERPOINTS", "OrderIDKey"}}, {}}, error);
  const auto first_point = Rows({"ORDERS", {ViewJoin{"ORDERPOINTS", "OrderIDKey"}.ToOne()}, {}}, error);
  EXPECT_EQ(first_point, jobs) << error;
  // The demo data has a job with more than one delivery point.
  EXPECT_GT(every_point, jobs);
}

TEST_F(ViewSpecTest, AReportWhoseViewCannotBeBuiltSaysSoAndNeverRuns) {
  ListingSpec l = LabourSpec();
  l.frame.view.joins = {{"DEPT", "NoSuchKey"}};
  session_ = std::make_unique<ui::Session>(Pick());
  ui::Session::Scope scope(*session_);
  dict::GlobalRequest = 0;
  ListingFrame frame(std::move(l), {});
  frame.Run();
  EXPECT_EQ(dict::GlobalResponse, 2);
  const auto texts = MessageTexts();
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("PrintLabour: DEPT: Unknown key 'NoSuchKey'"), std::string::npos) << texts[0];
  EXPECT_FALSE(Noted("previewer:"));
  EXPECT_EQ(PageFolders(), pages_before_);
}

// The joins a run reads as far as what it prints says: those it prints a
// field of, those that drop rows, and the members those hang on or link by
// through any depth; every one where it prints nothing of any.
TEST(JoinsRead, ArePrintedOnesTheirParentsAndInnerOnesOrAllWhereNoneIsPrinted) {
  const std::vector<ViewJoin> joins = {
      ViewJoin{"HEADER", "HeaderIDKey"},                            // 1, on the first file
      ViewJoin{"CLIENT", "ClientIDKey"}.On(1),                      // 2, on 1
      ViewJoin{"ORDERS", "OrderIDKey"},                             // 3
      ViewJoin{"DEPT", "DeptIDKey"}.On(3).Else(1, {"HDR:DeptID"}),  // 4, on 3, else by 1
      InnerJoin("NOMINAL", "NominalKey"),                           // 5, drops rows
      ViewJoin{"CONTACT", "ContactIDKey"}.On(2),                    // 6, on 2
  };
  const struct {
    const char* what;
    std::vector<bool> printed, read;
  } cases[] = {
      {"nothing printed", {false, false, false, false, false, false}, {true, true, true, true, true, true}},
      {"a join's join", {false, false, false, false, false, true}, {true, true, false, false, true, true}},
      {"one linked two ways",
       {false, false, false, true, false, false},
       {true, false, true, true, true, false}},
      {"the first alone",
       {true, false, false, false, false, false},
       {true, false, false, false, true, false}},
      {"fewer flags than joins", {false, true}, {true, true, false, false, true, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(JoinsRead(joins, c.printed), c.read) << c.what;
}

}  // namespace
}  // namespace tv::lib::testing
