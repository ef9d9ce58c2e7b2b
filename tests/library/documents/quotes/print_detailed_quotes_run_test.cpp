// The detailed quotation run in the process on the demo database: which
// design each letter of a run takes, what the PDF twin leaves in the
// buffers for its caller, the roll-up of a working's sub-lines, the
// names a design binds, each twin's own texts, and a cancel in the PDF
// writer's window.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "library/documents/output_dispatcher_table.h"
#include "library/documents/quotes/OutputQuotes_report.h"
#include "library/documents/quotes/PrintDetailedQuotes_report.h"
#include "library/framework/output_request.h"
#include "library/framework/report_frame.h"
#include "library/framework/tag_sets.h"
#include "library/output/merge_columns.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/tags.h"
#include "platform/core/resource.h"
#include "platform/core/strfun.h"
#include "platform/designer/runtime.h"
#include "platform/designer/store.h"
#include "platform/ui/script.h"
#include "platform/ui/session.h"
#include "tests/support/library_demo.h"
#include "tests/support/read_back.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;
namespace fs = std::filesystem;

// The letter's heading: the designs' headings found in the text.
std::string Heading(const std::string& text) {
  std::string found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    line.erase(0, line.find_first_not_of(' '));
    line.erase(line.find_last_not_of(' ') + 1);
    for (const char* heading :
         {"Quotation", "Quotation for Acme Widgets", "Riverside Press quotation", "Request for quotation"})
      if (line == heading) found += (found.empty() ? "" : "|") + line;
  }
  return found;
}

class DetailedQuoteRun : public tv::testing::LibraryDemoTest {
 protected:
  DetailedQuoteRun()
      : LibraryDemoTest({.prefix = "quote_run", .company = 0, .tag_sets = {tagset::kEstimates}}) {}
  void SetUp() override {
    RegisterLibraryResources();
    dict::GLO::THREADED.PrintMode = 0;
    LibraryDemoTest::SetUp();
  }
  void TearDown() override {
    session_in_.reset();
    LibraryDemoTest::TearDown();
  }
  void Play(ui::Script script = {}) {
    session_in_.reset();
    session_ = std::make_unique<ui::Session>(std::move(script));
    session_in_ = std::make_unique<ui::Session::Scope>(*session_);
  }
  fs::path Letters() const { return fs::path(std::string(dict::INI.DocumentsFolder.clipped())) / "quotes"; }
  std::string Text(const std::string& file) const {
    return tv::testing::RunTool({"pdftotext", (Letters() / file).string(), "-"}).out;
  }
  // The estimate in the QUOTES buffer, as a caller leaves it for the PDF twin.
  void Current(std::int32_t quote) {
    dict::Access::QUOTES.Open();
    dict::Access::QUOTES.Clear();
    dict::QTE.QuoteID = quote;
    ASSERT_EQ(dict::Access::QUOTES.TryFetch(dict::QTE_QuoteIDKey), 0);
    dict::Access::QUOTES.Close();
  }
  void Sql(const std::string& sql) { ASSERT_TRUE(db_->Exec(sql).ok()) << sql; }
  // Every letter design shows `use` in detail band `detail`, at the right.
  void AddToLetters(int detail, const std::string& use, const std::string& picture) {
    const auto type = designer::FindType(*db_, "Detailed quotes");
    ASSERT_TRUE(type);
    for (const auto& record : designer::DesignsOfType(*db_, type->number)) {
      designer::Design d;
      ASSERT_TRUE(designer::LoadDesign(*db_, record.number, d).ok());
      designer::Control c;
      c.detail = detail;
      c.x = 5600;
      c.width = 1600;
      c.height = 180;
      c.align = designer::Align::Right;
      c.use = use;
      c.picture = picture;
      d.controls.push_back(c);
      ASSERT_TRUE(designer::SaveDesign(*db_, d, {.replace = true}).ok()) << record.name;
    }
  }

  // A printed run of the tagged estimates to PDF, into letters of its own;
  // the tags are released after it.
  void PrintTagged(const std::vector<std::int32_t>& tags) {
    fs::remove_all(Letters());
    dict::R_D = {};
    for (auto id : tags) dict::SetTag_PtrM(tagset::kEstimates, id);
    Play();
    OutputRequest request{};
    request.OUTPUTTO = "PDF";
    PrintDetailedQuotes(request, 0, "", 0, 0, "");
    EXPECT_EQ(dict::GlobalResponse, 1);
    dict::NEWTAG_PTRM(tagset::kEstimates);
  }

  std::unique_ptr<ui::Session::Scope> session_in_;
};

// Each letter of a run takes the design its own estimate names; one whose
// design is loaded already keeps it, and one that names none takes the run's
// own, never the design an earlier estimate's client named.
TEST_F(DetailedQuoteRun, EachLetterKeepsItsOwnDesignAndNoneInheritsAnothersClients) {
  const struct {
    const char* name;
    std::vector<std::int32_t> tags;
    std::vector<std::pair<const char*, const char*>> letters;
  } cases[] = {
      {"three of Acme's in a row",
       {1, 2, 8},
       {{"1001A.pdf", "Quotation for Acme Widgets"},
        {"1002.pdf", "Quotation for Acme Widgets"},
        {"1008.pdf", "Quotation for Acme Widgets"}}},
      {"a client without a design after Acme's",
       {1, 6, 2},
       {{"1001A.pdf", "Quotation for Acme Widgets"},
        {"1006.pdf", "Quotation"},
        {"1002.pdf", "Quotation for Acme Widgets"}}},
      // Each design is read again from the run's kept form, both of them.
      {"Acme's and another client's by turns",
       {1, 6, 2, 9, 8},
       {{"1001A.pdf", "Quotation for Acme Widgets"},
        {"1006.pdf", "Quotation"},
        {"1002.pdf", "Quotation for Acme Widgets"},
        {"1009.pdf", "Quotation"},
        {"1008.pdf", "Quotation for Acme Widgets"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrintTagged(c.tags);
    for (const auto& [file, heading] : c.letters) {
      const std::string text = Text(file);
      EXPECT_EQ(Heading(text), heading) << file << "\n" << text;
    }
  }
}

// The designs a run keeps are its own: a design saved after one run prints
// as saved in the next, for the client's design and the run's own alike.
TEST_F(DetailedQuoteRun, ADesignSavedAfterARunPrintsAsSavedInTheNext) {
  Sql("UPDATE QUOTES SET Weight2=QuoteID*1125");  // in hundredths
  PrintTagged({1, 6, 2});
  EXPECT_FALSE(tv::testing::Has(Text("1001A.pdf"), "11.25"));
  EXPECT_FALSE(tv::testing::Has(Text("1006.pdf"), "67.50"));
  AddToLetters(1, "QTE:Weight2", "@n12.2");
  PrintTagged({1, 6, 2});
  EXPECT_TRUE(tv::testing::Has(Text("1001A.pdf"), "11.25"));
  EXPECT_TRUE(tv::testing::Has(Text("1006.pdf"), "67.50"));
  EXPECT_TRUE(tv::testing::Has(Text("1002.pdf"), "22.50"));
}

// The unattended batch settles the run's designs first: a client whose layout
// set names a letter of its own still gets that letter.
TEST_F(DetailedQuoteRun, TheUnattendedBatchKeepsEachClientsOwnLetter) {
  Current(1);
  Play();
  OutputRequest request{};
  PDFQuotes(RequestBytes(request), 0);
  EXPECT_EQ(Heading(Text("1001A.pdf")), "Quotation for Acme Widgets");
}

// The PDF twin hands the estimate back as its letter printed it: converted
// prices, the signatory, the unit and quantities as shown, so that the
// letter merge's row says what the letter says.
TEST_F(DetailedQuoteRun, ThePdfTwinReturnsWithThePrintedEstimate) {
  Current(2);  // stored in pounds, quoted in euros at 1.16
  Play();
  OutputRequest request{};
  request.OUTPUTTO = "PDF";
  const std::string path = PDFDetailedQuotes(request, 0, "", 0, 0, "");
  ASSERT_EQ(path, (Letters() / "1002.pdf").string());
  EXPECT_TRUE(tv::testing::Has(Text("1002.pdf"),
                               "\xE2\x82\xAC"
                               "2,192.40"));
  EXPECT_EQ(dict::QTE.QuoteID, 2);
  EXPECT_EQ(dict::QTE.SellingPrice1.get().ToString(), "2192.40");
  EXPECT_EQ(std::string(dict::QTE.Signatory.clipped()), "Jane Rep");  // no signee: the user who runs it
  EXPECT_EQ(std::string(Trim(dict::QTE.QuantityText1.view())), "1,000");
  const auto row = output::MergeRow(output::MergeColumns(), [](const std::string& label) -> Value {
    FieldRef ref = dict::FindFieldRef(label);
    return ref.valid() ? ref.Get() : Value("");
  });
  const auto& columns = output::MergeColumns();
  auto column = [&](std::string_view name) {
    for (std::size_t i = 0; i < columns.size(); ++i)
      if (columns[i].column == name) {
        std::string v = row[i];
        v.erase(0, v.find_first_not_of(' '));
        v.erase(v.find_last_not_of(' ') + 1);
        return v;
      }
    return std::string("?");
  };
  EXPECT_EQ(column("PRICE1"), "2192.40");
  EXPECT_EQ(column("SIGNATORY"), "Jane Rep");
  EXPECT_EQ(column("QUANTITY1"), "1,000");
  EXPECT_EQ(column("UNIT"), "each");
  EXPECT_EQ(column("CURRSYMBOL"), "\x80");
  // The estimate as stored is untouched.
  Current(2);
  EXPECT_EQ(dict::QTE.SellingPrice1.get().ToString(), "1890.00");
}

// Each estimate is read for its letter with the fields its steps read and
// those its designs print: a field only a design prints shows each letter's
// own value, the first letter of a design and those after it alike, as the
// run switches from one client's design to another's and back; and the
// estimate the PDF twin hands back holds the fields no letter read.
TEST_F(DetailedQuoteRun, AFieldOnlyTheDesignPrintsIsReadForEveryLetter) {
  AddToLetters(1, "QTE:Weight2", "@n12.2");
  Sql("UPDATE QUOTES SET Weight2=QuoteID*1125, Volume='v'||QuoteID");  // in hundredths
  const struct {
    const char* name;
    std::vector<std::int32_t> tags;
  } cases[] = {
      {"Acme's, another client's, Acme's again", {1, 6, 2}},
      {"one design only", {1, 2, 8}},
      {"two designs by turns, long enough to take each one's kept controls again", {1, 6, 2, 9, 8}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PrintTagged(c.tags);
    for (auto id : c.tags) {
      const std::string file = std::to_string(1000 + id) + (id == 1 ? "A.pdf" : ".pdf");
      const std::string weight = std::to_string(id * 1125 / 100) + "." +
                                 std::to_string(id * 1125 % 100 / 10) + std::to_string(id * 1125 % 10);
      const std::string text = Text(file);
      EXPECT_TRUE(tv::testing::Has(text, weight)) << file << " wants " << weight << "\n" << text;
    }
  }
  Current(2);
  Play();
  OutputRequest request{};
  request.OUTPUTTO = "PDF";
  PDFDetailedQuotes(request, 0, "", 0, 0, "");
  EXPECT_EQ(dict::QTE.QuoteID, 2);
  EXPECT_EQ(std::string(dict::QTE.Volume.clipped()), "v2");
  EXPECT_EQ(dict::QTE.Weight2.get().ToString(), "22.50");
}

// A section's note is read with what the design prints of it: a field of the
// note that only the section header shows is there for each section, and a
// section without a note shows none of another's.
TEST_F(DetailedQuoteRun, ASectionsNoteShowsWhatTheDesignPrintsOfIt) {
  AddToLetters(4, "NTE:Subject", "@s20");
  Sql("UPDATE NOTES SET Subject='subject-' || NoteID WHERE ParentType='QTS'");
  Sql("DELETE FROM NOTES WHERE ParentType='QTS' AND ParentID=2");
  PrintTagged({1});
  const std::string text = Text("1001A.pdf");
  EXPECT_TRUE(tv::testing::Has(text, "subject-1")) << text;
  EXPECT_TRUE(tv::testing::Has(text, "Printed on 150gsm")) << text;
  EXPECT_FALSE(tv::testing::Has(text, "subject-2")) << text;
  EXPECT_FALSE(tv::testing::Has(text, "Trimmed to size")) << text;
}

// A working's sub-lines are added into it when it has sub-lines, whatever
// its group flag says.
TEST_F(DetailedQuoteRun, AWorkingWithSubLinesShowsTheirSum) {
  // The letters show each line item's first total beside its description.
  AddToLetters(7, "QTW:Total1", "@n-12.2");
  const struct {
    const char* name;
    int group, has_tasks;
    const char* total;
  } cases[] = {
      {"a group with sub-lines", 1, 1, "37.00"},
      {"sub-lines without the group flag", 0, 1, "37.00"},
      {"the group flag without sub-lines", 1, 0, "0.00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sql("UPDATE WORKINGS SET \"Group\"=" + std::to_string(c.group) +
        ", HasTasks=" + std::to_string(c.has_tasks) + " WHERE WorkingID=5");
    fs::remove_all(Letters());
    Current(1);
    Play();
    OutputRequest request{};
    request.OUTPUTTO = "PDF";
    PDFDetailedQuotes(request, 0, "", 0, 0, "");
    const std::string text =
        tv::testing::RunTool({"pdftotext", "-layout", (Letters() / "1001A.pdf").string(), "-"}).out;
    std::string line;
    std::istringstream lines(text);
    for (std::string l; std::getline(lines, l);)
      if (tv::testing::Has(l, "Delivery and packing")) line = l;
    EXPECT_TRUE(tv::testing::Has(line, c.total)) << line << "\n" << text;
  }
}

// The letter is linked to the estimate's activities when its first
// activity reference is set; a second reference alone links nothing.
TEST_F(DetailedQuoteRun, TheLetterIsLinkedByTheFirstActivityReferenceAlone) {
  const struct {
    const char* name;
    int first, second;
    std::int64_t links;
  } cases[] = {
      {"the second reference alone", 0, 2, 0},
      {"both references", 1, 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Sql("DELETE FROM CRMLINKS");
    Sql("UPDATE ACTIVITY SET Document=''");
    Sql("UPDATE QUOTES SET ActivityID=" + std::to_string(c.first) +
        ", ActivityID2=" + std::to_string(c.second) + " WHERE QuoteID=1");
    fs::remove_all(Letters());
    Current(1);
    Play();
    OutputRequest request{};
    request.OUTPUTTO = "PDF";
    ASSERT_EQ(PDFDetailedQuotes(request, 0, "", 0, 0, ""), (Letters() / "1001A.pdf").string());
    data::Status st;
    auto count = db_->Prepare("SELECT COUNT(*) FROM CRMLINKS", st);
    ASSERT_TRUE(count && count->Step(st)) << st.message;
    EXPECT_EQ(count->Column(0).i, c.links);
  }
}

// A design binds the unconverted selling prices by their use-names,
// brackets included.
TEST_F(DetailedQuoteRun, TheSellingPricesBindByTheirBracketedNames) {
  AddToLetters(1, "LOC:SellingPrice[1]", "@n12.2");
  Current(2);  // 1890.00 stored, quoted in euros at 1.16
  Play();
  OutputRequest request{};
  request.OUTPUTTO = "PDF";
  PDFDetailedQuotes(request, 0, "", 0, 0, "");
  const std::string text = Text("1002.pdf");
  EXPECT_TRUE(tv::testing::Has(text, "1,890.00")) << text;
}

// Each twin's own texts: the PDF twin's hidden progress window and its PDF
// information, the printed twin's; only the printed twin offers a spreadsheet.
TEST_F(DetailedQuoteRun, EachTwinHasItsOwnTextsAndTargets) {
  const struct {
    bool pdf;
    const char* caption;
    const char* title;
    const char* subject;
    const char* keywords;
    bool spreadsheet;
  } cases[] = {
      {true, "Progress...", "Quote letter", "PDFDetailedQuotes", "Quote letter", false},
      {false, "", "Estimate letter", "PrintLetters", "Estimate letter", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pdf ? "PDF" : "printed");
    const FrameSpec s = DetailedQuoteFrame(c.pdf);
    EXPECT_EQ(s.progress_caption, c.caption);
    EXPECT_EQ(s.output.pdf_title, c.title);
    EXPECT_EQ(s.output.pdf_author, "Tolvan");
    EXPECT_EQ(s.output.pdf_subject, c.subject);
    EXPECT_EQ(s.output.pdf_keywords, c.keywords);
    EXPECT_EQ(s.spreadsheet_target, c.spreadsheet);
  }
  // The PDF twin opens its window under its own title.
  Current(1);
  Play();
  OutputRequest request{};
  request.OUTPUTTO = "PDF";
  PDFDetailedQuotes(request, 0, "", 0, 0, "");
  std::string lines;
  for (const auto& l : session_->GetTranscript().Lines()) lines += l + "\n";
  EXPECT_TRUE(tv::testing::Has(lines, "open P1$PROGRESSWINDOW \"Progress...\"")) << lines;
}

// Cancelled in the PDF writer's window: no PDF, no path, no message of a
// failure, and the run ends as cancelled.
TEST_F(DetailedQuoteRun, ACancelInTheWritersWindowEndsTheRunCancelled) {
  Current(1);
  ui::Script script;
  script.Window("PDFRPT41").AfterTimers(1).Press(4).Answer("Yes");
  Play(std::move(script));
  OutputRequest request{};
  request.OUTPUTTO = "PDF";
  request.DISPLAYPROGRESS = 1;
  const std::string path = PDFDetailedQuotes(request, 0, "", 0, 0, "");
  EXPECT_EQ(path, "");
  EXPECT_EQ(dict::GlobalResponse, 2);
  EXPECT_FALSE(fs::exists(Letters() / "1001A.pdf"));
  const auto& messages = session_->GetTranscript().Messages();
  ASSERT_FALSE(messages.empty());
  EXPECT_EQ(messages.back().caption, "Cancel PDF?");
  for (const auto& m : messages) {
    EXPECT_NE(m.icon, std::string(ui::icon::Hand)) << m.text;
    EXPECT_FALSE(m.failure) << m.text;
  }
}

}  // namespace
}  // namespace tv::lib
