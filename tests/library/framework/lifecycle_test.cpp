// The lifecycle entries: flags, the adoption of the host's objects and the
// order in which the sibling modules are started and ended. Each case runs in
// a child process, because the entries are once-per-process by design.
#include "library/framework/lifecycle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "library/framework/window_frame.h"
#include "modules/costing/lifecycle.h"
#include "modules/dictionary/registry.h"
#include "modules/estimating/lifecycle.h"

namespace {

using tv::ErrorClass;
using tv::INIClass;

struct Recorder : tv::lib::LifecycleObserver {
  std::vector<std::string> calls;
  std::vector<std::pair<ErrorClass*, INIClass*>> args;
  void SiblingInit(std::string_view m, ErrorClass* e, INIClass* s) override {
    calls.push_back("init " + std::string(m));
    args.emplace_back(e, s);
  }
  void SiblingKill(std::string_view m) override { calls.push_back("kill " + std::string(m)); }
};

// Distinct non-null stand-ins for the host's objects; they are only passed on, never used.
ErrorClass* FakeErrors() { return reinterpret_cast<ErrorClass*>(0x1000); }
INIClass* FakeSettings() { return reinterpret_cast<INIClass*>(0x2000); }

template <class Body>
void InChild(Body body) {
  EXPECT_EXIT(
      {
        body();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(Lifecycle, InitStartsSiblingsInOrderWithTheArgumentsAsReceived) {
  InChild([] {
    Recorder r;
    tv::lib::SetLifecycleObserver(&r);
    ErrorClass* own = tv::lib::LibraryErrors();
    INIClass* own_settings = tv::lib::LibrarySettings();
    tv::lib::ReportInit(FakeErrors(), nullptr);
    const std::vector<std::string> want{"init costing", "init dictionary", "init shell", "init job",
                                        "init estimating"};
    EXPECT_EQ(r.calls, want);
    for (auto [e, s] : r.args) {
      EXPECT_EQ(e, FakeErrors());
      EXPECT_EQ(s, nullptr);  // null stays null for the siblings
    }
    EXPECT_EQ(tv::lib::LibraryErrors(), FakeErrors());
    EXPECT_EQ(tv::lib::LibrarySettings(), own_settings);  // a null leaves the library's own
    (void)own;
    EXPECT_TRUE(tv::costing::State().running);
    EXPECT_EQ(tv::estimating::State().errors, FakeErrors());
  });
}

TEST(Lifecycle, NullArgumentsKeepTheModulesOwnObjects) {
  InChild([] {
    Recorder r;
    tv::lib::SetLifecycleObserver(&r);
    ErrorClass* own = tv::lib::LibraryErrors();
    INIClass* own_settings = tv::lib::LibrarySettings();
    tv::lib::ReportInit(nullptr, nullptr);
    EXPECT_EQ(tv::lib::LibraryErrors(), own);
    EXPECT_EQ(tv::lib::LibrarySettings(), own_settings);
    ASSERT_EQ(r.args.size(), 5u);
    for (auto [e, s] : r.args) {
      EXPECT_EQ(e, nullptr);
      EXPECT_EQ(s, nullptr);
    }
  });
}

TEST(Lifecycle, SecondInitChangesNothing) {
  InChild([] {
    Recorder r;
    tv::lib::SetLifecycleObserver(&r);
    tv::lib::ReportInit(FakeErrors(), FakeSettings());
    tv::lib::ReportInit(nullptr, reinterpret_cast<INIClass*>(0x3000));
    EXPECT_EQ(r.calls.size(), 5u);
    EXPECT_EQ(tv::lib::LibraryErrors(), FakeErrors());
    EXPECT_EQ(tv::lib::LibrarySettings(), FakeSettings());
  });
}

TEST(Lifecycle, KillEndsSiblingsOnceInTheSameOrderEvenWithoutInit) {
  InChild([] {
    Recorder r;
    tv::lib::SetLifecycleObserver(&r);
    tv::lib::ReportKill();
    tv::lib::ReportKill();
    const std::vector<std::string> want{"kill costing", "kill dictionary", "kill shell", "kill job",
                                        "kill estimating"};
    EXPECT_EQ(r.calls, want);
    // Neither entry resets the other's flag: INIT still runs once after KILL.
    tv::lib::ReportInit(nullptr, nullptr);
    EXPECT_EQ(r.calls.size(), 10u);
  });
}

TEST(Lifecycle, InitAttachesTheErrorManagerToEveryFileManagerOfTheThread) {
  InChild([] {
    tv::lib::ReportInit(FakeErrors(), nullptr);
    const auto files = tv::dictionary::Files();
    ASSERT_GT(files.size(), 70u);
    for (const auto& f : files) EXPECT_EQ(f.access().Errors(), FakeErrors()) << f.file;
  });
  InChild([] {
    // With no error manager from the host the module's own one is attached.
    ErrorClass* own = tv::lib::LibraryErrors();
    ASSERT_NE(own, nullptr);
    tv::lib::ReportInit(nullptr, nullptr);
    for (const auto& f : tv::dictionary::Files()) EXPECT_EQ(f.access().Errors(), own) << f.file;
  });
}

}  // namespace

namespace {

TEST(Lifecycle, SetUpBuildsTwoStringMasksWithTheFixedMask) {
  auto& first = tv::lib::ModuleStringMask(1);
  auto& second = tv::lib::ModuleStringMask(2);
  EXPECT_NE(&first, &second);
  EXPECT_FALSE(first.DEFAULTMASK.clipped().empty());
  EXPECT_EQ(first.DEFAULTMASK.view(), second.DEFAULTMASK.view());
  // Applying the default mask twice gives the text back.
  const std::string masked = second.Apply("Labour list", "", 0, true, true);
  EXPECT_NE(masked, "Labour list");
  EXPECT_EQ(first.Apply(masked, "", 0, true, true), "Labour list");
}

}  // namespace
