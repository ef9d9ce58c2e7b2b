// Mutations of a valid page, with a fixed seed so that a failure repeats:
// every mutant either reads as a page or is refused with a PageFileError.
// Anything else (a crash, a sanitizer report, another exception, a hang) is
// the fault this test is here to find.
#include <gtest/gtest.h>

#include <random>

#include "platform/wmf/dib.h"
#include "platform/wmf/reader.h"
#include "platform/wmf/writer.h"
#include "tests/platform/wmf/test_support.h"

namespace tv::wmf {
namespace {

std::vector<std::uint8_t> Seed() {
  PageWriter w;
  w.BeginPage(PageInfo{12240, 15840, 1440});
  Font a{"Arial", -200, 400}, b{"Times New Roman", -240, 700, true};
  Rect clip{100, 100, 2000, 400};
  w.Text(100, 100, "Job 4711", a, 0, TextAlign::Left, nullptr);
  w.Text(2000, 100, "12.50", b, 0xFF, TextAlign::Right, &clip);
  w.Line(0, 500, 12000, 500, Pen{0, 15, 0});
  w.Rectangle(Rect{100, 600, 900, 900}, Pen{0, 0, 0}, Brush{0xCCCCCC, 0});
  w.Text(600, 1000, "centred", a, 0, TextAlign::Centre, nullptr);
  std::uint32_t px[4] = {0xFF000000, 0xFFFFFFFF, 0xFF808080, 0xFF102030};
  w.Image(Rect{100, 1200, 400, 1500}, MakeDib(2, 2, px, 2, false));
  w.EndPage();
  return w.bytes();
}

void Check(const std::vector<std::uint8_t>& mutant, int round) {
  try {
    PageFile page = PageFile::Parse(mutant, "mutant");
    testing::RecordingSink sink;
    page.Play(sink);
    EXPECT_EQ(sink.ended, 1) << "round " << round;
  } catch (const PageFileError&) {
  }
}

TEST(PageFileFuzz, MutantsReadOrAreRefused) {
  const auto seed = Seed();
  std::mt19937 rng(20240611);
  for (int round = 0; round < 20000; ++round) {
    auto m = seed;
    int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      std::size_t at = rng() % m.size();
      switch (rng() % 6) {
        case 0:
          m[at] ^= static_cast<std::uint8_t>(1u << (rng() % 8));
          break;
        case 1:
          m[at] = static_cast<std::uint8_t>(rng());
          break;
        case 2:
          m.resize(at);
          break;
        case 3:
          if (at + 1 < m.size()) PutU16(&m[at], static_cast<std::uint16_t>(rng() % 3 == 0 ? 0 : rng()));
          break;
        case 4:
          m.insert(m.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::uint8_t>(rng()));
          break;
        case 5:
          if (at + 3 < m.size()) PutU32(&m[at], rng() % 2 ? rng() % 64 : rng());
          break;
      }
      if (m.empty()) break;
    }
    // Half the mutants get their checksum repaired so that the walk beyond
    // the header is exercised too.
    if (round % 2 == 0 && m.size() >= 22) PutU16(&m[20], PlaceableChecksum(m));
    Check(m, round);
  }
}

}  // namespace
}  // namespace tv::wmf
