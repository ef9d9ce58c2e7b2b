/*
 * Checks how the selector registers report generators, finds them by display name and decides
 * which one is selected. The fixture registers four generators, and the tests read them back by
 * position and by name. The selector hands back the address of the registered object itself, so
 * the generators are declared before it and outlive it.
 */
#include "platform/classlib/report_target_selector.h"

#include <gtest/gtest.h>

#include "platform/gen/html_generator.h"
#include "platform/gen/pdf_generator.h"
#include "platform/gen/text_generator.h"
#include "platform/gen/xlsx_generator.h"

namespace tv {
namespace {

class SelectorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The frame's order: spreadsheet, text, PDF, HTML.
    sel.AddItem(excel, 1);
    sel.AddItem(text, 1);
    sel.AddItem(pdf, 1);
    sel.AddItem(html, 1);
  }
  gen::SpreadsheetReportGenerator excel;
  gen::TextReportGenerator text;
  gen::PDFReportGenerator pdf;
  gen::HTMLReportGenerator html;
  ReportTargetSelectorClass sel;
};

TEST_F(SelectorTest, GeneratorsInRegistrationOrderWithNamesAndIcons) {
  ASSERT_EQ(sel.Items(), 4);
  EXPECT_EQ(sel.Item(1), &excel);
  EXPECT_EQ(sel.Item(3), &pdf);
  // Positions count from 1, so 0 and 5 lie just outside the four items and give null.
  EXPECT_EQ(sel.Item(0), nullptr);
  EXPECT_EQ(sel.Item(5), nullptr);
  std::vector<std::string> names;
  sel.FillQueue(names);
  EXPECT_EQ(names, (std::vector<std::string>{"Excel", "Text", "PDF", "HTML"}));
  for (int n = 1; n <= 4; ++n) EXPECT_FALSE(sel.DisplayIcon(n).empty());
  EXPECT_EQ(sel.GetOutputGeneratorName(4), "HTML");
  EXPECT_EQ(sel.GetOutputGeneratorName(9), "");
}

TEST_F(SelectorTest, SelectsByDisplayNameIgnoringCaseAndBlanks) {
  struct Case {
    const char* name;
    bool found;
    gen::ReportGenerator* expected;
  };
  const Case cases[] = {{"PDF", true, &pdf},   {"pdf", true, &pdf},  {" Pdf ", true, &pdf},
                        {"html", true, &html}, {"", false, nullptr}, {"Word", false, nullptr}};
  for (const auto& c : cases) {
    // A fresh selector for each case, so that the null expected for "" and "Word" cannot be
    // confused with a selection made by an earlier name.
    ReportTargetSelectorClass s;
    s.AddItem(excel);
    s.AddItem(pdf);
    s.AddItem(html);
    EXPECT_EQ(s.SetSelectedOutputGenerator(c.name), c.found) << c.name;
    EXPECT_EQ(s.Selected(), c.expected) << c.name;
    EXPECT_EQ(s.GetOutputGenerator(c.name), c.expected) << c.name;
  }
}

TEST_F(SelectorTest, DefaultBecomesTheSelectionOnlyWhenNoneIsChosen) {
  EXPECT_TRUE(sel.SetDefaultOutputGenerator("Text"));
  EXPECT_EQ(sel.Selected(), &text);
  EXPECT_TRUE(sel.SetSelectedOutputGenerator("HTML"));
  EXPECT_TRUE(sel.SetDefaultOutputGenerator("PDF"));
  EXPECT_EQ(sel.Selected(), &html);
  // PDF was registered third, so the default index is 3 although HTML stays selected; Ask answers
  // the position of the selection, 4.
  EXPECT_EQ(sel.DEFAULTITEMINDEX, 3);
  EXPECT_EQ(sel.Ask(), 4);
}

}  // namespace
}  // namespace tv
