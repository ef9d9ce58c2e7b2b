#include "platform/data/view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/expr/quote.h"
#include "tests/platform/data/view/view_fixture.h"

namespace tv::data {
namespace {

using viewtest::Db;

// The QuoteIDs the view yields, in order; with a joined member's field added
// when asked ("1:Leeds").
std::vector<std::string> Walk(View& v, const char* joined = nullptr) {
  std::vector<std::string> out;
  if (!v.Open()) return {"error: " + v.LastError()};
  while (v.Next()) {
    std::string s = std::to_string(v.Member(0).Field("QuoteID").Get().ToLong());
    if (joined) {
      for (int i = 1; i < v.Members(); ++i) {
        FieldRef r = v.Member(i).Field(joined);
        if (r.valid()) s += ":" + r.Get().ToString();
      }
    }
    out.push_back(s);
  }
  return out;
}

using Ids = std::vector<std::string>;

class ViewTest : public ::testing::Test {
 protected:
  void SetUp() override { viewtest::FillStandard(d); }
  Db d;
};

TEST_F(ViewTest, FilterIdsReplaceRemoveAndAndTogether) {
  View v(*d.quotes);
  v.SetFilter("QTE:Status = 'Won'", "2-IfFilter");
  EXPECT_EQ(Walk(v), (Ids{"1", "3", "5"}));
  v.SetFilter("QTE:Status = 'Lost'", "2-IfFilter");  // replaces
  EXPECT_EQ(Walk(v), (Ids{"2"}));
  v.SetFilter("", "2-IfFilter");  // removes
  EXPECT_EQ(Walk(v).size(), 5u);
  v.SetFilter("QTE:Status = 'Won'", "2-IfFilter");
  v.SetFilter("NOT QTE:CompanyNo OR QTE:CompanyNo = '2'", "1 CompanyNoFilter");
  EXPECT_EQ(Walk(v), (Ids{"1", "3"}));
  // The view's own filter (no id) holds beside the others.
  v.SetFilter("QTE:Number > 50");
  EXPECT_EQ(Walk(v), (Ids{"1"}));
  EXPECT_EQ(v.GetFilter(), "QTE:Number > 50");
  EXPECT_EQ(v.GetFilter("2-IfFilter"), "QTE:Status = 'Won'");
}

TEST_F(ViewTest, CompanyFilterTable) {
  struct Case {
    int company;
    Ids ids;
  };
  // Record companies: 1->0, 2->1, 3->2, 4->2, 5->3. Company 0 belongs to all.
  const Case cases[] = {{1, {"1", "2"}}, {2, {"1", "3", "4"}}, {3, {"1", "5"}}};
  for (const auto& c : cases) {
    View v(*d.quotes);
    v.SetFilter(*expr::FillValues("NOT QTE:CompanyNo OR QTE:CompanyNo = ?", {Value(std::to_string(c.company))}),
                "1 CompanyNoFilter");
    EXPECT_EQ(Walk(v), c.ids) << c.company;
  }
}

TEST_F(ViewTest, AQueryThatEndsInOrOneCannotEscapeTheOtherFilters) {
  View v(*d.quotes);
  v.SetFilter("NOT QTE:CompanyNo OR QTE:CompanyNo = '3'", "1 CompanyNoFilter");
  v.SetFilter("QTE:Status = 'Lost' OR 1", "6 Query");
  EXPECT_EQ(Walk(v), (Ids{"1", "5"}));
}

TEST_F(ViewTest, QuotedClientCodeMatchesOnlyItself) {
  View v(*d.quotes);
  for (const char* code : {"O'NEILL", "X' OR '1'='1", "' OR 1 OR '"}) {
    v.SetFilter(*expr::FillValues("QTE:Code = ?", {Value(code)}), "2-IfFilter");
    EXPECT_EQ(Walk(v), std::string(code) == "O'NEILL" ? Ids{"4"} : Ids{}) << code;
  }
}

TEST_F(ViewTest, InvalidFilterYieldsNothingAndSaysWhich) {
  View v(*d.quotes);
  std::vector<std::string> reported;
  v.SetErrorHandler([&](const std::string& m) { reported.push_back(m); });
  v.SetFilter("QTE:Status = 'Won'", "2-IfFilter");
  const char* bad[] = {"QTE:Colour = 1", "QTE:Code = 'A", "QTE:Status = 'Won' OR", "SHELL('x')"};
  for (const char* text : bad) {
    reported.clear();
    v.SetFilter(text, "6 Query");
    EXPECT_FALSE(v.Open()) << text;
    EXPECT_FALSE(v.Next()) << text;
    ASSERT_EQ(reported.size(), 1u) << text;
    EXPECT_NE(reported[0].find("\"6 Query\""), std::string::npos) << reported[0];
    EXPECT_TRUE(v.LastExprError()) << text;
  }
}

TEST_F(ViewTest, DateRangeIncludesBothEndDays) {
  View v(*d.quotes);
  v.SetOrderKey("QTE:DateKey");
  auto text = expr::FillValues("QTE:Date => ? AND QTE:Date < ? + 1",
                               {Value(std::int64_t{DateFromYmd(2024, 3, 1)}), Value(std::int64_t{DateFromYmd(2024, 3, 31)})});
  v.SetFilter(*text);
  EXPECT_EQ(Walk(v), (Ids{"1", "5", "2"}));
}

TEST_F(ViewTest, OrderTextsDecideAndNumbersSortAsNumbers) {
  struct Case {
    const char* order;
    Ids ids;
  };
  const Case cases[] = {
      {"+UPPER(QTE:Number)", {"3", "5", "2", "4", "1"}},
      {"-QTE:SellingPrice1,+QTE:Number", {"4", "2", "5", "1", "3"}},
      {"+UPPER(QTE:Code),-QTE:Number", {"1", "3", "2", "5", "4"}},
      {"+QTE:Date", {"4", "1", "5", "2", "3"}},
  };
  for (const auto& c : cases) {
    View v(*d.quotes);
    v.AppendOrder(c.order);
    EXPECT_EQ(Walk(v), c.ids) << c.order;
  }
  // The key order breaks ties the texts leave (two prices of 20.00).
  View v(*d.quotes);
  v.SetOrderKey("QTE:DateKey");
  v.AppendOrder("+QTE:SellingPrice1");
  EXPECT_EQ(Walk(v), (Ids{"3", "1", "5", "2", "4"}));
}

TEST_F(ViewTest, InvalidOrderYieldsNothing) {
  View v(*d.quotes);
  v.AppendOrder("+QTE:Number,+QTE:Nothing");
  EXPECT_EQ(Walk(v), (Ids{"error: Invalid order: Unknown name 'QTE:Nothing' at position 14 in \"+QTE:Number,+QTE:Nothing\""}));
}

TEST_F(ViewTest, RangeAdmitsExactlyOneDocument) {
  View v(*d.quotes);
  v.SetOrderKey("QTE:QuoteIDKey");
  ASSERT_TRUE(v.AddRange("QTE:QuoteID", Value(3)));
  EXPECT_EQ(Walk(v), (Ids{"3"}));
  v.ClearRanges();
  ASSERT_TRUE(v.AddRange("QTE:Number", Value(5), Value(60)));  // not a key component: checked per row
  EXPECT_EQ(Walk(v), (Ids{"2", "4", "5"}));
  EXPECT_FALSE(v.AddRange("QTE:Nothing", Value(1)));
}

TEST_F(ViewTest, OuterAndInnerJoins) {
  {
    View v(*d.quotes);
    ASSERT_EQ(v.Join(*d.clients, "CLI:ClientIDKey"), 1) << v.LastError();  // links by name: ClientID
    EXPECT_EQ(Walk(v, "Town"), (Ids{"1:Leeds", "2:York", "3:Leeds", "4:", "5:York"}));
  }
  {
    View v(*d.quotes);
    ASSERT_EQ(v.Join(*d.clients, "CLI:ClientIDKey", {"QTE:ClientID"}, /*inner=*/true), 1);
    EXPECT_EQ(Walk(v, "Town"), (Ids{"1:Leeds", "2:York", "3:Leeds", "5:York"}));
    // Filters may name the joined file's fields.
    v.SetFilter("CLI:Town = 'York'");
    EXPECT_EQ(Walk(v, "Town"), (Ids{"2:York", "5:York"}));
  }
}

TEST_F(ViewTest, OneToManyAndNestedJoins) {
  View v(*d.quotes);
  int client = v.Join(*d.clients, "CLI:ClientIDKey");
  ASSERT_EQ(client, 1);
  ASSERT_EQ(v.Join(*d.specs, "SPTXT:QuoteIDKey", {"QTE:QuoteID"}), 2);
  std::vector<std::string> rows;
  ASSERT_TRUE(v.Open());
  while (v.Next())
    rows.push_back(v.Member(0).Field("QuoteID").Get().ToString() + ":" + v.Member(1).Field("Code").Get().ToString() +
                   ":" + v.Member(2).Field("Text").Get().ToString());
  EXPECT_EQ(rows, (Ids{"1:ACME:first", "1:ACME:second", "2:BETA:", "3:ACME:only", "4::", "5:BETA:"}));

  // An inner join under a member: only quotes with a text, each text its own row.
  View inner(*d.quotes);
  ASSERT_EQ(inner.Join(*d.specs, "SPTXT:QuoteIDKey", {"QTE:QuoteID"}, true), 1);
  EXPECT_EQ(Walk(inner, "Text"), (Ids{"1:first", "1:second", "3:only"}));
  // Ordered views fetch the joined rows again in the new order.
  inner.AppendOrder("-SPTXT:Text");
  EXPECT_EQ(Walk(inner, "Text"), (Ids{"1:second", "3:only", "1:first"}));
}

TEST_F(ViewTest, JoinMistakesAreRefused) {
  View v(*d.quotes);
  EXPECT_EQ(v.Join(*d.clients, "CLI:NoKey"), -1);
  EXPECT_EQ(v.Join(*d.clients, "CLI:ClientIDKey", {"QTE:Nothing"}), -1);
  EXPECT_EQ(v.Join(*d.specs, "SPTXT:SpecIDKey"), -1);  // QUOTES has no SpecID
  EXPECT_EQ(v.Members(), 1);
}

TEST_F(ViewTest, BoundNamesAreReadAsRowsAreRead) {
  std::int32_t threshold = 50;
  FieldRef r;
  r.addr = &threshold;
  r.kind = Kind::Long;
  r.size = 4;
  expr::BIND("LOC:Threshold", r);
  View v(*d.quotes);
  v.SetFilter("QTE:Number > LOC:Threshold");
  EXPECT_EQ(Walk(v), (Ids{"1", "4"}));
  threshold = 10;
  EXPECT_EQ(Walk(v), (Ids{"1", "2", "4"}));
  expr::UNBIND("LOC:Threshold");
  EXPECT_EQ(Walk(v).size(), 1u);  // the error, never every row
}

TEST_F(ViewTest, CountsThePrimaryFileForProgress) {
  View v(*d.quotes);
  v.SetFilter("QTE:Status = 'Won'");
  EXPECT_EQ(v.Records(), 5);
  Walk(v);
  EXPECT_EQ(v.RowsRead(), 5);
}

}  // namespace
}  // namespace tv::data
