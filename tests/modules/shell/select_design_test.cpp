#include "modules/shell/select_design.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "platform/data/database.h"
#include "platform/designer/store.h"
#include "platform/ui/session.h"

namespace tv::shell {
namespace {

designer::Design Named(std::string type, std::string name) {
  designer::Design d;
  d.type_name = std::move(type);
  d.name = std::move(name);
  designer::Control c;
  c.use = "LBR:Code";
  d.controls.push_back(c);
  return d;
}

class SelectDesign : public ::testing::Test {
 protected:
  void SetUp() override {
    static std::atomic<int> n{0};
    path_ = std::filesystem::temp_directory_path() /
            ("select_design_" + std::to_string(::getpid()) + "_" + std::to_string(n++) + ".db");
    data::Status st;
    db_ = data::Database::Open(path_, data::Database::Mode::Create, st);
    ASSERT_TRUE(db_) << st.message;
    designer::SaveOptions o;
    o.create_type = true;
    ASSERT_TRUE(designer::SaveDesign(*db_, Named("Labour list", "Standard"), o, &standard_).ok());
    ASSERT_TRUE(designer::SaveDesign(*db_, Named("Labour list", "Wide"), o, &wide_).ok());
    ASSERT_TRUE(designer::SaveDesign(*db_, Named("Machine list", "Standard"), o, &machine_).ok());
    labour_type_ = designer::FindType(*db_, "Labour list")->number;
  }
  void TearDown() override {
    db_.reset();
    std::error_code ec;
    for (const char* s : {"", "-wal", "-shm"}) std::filesystem::remove(path_.string() + s, ec);
  }

  // Picks with a script that answers the picker with `answer` (nullopt: no answer, so cancelled).
  std::optional<designer::DesignRecord> Pick(std::optional<std::string> answer, ui::Session& session) {
    ui::Script script;
    if (answer) script.Choose("SELECTDESIGN", *answer);
    session.SetScript(std::move(script));
    ui::Session::Scope scope(session);
    return PickDesign(*db_, labour_type_);
  }

  std::filesystem::path path_;
  std::unique_ptr<data::Database> db_;
  int standard_ = 0, wide_ = 0, machine_ = 0, labour_type_ = 0;
};

TEST_F(SelectDesign, OffersTheTypesDesignsAndTakesTheScriptsAnswer) {
  struct Case {
    std::optional<std::string> answer;
    int expected;  // 0: nothing picked
  };
  const Case cases[] = {
      {"Wide", wide_},
      {"wide", wide_},
      {" Standard ", standard_},
      {std::to_string(wide_), wide_},
      // No answer confirms the row the list opens on: with no standard
      // design set, the first of the type's designs by name.
      {std::nullopt, standard_},
      {"cancel", 0},
      {"Narrow", 0},
      {"0", 0},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    ui::Session session;
    auto picked = Pick(cases[i].answer, session);
    EXPECT_EQ(picked ? picked->number : 0, cases[i].expected)
        << (cases[i].answer ? *cases[i].answer : "(none)");
    ASSERT_EQ(session.GetTranscript().Picks().size(), 1u);
    const auto& offered = session.GetTranscript().Picks()[0];
    EXPECT_EQ(offered.picker, "SELECTDESIGN");
    // Only this type's designs are offered.
    EXPECT_NE(offered.detail.find("Standard"), std::string::npos);
    EXPECT_NE(offered.detail.find("Wide"), std::string::npos);
    EXPECT_EQ(offered.detail.find(std::to_string(machine_) + "  "), std::string::npos);
  }
}

TEST_F(SelectDesign, TheListOpensOnTheTypesStandardDesign) {
  designer::SaveOptions o;
  o.replace = true;
  o.make_standard = true;
  ASSERT_TRUE(designer::SaveDesign(*db_, Named("Labour list", "Wide"), o, &wide_).ok());
  ui::Session session;
  auto picked = Pick(std::nullopt, session);
  ASSERT_TRUE(picked);
  EXPECT_EQ(picked->number, wide_);
  ui::Session cancelled;
  EXPECT_FALSE(Pick("cancel", cancelled));
}

TEST_F(SelectDesign, ADesignNumberPicksOnlyWithinTheType) {
  ui::Session a;
  auto by_number = Pick(std::to_string(wide_), a);
  ASSERT_TRUE(by_number);
  EXPECT_EQ(by_number->name, "Wide");
  // The machine list's design is no answer to a labour-list question.
  ui::Session b;
  EXPECT_FALSE(Pick(std::to_string(machine_), b));
}

TEST_F(SelectDesign, ATypeWithoutDesignsPicksNothing) {
  ui::Session session;
  ui::Script script;
  script.Choose("SELECTDESIGN", "1");
  session.SetScript(std::move(script));
  ui::Session::Scope scope(session);
  EXPECT_FALSE(PickDesign(*db_, 999));
}

}  // namespace
}  // namespace tv::shell
