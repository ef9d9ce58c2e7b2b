#pragma once
// Shared by the generator tests: a small labour-list-like report of three
// pages, the read-back tools, and a scratch folder per test.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/gen/page_source.h"
#include "tests/support/read_back.h"

namespace tv::gen::testing {

inline wmf::Font Arial(int height = 200, int weight = 400) {
  wmf::Font f;
  f.face = "Arial";
  f.height = height;
  f.weight = weight;
  return f;
}

// Three A4 pages at 1440 units per inch: a page header (title and column
// heads, the same on every page), five labour rows, and a footer whose page
// number changes.
inline RecordedPages LabourPages(int pages = 3) {
  RecordedPages rec;
  int code = 1;
  for (int p = 1; p <= pages; ++p) {
    rec.BeginPage({11906, 16838, 1440});
    rec.Text(720, 720, "Labour list", Arial(280, 700), 0, wmf::TextAlign::Left, nullptr);
    rec.Text(720, 1200, "Code", Arial(200, 700), 0, wmf::TextAlign::Left, nullptr);
    rec.Text(2400, 1200, "Description", Arial(200, 700), 0, wmf::TextAlign::Left, nullptr);
    rec.Text(9000, 1200, "Rate", Arial(200, 700), 0, wmf::TextAlign::Right, nullptr);
    rec.Line(720, 1460, 9000, 1460, {0, 0, 0});
    for (int r = 0; r < 5; ++r, ++code) {
      const int y = 1600 + r * 260;
      char c[16];
      std::snprintf(c, sizeof c, "L%03d", code);
      rec.Text(720, y, c, Arial(), 0, wmf::TextAlign::Left, nullptr);
      rec.Text(2400, y, "Guillotine \xE9tude " + std::to_string(code), Arial(), 0, wmf::TextAlign::Left,
               nullptr);
      rec.Text(9000, y, std::to_string(10 + code) + ".50", Arial(), 0, wmf::TextAlign::Right, nullptr);
    }
    rec.Text(720, 15800, "Page " + std::to_string(p) + " of " + std::to_string(pages), Arial(), 0,
             wmf::TextAlign::Left, nullptr);
    rec.EndPage();
  }
  return rec;
}

// Files and read-back tools, shared with the other read-back tests.
using tv::testing::RunTool;
using tv::testing::Slurp;
using tv::testing::ToolResult;

class ScratchDir : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = std::filesystem::temp_directory_path() /
           ("tolvan-gen-" + std::to_string(getpid()) + "-" + info->test_suite_name() + "-" + info->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    if (!HasFailure()) std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
};

}  // namespace tv::gen::testing
