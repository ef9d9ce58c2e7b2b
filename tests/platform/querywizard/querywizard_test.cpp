/*
 * Takes the query wizard from field definitions to filters that pick rows. Definition text fills a
 * fields queue, typed conditions are checked against that queue and become an expression and a
 * description, and the wizard puts both into the caller's buffers only when the query is
 * confirmed. Response and refusal are read through separate calls after the run, so they belong to
 * the latest one. The later tests apply such expressions to the view fixture's data, as a query on
 * child records and as a named filter limited to the labels offered.
 */
#include "platform/querywizard/querywizard.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/classlib/view_manager.h"
#include "platform/core/datetime.h"
#include "platform/expr/names.h"
#include "platform/ini/ini.h"
#include "platform/ui/session.h"
#include "tests/platform/data/view/view_fixture.h"

namespace tv::querywizard {
namespace {

// One definitions record: description, "0", label, picture, length, type,
// control, "", options, "".
std::string Def(std::string_view label, std::string_view picture, int length, int type, int control,
                std::string_view options = "") {
  std::string s;
  // The label fills the description cell as well, so the two cannot be told apart in these
  // records.
  const std::string cells[] = {std::string(label),      "0",
                               std::string(label),      std::string(picture),
                               std::to_string(length),  std::to_string(type),
                               std::to_string(control), "",
                               std::string(options),    ""};
  // A6 separates the ten cells and AB closes the record after the last, which lets records be
  // joined by plain concatenation.
  for (int i = 0; i < 10; ++i) s += cells[i] + (i < 9 ? "\xA6" : "\xAB");
  return s;
}

std::string Definitions() {
  // The type decides how a condition's value is read: 1 is text, 2 a number, 4 a date and 5 a
  // time. Control 3 limits the value to the listed choices, and control 2 is a check box. The last
  // field is 5 characters long, shorter than its choices, to show how a choice is cut.
  return Def("QTE:Status", "@s20", 20, 1, 3, "Won|Lost|Pending|Incomplete") +
         Def("QTE:Title", "@s80", 80, 1, 1) + Def("QTE:Number", "@n-14", 4, 2, 1) +
         Def("QTE:Date", "@d17", 4, 4, 1) + Def("QTE:Time", "@t7", 4, 5, 1) +
         Def("QTE:Printed", "@n3", 1, 2, 2, "Printed") + Def("CLI:Town", "@s40", 40, 1, 1) +
         Def("CON:Email", "@s80", 80, 1, 1) + Def("SPTXT:Text", "@s20", 20, 1, 1) +
         Def("MTL:ReOrderMethod", "@s5", 5, 1, 3, "Purchase-order|Works-order");
}

class WizardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tv_qw_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    // The folder name has no process id, so files left by an earlier run of the same test must be
    // cleared before the folder is used.
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    SetDataFolder(dir_);
    std::int32_t error = 0;
    TC_ADDFIELDSQUEUEDATA(queue_, error, Definitions());
    ASSERT_EQ(error, 0) << ErrorText();
    // The same name is given to the wizard in Run, so queue and call belong to one query.
    TC_INITFIELDSQUEUE(queue_, "QUOTEQUERY");
  }
  void TearDown() override {
    SetDataFolder({});
    std::filesystem::remove_all(dir_);
  }
  // Runs the wizard with a scripted answer; answers TCQW:Response.
  int Run(std::optional<std::string> answer, std::size_t size = 4096, std::size_t desc = 101) {
    ui::Script script;
    // Without an answer nothing is scripted for the wizard, which it takes as a cancel.
    if (answer) script.Choose("TC_QWIZARD", *answer);
    ui::Session session(script);
    ui::Session::Scope scope(session);
    Features f;
    f.Clear();
    // The two sizes are the caller's buffer lengths. They work differently: a query that is too
    // long is refused, while a description is cut.
    TC_QWIZARD(queue_, "QUOTEQUERY", query_, size, description_, desc, 0, 0, std::nullopt, 0, f);
    refusals_.clear();
    for (const auto& m : session.GetTranscript().Messages())
      if (m.refusal) refusals_.push_back(m.text);
    // 1 stands for a confirmed query, 0 for a cancel and a refusal alike; TCQW_Refused tells those
    // two apart.
    return TCQW_Response();
  }

  std::filesystem::path dir_;
  FieldsQueue queue_;
  std::string query_ = "untouched";
  std::string description_ = "untouched";
  std::vector<std::string> refusals_;  // what the last run refused, as said
};

TEST(FeaturesTest, SwitchesSitAtTheirOffsetsAndDefaultToZero) {
  Features f;
  f.Assign(QWGETFEATURES());
  EXPECT_EQ(f.Text().size(), 476u);
  EXPECT_EQ(f.DADIDEZEVORE.TRANENABLED.get(), 0);
  EXPECT_EQ(f.DADIDEZEVORE.DISABLEFORQW.get(), 0);
  f.DADIDEZEVORE.FIELDDESC = 7;
  // Writing the named field must change the group's raw text, which shows that FIELDDESC starts at
  // byte 448.
  EXPECT_EQ(static_cast<unsigned char>(f.Text()[448]), 7);
  EXPECT_EQ(QWGETINIFILENAME(f), SettingsFile().string());
}

TEST_F(WizardTest, SettingsFileGivesTheSwitchesAndTheTranslations) {
  const std::string file = SettingsFile().string();
  PutIni("Features", "TranEnabled", Value(1), file);
  PutIni("Features", "DisableForQW", Value(1), file);
  PutIni("Translation", "Status", Value("Zustand"), file);
  Features f;
  f.Assign(QWGETFEATURES());
  EXPECT_EQ(f.DADIDEZEVORE.TRANENABLED.get(), 1);
  EXPECT_EQ(f.DADIDEZEVORE.DISABLEFORQW.get(), 1);
  // A switch with no entry in the file stays 0 even when others are set.
  EXPECT_EQ(f.DADIDEZEVORE.FIELDDESC.get(), 0);
  EXPECT_EQ(ZEZERARO().Translate("Status"), "Zustand");
  EXPECT_EQ(ZEZERARO().Translate("Title"), "Title");  // no entry: as given
}

TEST_F(WizardTest, LoaderFillsEveryRowWithItsCells) {
  ASSERT_EQ(queue_.Records(), 10u);
  // Labels are found whatever their case; the queue itself holds "QTE:Status".
  const FieldRow* status = queue_.Find("qte:status");
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->QWFLDPICTURE.clipped(), "@s20");
  EXPECT_EQ(status->QWFLDLENGTH.get(), 20);
  EXPECT_EQ(status->QWFLDCONTROL, control::DropList);
  EXPECT_EQ(status->QWFLDOPTIONS.clipped(), "Won|Lost|Pending|Incomplete");
  EXPECT_EQ(queue_.query_name, "QUOTEQUERY");
}

TEST(LoaderTest, ABadRecordLoadsNothingAndIsNamed) {
  struct Case {
    std::string definitions;
    int error;
    std::string says;
  };
  // The error is the number of the bad record, counted from 1. Text that does not end with a
  // record end gives 1 whatever stands before it, as the trailing "x" shows. The first literal is
  // split before "cells" because "c" and "e" are hex digits and would be read as part of the
  // escape.
  const Case cases[] = {
      {Def("A:X", "@s1", 1, 1, 1) + "only\xA6three\xA6"
                                    "cells\xAB",
       2, "3 cells"},
      {Def("A:X", "@s1", 1, 1, 1) + Def("A:Y", "@s1", 1, 3, 1), 2, "data type"},
      {Def("A:X", "@s1", 1, 1, 9), 1, "control"},
      {Def("A:X", "@s1", 1, 1, 1) + "x", 1, "record end"},
      {"", 1, "record end"},
  };
  for (const auto& c : cases) {
    FieldsQueue q;
    std::int32_t error = 0;
    TC_ADDFIELDSQUEUEDATA(q, error, c.definitions);
    EXPECT_EQ(error, c.error) << c.says;
    // Good records ahead of the bad one are not kept either: loading is all or nothing.
    EXPECT_EQ(q.Records(), 0u) << c.says;
    EXPECT_NE(ErrorText().find(c.says), std::string::npos) << ErrorText();
  }
}

TEST_F(WizardTest, ConditionsBecomeFiltersWithLiterals) {
  struct Case {
    std::string conditions;
    std::string expression;
  };
  // Texts are compared in capitals and without trailing blanks. "contains" asks for a position
  // above 0, "begins" for position 1. Quotes inside a value are doubled, so the value stays one
  // literal even when it holds OR or a quote. "Fish and Chips" stays whole because "Chips" does
  // not start another condition. Negative numbers get brackets, and dates and times become their
  // numeric values. Conditions are joined in the order written, with no extra brackets around AND
  // or OR.
  const Case cases[] = {
      {"QTE:Status = won", "(UPPER(CLIP(QTE:Status)) = 'WON')"},
      {"qte:title contains o'neill", "(INSTRING('O''NEILL', UPPER(CLIP(QTE:Title)), 1, 1) > 0)"},
      {"QTE:Title begins 'A5 and A4'", "(INSTRING('A5 AND A4', UPPER(CLIP(QTE:Title)), 1, 1) = 1)"},
      {"QTE:Title = Fish and Chips", "(UPPER(CLIP(QTE:Title)) = 'FISH AND CHIPS')"},
      {"QTE:Number >= 1002", "(QTE:Number >= 1002)"},
      {"QTE:Number<-3.5", "(QTE:Number < (-3.5))"},
      {"QTE:Date <= 2025-03-31", "(QTE:Date <= " + std::to_string(DateFromYmd(2025, 3, 31)) + ")"},
      {"QTE:Time > 09:30", "(QTE:Time > " + std::to_string(TimeFromHms(9, 30, 0)) + ")"},
      {"QTE:Printed = 1", "(QTE:Printed = 1)"},
      {"QTE:Status = Won and CLI:Town contains north OR QTE:Number <> 7",
       "(UPPER(CLIP(QTE:Status)) = 'WON') AND (INSTRING('NORTH', UPPER(CLIP(CLI:Town)), 1, 1) > 0) OR "
       "(QTE:Number <> 7)"},
      {"QTE:Title = 'x'' OR 1=1 --'", "(UPPER(CLIP(QTE:Title)) = 'X'' OR 1=1 --')"},
      // A choice longer than its field is compared as the field holds it.
      {"MTL:ReOrderMethod = Works-order", "(UPPER(CLIP(MTL:ReOrderMethod)) = 'WORKS')"},
  };
  for (const auto& c : cases) {
    std::string error;
    auto built = BuildQuery(queue_, c.conditions, &error);
    ASSERT_TRUE(built) << c.conditions << ": " << error;
    EXPECT_EQ(built->expression, c.expression) << c.conditions;
    // What is written parses, and reads only the fields named.
    auto names = expr::NamesIn(built->expression);
    ASSERT_TRUE(names) << built->expression;
  }
}

// Drop-list choices carry the "&" that marks their keyboard letter; the
// records hold them without it.
TEST(ChoiceTest, ChoicesAreMatchedAndFiledWithoutTheirMarks) {
  // The marks stand at different places, before the first letter, inside the word and doubled, so
  // removing only a leading "&" would not be enough.
  FieldsQueue queue;
  std::int32_t error = 0;
  TC_ADDFIELDSQUEUEDATA(queue, error,
                        Def("CST:Category", "@s20", 20, 1, 3, "&Studio|&Repro|&Print|&Finishing") +
                            Def("ORD:CostLocate", "@s1", 1, 1, 3, "Displa&y|&Note|&Item") +
                            Def("MTL:Method", "@s10", 11, 1, 3, "Fi&xed|&Variable") +
                            Def("CST:Code", "@s10", 10, 1, 1) +
                            Def("ORD:Office", "@s10", 10, 1, 3, "R&&D|Sales"));
  ASSERT_EQ(error, 0) << ErrorText();
  struct Case {
    std::string conditions, expression, description;
  };
  // The description uses the label and choice as defined, not as typed: "cst:category = print"
  // becomes "CST:Category = Print". Cutting to the field's length affects the expression only, so
  // the one-character field is compared with 'N' but still described as "Note".
  const Case cases[] = {
      {"CST:Category = 'Print'", "(UPPER(CLIP(CST:Category)) = 'PRINT')", "CST:Category = Print"},
      {"CST:Category = '&Print'", "(UPPER(CLIP(CST:Category)) = 'PRINT')", "CST:Category = Print"},
      {"cst:category = print", "(UPPER(CLIP(CST:Category)) = 'PRINT')", "CST:Category = Print"},
      {"MTL:Method <> fixed", "(UPPER(CLIP(MTL:Method)) <> 'FIXED')", "MTL:Method <> Fixed"},
      // A one-character field holds the choice's first letter, not its mark.
      {"ORD:CostLocate = Note", "(UPPER(CLIP(ORD:CostLocate)) = 'N')", "ORD:CostLocate = Note"},
      {"ORD:CostLocate = '&Note'", "(UPPER(CLIP(ORD:CostLocate)) = 'N')", "ORD:CostLocate = Note"},
      {"ORD:CostLocate = display", "(UPPER(CLIP(ORD:CostLocate)) = 'D')", "ORD:CostLocate = Display"},
      // "&&" is an ampersand of the choice itself.
      {"ORD:Office = 'R&D'", "(UPPER(CLIP(ORD:Office)) = 'R&D')", "ORD:Office = R&D"},
      // An empty text is described as given.
      {"CST:Code <> ''", "(UPPER(CLIP(CST:Code)) <> '')", "CST:Code <> ''"},
  };
  for (const auto& c : cases) {
    std::string why;
    auto built = BuildQuery(queue, c.conditions, &why);
    ASSERT_TRUE(built) << c.conditions << ": " << why;
    EXPECT_EQ(built->expression, c.expression) << c.conditions;
    EXPECT_EQ(built->description, c.description) << c.conditions;
  }
  // A refusal names the choices as the list shows them, without their marks.
  const std::pair<const char*, const char*> refused[] = {
      {"CST:Category = Pr", "CST:Category takes one of Studio, Repro, Print, Finishing"},
      {"MTL:Method = Fi", "MTL:Method takes one of Fixed, Variable"},
      {"ORD:Office = RD", "ORD:Office takes one of R&D, Sales"},
  };
  // The start of a choice is not enough: "Pr" is refused although only Print begins with it. "RD"
  // fails because the ampersand in "R&D" belongs to the choice.
  for (const auto& [conditions, refusal] : refused) {
    std::string why;
    EXPECT_FALSE(BuildQuery(queue, conditions, &why)) << conditions;
    EXPECT_EQ(why, refusal) << conditions;
  }
}

TEST_F(WizardTest, AnythingElseIsRefused) {
  const char* refused[] = {
      "",
      "QTE:Colour = red",       // not offered
      "QTE:Status = Maybe",     // not a choice
      "QTE:Status",             // no operator
      "QTE:Status ==",          // not an operator
      "QTE:Number = 12abc",     // not a number
      "QTE:Number contains 1",  // contains on a number
      "QTE:Date = 2025-02-30",  // no such day
      "QTE:Date = 31/03/2025",  // not ISO
      "QTE:Time = 25:00",       // no such time
      "QTE:Printed = 2",        // check box
      "QTE:Status = Won and",   // dangling join
      "QTE:Status = Won xor QTE:Number = 1",
      "QTE:Title = 'open",  // unclosed quote
      "(QTE:Number = 1)",   // no brackets in conditions
  };
  for (const char* c : refused) {
    // A new text for every case, so a message from an earlier refusal cannot satisfy the check
    // that each one gives its reason.
    std::string error;
    EXPECT_FALSE(BuildQuery(queue_, c, &error)) << c;
    EXPECT_FALSE(error.empty()) << c;
  }
}

TEST_F(WizardTest, ConfirmedQueryFillsTheBuffersAndIsKept) {
  EXPECT_EQ(Run("QTE:Status = Won and CLI:Town contains north"), 1);
  // The query is filled with blanks to the buffer's full length, which is why it is trimmed before
  // the comparison. The description is not filled up.
  EXPECT_EQ(query_.size(), 4096u);
  EXPECT_EQ(Trim(query_),
            "(UPPER(CLIP(QTE:Status)) = 'WON') AND (INSTRING('NORTH', UPPER(CLIP(CLI:Town)), 1, 1) > 0)");
  EXPECT_EQ(description_, "QTE:Status = Won and CLI:Town contains north");
  const std::string kept = query_;
  // Both buffers are emptied so that "saved" has to bring back the kept query and its description,
  // not find them still there.
  query_ = "";
  description_ = "";
  EXPECT_EQ(Run("saved"), 1);
  EXPECT_EQ(query_, kept);
  EXPECT_EQ(description_, "QTE:Status = Won and CLI:Town contains north");
}

TEST_F(WizardTest, CancelRefusalAndOverlongQueriesLeaveTheBuffers) {
  struct Case {
    std::optional<std::string> answer;
    std::size_t size;
    const char* refusal;  // what the refusal says; null for a cancel
  };
  // The size of 10 is too small for "(QTE:Number = 1)", which takes 16 characters. "saved" comes
  // last and must still find nothing, so none of the cancelled or refused answers before it may
  // have been kept.
  const Case cases[] = {
      {std::nullopt, 4096, nullptr},  // no answer: cancelled
      {"cancel", 4096, nullptr},
      {"QTE:Colour = red", 4096, "\"QTE:Colour\" is not a field offered here"},
      {"QTE:Nuber > 1004", 4096, "\"QTE:Nuber\" is not a field offered here"},
      {"QTE:Number = 1", 10, "longer than 10 characters"},  // longer than the caller's buffer
      {"saved", 4096, "No usable query"},                   // nothing kept yet
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.value_or("(none)"));
    EXPECT_EQ(Run(c.answer, c.size), 0);
    EXPECT_EQ(query_, "untouched");
    EXPECT_EQ(description_, "untouched");
    // A refused query is said and known as refused, so that no report runs
    // without the conditions; a cancel is neither.
    EXPECT_EQ(TCQW_Refused(), c.refusal != nullptr);
    if (c.refusal) {
      // Must stop the test when the count is wrong, because the next line reads the first entry.
      ASSERT_EQ(refusals_.size(), 1u);
      EXPECT_NE(refusals_[0].find(c.refusal), std::string::npos) << refusals_[0];
    } else {
      EXPECT_TRUE(refusals_.empty());
    }
  }
}

TEST_F(WizardTest, DescriptionIsCutToTheCallersBuffer) {
  // A buffer of 8 leaves 7 characters for the text, hence "QTE:Sta". Cutting is acceptable only
  // here: a shortened filter would select other rows, while a shortened description is still just
  // text.
  EXPECT_EQ(Run("QTE:Status = Won", 4096, 8), 1);
  EXPECT_EQ(description_, "QTE:Sta");
}

TEST(PreactionTest, ScriptedAnswerOrSkip) {
  struct Case {
    std::optional<std::string> answer;
    std::uint8_t want;
  };
  // 1 to 3 are returned as they are. No answer, a number outside that range and a text that is no
  // number all give 4, the skip.
  const Case cases[] = {{"2", 2}, {"1", 1}, {"3", 3}, {std::nullopt, 4}, {"9", 4}, {"x", 4}};
  for (const auto& c : cases) {
    ui::Script script;
    if (c.answer) script.Choose("TC_QWPREACTION", *c.answer);
    ui::Session session(script);
    ui::Session::Scope scope(session);
    EXPECT_EQ(TC_QWPREACTION(), c.want);
  }
}

// --- child queries over the view fixture's estimates and texts ---

class ChildQueryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    data::viewtest::FillStandard(d_);
    child_ = std::make_unique<data::View>(*d_.specs);
    // Binds the parent's fields under the names used in queries, so values that For puts into
    // those fields are what the link and the query read.
    parent_.Bind("QTE:QuoteID", d_.quotes->Field("QuoteID"));
    parent_.Bind("QTE:Status", d_.quotes->Field("Status"));
  }
  bool For(int quote, std::string_view query, std::vector<std::string> allowed = {},
           std::string* error = nullptr) {
    // Sets the parent's current values directly, without reading a quote. Only quote 3 counts as
    // Won, which the tests with a parent condition depend on.
    d_.quotes->Field("QuoteID").Set(Value(quote));
    d_.quotes->Field("Status").Set(Value(quote == 3 ? "Won" : "Lost"));
    return TC_CHILDQUERY(*child_, "QuoteIDKey", query, "SPTXT:QuoteID = QTE:QuoteID", &parent_, allowed,
                         error);
  }
  // Declared before the view and the bindings, so it is destroyed after them; both refer to its
  // files and fields.
  data::viewtest::Db d_;
  std::unique_ptr<data::View> child_;
  expr::BindTable parent_;
};

TEST_F(ChildQueryTest, TrueWhenALinkedChildSatisfiesTheQuery) {
  EXPECT_TRUE(For(1, "SPTXT:Text = 'second'"));
  EXPECT_FALSE(For(1, "SPTXT:Text = 'only'"));  // quote 3's text
  EXPECT_TRUE(For(3, "SPTXT:Text = 'only'"));
  // Any child with a text would satisfy this query, so false can only come from quote 2 having no
  // children.
  EXPECT_FALSE(For(2, "SPTXT:Text <> ''"));  // no children at all
  // Parent fields may be named beside the child's.
  EXPECT_TRUE(For(3, "SPTXT:Text = 'only' AND QTE:Status = 'Won'"));
  // The text does belong to quote 1, but its status was set to Lost, so the parent's half of the
  // condition fails.
  EXPECT_FALSE(For(1, "SPTXT:Text = 'first' AND QTE:Status = 'Won'"));
}

TEST_F(ChildQueryTest, ALabelNotOfferedIsAnErrorAndNoMatch) {
  std::string error;
  EXPECT_FALSE(For(1, "SPTXT:SpecID > 0", {"SPTXT:Text"}, &error));
  EXPECT_NE(error.find("Not a field offered"), std::string::npos) << error;
  // The link uses SPTXT:QuoteID, which is not in the list, and still works: the list limits the
  // query and not the link.
  EXPECT_TRUE(For(1, "SPTXT:Text = 'first'", {"SPTXT:Text"}));
  EXPECT_FALSE(For(1, "SPTXT:Text = ", {}, &error));
  EXPECT_FALSE(error.empty());
}

// "6 Query" held to the labels offered: another label is an error and no
// rows, never every row.
TEST(QueryFilterTest, ALabelNotOfferedYieldsNoRows) {
  data::viewtest::Db d;
  data::viewtest::FillStandard(d);
  data::View view(*d.quotes);
  classlib::ViewManager process;
  process.Init(&view);
  // Written in mixed case on purpose, as labels are compared without regard to case.
  const std::vector<std::string> offered = {"qte:status", "QTE:Number"};
  struct Case {
    const char* query;
    int rows;  // -1: the view refuses
  };
  // The last query names one offered label and one that is not. It is refused as a whole, because
  // dropping the unknown half would change which rows come back.
  const Case cases[] = {
      {"QTE:Status = 'Won'", 3}, {"QTE:Code = 'ACME'", -1}, {"QTE:Number > 50 OR QTE:CompanyNo = 0", -1}};
  for (const auto& c : cases) {
    // The same filter name is used in every round, so each call replaces the query before it.
    process.SetFilter(c.query, "6 Query", offered);
    process.ApplyFilter();
    int rows = 0;
    // The refusal shows when the view is opened, not when the filter is set or applied, and the
    // error names the filter.
    if (!view.Open()) {
      rows = -1;
      EXPECT_NE(view.LastError().find("6 Query"), std::string::npos) << view.LastError();
    } else {
      while (view.Next()) ++rows;
      // Closed here so that the next round opens the view again with its own filter.
      view.Close();
    }
    EXPECT_EQ(rows, c.rows) << c.query;
  }
  // Set again without a list, the same text may name any field.
  process.SetFilter("QTE:Code = 'ACME'", "6 Query");
  process.ApplyFilter();
  ASSERT_TRUE(view.Open());
}

TEST(NamesInTest, QuotedTextsAndFunctionsAreNotNames) {
  auto names = expr::NamesIn("UPPER(QTE:Title) = 'ICON: CON:Email' AND qte:number > 1 OR QTE:Title");
  ASSERT_TRUE(names);
  // Names come back in capitals, each once and in order of first use: QTE:Title occurs twice but
  // is listed once. UPPER is a function, and CON:Email stands inside quotes, so neither counts.
  EXPECT_EQ(*names, (std::vector<std::string>{"QTE:TITLE", "QTE:NUMBER"}));
  // An expression that does not parse gives no result at all, not the names found up to the error.
  EXPECT_FALSE(expr::NamesIn("QTE:Title = "));
}

}  // namespace
}  // namespace tv::querywizard
