/*
 * Checks that vk_File2String returns a file's bytes unchanged and empties the text when it fails.
 */
#include "modules/component/file_string.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace tv::component {
namespace {

TEST(ComponentFileString, ReadsRegularFilesOnly) {
  const auto dir = std::filesystem::temp_directory_path() / ("tv_f2s_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The length of 6 is needed because a plain literal would end at the NUL and lose the c.
  std::ofstream(dir / "t.txt", std::ios::binary) << std::string("a\r\nb\0c", 6);
  std::string text = "old";
  EXPECT_EQ(vk_File2String((dir / "t.txt").string(), text), 0);
  EXPECT_EQ(text, std::string("a\r\nb\0c", 6));
  for (const std::string& bad :
       {(dir / "missing.txt").string(), dir.string(), std::string("/dev/zero"), std::string("  ")}) {
    // Refilled every round, so an empty text proves this call cleared it.
    text = "old";
    EXPECT_NE(vk_File2String(bad, text), 0) << bad;
    EXPECT_EQ(text, "") << bad;
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace tv::component
