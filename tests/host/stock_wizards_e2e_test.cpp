// The entry, invoice-item, stock and stock-activity wizard reports run
// through the host with a script, read back from the PDF and the
// spreadsheet they wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/demo_data.h"
#include "tests/support/read_back.h"
#include "tests/support/run_host.h"
#include "tests/support/scripted_host.h"

namespace {

namespace fs = std::filesystem;
using tv::testing::Count;
using tv::testing::Has;
using tv::testing::PdfText;
using tv::testing::RunHost;
using tv::testing::Slurp;
using tv::testing::TempDir;

// Adds nothing to its base but a suite name. Each test passes Run a script of choices, one per
// line, then judges the run by its exit code, its error text, the transcript and the file under
// out().
class StockWizardsThroughHost : public tv::testing::ScriptedHostRun {};

// Ends in a newline so that a test can append its next step directly. The order of the columns is
// the order in which a row's values are matched in the PDF text.
constexpr const char* kStockColumns =
    "choose URBROWSE \"columns MTL:CODE,MTL:DESCRIPTION,SUP:NAME,MTL:ONHAND,MTL:AVERAGECOST\"\n";

// A keyword condition, in either case: the stock materials with that keyword
// only, never one that is not stock (though it has the keyword), never
// another company's.
TEST_F(StockWizardsThroughHost, StockMaterialsWithAKeyword) {
  for (const char* condition : {"WOR:Keyword = 'recycled'", "wor:keyword = 'recycled'"}) {
    SCOPED_TRACE(condition);
    // The std::string is needed: two C strings cannot be joined with +.
    auto r =
        Run("PrintStockWizard", std::string(kStockColumns) + "choose TC_QWIZARD \"" + condition + "\"\n");
    ASSERT_EQ(r.exit_code, 0) << r.err << Transcript();
    const std::string text = PdfText(out("pdf"));
    // Code, description, supplier and stock must follow each other with only spaces between, so a
    // supplier or quantity taken from another material's row fails even if both texts are
    // somewhere in the PDF.
    EXPECT_TRUE(
        std::regex_search(text, std::regex("ST-SILK90 +Silk 90gsm SRA1 +Northgate Paper Mill +7,500\\.00")))
        << text;
    EXPECT_TRUE(Has(text, "ST-BOARD")) << text;
    // These checks would also pass on an empty text, so they count only together with the matches
    // above.
    for (const char* absent : {"NS-CANVAS", "RIVERSIDE", "ST-FOIL", "ST-BOND80"})
      EXPECT_FALSE(Has(text, absent)) << absent << "\n" << text;
  }
}

TEST_F(StockWizardsThroughHost, ItemsWithTheirDocumentsContactAndTotals) {
  // Grouping by document reference with a footer gives a subtotal per document, and "grand" adds
  // one over all of them.
  auto r = Run("PrintItemWizard",
               "choose URBROWSE \"columns HDR:REFERENCE,ITM:DESCRIPTION,CON:NAME,ITM:NET,ITM:TOTAL; "
               "group HDR:REFERENCE footer; total ITM:TOTAL; grand\"\n"
               "choose TC_QWIZARD \"ITM:Date >= 2025-06-01\"\n");
  ASSERT_EQ(r.exit_code, 0) << r.err << Transcript();
  const std::string text = PdfText(out("pdf"));
  EXPECT_TRUE(std::regex_search(
      text, std::regex("INV43001 +Annual report printing +Nora Ledger +1,000\\.00 +1,200\\.00")))
      << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("INV43002 +Menu cards +Omar Tills +310\\.50 +372\\.60")))
      << text;
  // A credit keeps its sign in both amounts: -40.00 net, -48.00 in total.
  EXPECT_TRUE(std::regex_search(
      text, std::regex("CRN43003 +Credit for damaged vouchers +Pia Coupon +-40\\.00 +-48\\.00")))
      << text;
  // 1,200.00 + 60.00; then 372.60; -48.00; and the grand total.
  EXPECT_TRUE(Has(text, "1,260.00")) << text;
  // 1,260.00 + 372.60 - 48.00 = 1,584.60. A credit added instead of subtracted would give
  // 1,680.60.
  EXPECT_TRUE(Has(text, "1,584.60")) << text;
  EXPECT_FALSE(Has(text, "Quinn")) << text;

  // No group or total this time: the sheet is checked for the items' own values.
  r = Run("PrintItemWizard",
          "choose URBROWSE \"columns HDR:REFERENCE,ITM:DESCRIPTION,CON:NAME,ITM:NET,ITM:TOTAL\"\n"
          "choose TC_QWIZARD \"ITM:Date >= 2025-06-01\"\n",
          "xlsx");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // For a spreadsheet, out() is a folder, and the workbook's name in it is not taken from the
  // procedure's.
  const fs::path book = out("xlsx") / "Entry_wizard.xlsx";
  ASSERT_TRUE(fs::exists(book));
  // An xlsx is a zip archive; unzip -p prints the one sheet's XML to standard output.
  const std::string sheet =
      tv::testing::RunTool({"unzip", "-p", book.string(), "xl/worksheets/sheet1.xml"}).out;
  // Number cells hold the bare value, so 372.60 is stored as 372.6 and 1,200.00 as 1200. With both
  // tags in the search, 1200 cannot match inside a longer number.
  for (const char* value : {"1200", "372.6", "-48"})
    EXPECT_TRUE(Has(sheet, std::string("<v>") + value + "</v>")) << value << "\n" << sheet;
}

TEST_F(StockWizardsThroughHost, StockActivityWithItsBalance) {
  auto r = Run("PrintStockActivityWizard",
               "choose URBROWSE \"columns STA:DATE,MTL:CODE,STB:ONHAND,STA:QUANTITY\"\n"
               "choose TC_QWIZARD \"STA:Date >= 2025-06-01\"\n");
  ASSERT_EQ(r.exit_code, 0) << r.err << Transcript();
  const std::string text = PdfText(out("pdf"));
  // Dates print day first: the query admits nothing before 1 June 2025, so 02/06/2025 is 2 June.
  // The balance comes before the quantity, as in the chosen columns.
  EXPECT_TRUE(std::regex_search(text, std::regex("02/06/2025 +ST-SILK90 +7,500\\.00 +10,000"))) << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("05/06/2025 +ST-BOARD +380\\.00 +-120"))) << text;
  // One code is printed per activity, so the count is the number of rows; a join that repeated a
  // row would raise it.
  EXPECT_EQ(Count(text, "ST-"), 5) << text;
  EXPECT_FALSE(Has(text, "NS-VINYL")) << text;
  EXPECT_FALSE(Has(text, "RS-CARD")) << text;
}

// A column the catalogue declares a text keeps text cells in the workbook,
// though its value looks like a number; the quantities beside it stay numbers.
TEST_F(StockWizardsThroughHost, TextColumnsStayTextsInTheWorkbook) {
  auto r = Run("PrintStockActivityWizard",
               "choose URBROWSE \"columns STA:REFERENCE,MTL:CODE,STA:QUANTITY\"\n"
               "choose TC_QWPREACTION 4\n",
               "xlsx");
  ASSERT_EQ(r.exit_code, 0) << r.err << Transcript();
  const fs::path book = out("xlsx") / "Stock_wizard.xlsx";
  ASSERT_TRUE(fs::exists(book));
  const std::string sheet =
      tv::testing::RunTool({"unzip", "-p", book.string(), "xl/worksheets/sheet1.xml"}).out;
  // The reference is the first column chosen, hence column A; its row number is left open.
  EXPECT_TRUE(std::regex_search(sheet, std::regex("<c r=\"A[0-9]+\" t=\"inlineStr\"><is><t>5001</t>")))
      << sheet;
  EXPECT_FALSE(Has(sheet, "<v>5001</v>")) << sheet;
  // Shows that quantities are still number cells, which a sheet written entirely as text would
  // fail.
  EXPECT_TRUE(Has(sheet, "<v>10000</v>")) << sheet;
}

TEST_F(StockWizardsThroughHost, EachWizardsMessageStyle) {
  struct Case {
    const char* procedure;
    // A std::string rather than a pointer, because one case builds its steps by joining; a pointer
    // into that temporary would dangle.
    std::string steps;
    const char* message;  // the transcript's message line holds it
    const char* said;     // the host's one line names why nothing was written
  } cases[] = {
      {"PrintEntryWizard",
       "choose URBROWSE \"columns ENT:CODE,ENT:DESCRIPTION\"\nchoose TC_QWIZARD \"ENT:Code = 'NOPE'\"\n",
       "caption=\"Please note...\" icon=Exclamation buttons=Ok text=\"|Report is empty!||Nothing to print or "
       "preview.|\"",
       "Report is empty!"},
      {"PrintEntryWizard",
       "choose URBROWSE \"columns ENT:CODE,ENT:DESCRIPTION\"\nchoose TC_QWIZARD \"ENT:Date >= 2025-06-01\"\n"
       "choose RPM_REPORTPREVIEW abort\n",
       "caption=\"Please note...\" icon=Exclamation buttons=Ok text=\"|Report was canceled!|\"",
       "PrintEntryWizard was cancelled: nothing written"},
      {"PrintStockWizard", std::string(kStockColumns) + "choose TC_QWIZARD \"MTL:Code = 'NS-VINYL'\"\n",
       "icon=Exclamation buttons=Ok text=\"No Records Found!\"", "no record meets the criteria"},
      {"PrintStockActivityWizard",
       "choose URBROWSE \"columns STA:DATE,MTL:CODE\"\nchoose TC_QWIZARD \"STA:Reference = 'NONE'\"\n",
       "icon=Asterisk buttons=Ok text=\"No Records Found!\"", "no record meets the criteria"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.procedure + std::string(" ") + c.message);
    auto r = Run(c.procedure, c.steps);
    // An empty result and an aborted preview end alike: exit code 2 and no PDF.
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_FALSE(fs::exists(out("pdf")));
    const std::string transcript = Transcript();
    EXPECT_TRUE(Has(transcript, c.message)) << transcript;
    // The leading newline counts only lines that begin with "message ", not the word inside
    // another line. Exactly one means that the user is told once.
    EXPECT_EQ(Count(transcript, "\nmessage "), 1) << transcript;
    EXPECT_TRUE(Has(r.err, c.said)) << r.err;
    EXPECT_EQ(Count(r.err, "\n"), 1) << r.err;
  }
}

TEST_F(StockWizardsThroughHost, RefusedOrCancelledChoicesWriteNothing) {
  struct Case {
    const char* procedure;
    std::string steps;
    std::string names;  // what the refusal names; empty for a cancel
  } cases[] = {
      {"PrintStockWizard", "choose URBROWSE cancel\n", ""},
      {"PrintStockWizard", "choose URBROWSE \"columns MTL:CODE,SUP:TRANSFERSECRET\"\n", "SUP:TRANSFERSECRET"},
      {"PrintStockActivityWizard", "choose URBROWSE \"columns STA:DATE,CLI:TRANSFERSECRET\"\n",
       "CLI:TRANSFERSECRET"},
      {"PrintItemWizard", "choose URBROWSE \"columns ITM:DESCRIPTION; sort Nonsense key\"\n", "NONSENSE"},
      {"PrintEntryWizard", "choose URBROWSE \"columns ENT:CODE\"\nchoose TC_QWIZARD cancel\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    auto r = Run(c.procedure, c.steps);
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_FALSE(fs::exists(out("pdf")));
    // A cancel has a fixed wording, so the whole line is compared, its newline included. A
    // refusal's wording varies, so only the name it must give and its single line are checked.
    if (c.names.empty()) {
      EXPECT_EQ(r.err, "tolvan: " + std::string(c.procedure) + " was cancelled: nothing written\n");
    } else {
      // The script's "Nonsense key" is looked for as NONSENSE, in capitals.
      EXPECT_TRUE(Has(r.err, c.names)) << r.err;
      EXPECT_EQ(Count(r.err, "\n"), 1) << r.err;
    }
  }
}

}  // namespace
