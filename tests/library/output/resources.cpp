// The writer's embedded resources (the paper table, the progress window),
// registered from the source tree: a test links the library's archive, in
// which nothing pulls the generated registration in.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/resource.h"

namespace {

class Resources : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* src = std::getenv("TOLVAN_SOURCE_DIR");
    const std::filesystem::path root = src ? src : ".";
    for (const char* file : {"PDFPAPER.tsv", "PDFRPT41.json"}) {
      std::ifstream in(root / "library/resources" / file, std::ios::binary);
      std::stringstream ss;
      ss << in.rdbuf();
      texts_.push_back(ss.str());
      ASSERT_FALSE(texts_.back().empty()) << file;
      tv::RegisterResource(
          std::filesystem::path(file).stem().string(),
          {reinterpret_cast<const unsigned char*>(texts_.back().data()), texts_.back().size()});
    }
  }

 private:
  std::vector<std::string> texts_;  // resources are not copied
};

const auto* const kResources = ::testing::AddGlobalTestEnvironment(new Resources);

}  // namespace
