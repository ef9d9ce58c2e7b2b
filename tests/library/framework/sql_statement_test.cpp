// A report's SQL statement over the demo's entries: rows through Next, and a
// refused statement shown as the SQL script error with its values written
// in, handed to the clipboard and counted as the run's failure.
#include "library/framework/sql_statement.h"

#include <gtest/gtest.h>

#include "modules/dictionary/gen/records.h"
#include "platform/classlib/file_manager.h"
#include "platform/ui/session.h"
#include "tests/modules/dictionary/demo_fixture.h"

namespace tv::lib {
namespace {

namespace dict = tv::dictionary;

class SqlStatementFrame : public dict::testing::DemoDb {
 protected:
  ui::Session session_;
  ui::Session::Scope scope_{session_};
};

TEST_F(SqlStatementFrame, RowsComeThroughNextAndARefusedStatementIsTheScriptError) {
  auto& entries = dict::Access::ENTRIES;
  ASSERT_EQ(entries.Open(), 0);
  // The time entries by a key walk, then by the statement.
  int walked = 0;
  ASSERT_EQ(entries.SetKey(dict::ENT_OrderIDKey), 0);
  while (entries.Next() == 0)
    if (std::string(dict::ENT.Type.view()) == "L") ++walked;
  ASSERT_GT(walked, 0);
  const int type = entries.File().FindField("ENT:Type");
  ASSERT_TRUE(SetSqlStatement(entries, "SELECT * FROM Entries WHERE Type_=?1 ORDER BY StartDate",
                              {{Value("L"), type}}));
  int selected = 0;
  std::int64_t last_day = 0;
  while (entries.Next() == 0) {
    EXPECT_EQ(std::string(dict::ENT.Type.view()), "L");
    EXPECT_GE(static_cast<std::int64_t>(dict::ENT.StartDate), last_day);
    last_day = dict::ENT.StartDate;
    ++selected;
  }
  EXPECT_EQ(selected, walked);
  EXPECT_TRUE(session_.GetTranscript().Messages().empty());

  const int op = entries.File().FindField("ENT:Operator");
  EXPECT_FALSE(SetSqlStatement(entries, "SELECT * FROM Entries WHERE Operator_=?1 AND NoSuchColumn=1   ",
                               {{Value("O'B"), op}}));
  const auto& messages = session_.GetTranscript().Messages();
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0].caption, "SQL script error");
  EXPECT_EQ(messages[0].icon, ui::icon::Asterisk);
  EXPECT_TRUE(messages[0].failure);
  EXPECT_EQ(messages[0].text,
            "An error occured executing an SQL script, please check the source code: \r\n"
            "SELECT * FROM Entries WHERE Operator_='O''B' AND NoSuchColumn=1");
  bool clipboard = false;
  for (const auto& line : session_.GetTranscript().Lines())
    clipboard =
        clipboard || line.find("clipboard SELECT * FROM Entries WHERE Operator_='O''B'") != std::string::npos;
  EXPECT_TRUE(clipboard);
  EXPECT_NE(entries.Next(), 0);  // nothing to read
  entries.Close();
}

}  // namespace
}  // namespace tv::lib
