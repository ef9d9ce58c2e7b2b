#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "tests/platform/designer/fixture.h"

namespace tv::designer {
namespace {

using testing::SampleDesign;

TEST(DesignJson, RoundTripKeepsEverything) {
  Design d = SampleDesign();
  std::string error;
  auto back = ParseDesign(DesignText(d), &error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(*back, d);
}

TEST(DesignJson, ControlsComeBackInReadingOrderKeepingTheirOrderWithinABand) {
  Design d = SampleDesign();
  std::swap(d.controls.front(), d.controls.back());  // a detail-3 text first, the form box last
  auto back = ParseDesign(DesignText(d), nullptr);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->controls.front().band, band::Form);
  auto detail3 = back->BandControls(band::Detail, 3);
  ASSERT_EQ(detail3.size(), 2u);
  EXPECT_EQ(detail3[0]->kind, kind::Text);  // it came first in the file's detail 3
  EXPECT_EQ(detail3[1]->kind, kind::Image);
}

TEST(DesignJson, RefusesFilesThatAreNotDesigns) {
  struct Case {
    const char* text;
    const char* says;
  };
  const Case cases[] = {
      {"{", "not valid JSON"},
      {"[]", "object"},
      {R"({"type":"","name":"A"})", "report type name is empty"},
      {R"({"type":"T","name":"123456789012345678901234567890123"})", "longer than 32"},
      {R"({"type":"T","name":"A","bands":[{"band":"middle"}]})", "unknown band"},
      {R"({"type":"T","name":"A","bands":[{"band":"detail","detail":13}]})", "outside 1 to 12"},
      {R"({"type":"T","name":"A","bands":[{"band":"header","detail":2}]})", "detail number"},
      {R"({"type":"T","name":"A","bands":[{"band":"header","controls":[{"kind":"button"}]}]})", "unknown control kind"},
      {R"({"type":"T","name":"A","bands":[{"band":"header","controls":[{"x":"ten"}]}]})", "wrong kind of value"},
      {R"({"type":"T","name":"A","bands":[{"band":"header","controls":[{"width":-5}]}]})", "negative size"},
      {R"({"type":"T","name":"A","bands":[{"band":"header","controls":[{"align":"justify"}]}]})", "alignment"},
      {R"({"type":"T","name":"A","bands":[{"band":"header","controls":[{"special":"total"}]}]})", "special"},
      {R"({"type":"T","name":"A","report":{"units":"cubits"}})", "units"},
      {R"({"type":"T","name":"A","bands":[{"band":"footer","height":5},{"band":"footer","height":6}]})",
       "sized twice"},
      {R"({"type":"T","name":"A","bands":[{"band":"header","controls":[{"x":99999999999}]}]})", "out of range"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseDesign(c.text, &error)) << c.text;
    EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " gave: " << error;
  }
}

TEST(DesignJson, OmittedMembersTakeTheirDefaults) {
  auto d = ParseDesign(R"({"type":"T","name":"A","bands":[{"band":"detail","controls":[{"use":"X:Y"}]}]})", nullptr);
  ASSERT_TRUE(d);
  ASSERT_EQ(d->controls.size(), 1u);
  EXPECT_EQ(d->controls[0].kind, kind::String);
  EXPECT_EQ(d->controls[0].detail, 1);
  EXPECT_EQ(d->controls[0].background, -1);
  EXPECT_EQ(d->report.paper, 9);
  EXPECT_EQ(d->DetailCount(), 1);
}

}  // namespace
}  // namespace tv::designer
