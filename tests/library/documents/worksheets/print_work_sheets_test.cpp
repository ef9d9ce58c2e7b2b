// The work sheet: its layout and section-order rules as tables, its
// catalogue, and runs over the demo data read back from the PDFs, the jobs'
// stamps and the outbox.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "library/documents/worksheets/PrintWorkSheets_report.h"
#include "library/framework/tag_sets.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/tags.h"
#include "platform/gen/shell_verbs.h"
#include "platform/ui/script.h"
#include "platform/ui/session.h"
#include "tests/support/library_demo.h"
#include "tests/support/read_back.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;
namespace fs = std::filesystem;
using tv::testing::Has;
using tv::testing::RunTool;

// Type and section order are compared without regard to case. A "Service" job is laid out by its
// section order alone: "section+seq" puts sections first and any other text falls back to
// departments, even with points on and delivery "Single". Other types, the empty one included, are
// laid out by points and delivery: with points on, anything but "single" gives DeliveryItems, so
// an empty delivery counts as several; with points off the result is Items even for "Multiple".
TEST(WorkSheetRules, LayoutByJobTypeSectionOrderAndPoints) {
  struct Case {
    const char* type;
    const char* order;
    bool points;
    const char* delivery;
    WorkSheetLayout layout;
  } cases[] = {
      {"Service", "Sequence", false, "", WorkSheetLayout::Departments},
      {"SERVICE", "section+seq", true, "Single", WorkSheetLayout::SectionsThenDepartments},
      {"service", "SECTION+SEQUENCE", false, "", WorkSheetLayout::Departments},  // misspelt: by sequence
      {"Product", "SECTION+SEQ", true, "Multiple", WorkSheetLayout::DeliveryItems},
      {"Product", "", true, "single", WorkSheetLayout::Items},
      {"Product", "", false, "Multiple", WorkSheetLayout::Items},
      {"", "", true, "", WorkSheetLayout::DeliveryItems},
  };
  for (const auto& c : cases)
    EXPECT_EQ(WorkSheetLayoutOf(c.type, c.order, c.points, c.delivery), c.layout) << c.type << " " << c.order;
}

TEST(WorkSheetRules, TheSectionOrderIsTheCallersElseTheUsersWholeElseSequence) {
  EXPECT_EQ(WorkSheetSectionOrder("SECTION+SEQ", "Sequence"), "SECTION+SEQ");
  // A caller's empty string does not cut the user's choice.
  EXPECT_EQ(WorkSheetSectionOrder("", "SECTION+SEQ"), "SECTION+SEQ");
  // A caller's order of blanks counts as empty, and with no choice of the user's either the fixed
  // word "Sequence" is left.
  EXPECT_EQ(WorkSheetSectionOrder("  ", ""), "Sequence");
}

TEST(WorkSheetCatalogue, ALeadingBlockOf41OverTwentyOneRecordBlocks) {
  const CatalogueSpec& c = WorkSheetCatalogue();
  // The size must hold before the fixed positions below are read, as 40 is the last valid index of
  // 41.
  ASSERT_EQ(c.leading.size(), 41u);
  EXPECT_EQ(c.leading[6], "LOC:Barcode");
  EXPECT_EQ(c.leading[9], "TAB:TextValue01");
  EXPECT_EQ(c.leading[39], "LOC:ImpositionFile");
  EXPECT_EQ(c.leading[40], "CMPY:CompanyLogo");
  const std::vector<std::string> order{
      "ORDERS",      "LABOUR",     "MATERIAL",    "OUTWORK",  "DEPT",    "CONTACT",  "ORDERITEMS",
      "ORDERPOINTS", "SSEC::USER", "LAYERS",      "SPECTEXT", "TABTEXT", "PROJECTS", "SYCONF",
      "SUPPLIER",    "OFFICE",     "OFFICEALIAS", "NOTES",    "ITEMS",   "COMPANY",  "PACKAGING"};
  // Fatal, because the loop indexes both lists by the same i.
  ASSERT_EQ(c.blocks.size(), order.size());
  for (std::size_t i = 0; i < order.size(); ++i) EXPECT_EQ(c.blocks[i].file, order[i]) << i;
  const std::vector<std::string_view> locals{"LOC:TabText", "LOC:TabPrompts", "LOC:Barcode",
                                             "LOC:ImpositionFile"};
  // The labels come back in upper case, so the local "LOC:ImpositionFile" is looked for as
  // "LOC:IMPOSITIONFILE". That name is both a leading entry and a local, yet may appear only once.
  const auto labels = CatalogueLabels(c, locals);
  // The names the labels share with it are bound once, in the record's order.
  for (const char* name : {"LOC:IMPOSITIONFILE", "ORD:NUMBER", "LYR:LABEL", "DPT:NAME", "ORDP:NAME",
                           "ITM:DESCRIPTION", "PKG:DESCRIPTION", "NTE:NOTES"})
    EXPECT_EQ(std::count(labels.begin(), labels.end(), name), 1) << name;
  // Block 11 is TABTEXT, counting from zero in the order above; reordering the blocks moves this
  // index too.
  EXPECT_EQ(BlockLabels(c.blocks[11]), (std::vector<std::string>{"TXT:TEXTVALUE"}));
  // No secret is offered.
  EXPECT_EQ(std::count(labels.begin(), labels.end(), "SUSER_:PASSWORD"), 0);
}

// Drives whole work sheet runs: a test sets the approval gate, tags jobs, plays a scripted session
// through Run, then reads the PDFs and the jobs' stamps back. The folder settings and the outbox
// are process-wide, so they are reset around each test.
class WorkSheetRun : public tv::testing::LibraryDemoTest {
 protected:
  WorkSheetRun() : LibraryDemoTest({.prefix = "worksheets", .company = 0, .tag_sets = {tagset::kJobs}}) {}
  void SetUp() override {
    RegisterLibraryResources();
    dict::GLO::NONTHREADED.AttachmentsFolder = "";
    dict::GLO::NONTHREADED.ImagesFolder = "";
    LibraryDemoTest::SetUp();
    // A fatal failure in the base SetUp returns only from that function, so it has to be checked
    // here before dir_ is used.
    if (HasFatalFailure()) return;
    gen::SetOutboxFolder(dir_ / "outbox");
  }
  void TearDown() override {
    gen::SetOutboxFolder({});
    LibraryDemoTest::TearDown();
    dict::GLO::NONTHREADED.AttachmentsFolder = "";
    dict::GLO::NONTHREADED.ImagesFolder = "";
  }
  fs::path Sheets() const {
    return fs::path(std::string(dict::INI.DocumentsFolder.clipped())) / "worksheets";
  }
  // With -layout the columns of a printed row stay on one text line, which the job row's pattern
  // relies on; the final "-" sends the text to standard output.
  static std::string Text(const fs::path& pdf) {
    return RunTool({"pdftotext", "-layout", pdf.string(), "-"}).out;
  }
  // Replaces the tagged set instead of adding to it, so jobs left from an earlier run are not
  // printed again.
  void Tag(std::initializer_list<std::int32_t> jobs) {
    dict::NEWTAG_PTRM(tagset::kJobs);
    for (auto j : jobs) dict::SetTag_PtrM(tagset::kJobs, j);
  }
  // Fetches defaults record 1 before changing it, so that the update writes its other fields back
  // as they were stored.
  void Gate(int on) {
    auto& d = dict::Access::DEFAULTS;
    ASSERT_EQ(d.Open(), 0);
    dict::DEF.RecordID = 1;
    ASSERT_EQ(d.TryFetch(dict::DEF_RecordIDKey), 0);
    dict::DEF.JobApproval = static_cast<decltype(dict::DEF.JobApproval)>(on);
    ASSERT_EQ(d.TryUpdate(), 0);
    d.Close();
  }
  // Gives the job's stamp as stored, or -1 when there is no such job, so that a missing job cannot
  // pass for an unstamped 0. It overwrites the ORDERS buffer.
  std::int64_t Printed(std::int32_t job) {
    auto& o = dict::Access::ORDERS;
    // EXPECT rather than ASSERT, since a fatal assertion can only stand in a function returning
    // void.
    EXPECT_EQ(o.Open(), 0);
    dict::ORD.OrderID = job;
    const bool found = o.TryFetch(dict::ORD_OrderIDKey) == 0;
    const std::int64_t flag = found ? static_cast<std::int64_t>(dict::ORD.Printed) : -1;
    o.Close();
    return flag;
  }
  void Run(const std::string& script, const std::string& order, std::uint8_t pdfs, std::uint8_t email,
           std::uint8_t points) {
    auto parsed = ui::Script::Parse(script);
    ASSERT_TRUE(parsed);
    session_ = std::make_unique<ui::Session>(std::move(*parsed));
    // The scope must outlast the print call, whose windows are answered by this session's script.
    ui::Session::Scope in(*session_);
    OutputRequest request{};
    PrintWorkSheets(request, order, 0, 0, pdfs, email, points);
  }
};

// Gate on: the unchecked job gets no sheet and no stamp; each sheet is its
// own job's only, titled by it.
TEST_F(WorkSheetRun, EachCheckedJobGetsItsOwnSheetAndStamp) {
  Gate(1);
  Tag({13001, 13002, 13003});
  // Jobs 13001, 13002 and 13003 carry the numbers 998, 999 and 1000, which name their files.
  Run("choose RPM_REPORTPREVIEW close\n", "", 1, 0, 1);
  EXPECT_TRUE(fs::is_regular_file(Sheets() / "998.pdf"));
  EXPECT_TRUE(fs::is_regular_file(Sheets() / "1000.pdf"));
  EXPECT_FALSE(fs::exists(Sheets() / "999.pdf"));
  EXPECT_EQ(Printed(13001), 1);
  EXPECT_EQ(Printed(13002), 0);
  EXPECT_EQ(Printed(13003), 1);
  const std::string first = Text(Sheets() / "998.pdf"), second = Text(Sheets() / "1000.pdf");
  EXPECT_TRUE(Has(first, "Spring catalogue"));
  EXPECT_FALSE(Has(first, "Menu cards"));
  EXPECT_FALSE(Has(second, "Spring catalogue"));
  const std::string info = RunTool({"pdfinfo", (Sheets() / "1000.pdf").string()}).out;
  EXPECT_TRUE(Has(info, "Menu cards, laminated"));
  // The newline in the pattern makes "Worksheets" the whole subject, not just its beginning.
  EXPECT_TRUE(std::regex_search(info, std::regex(R"(Subject: +Worksheets\n)"))) << info;
  // The standard design's job row: number, title, dates and quantity under
  // their headings.
  EXPECT_TRUE(std::regex_search(first, std::regex(R"(\n *998 +Spring catalogue)"))) << first;
}

// A service job: by department in sequence order, or its sections first
// (each item once); a product job's items under the delivery points whose
// "OP" rows name them.
TEST_F(WorkSheetRun, TheFourWalks) {
  Gate(0);
  // The texts of in_order must appear in that sequence; a null absent means the case has no text
  // to rule out.
  struct Case {
    const char* order;
    std::vector<const char*> in_order;
    const char* absent;
  } cases[] = {
      {"",
       {"Litho press room", "SM52", "SILK170", "Finishing", "LAMIN", "GUIL", "Delivery points"},
       "Section "},
      {"section+seq",
       {"Section", "Cover", "SM52", "Section", "Text", "SILK170", "Finishing", "LAMIN", "GUIL"},
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.order);
    Tag({13001});
    // Both cases write 998.pdf, so the old one is removed lest the second case read the first
    // one's sheet.
    fs::remove_all(Sheets());
    Run("choose RPM_REPORTPREVIEW close\n", c.order, 1, 0, 1);
    const std::string text = Text(Sheets() / "998.pdf");
    std::size_t at = 0;
    for (const char* t : c.in_order) {
      const auto found = text.find(t, at);
      ASSERT_NE(found, std::string::npos) << t << "\n" << text;
      // The next search starts one character past this match, so the second "Section" must be a
      // later occurrence. The assertion above has to stop on npos, because npos + 1 wraps to 0 and
      // would restart from the top.
      at = found + 1;
    }
    if (c.absent) {
      EXPECT_FALSE(Has(text, c.absent)) << text;
    }
    // The design keeps the department's code beside its name, hidden: it
    // never prints.
    for (const char* code : {"LIT", "FIN"}) EXPECT_FALSE(Has(text, code)) << code << "\n" << text;
    // No item twice.
    EXPECT_EQ(tv::testing::Count(text, "SILK170"), 1) << text;
  }
  Tag({13003});
  Run("choose RPM_REPORTPREVIEW close\n", "", 1, 0, 1);
  const std::string points = Text(Sheets() / "1000.pdf");
  // Presence is checked before order: a missing "PACK" would give npos, the largest value, and the
  // last comparison below would still hold.
  for (const char* t : {"kitchen", "FSC300", "terrace", "PACK"}) EXPECT_TRUE(Has(points, t)) << t;
  EXPECT_LT(points.find("kitchen"), points.find("FSC300"));
  EXPECT_LT(points.find("FSC300"), points.find("terrace"));
  EXPECT_LT(points.find("terrace"), points.find("PACK"));
}

// A cancelled preview stamps nothing; the PDFs are cut from the run's pages.
TEST_F(WorkSheetRun, AnAbortedPreviewStampsNothing) {
  Gate(0);
  Tag({13001});
  Run("choose RPM_REPORTPREVIEW abort\n", "", 0, 0, 0);
  // Expecting 0 also shows that the job was found, as a missing one would give -1.
  EXPECT_EQ(Printed(13001), 0);
  EXPECT_FALSE(fs::exists(Sheets() / "998.pdf"));
}

}  // namespace
}  // namespace tv::lib
