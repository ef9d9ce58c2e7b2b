// The stock and sales reports run in the process over the demo data: the
// labour tests' fixture (demo database, pages in a folder of the test's own,
// text output to out.txt) with the reports' own resources, scripts and
// sqlite3 reads of what they wrote.
#pragma once

#include <sqlite3.h>

#include <cctype>
#include <initializer_list>
#include <string>
#include <vector>

#include "tests/library/listings/labour_fixture.h"

namespace tv::lib::testing {

class StockSalesTest : public LabourTest {
 protected:
  explicit StockSalesTest(std::vector<std::string> resources) : resources_(std::move(resources)) {}
  void SetUp() override {
    LabourTest::SetUp();
    for (const auto& r : resources_) RegisterLibraryResources({r.c_str()});
    for (std::int32_t set : {1, 2, 8, 72}) dict::NEWTAG_PTRM(set);
  }
  void TearDown() override {
    for (std::int32_t set : {1, 2, 8, 72}) dict::NEWTAG_PTRM(set);
    LabourTest::TearDown();
  }
  // A script: the window's lines (typed criteria, picks), "&Print", then the
  // previewer's actions.
  ui::Script Script(const std::string& window,
                    std::initializer_list<const char*> preview = {"save Text", "close"}) {
    std::string s = "window *\n" + window + "press \"&Print\"\n";
    for (const char* a : preview) s += std::string("choose RPM_REPORTPREVIEW \"") + a + "\"\n";
    std::string error;
    auto script = ui::Script::Parse(s, &error);
    EXPECT_TRUE(script) << error;
    return script ? std::move(*script) : ui::Script{};
  }
  // Runs `procedure` under the script; answers GlobalResponse, the text
  // output in `text`.
  template <class F>
  int RunWith(ui::Script script, F procedure, std::string* text = nullptr) {
    session_ = std::make_unique<ui::Session>(std::move(script));
    ui::Session::Scope scope(*session_);
    dict::GlobalRequest = 0;
    std::filesystem::remove(dir_ / "out.txt");
    procedure();
    if (text) *text = std::filesystem::exists(dir_ / "out.txt") ? ReadText(dir_ / "out.txt") : std::string();
    return dict::GlobalResponse;
  }
  // The first column of every row sqlite3 answers, as text.
  std::vector<std::string> Sql(const std::string& sql) {
    sqlite3* h = nullptr;
    std::vector<std::string> out;
    if (sqlite3_open_v2((dir_ / "tolvan.db").c_str(), &h, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
      return out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(h, sql.c_str(), -1, &st, nullptr) == SQLITE_OK)
      while (sqlite3_step(st) == SQLITE_ROW) {
        const auto* t = sqlite3_column_text(st, 0);
        out.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
      }
    else
      ADD_FAILURE() << sqlite3_errmsg(h) << ": " << sql;
    sqlite3_finalize(st);
    sqlite3_close(h);
    return out;
  }
  std::string One(const std::string& sql) {
    const auto rows = Sql(sql);
    return rows.empty() ? std::string() : rows.front();
  }
  // Changes the demo data as another program would, through a connection of
  // its own, while the test's connection stays open.
  void Change(const std::string& sql) {
    sqlite3* h = nullptr;
    ASSERT_EQ(sqlite3_open_v2((dir_ / "tolvan.db").c_str(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(h, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error ? error : "") << ": " << sql;
    sqlite3_free(error);
    sqlite3_close(h);
  }

 private:
  std::vector<std::string> resources_;
};

// The words of `text`'s lines that start with one of `codes`, in order.
inline std::vector<std::string> Leading(const std::string& text, const std::vector<std::string>& codes) {
  std::vector<std::string> out;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    for (const auto& c : codes)
      if (first == c) out.push_back(c);
  }
  return out;
}

// The line of `text` that contains `what`; empty when none does.
inline std::string LineWith(const std::string& text, std::string_view what) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.find(what) != std::string::npos) return line;
  return {};
}

// A printed amount ("£1,050.00", "-£5.00") as a number.
inline Decimal Amount(const std::string& text) {
  std::string digits;
  for (char ch : text)
    if (std::isdigit(static_cast<unsigned char>(ch)) || ch == '.' || ch == '-') digits += ch;
  return Decimal::Parse(digits);
}

}  // namespace tv::lib::testing
