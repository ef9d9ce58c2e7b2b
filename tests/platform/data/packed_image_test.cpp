// Packed record images: what is unpacked is byte for byte what was packed,
// and padding costs a count, not its width.
#include "platform/data/packed_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace tv::data {
namespace {

std::vector<std::byte> Bytes(const std::string& s) {
  std::vector<std::byte> v(s.size());
  std::memcpy(v.data(), s.data(), s.size());
  return v;
}

TEST(PackedImage, UnpacksToWhatWasPacked) {
  const std::string wide_text(300, ' ');
  struct Case {
    const char* what;
    std::string image;
  } cases[] = {
      {"empty", ""},
      {"one byte", "x"},
      {"seven alike, under a run", "aaaaaaa"},
      {"eight alike, a run", "aaaaaaaa"},
      {"a run then text", std::string(40, '\0') + "abc"},
      {"text then a run", "abc" + std::string(40, ' ')},
      {"runs of two bytes back to back", std::string(9, ' ') + std::string(17, '\0') + std::string(8, ' ')},
      {"text between blanks", "Title" + wide_text + "Spec text" + std::string(5000, '\0') + "z"},
      {"no run at all", "abcdefghijklmnopqrstuvwxyz0123456789"},
      {"a run one byte short of a word boundary", "ab" + std::string(15, '\x7f') + "c"},
      {"high bytes", std::string(20, '\xff') + "\x80\x81" + std::string(130, '\xee')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto image = Bytes(c.image);
    std::vector<std::byte> packed, back(image.size(), std::byte{0x55});
    PackImage(image, packed);
    ASSERT_TRUE(UnpackImage(packed, back));
    EXPECT_EQ(back, image);
  }
}

TEST(PackedImage, PaddingCostsACountNotItsWidth) {
  // A wide record as a row loads it: a short title, a long blank text, zeros.
  const auto image =
      Bytes("Leaflets" + std::string(492, ' ') + "A5" + std::string(4999, ' ') + std::string(7700, '\0'));
  std::vector<std::byte> packed;
  PackImage(image, packed);
  EXPECT_LT(packed.size(), 40u);
}

TEST(PackedImage, FindsARunWhereverItStarts) {
  // Text bytes all different around one run of a repeated byte, at each
  // place and of lengths about the shortest packed.
  const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (std::size_t at = 0; at <= 24; ++at)
    for (std::size_t length : {7u, 8u, 9u, 15u, 16u, 17u}) {
      SCOPED_TRACE(std::to_string(length) + " at " + std::to_string(at));
      const auto image = Bytes(text.substr(0, at) + std::string(length, '_') + text.substr(at));
      std::vector<std::byte> packed, back(image.size());
      PackImage(image, packed);
      ASSERT_TRUE(UnpackImage(packed, back));
      EXPECT_EQ(back, image);
      if (length >= 8)
        EXPECT_LT(packed.size(), image.size() - length + 8);
      else
        EXPECT_GT(packed.size(), image.size());
    }
}

TEST(PackedImage, RangesUnpackOnlyTheirBytesAndLeaveTheRest) {
  // A record of text and runs, each set of ranges against the whole unpack:
  // inside a range the image's bytes, outside the buffer's own.
  const auto image = Bytes("Title" + std::string(300, ' ') + "Spec" + std::string(200, '\0') + "abcdefgh" +
                           std::string(9, 'z') + "end");
  std::vector<std::byte> packed;
  PackImage(image, packed);
  using Ranges = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
  const std::uint32_t size = static_cast<std::uint32_t>(image.size());
  const Ranges cases[] = {
      {},                                      // nothing
      {{0, size}},                             // everything
      {{0, 3}},                                // inside the first text
      {{3, 10}},                               // across text into a run
      {{100, 50}, {305, 4}, {400, 120}},       // inside a run, a text, across a run into text
      {{size - 5, 5}},                         // the end: across the last run into text
      {{0, 1}, {1, 1}, {2, 1}, {size - 1, 1}}  // single bytes side by side
  };
  for (const Ranges& ranges : cases) {
    SCOPED_TRACE(::testing::PrintToString(ranges));
    std::vector<std::byte> back(image.size(), std::byte{0x55}), want = back;
    for (const auto& [from, length] : ranges)
      std::copy(image.begin() + from, image.begin() + from + length, want.begin() + from);
    ASSERT_TRUE(UnpackRanges(packed, back, ranges));
    EXPECT_EQ(back, want);
  }
  std::vector<std::byte> shorter(image.size() - 1);
  EXPECT_FALSE(UnpackRanges(packed, shorter, Ranges{{0, 1}}));
}

TEST(PackedImage, RefusesWhatDoesNotFillTheImageExactly) {
  const auto image = Bytes("abc" + std::string(40, ' '));
  std::vector<std::byte> packed;
  PackImage(image, packed);
  std::vector<std::byte> shorter(image.size() - 1), longer(image.size() + 1);
  EXPECT_FALSE(UnpackImage(packed, shorter));
  EXPECT_FALSE(UnpackImage(packed, longer));
  std::vector<std::byte> cut(packed.begin(), packed.end() - 1), back(image.size());
  EXPECT_FALSE(UnpackImage(cut, back));
}

}  // namespace
}  // namespace tv::data
