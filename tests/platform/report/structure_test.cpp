/*
 * Builds reports from JSON text and checks the tree of numbered controls that comes out. Bands
 * stand at the top with strings inside them, and the tests reach a control through its number.
 * Several tests share one shell text but parse a report of their own, so a change made in one does
 * not reach another. Later tests create, destroy and copy controls and look them up again, and the
 * last ones cover paper sizes and texts that must end in StructureError.
 */
#include "platform/report/structure.h"

#include <gtest/gtest.h>

#include "platform/core/resource.h"

namespace tv::report {
namespace {

// The highest number written here is 10, and the second string has none, so it becomes 11 and the
// next control created gets 12. Adding or renumbering controls shifts those expected values in the
// tests below. That string also gives its type as the number 2, the value Get returns for a
// string.
constexpr const char* kShell = R"({"kind": "report", "name": "P1$REPORT", "jobname": "Labour list",
  "units": "mm", "paper": 9, "landscape": false, "at": [10, 20, 190, 250],
  "font": {"face": "Arial", "size": 8},
  "controls": [
    {"no": 1, "type": "header", "at": [10, 5, 190, 15]},
    {"no": 2, "type": "detail", "at": [0, 0, 190, 5], "controls": [
      {"no": 10, "type": "string", "at": [0, 0, 30, 5], "use": "LBR:CODE", "picture": "@s10"},
      {"type": 2, "at": [40, 0, 30, 5], "text": "fixed", "align": "right", "props": {"31252": 1}}]},
    {"no": 3, "type": "footer", "at": [10, 280, 190, 10]},
    {"no": 4, "type": "form", "at": [0, 0, 210, 297]}]})";

TEST(ReportStructure, ReadsNumbersUnnumberedControlsAndWritesTheSameBack) {
  Report r = Report::FromJson(kShell);
  EXPECT_EQ(r.units, Units::Millimetres);
  EXPECT_EQ(r.FirstControl(), 1);
  EXPECT_EQ(r.LastControl(), 11);  // the unnumbered string got the next number
  ASSERT_NE(r.Find(11), nullptr);
  EXPECT_EQ(r.Find(11)->align, Align::Right);
  EXPECT_EQ(r.Get(11, 31252).ToLong(), 1);
  EXPECT_EQ(r.Parent(10)->no, 2);
  Report again = Report::FromJson(r.ToJson());
  // Output is compared with output, not with kShell, so the spacing and key order of the shell
  // text do not matter.
  EXPECT_EQ(again.ToJson(), r.ToJson());
}

// A structure is UTF-8; its texts reach the engine in the records' code page
// ("£" one byte, as a record's "£" is), and go back out as UTF-8. A character
// the code page cannot hold is refused, naming the control it stands in.
TEST(ReportStructure, TextsAreTakenIntoTheCodePageOnceAndRefusedWhenTheyCannotBe) {
  const std::string pounds = R"({"kind": "report", "paper": 9, "jobname": "Café list", "controls": [
    {"no": 1, "type": "detail", "controls": [
      {"no": 2, "type": "string", "text": "Total £", "picture": "€@n9.2"}]}]})";
  Report r = Report::FromJson(pounds);
  EXPECT_EQ(r.Find(2)->text, "Total \xA3");
  // The euro sign tells this code page from Latin-1, which has none; here it is the single byte
  // 0x80.
  EXPECT_EQ(r.Find(2)->picture, "\x80@n9.2");
  EXPECT_EQ(r.jobname, "Caf\xE9 list");
  const std::string out = r.ToJson();
  EXPECT_NE(out.find("Total \xC2\xA3"), std::string::npos) << out;
  // A second trip must change nothing. A text converted twice on the way in or out would show up
  // here.
  EXPECT_EQ(Report::FromJson(out).ToJson(), out);

  const std::string tick = R"({"kind": "report", "paper": 9, "controls": [
    {"no": 1, "type": "detail", "controls": [{"no": 7, "type": "string", "text": "Done ✓"}]}]})";
  try {
    Report::FromJson(tick);
    FAIL() << "a text the code page cannot hold was taken";
  } catch (const StructureError& e) {
    EXPECT_NE(std::string(e.what()).find("/7"), std::string::npos) << e.what();
    // The refused character is quoted in the message as its UTF-8 bytes, since it has no code page
    // form.
    EXPECT_NE(std::string(e.what()).find("\xE2\x9C\x93"), std::string::npos) << e.what();
  }
}

TEST(ReportStructure, PropertiesByNumber) {
  Report r = Report::FromJson(kShell);
  // Control number 0 addresses the report itself.
  EXPECT_EQ(r.Get(0, prop::Millimetres).ToLong(), 1);
  EXPECT_EQ(r.Get(0, prop::Thousandths).ToLong(), 0);
  EXPECT_EQ(r.Get(0, prop::Paper).ToLong(), 9);
  r.Set(0, prop::Paper, 1);
  r.Set(0, prop::Landscape, 1);
  // Paper 1 is 612 wide when upright, so landscape swaps the sides and 612 becomes the height.
  EXPECT_EQ(r.PageSize().width, 792);
  EXPECT_EQ(r.PageSize().height, 612);
  EXPECT_EQ(r.Get(10, prop::Type).ToLong(), 2);
  EXPECT_EQ(r.Get(2, prop::Type).ToLong(), 31);
  r.Set(10, prop::XPos, 7);
  EXPECT_EQ(r.Find(10)->x, 7);
  r.Set(10, prop::Visible, 0);
  EXPECT_TRUE(r.Find(10)->hidden);
  r.Set(0, 31258, 3);  // stored, read back, no effect
  EXPECT_EQ(r.Get(0, 31258).ToLong(), 3);
  r.Set(999, prop::Text, "nobody");  // a missing control is ignored
  EXPECT_EQ(r.Find(999), nullptr);
}

TEST(ReportStructure, CreateAndDestroyKeepBandsOnly) {
  Report r = Report::FromJson(kShell);
  int n = r.Create(2, ControlType::String);
  EXPECT_EQ(n, 12);
  EXPECT_EQ(r.Parent(n)->no, 2);
  // A design loader empties the shell down to its bands.
  for (int no = r.FirstControl(); no <= r.LastControl(); ++no)
    if (r.Find(no) && !r.Find(no)->IsBand()) r.Destroy(no);
  // The loop asks for LastControl on each pass, so it ends once 12 is gone and the highest number
  // falls to 4. Its Find test skips the unused numbers 5 to 9.
  EXPECT_EQ(r.LastControl(), 4);
  // Parent 0 is the top level, where a string may not stand; 77 names no control at all.
  EXPECT_THROW(r.Create(0, ControlType::String), StructureError);
  EXPECT_THROW(r.Create(77, ControlType::String), StructureError);
}

TEST(ReportStructure, FindsEveryControlByNumberAsTheTreeChanges) {
  Report r = Report::FromJson(kShell);
  // Enough controls that each band's list moves several times as it grows.
  std::vector<int> made;
  // Numbering goes on from 11, so these are 12 to 311, alternating between bands 2 and 1, and the
  // new band gets 312.
  for (int i = 0; i < 300; ++i) made.push_back(r.Create(i % 2 ? 1 : 2, ControlType::String));
  const int band = r.Create(0, ControlType::Detail);  // a band at the top moves the bands
  made.push_back(band);
  for (int i = 0; i < 40; ++i) made.push_back(r.Create(band, ControlType::String, 5000 + i));
  // The number is compared too, because a stale lookup could return a different control that has
  // moved into the old place.
  auto holds = [](Report& rep, int no) { return rep.Find(no) != nullptr && rep.Find(no)->no == no; };
  for (int no : made) EXPECT_TRUE(holds(r, no)) << no;
  EXPECT_TRUE(holds(r, 10));
  EXPECT_EQ(r.FirstControl(), 1);
  EXPECT_EQ(r.LastControl(), 5039);

  r.Destroy(made[0]);
  EXPECT_EQ(r.Find(made[0]), nullptr);
  EXPECT_TRUE(holds(r, made[1]));
  r.DestroyWhere([](const Control& c) { return c.type == ControlType::String && c.no % 2 == 0; });
  // Band 312 has an even number but survives, since the predicate takes strings only.
  for (int no : made) EXPECT_EQ(r.Find(no) != nullptr, no != made[0] && (no % 2 != 0 || no == band)) << no;

  // A copy finds its own controls, not the original's.
  Report copy = r;
  ASSERT_NE(copy.Find(made[1]), nullptr);
  EXPECT_NE(copy.Find(made[1]), r.Find(made[1]));
  copy.Find(made[1])->text = "copy";
  EXPECT_EQ(r.Find(made[1])->text, "");
}

TEST(ReportStructure, OpensAShellFromTheResourcesByName) {
  // Static, so that the pointer handed to the registry stays valid after this test returns.
  static const std::string text = kShell;
  RegisterResource("TEST$REPORT", {reinterpret_cast<const unsigned char*>(text.data()), text.size()});
  // The name is registered in capitals and opened in small letters, so the lookup must ignore
  // case.
  Report r = Report::FromResource("test$report");
  EXPECT_EQ(r.jobname, "Labour list");
  EXPECT_THROW(Report::FromResource("NO$SUCH"), StructureError);
}

TEST(ReportStructure, PaperCodes) {
  EXPECT_EQ(PaperByCode(1)->width, 612);
  // Sizes are in points: 210 mm / 25.4 * 72 = 595.27559, held as 595.276. The comparison is exact,
  // so a width worked out without that rounding would fail.
  EXPECT_EQ(PaperByCode(9)->width, 595.276);
  EXPECT_EQ(PaperByCode(9)->height, 841.89);
  EXPECT_EQ(PaperByCode(39)->width, 1071);
  EXPECT_FALSE(PaperByCode(0));
  EXPECT_FALSE(PaperByCode(42));
}

class BadStructure : public ::testing::TestWithParam<const char*> {};

TEST_P(BadStructure, IsAClearError) { EXPECT_THROW(Report::FromJson(GetParam()), StructureError); }

// The cases run from text that is not JSON, through unknown names and codes, to broken tree rules:
// a string outside a band, a number used twice, a band inside a band, a negative width.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadStructure,
    ::testing::Values(
        "", "{", "[]", R"({"kind": "window"})", R"({"paper": 99})", R"({"paper": 256})",
        R"({"units": "furlongs"})", R"({"at": [1, 2, 3]})", R"({"controls": [{"no": 1, "type": "string"}]})",
        R"({"controls": [{"no": 1, "type": "detail"}, {"no": 1, "type": "footer"}]})",
        R"({"controls": [{"no": 1, "type": "wheel"}]})",
        R"({"controls": [{"no": 1, "type": "detail", "controls": [{"type": "detail"}]}]})",
        R"({"controls": [{"no": 1, "type": "detail", "at": [0, 0, -5, 1]}]})",
        R"({"controls": [{"no": 1, "type": "detail", "controls": [{"type": "string", "total": "median"}]}]})"));

}  // namespace
}  // namespace tv::report
