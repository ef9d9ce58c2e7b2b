// Reports with hostile control positions, sizes, fonts, texts and pictures,
// drawn from a fixed seed so that a failure repeats: each one either is
// refused when it opens (a StructureError) or prints pages that read back as
// page files. Anything else (a crash, a sanitizer report, another exception)
// is the fault this test is here to find.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <nlohmann/json.hpp>
#include <random>
#include <string>

#include "platform/report/engine.h"
#include "platform/report/structure.h"
#include "platform/wmf/reader.h"
#include "tests/platform/wmf/test_support.h"

namespace tv::report {
namespace {

using json = nlohmann::json;
using wmf::testing::RecordingSink;
using wmf::testing::ScratchDir;

// One seeded generator feeds every random choice, both in building a report and in the values
// printed later, so adding, removing or reordering a draw changes all that follows. Report()
// builds the JSON from Band() and Control(), Report::FromJson parses it, and Harden() then
// overwrites some parsed fields with values the JSON is kept from holding. The test binds a few
// controls to local buffers, prints with a PrintEngine, and loads and plays each page file. A
// StructureError is accepted from parsing and from Open(), but not afterwards.
class Hostile {
 public:
  explicit Hostile(std::uint32_t seed) : rng_(seed) {}

  long long Position() {
    const long long v = Extreme();
    // Keeps the number within what the parser takes: INT_MIN becomes -999999999 here, while
    // Harden() uses Extreme() unclamped.
    return std::clamp(v, -999999999LL, 999999999LL);
  }
  long long Extreme() {
    static constexpr long long kEdges[] = {INT_MIN, INT_MIN + 1, -1000000,    -32769, -1,
                                           0,       1,           500,         32767,  32768,
                                           1000000, 100000000,   INT_MAX - 1, INT_MAX};
    // Half the draws are edges, the rest lie from -5000 to 14999. The cast comes before the
    // subtraction because the generator's type is unsigned and would wrap below zero.
    return Pick() ? kEdges[rng_() % std::size(kEdges)] : static_cast<long long>(rng_() % 20000) - 5000;
  }
  long long ExtremeSize() {
    long long v = Extreme();
    // Negating INT_MIN gives 2147483648, one more than INT_MAX, which would not fit the 32-bit
    // fields Harden() fills; INT_MAX stands in for it.
    return v < 0 ? (v == INT_MIN ? INT_MAX : -v) : v;
  }
  long long Size() { return std::min(ExtremeSize(), 999999999LL); }
  std::string Text() {
    static const std::string kTexts[] = {"", " ", "Labour", "a b c d e f g h", "\r\n\r\n", "£€é"};
    if (Pick()) return kTexts[rng_() % std::size(kTexts)];
    std::string s(rng_() % 1500, 'W');
    // About one character in seven becomes a blank or a newline, so long unbroken runs of W mix
    // with places to wrap.
    for (auto& ch : s)
      if (rng_() % 7 == 0) ch = rng_() % 3 ? ' ' : '\n';
    return s;
  }
  std::string Picture() {
    static const char* kPictures[] = {"",     "@n-15.2", "@n3",    "@n99999999999", "@s5",    "@s0",
                                      "@d17", "@t7",     "@p<<#p", "@n~£~14.2",     "@e20.3", "@n_20`2"};
    return kPictures[rng_() % std::size(kPictures)];
  }
  json Control(int no) {
    static const char* kTypes[] = {"string", "text", "box", "line", "check", "radio"};
    json c = {{"no", no}, {"type", kTypes[rng_() % std::size(kTypes)]}};
    c["at"] = {Position(), Position(), Size(), Size()};
    if (rng_() % 2) c["text"] = Text();
    if (rng_() % 2) c["picture"] = Picture();
    if (rng_() % 3 == 0) c["align"] = rng_() % 2 ? "right" : "centre";
    if (rng_() % 3 == 0) c["resize"] = true;
    if (rng_() % 4 == 0) c["pen"] = Position();
    static const double kSizes[] = {0.01, 1, 8, 72, 400, 1000};
    if (rng_() % 2) c["font"] = {{"size", kSizes[rng_() % std::size(kSizes)]}, {"weight", Position()}};
    if (rng_() % 8 == 0) c["special"] = rng_() % 2 ? "pageno" : "pagecount";
    if (rng_() % 8 == 0) c["total"] = "sum";
    if (rng_() % 4 == 0) c["background"] = rng_() & 0xFFFFFF;
    return c;
  }
  json Band(const char* type, int no) {
    json b = {{"no", no}, {"type", type}, {"at", {Position(), Position(), Size(), Size()}}};
    // Half the bands swap the hostile rectangle for a modest one, at most 7999 wide and 1499 high.
    if (rng_() % 2) b["at"] = {rng_() % 500, rng_() % 500, rng_() % 8000, rng_() % 1500};
    b["controls"] = json::array();
    const int n = static_cast<int>(rng_() % 5);
    // Numbers follow from the band: detail band 2 gets 20 to 23 at most, which are the numbers the
    // test looks up to bind fields.
    for (int i = 0; i < n; ++i) b["controls"].push_back(Control(no * 10 + i));
    return b;
  }
  json Report() {
    static const char* kUnits[] = {"thousandths", "mm", "points"};
    json r = {{"kind", "report"}, {"units", kUnits[rng_() % 3]}, {"paper", rng_() % 2 ? 9 : 1}};
    // The body is mostly one that fits, so that most reports get to print.
    if (rng_() % 8 == 0) r["at"] = {Position(), Position(), Size(), Size()};
    r["controls"] = {Band("header", 1), Band("detail", 2), Band("footer", 3), Band("form", 4)};
    return r;
  }
  // Structures take numbers up to a thousand million; a design puts any int
  // into a control directly, so the extremes are set after the parse.
  void Harden(std::vector<report::Control>& controls, bool bands) {
    for (auto& c : controls) {
      // One in six at band level, one in three for the controls inside, as the recursive call
      // passes false.
      if (rng_() % (bands ? 6 : 3) == 0) {
        c.x = static_cast<std::int32_t>(Extreme());
        c.y = static_cast<std::int32_t>(Extreme());
        c.w = static_cast<std::int32_t>(ExtremeSize());
        c.h = static_cast<std::int32_t>(ExtremeSize());
      }
      if (rng_() % 6 == 0) c.pen_width = static_cast<std::int32_t>(Extreme());
      if (rng_() % 6 == 0) c.font.weight = static_cast<int>(Extreme());
      Harden(c.controls, false);
    }
  }
  bool Pick() { return rng_() % 2 == 0; }
  // Handed out by reference, so draws made by the test advance the same sequence.
  std::mt19937& rng() { return rng_; }

 private:
  std::mt19937 rng_;
};

TEST(PrintEngineFuzz, HostileControlsPrintOrAreRefused) {
  ScratchDir dir;
  Hostile h(20261213);
  char text[40];
  std::int32_t number = 0;
  int printed = 0;
  for (int round = 0; round < 150; ++round) {
    const std::string structure = h.Report().dump();
    SCOPED_TRACE("round " + std::to_string(round) + ": " + structure.substr(0, 400));
    Report report;
    try {
      report = Report::FromJson(structure);
    } catch (const StructureError&) {
      continue;
    }
    h.Harden(report.controls, true);
    // Some controls print a field of extreme values.
    for (int no : {20, 21, 22, 23}) {
      Control* c = report.Find(no);
      // A band draws zero to four controls, so any of these numbers may be absent.
      if (!c) continue;
      // Odd numbers show the text and even ones the number. Both variables are declared outside
      // the loop and so outlive every engine that reads them.
      if (no % 2)
        c->ref = FieldRef{text, Kind::String, 0, 0, sizeof text};
      else
        c->ref = FieldRef{&number, Kind::Long, 0, 0, 4};
    }
    // The round number in the prefix keeps one round's page files apart from another's.
    PrintEngine engine(report, dir.path(), "r" + std::to_string(round) + "_");
    try {
      engine.Open();
    } catch (const StructureError&) {
      continue;
    }
    for (int i = 0; i < 6; ++i) {
      static constexpr std::int32_t kNumbers[] = {INT_MIN, -1, 0, 7, INT_MAX};
      number = kNumbers[static_cast<std::size_t>(h.rng()() % std::size(kNumbers))];
      // Fills all 40 bytes and leaves no terminating zero, so the field's end is known only from
      // the size in its FieldRef.
      std::memset(text, h.Pick() ? 'M' : ' ', sizeof text);
      ASSERT_NO_THROW(engine.Print(2));
    }
    ASSERT_NO_THROW(engine.Close());
    for (const auto& page : engine.TakePages()) {
      try {
        auto file = wmf::PageFile::Load(page);
        RecordingSink sink;
        file.Play(sink);
      } catch (const std::exception& e) {
        FAIL() << page << ": " << e.what();
      }
      std::filesystem::remove(page);
      ++printed;
    }
  }
  // Without this floor the test would pass even if every report were refused. It counts pages, not
  // reports.
  EXPECT_GT(printed, 25) << "most reports should print";
}

}  // namespace
}  // namespace tv::report
