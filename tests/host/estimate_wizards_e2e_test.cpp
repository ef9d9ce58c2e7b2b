// The estimate, workings and costing wizard reports run through the host
// with a script, read back from the PDF and the spreadsheet they wrote.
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

// Each test scripts the answers to a wizard's two dialogs, URBROWSE for the columns and TC_QWIZARD
// for the filter, then calls Run and checks the exit code before it opens what the run wrote. The
// PDF text is matched by regex, and Transcript() shows what the dialogs offered. The last test
// covers runs that must stop at the first dialog.
class EstimateWizardsThroughHost : public tv::testing::ScriptedHostRun {};

// The text between the first occurrence of `from` and the next of `to`.
std::string Between(const std::string& text, const std::string& from, const std::string& to) {
  // The result keeps `from` and drops `to`: for "xAByC" with "A" and "C", a is 1 and b is 4, so
  // three characters come back, "ABy". A missing `from` gives an empty string, a missing `to` the
  // rest of the text.
  const auto a = text.find(from);
  if (a == std::string::npos) return {};
  // Starts past `from`, so a `to` that also occurs inside `from` cannot end the match early.
  const auto b = text.find(to, a + from.size());
  return text.substr(a, b == std::string::npos ? std::string::npos : b - a);
}

TEST_F(EstimateWizardsThroughHost, EstimatesWithTheirOwnMarkupAndTotals) {
  auto r =
      Run("PrintQuoteWizard",
          "choose URBROWSE \"columns QTE:NUMBER,QTE:TITLE,CLI:NAME,MU:DESCRIPTION,QTE:QUANTITY1,QTE:TOTAL1; "
          "group QTE:STATUS footer count; total QTE:TOTAL1; grand\"\n"
          "choose TC_QWIZARD \"QTE:Number >= 7001 and QTE:Number <= 7004\"\n");
  // Fatal, because after a failed run there may be no PDF to read; the transcript is printed to
  // show which dialog went wrong.
  ASSERT_EQ(r.exit_code, 0) << r.err << Transcript();
  const std::string text = PdfText(out("pdf"));
  EXPECT_TRUE(
      std::regex_search(text, std::regex("7001 +Conference programmes.*Standard mark-up +500 +672\\.00")))
      << text;
  // In these patterns `.` does not match a line break, so number, title, mark-up, quantity and
  // total must stand on one printed line.
  EXPECT_TRUE(std::regex_search(text, std::regex("7002 +Shop window posters.*Trade terms +50 +144\\.00")))
      << text;
  // A mark-up code without a row: nothing between the client and the quantity.
  EXPECT_TRUE(
      std::regex_search(text, std::regex("7003 +Gift vouchers, numbered +Dune Surf Co +1,000 +288\\.00")))
      << text;
  // Pending 672.00 + 288.00, Won 144.00, and the grand total.
  EXPECT_TRUE(Has(text, "960.00")) << text;
  // 960.00 pending plus 144.00 won.
  EXPECT_TRUE(Has(text, "1,104.00")) << text;
  // One count footer for each of the two statuses; the grand total adds none.
  EXPECT_EQ(Count(text, "Count:"), 2) << text;
  EXPECT_FALSE(Has(text, "RIVERSIDE")) << text;
  EXPECT_TRUE(Has(Transcript(), "preview of PrintQuoteWizard,")) << Transcript();
}

TEST_F(EstimateWizardsThroughHost, WorkingsWithTheRepeatedBaseQuantities) {
  auto r =
      Run("PrintWorkingWizard",
          "choose URBROWSE \"columns QTE:NUMBER,QTS:SECTIONNO,QTW:DESCRIPTION,QTW:BASEQUANTITY3,QTW:COST1\"\n"
          "choose TC_QWIZARD \"QTW:Cost1 > 0\"\n");
  ASSERT_EQ(r.exit_code, 0) << r.err << Transcript();
  // The picker offers each of the repeated controls' fields once.
  const std::string offer = Between(Transcript(), "choose URBROWSE", "choose TC_QWIZARD");
  // The spaces around the name keep a longer field name from being counted. If the dialog never
  // appeared, `offer` is empty and the count of 0 fails here.
  EXPECT_EQ(Count(offer, " QTW:BASEQUANTITY3 "), 1) << offer;
  EXPECT_EQ(Count(offer, " QTE:TOTAL5 "), 1) << offer;
  const std::string text = PdfText(out("pdf"));
  EXPECT_TRUE(
      std::regex_search(text, std::regex("7001 +1 +Cover: four colour both sides +2,000[.0-9]* +120\\.00")))
      << text;
  // `[.0-9]*` accepts the base quantity with or without decimals, while the cost must have exactly
  // its two.
  EXPECT_TRUE(
      std::regex_search(text, std::regex("7002 +2 +Poster: mounting on foam board +250[.0-9]* +25\\.00")))
      << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("7003 +2 +Vouchers: wallets +3,000[.0-9]* +20\\.00")))
      << text;
  // A working printed more than once, say for each of its base quantities, would push this above
  // three.
  EXPECT_EQ(Count(text, "Vouchers:"), 3) << text;
  EXPECT_FALSE(Has(text, "RIVERSIDE")) << text;
}

// Shared by the PDF and the spreadsheet run below, so both show the same columns, grouping and
// order.
constexpr const char* kCostingChoice =
    "choose URBROWSE \"columns "
    "CST:ORDER,CST:CODE,DPT:NAME,CST:ESTIMATEDCOST,CST:ACTUALCOST,CST:COSTVARIANCE; "
    "group CST:CATEGORY footer; total CST:ACTUALCOST; grand; sort #16\"\n"
    "choose TC_QWIZARD \"CST:Code <> ''\"\n";

TEST_F(EstimateWizardsThroughHost, CostingLinesByJobThenEntry) {
  auto r = Run("PrintCostingWizard", kCostingChoice);
  ASSERT_EQ(r.exit_code, 0) << r.err << Transcript();
  const std::string text = PdfText(out("pdf"));
  // The labour line's own department, though it has no material; each line
  // under its job's number.
  EXPECT_TRUE(
      std::regex_search(text, std::regex("6,101 +SM52 +Litho press room +130\\.00 +162\\.50 +32\\.50")))
      << text;
  EXPECT_TRUE(std::regex_search(text, std::regex("6,102 +GUIL "))) << text;
  // Within the print lines: job 6101 by entry time, then job 6102.
  const auto sm74 = text.find("SM74"), sm52 = text.find("SM52"), plate = text.find("PLATE");
  // Only PLATE needs this check. npos is the largest size_t, so a missing SM74 or SM52 fails one
  // of the comparisons below, but a missing PLATE would let `sm52 < plate` pass.
  ASSERT_NE(plate, std::string::npos) << text;
  EXPECT_LT(sm74, sm52) << text;
  EXPECT_LT(sm52, plate) << text;
  // 162.50 + 166.25 + 62.50 + 100.00 + 44.00 + 28.50
  EXPECT_TRUE(Has(text, "563.75")) << text;
  // The first three amounts of the sum above: 162.50 + 166.25 + 62.50.
  EXPECT_TRUE(Has(text, "391.25")) << "the print lines' total\n" << text;
  EXPECT_FALSE(Has(text, "DIGI")) << "company 2's job\n" << text;

  r = Run("PrintCostingWizard", kCostingChoice, "xlsx");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // For a spreadsheet the output path is a folder, and the file in it takes its name from the
  // report; for the PDF it is the file itself.
  const fs::path book = out("xlsx") / "Costing_wizard.xlsx";
  ASSERT_TRUE(fs::exists(book));
  // A workbook is a zip archive; `-p` sends the one sheet's XML to standard output without
  // unpacking anything to disk.
  const std::string sheet =
      tv::testing::RunTool({"unzip", "-p", book.string(), "xl/worksheets/sheet1.xml"}).out;
  // Numeric cells carry the bare number in `<v>`, so the PDF's 162.50 is 162.5 here; a shared or
  // inline text cell would not hold the figure there. 32.5 is the variance 162.50 - 130.00, actual
  // less estimated, and -9.5 shows that a negative one keeps its sign.
  for (const char* value : {"162.5", "166.25", "32.5", "-9.5"})
    EXPECT_TRUE(Has(sheet, std::string("<v>") + value + "</v>")) << value << "\n" << sheet;
}

// Enough columns to turn the page: the costing header still shows the query
// description under the report's, and the page, date and time on the right.
TEST_F(EstimateWizardsThroughHost, CostingHeaderOnALandscapeRun) {
  // Seventeen columns, against six in kCostingChoice.
  auto r =
      Run("PrintCostingWizard",
          "choose URBROWSE \"title Costing check; columns CST:ORDER,CST:CODE,CST:DESCRIPTION,DPT:NAME,"
          "CST:CATEGORY,CST:ESTIMATEDQTY,CST:ESTIMATEDCOST,CST:ACTUALQTY,CST:ACTUALCOST,CST:COSTVARIANCE,"
          "CST:QTYVARIANCE,ORD:NUMBER,ORD:TITLE,ORD:STATUS,CST:ENTRYDATE,CST:ENTRYTIME,CST:TYPE; sort #22\"\n"
          "choose TC_QWIZARD \"CST:Code <> ''\"\n");
  ASSERT_EQ(r.exit_code, 0) << r.err << Transcript();
  const std::string info = tv::testing::RunTool({"pdfinfo", out("pdf").string()}).out;
  // A4 in points with the width first, so 841 before 595 means the page is turned.
  EXPECT_TRUE(std::regex_search(info, std::regex("Page size: +841[.0-9]* x 595"))) << info;
  const std::string text = PdfText(out("pdf"));
  EXPECT_TRUE(std::regex_search(text, std::regex("Costing check +Date: +[0-9/]+ +Page: +1"))) << text;
  // The filter is printed as it was typed, on the same line as the time.
  EXPECT_TRUE(std::regex_search(text, std::regex("CST:Code <> '' +Time: +[0-9:]+ +By:"))) << text;
}

TEST_F(EstimateWizardsThroughHost, RefusedOrCancelledChoicesWriteNothing) {
  // A refused column comes after a valid one, so a single bad name must stop the whole choice. The
  // sort key is typed "Nonsense key" but looked for in capitals, as the refusal gives it.
  struct Case {
    const char* procedure;
    std::string steps;
    std::string names;  // what the refusal names; empty for a cancel
  } cases[] = {
      {"PrintQuoteWizard", "choose URBROWSE cancel\n", ""},
      {"PrintQuoteWizard", "choose URBROWSE \"columns QTE:NUMBER,CON:WEBPASSWORD\"\n", "CON:WEBPASSWORD"},
      {"PrintWorkingWizard", "choose URBROWSE \"columns QTE:NUMBER,CLI:TRANSFERSECRET\"\n",
       "CLI:TRANSFERSECRET"},
      {"PrintCostingWizard", "choose URBROWSE \"columns CST:CODE; sort Nonsense key\"\n", "NONSENSE"},
      {"PrintCostingWizard", "choose URBROWSE cancel\n", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    auto r = Run(c.procedure, c.steps);
    // A refusal and a cancel share exit code 2; only the message tells them apart.
    EXPECT_EQ(r.exit_code, 2) << r.err;
    EXPECT_FALSE(fs::exists(out("pdf")));
    if (c.names.empty()) {
      // Compared whole, so any extra output on standard error fails too.
      EXPECT_EQ(r.err, "tolvan: " + std::string(c.procedure) + " was cancelled: nothing written\n");
    } else {
      EXPECT_TRUE(Has(r.err, c.names)) << r.err;
      // One newline means the refusal is a single line.
      EXPECT_EQ(Count(r.err, "\n"), 1) << r.err;
    }
  }
}

}  // namespace
