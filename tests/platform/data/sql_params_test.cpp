// The parameter marks of a statement's text, as the embedded database's ?N
// and the server's $N forms are read alike: marks in quoted texts and names
// stay text, bare marks are numbered in turn, and the server's driver
// renumbers ?N as $N with the count of parameters.
#include "platform/data/sql_params.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/data/pg/statement.h"

namespace tv::data {
namespace {

// Each mark written as <n>.
std::string Marked(std::string_view sql, char mark) {
  std::string out;
  EachSqlParam(sql, mark, out, [&](int n) {
    out += '<' + std::to_string(n) + '>';
    return true;
  });
  return out;
}

TEST(SqlParams, MarksOutsideQuotesAreNumbered) {
  struct Case {
    const char* sql;
    char mark;
    const char* marked;
  } cases[] = {
      {"SELECT ?1, ?2", '?', "SELECT <1>, <2>"},
      {"a = ? AND b = ?", '?', "a = <1> AND b = <2>"},
      // Bare marks count apart from numbered ones.
      {"?2 ? ?", '?', "<2> <1> <2>"},
      {"?007", '?', "<7>"},
      {"?99999999", '?', "<1048576>"},
      // Quoted texts and names keep their marks, a doubled quote included.
      {"'?1' \"?2\" ?3", '?', "'?1' \"?2\" <3>"},
      {"'it''s ?1' ?2", '?', "'it''s ?1' <2>"},
      {"'?1", '?', "'?1"},
      // The server's form: a bare $ is no mark, nor a $ before a letter.
      {"$1 $ $x '$2' $10", '$', "<1> $ $x '$2' <10>"},
      {"?1 $1", '$', "?1 <1>"},
      // A comment is not told apart.
      {"-- ?1\n?2", '?', "-- <1>\n<2>"},
      {"", '?', ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Marked(c.sql, c.mark), c.marked) << c.sql;
}

TEST(SqlParams, StopsWherePutRefuses) {
  std::string out;
  int asked = 0;
  EXPECT_FALSE(EachSqlParam("x = $1 AND y = $2", '$', out, [&](int n) {
    ++asked;
    return n < 2;
  }));
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(out, "x =  AND y = ");
}

TEST(SqlParams, ServerFormAndCount) {
  int params = -1;
  EXPECT_EQ(pg::ServerParams("SELECT ?2, '?9', ?, ?1", params), "SELECT $2, '?9', $1, $1");
  EXPECT_EQ(params, 2);
  EXPECT_EQ(pg::ServerParams("SELECT 1", params), "SELECT 1");
  EXPECT_EQ(params, 0);
}

}  // namespace
}  // namespace tv::data
