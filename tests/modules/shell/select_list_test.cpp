// The shell's selection lists and the dictionary's calendar, over the demo database.
#include <gtest/gtest.h>

#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/services.h"
#include "modules/shell/select_list.h"
#include "platform/core/datetime.h"
#include "platform/core/strfun.h"
#include "platform/ui/session.h"
#include "tests/modules/dictionary/demo_fixture.h"

namespace tv::shell {
namespace {

namespace dict = tv::dictionary;

class SelectLists : public dict::testing::DemoDb {
 protected:
  // Runs a picker with a scripted answer (nullopt: none) and answers GlobalResponse.
  int Pick(std::string_view picker, std::optional<std::string> answer, int request = 4) {
    ui::Script script;
    if (answer) script.Choose(picker, *answer);
    session_.SetScript(std::move(script));
    ui::Session::Scope scope(session_);
    dict::GlobalRequest = request;
    return RunSelectList(picker);
  }
  ui::Session session_;
};

TEST_F(SelectLists, AChoiceFillsTheBufferOtherwiseItStays) {
  struct Case {
    const char* picker;
    std::optional<std::string> answer;
    int request;
    int response;
    const char* field;
    const char* want;
  };
  const Case cases[] = {
      {"SELECTCLIENT", "CAFE", 4, 1, "CLI:Name", "Caf\xE9 Lumi\xE8re"},
      {"SELECTCLIENT", "NOPE", 4, 2, "CLI:Code", "ZZ"},
      {"SELECTCLIENT", std::nullopt, 4, 2, "CLI:Code", "ZZ"},
      {"SELECTCLIENT", "ACME", 2, 2, "CLI:Code", "ZZ"},  // not a select request
      {"SELECTUSER", "EST", 4, 1, "USRA:Fullname", "Ed Estimator"},
      {"SELECTUSER", "cancel", 4, 2, "USRA:User", "ZZ"},
  };
  for (const auto& c : cases) {
    FieldRef f = dict::FindFieldRef(c.field);
    ASSERT_TRUE(f.valid()) << c.field;
    f.Set(Value("ZZ"));
    EXPECT_EQ(Pick(c.picker, c.answer, c.request), c.response) << c.picker << " " << c.answer.value_or("-");
    EXPECT_EQ(Trim(f.Get().ToString()), c.want) << c.picker;
  }
  // The offered list shows the codes and names.
  const auto& picks = session_.GetTranscript().Picks();
  ASSERT_FALSE(picks.empty());
  EXPECT_NE(picks.front().detail.find("ACME Acme Widgets Ltd"), std::string::npos) << picks.front().detail;
}

TEST_F(SelectLists, JobTypesAreTaggedAllOrNothing) {
  dict::NEWTAG_PTRM(59);
  EXPECT_EQ(Pick("SELECTJOBTYPE", "LEAFLET BROCHURE"), 1);
  EXPECT_EQ(dict::CNTTAG_PTRM(59), 2);
  EXPECT_EQ(dict::GetTag_PtrM(59, 1), 1);
  EXPECT_EQ(dict::GetTag_PtrM(59, 2), 1);
  EXPECT_EQ(dict::GetTag_PtrM(59, 3), 0);
  EXPECT_EQ(Pick("SELECTJOBTYPE", "STATIONERY NOSUCH"), 2);
  EXPECT_EQ(dict::CNTTAG_PTRM(59), 2);  // unchanged
  EXPECT_EQ(Pick("SELECTJOBTYPE", "STATIONERY"), 1);
  EXPECT_EQ(dict::CNTTAG_PTRM(59), 1);
  dict::NEWTAG_PTRM(59);
}

TEST(SelectDate, ScriptedDateOrTheOneItOpenedOn) {
  const DayNumber opened = DateFromYmd(2025, 3, 15);
  struct Case {
    std::optional<std::string> answer;
    DayNumber low;
    DayNumber want;
  };
  const Case cases[] = {
      {"2025-03-01", 0, DateFromYmd(2025, 3, 1)},
      {std::nullopt, 0, opened},
      {"cancel", 0, opened},
      {"2025-02-30", 0, opened},
      {"01/03/2025", 0, opened},
      {"2025-03-01", DateFromYmd(2025, 3, 10), opened},  // before the lower bound
  };
  for (const auto& c : cases) {
    ui::Script script;
    if (c.answer) script.Choose("SELECTDATE", *c.answer);
    ui::Session session(script);
    ui::Session::Scope scope(session);
    EXPECT_EQ(dict::SELECTDATE("", opened, c.low), c.want) << c.answer.value_or("-");
  }
}

}  // namespace
}  // namespace tv::shell
