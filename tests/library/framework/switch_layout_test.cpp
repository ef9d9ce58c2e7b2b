// Switching designs per record, over the demo database with three designs of
// one report type and one of another.
#include <gtest/gtest.h>

#include "library/framework/SwitchLayout_report.h"
#include "modules/dictionary/gen/records.h"
#include "platform/designer/store.h"
#include "tests/modules/dictionary/demo_fixture.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;

// Holds four saved designs, A, B and C of one type and X of another, so a case can tell a missing
// number from one that exists under the wrong type.
class SwitchLayoutTest : public dict::testing::DemoDb {
 protected:
  void SetUp() override {
    DemoDb::SetUp();
    data::Status st;
    auto db = dict::ThreadDatabase(st);
    ASSERT_TRUE(db) << st.message;
    designer::SaveOptions o;
    o.create_type = true;
    // An ASSERT that fails in here leaves only the lambda, so the saves after it still run.
    auto save = [&](const char* type, const char* name, int* number) {
      designer::Design d;
      d.type_name = type;
      d.name = name;
      ASSERT_TRUE(designer::SaveDesign(*db, d, o, number).ok());
    };
    save("Switch test", "A", &a_);
    save("Switch test", "B", &b_);
    save("Switch test", "C", &c_);
    save("Other kind", "X", &x_);
  }
  // Loads design `number` as the procedure's current design.
  void Load(int number) {
    dict::Relate::R_DESIGN.Open();
    // The key field is set before the fetch, which looks the record up by it. The buffer keeps the
    // record after Close, and the switch starts from there.
    dict::R_D.DesignNumber = number;
    ASSERT_EQ(dict::Access::R_DESIGN.TryFetch(dict::R_D_DesignNumberKey), 0);
    dict::Relate::R_DESIGN.Close();
  }
  int a_ = 0, b_ = 0, c_ = 0, x_ = 0;
};

TEST_F(SwitchLayoutTest, TheChainOfWantedSavedAndDefault) {
  // Far above the numbers the few demo designs get. Adding 1 or 2 gives further absent numbers
  // that differ from each other.
  constexpr int kMissing = 987654;
  struct Case {
    const char* what;
    int wanted, saved, fallback;
    int result;
    int holds;  // 0: the loaded design A
  };
  const int a = a_, b = b_, c = c_, x = x_;
  // With kMissing, c, b the first lookup fails, c is found, the result is 1 and C is loaded. With
  // x, 0, b the design exists but its type differs, and a saved 0 ends the chain before b.
  const Case cases[] = {
      {"wanted is current: no lookup", a, c, b, 0, 0},
      {"wanted exists, whatever the group says", b, c, kMissing, 1, b},
      {"wanted missing, SAVEDLAYOUT exists", kMissing, c, b, 1, c},
      {"wanted missing, SAVEDLAYOUT 0: DEFAULTLAYOUT not tried", kMissing, 0, b, 0, 0},
      {"wanted and SAVEDLAYOUT missing, DEFAULTLAYOUT exists", kMissing, kMissing + 1, b, 1, b},
      {"SAVEDLAYOUT is the loaded design: it is loaded again", kMissing, a, b, 1, a},
      {"all missing: the loaded design stays", kMissing, kMissing + 1, kMissing + 2, 0, 0},
      {"DEFAULTLAYOUT equal to SAVEDLAYOUT is not tried again", kMissing, kMissing + 1, kMissing + 1, 0, 0},
      {"another kind's design is not taken", x, 0, b, 0, 0},
      {"another kind's design falls back", x, c, b, 1, c},
  };
  for (const auto& k : cases) {
    // An earlier case may have left B or C in the buffer.
    Load(a);
    EXPECT_EQ(SwitchLayoutTo(k.wanted, k.saved, k.fallback), k.result) << k.what;
    EXPECT_EQ(dict::R_D.DesignNumber, k.holds ? k.holds : a) << k.what;
    // The name shows that the whole record was read, not just its number set.
    EXPECT_EQ(std::string(dict::R_D.DesignName.clipped()), k.holds == b   ? "B"
                                                           : k.holds == c ? "C"
                                                                          : "A")
        << k.what;
  }
}

}  // namespace
}  // namespace tv::lib
