// The defaults' units: Letter paper for anything but metric, and the
// landscape position adjustments; a procedure's declared reads, checked as
// the library loads.
#include "library/framework/report_frame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "library/framework/exports.h"

namespace tv::lib {
namespace {

constexpr const char* kUnitsShell =
    R"({"kind": "report", "units": "thousandths", "paper": 9, "landscape": LAND,
  "at": [POS, 1000, 6000, 5000],
  "controls": [
    {"no": 1, "type": "header", "at": [B1, 300, 6000, 500]},
    {"no": 2, "type": "detail", "at": [B2, 0, 6000, 250]},
    {"no": 3, "type": "footer", "at": [B3, 7000, 6000, 250]}]})";

report::Report Shell(bool landscape, int pos, int b1, int b2, int b3) {
  std::string s = kUnitsShell;
  auto put = [&s](std::string_view key, std::string value) { s.replace(s.find(key), key.size(), value); };
  put("LAND", landscape ? "true" : "false");
  put("POS", std::to_string(pos));
  put("B1", std::to_string(b1));
  put("B2", std::to_string(b2));
  put("B3", std::to_string(b3));
  return report::Report::FromJson(s);
}

TEST(DefaultUnits, MetricInAnyCaseChangesNothing) {
  for (const char* units : {"METRIC", "metric", "Metric  "}) {
    auto r = Shell(true, 1000, 1200, 0, 300);
    report::Printer printer;
    printer.paper = 9;
    ApplyDefaultUnits(r, printer, units);
    EXPECT_EQ(r.paper, 9) << units;
    EXPECT_EQ(printer.paper, 9);
    EXPECT_EQ(r.x, 1000);
  }
}

TEST(DefaultUnits, AnythingElseMeansLetter) {
  for (const char* units : {"", "IMPERIAL", "each"}) {
    auto r = Shell(false, 1000, 1200, 0, 300);
    report::Printer printer;
    ApplyDefaultUnits(r, printer, units);
    EXPECT_EQ(r.paper, 1) << units;
    EXPECT_EQ(printer.paper, 1);
    EXPECT_EQ(r.x, 1000) << "portrait keeps its position";
  }
}

TEST(DefaultUnits, LandscapePositions) {
  struct Case {
    int pos, b1, b2, b3;
    int x1, x2, x3;
  };
  const Case cases[] = {
      {1000, 1200, 0, 300, 0, 0, 0},
      {4, 10, 0, 4, 6, 0, 0},
      {5, 10, 0, 20, 5, 0, 15},
  };
  for (const auto& c : cases) {
    auto r = Shell(true, c.pos, c.b1, c.b2, c.b3);
    report::Printer printer;
    ApplyDefaultUnits(r, printer, "");
    EXPECT_EQ(r.x, 5);
    EXPECT_EQ(r.Find(1)->x, c.x1) << c.pos;
    EXPECT_EQ(r.Find(2)->x, c.x2) << c.pos;
    EXPECT_EQ(r.Find(3)->x, c.x3) << c.pos;
  }
}

TEST(DefaultUnits, LetterKeepsTheMarginsOfAnA4Layout) {
  auto r = Shell(false, 500, 500, 0, 500);
  r.y = 500;
  r.h = 11693 - 1000;  // A4 less half an inch top and bottom
  report::Printer printer;
  ApplyDefaultUnits(r, printer, "IMPERIAL");
  EXPECT_EQ(r.y, 500);
  EXPECT_NEAR(r.y + r.h, 11000 - 500, 2);  // still half an inch from Letter's foot
}

// A procedure whose declared reads name a field that is not there: the
// library refuses to load, in one sentence naming the procedure and the label.
const DeclaredReads kMisspelt{"PrintMisspelt", {"MTL:MaterialID", "MTL:OnHnad", "MTL:Code"}};

TEST(DeclaredReads, ALabelThatNamesNoFieldRefusesTheLibraryAtLoad) {
  const std::string said =
      "The procedure PrintMisspelt declares a read of \"MTL:OnHnad\", which is no field of the dictionary.";
  const auto refusals = LoadRefusals();
  EXPECT_NE(std::find(refusals.begin(), refusals.end(), said), refusals.end());
  // Every other declaration linked into this program names fields only.
  for (const std::string& r : refusals) EXPECT_NE(r.find("PrintMisspelt"), std::string::npos) << r;
  EXPECT_EQ(kMisspelt.Labels(), (std::vector<std::string>{"MTL:MaterialID", "MTL:OnHnad", "MTL:Code"}));

  struct Case {
    std::vector<std::string> labels;
    std::optional<std::string> named;  // the label the sentence names; none: no refusal
  };
  const Case cases[] = {
      {{}, std::nullopt},
      {{"MTL:MaterialID", "mtl:onhand", "CLI:Name"}, std::nullopt},
      {{"MTL:OnHand", "MTL:Nothing", "MTL:Nowhere"}, "MTL:Nothing"},
      {{"NOFILE:Code"}, "NOFILE:Code"},
      {{"Code"}, "Code"},
      {{"MTL:"}, "MTL:"},
      {{""}, ""},
  };
  for (const Case& c : cases) {
    const std::string fault = UnknownReadFault("PrintX", c.labels);
    if (!c.named)
      EXPECT_EQ(fault, "");
    else
      EXPECT_EQ(fault, "The procedure PrintX declares a read of \"" + *c.named +
                           "\", which is no field of the dictionary.");
  }
}

}  // namespace
}  // namespace tv::lib
