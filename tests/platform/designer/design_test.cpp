/*
 * Checks the JSON form of a design from both ends. Text written by DesignText must parse back to
 * an equal design, broken text must be refused with a message that says why, and omitted members
 * must take defaults. The same text is also handed to report::Report::FromJson, which has to find
 * the matching bands, controls and units in it. Several tests begin with SampleDesign, so its
 * positions and numbers reappear here as expected values. The tests share no state and can run in
 * any order.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/report/structure.h"
#include "tests/platform/designer/fixture.h"

namespace tv::designer {
namespace {

using testing::SampleDesign;

TEST(DesignJson, RoundTripKeepsEverything) {
  Design d = SampleDesign();
  std::string error;
  auto back = ParseDesign(DesignText(d), &error);
  // An assertion rather than an expectation, because the next line dereferences the result.
  ASSERT_TRUE(back) << error;
  // Plain equality works here because SampleDesign already lists its controls in reading order. A
  // design with its bands mixed up comes back sorted, as the next test shows, and would not
  // compare equal.
  EXPECT_EQ(*back, d);
}

TEST(DesignJson, ControlsComeBackInReadingOrderKeepingTheirOrderWithinABand) {
  Design d = SampleDesign();
  std::swap(d.controls.front(), d.controls.back());  // a detail-3 text first, the form box last
  auto back = ParseDesign(DesignText(d), nullptr);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->controls.front().band, band::Form);
  // The swap put the text at position 0 and left the image at position 6, so grouping by band has
  // to bring the two together without turning them round. In the unswapped sample the image comes
  // first.
  auto detail3 = back->BandControls(band::Detail, 3);
  ASSERT_EQ(detail3.size(), 2u);
  EXPECT_EQ(detail3[0]->kind, kind::Text);  // it came first in the file's detail 3
  EXPECT_EQ(detail3[1]->kind, kind::Image);
}

TEST(DesignJson, RefusesFilesThatAreNotDesigns) {
  // The second member is a fragment of the expected message, so the wording around it may change
  // without touching the table.
  struct Case {
    const char* text;
    const char* says;
  };
  // Where a limit is tested the value often sits just past it: the design name has 33 characters
  // against 32, detail 13 follows 12, and width 100001 follows 100000. Apart from the first two
  // rows and the one with an empty type, each text has a valid type and name, so the refusal comes
  // from the member under test.
  const Case cases[] = {
      {"{", "not valid JSON"},
      {"[]", "object"},
      {R"({"design":{"type":"","name":"A"}})", "report type name is empty"},
      {R"({"design":{"type":"T","name":"123456789012345678901234567890123"}})", "longer than 32"},
      {R"({"kind":"window","design":{"type":"T","name":"A"}})", "not \"report\""},
      {R"({"design":{"type":"T","name":"A"},"controls":[{"type":"middle"}]})", "unknown band"},
      {R"({"design":{"type":"T","name":"A"},"controls":[{"type":"detail","detail":13}]})", "outside 1 to 12"},
      {R"({"design":{"type":"T","name":"A"},"controls":[{"type":"header","detail":2}]})", "detail number"},
      {R"({"design":{"type":"T","name":"A"},"controls":[{"type":"header","controls":[{"type":"button"}]}]})",
       "unknown control type"},
      {R"({"design":{"type":"T","name":"A"},"controls":[{"type":"header","controls":[{"at":["ten",0,0,0]}]}]})",
       "wrong kind of value"},
      {R"({"design":{"type":"T","name":"A"},"controls":[{"type":"header","controls":[{"at":[0,0]}]}]})",
       "[x, y, w, h]"},
      {R"({"design":{"type":"T","name":"A"},"controls":[{"type":"header","controls":[{"at":[0,0,-5,0]}]}]})",
       "negative size"},
      {R"({"design":{"type":"T","name":"A"},"controls":[{"type":"header","controls":[{"align":"justify"}]}]})",
       "alignment"},
      {R"({"design":{"type":"T","name":"A"},"controls":[{"type":"header","controls":[{"special":"total"}]}]})",
       "special"},
      {R"({"design":{"type":"T","name":"A"},"units":"cubits"})", "units"},
      {R"({"design":{"type":"T","name":"A"},"paper":400,"at":[0,0,100,100]})", "paper code 400"},
      {R"({"design":{"type":"T","name":"A"},"at":[9000,0,9000,100]})", "no room on the page"},
      {R"({"design":{"type":"T","name":"A"},"controls":[{"type":"footer","at":[0,0,0,5]},{"type":"footer","at":[0,0,0,6]}]})",
       "sized twice"},
      {R"({"design":{"type":"T","name":"A"},"controls":[{"type":"header","controls":[{"at":[99999999999,0,0,0]}]}]})",
       "out of range"},
      // Within an int but beyond what a page can hold: bounds say which was passed.
      {R"({"design":{"type":"T","name":"A"},"controls":[{"type":"header","controls":[{"at":[2147483647,0,10,10]}]}]})",
       "x position 2147483647 is outside -100000 to 100000"},
      {R"({"design":{"type":"T","name":"A"},"controls":[{"type":"header","controls":[{"at":[0,-2147483648,10,10]}]}]})",
       "y position"},
      {R"({"design":{"type":"T","name":"A"},"controls":[{"type":"header","controls":[{"at":[0,0,100001,10]}]}]})",
       "width 100001"},
      {R"({"design":{"type":"T","name":"A"},"controls":[{"type":"header","at":[0,0,0,2000000]}]})",
       "height 2000000 is more than 100000"},
      {R"({"design":{"type":"T","name":"A"},"at":[-2147483648,0,2147483647,100]})", "\"at\" -2147483648"},
      {R"({"design":{"type":"T","name":"A"},"font":{"size":5000}})", "font size 5000 is outside 0 to 1000"},
      {R"({"design":{"type":"T","name":"A"},"controls":[{"type":"header","controls":[{"font":{"size":-1}}]}]})",
       "font size -1"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseDesign(c.text, &error)) << c.text;
    // A refusal is not enough: one given for a different reason lacks the fragment and fails here.
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " gave: " << error;
  }
}

TEST(DesignJson, OmittedMembersTakeTheirDefaults) {
  // The null second argument shows that a caller may leave out the error text.
  auto d = ParseDesign(
      R"({"design":{"type":"T","name":"A"},"controls":[{"type":"detail","controls":[{"use":"X:Y"}]}]})",
      nullptr);
  ASSERT_TRUE(d);
  ASSERT_EQ(d->controls.size(), 1u);
  EXPECT_EQ(d->controls[0].kind, kind::String);
  EXPECT_EQ(d->controls[0].detail, 1);
  EXPECT_EQ(d->controls[0].background, -1);
  // The default paper is 9 while SampleDesign sets 1, so tests that expect 1 prove that the value
  // was carried over and not filled in.
  EXPECT_EQ(d->report.paper, 9);
  EXPECT_EQ(d->DetailCount(), 1);
}

// The export form is a report structure: the report runtime reads a design
// file as it reads any structure, bands, controls, units and body alike.
TEST(DesignJson, TheFileIsAReportStructure) {
  Design d = SampleDesign();
  auto r = report::Report::FromJson(DesignText(d));
  EXPECT_EQ(r.units, report::Units::Thousandths);
  EXPECT_EQ(r.paper, 1);
  EXPECT_TRUE(r.landscape);
  auto page = PageInUnits(d.report);
  // Only the left margin is set, to 250. The body therefore starts at x 250, is 250 narrower than
  // the page and keeps the full page height.
  EXPECT_EQ(r.x, 250);
  EXPECT_EQ(r.w, page.width - 250);
  EXPECT_EQ(r.h, page.height);
  // Form, header, footer, details 1 and 3: five bands in reading order.
  ASSERT_EQ(r.controls.size(), 5u);
  EXPECT_EQ(r.controls[0].type, report::ControlType::Form);
  EXPECT_EQ(r.controls[1].type, report::ControlType::Header);
  // The height comes from the band row {Header, 0, 700} of the sample, not from the controls
  // inside the band.
  EXPECT_EQ(r.controls[1].h, 700);
  ASSERT_EQ(r.controls[1].controls.size(), 2u);
  EXPECT_EQ(r.controls[1].controls[0].text, "Labour list");
  EXPECT_EQ(r.controls[1].controls[0].font.weight, 700);
  EXPECT_EQ(r.controls[2].controls[0].special, report::Special::PageNumber);
  // Index 4 is detail 3. Detail 2 has neither a control nor a height in the sample, so it is not
  // written and detail 3 follows detail 1 directly.
  EXPECT_EQ(r.controls[4].controls[0].type, report::ControlType::Image);
  EXPECT_EQ(r.controls[4].controls[1].type, report::ControlType::Text);
}

// A footer's page count and its last-page-only controls travel through the
// file and read as the report structure's specials.
TEST(DesignJson, PageCountAndLastPageOnlyAreSpecials) {
  const char* text = R"({"design":{"type":"T","name":"A"},"controls":[{"type":"footer","controls":[
      {"special":"pagecount"},{"use":"X:Total","special":"lastpageonly"}]}]})";
  std::string error;
  auto d = ParseDesign(text, &error);
  ASSERT_TRUE(d) << error;
  EXPECT_EQ(d->controls[0].special, special::PageCount);
  EXPECT_EQ(d->controls[1].special, special::LastPageOnly);
  // An empty string from Validate means that it found nothing to object to.
  EXPECT_EQ(Validate(*d), "");
  auto back = ParseDesign(DesignText(*d), nullptr);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, *d);
  auto r = report::Report::FromJson(DesignText(*d));
  ASSERT_EQ(r.controls.size(), 1u);
  EXPECT_EQ(r.controls[0].controls[0].special, report::Special::PageCount);
  EXPECT_EQ(r.controls[0].controls[1].special, report::Special::LastPageOnly);
}

TEST(DesignJson, FontStyleTravelsAsWeightAndFlags) {
  Design d = SampleDesign();
  // One integer holds the weight and the style flags: 700 + 4096 + 8192 = 12988. The file splits
  // it into a weight of 700 and two booleans, and reading must put 12988 together again for the
  // final comparison to hold.
  d.controls[2].font.style = 700 + 4096 + 8192;
  auto j = ToJson(d);
  // The file nests controls in their bands while the design keeps one flat list. Flat position 2,
  // the caption, is the second control of the second band, since the form box takes position 0 and
  // the title position 1.
  const auto& font = j["controls"][1]["controls"][1]["font"];
  EXPECT_EQ(font["weight"], 700);
  EXPECT_EQ(font["italic"], true);
  EXPECT_EQ(font["underline"], true);
  auto back = FromJson(j, nullptr);
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, d);
}

TEST(DesignJson, OldDatabaseUnitNamesStillRead) {
  // The old name is accepted for reading only. Writing the same unit gives "thousandths", so a
  // design read with the old name is saved with the new one.
  EXPECT_EQ(UnitsFromName("inch/1000"), Units::Thousandths);
  EXPECT_EQ(UnitsName(Units::Thousandths), "thousandths");
}

}  // namespace
}  // namespace tv::designer
