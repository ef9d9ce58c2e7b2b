// The column picker: what a choice may say, what it refuses and how it is
// shown in the transcript.
#include "platform/reportwizard/browse.h"

#include <gtest/gtest.h>

#include "platform/ui/script.h"
#include "platform/ui/session.h"

namespace tv::reportwizard {
namespace {

// The offer that the choices below are parsed against. The first flag of a field says whether it
// can be totalled: ORD:TOTAL can, while ORD:TITLE and ORD:DATEIN are refused. Field and sort order
// positions matter, because the transcript numbers both from 1 and a choice can pick a sort order
// by that number.
Offer JobOffer() {
  Offer o;
  o.wizard = "PrintOrderWizard";
  o.fields = {
      {"ORD:NUMBER", "Job-no", "@n_8", true, false, 15},
      {"ORD:TITLE", "Title", "@s80", false, true, 16},
      {"CLI:NAME", "Name", "@s50", false, true, 17},
      {"ORD:STATUS", "Status", "@s20", false, true, 18},
      {"ORD:TOTAL", "Total", "@n-14.2B", true, false, 19},
      {"ORD:DATEIN", "Date-in", "@d17", false, false, 20},
      {"CLI:TYPEPROSPECT", "Type Prospect", "@n3", true, false, 21},
  };
  // A choice can name an order by its label or its number, or spell out the terms. ORD:ORDERID is
  // not among the fields, yet a choice may sort on it, as an offered order uses it.
  o.sorts = {{"Order  ID number", "ORD:ORDERID"},
             {"Job Number key", "ORD:NUMBER,ORD:REVISION"},
             {"Order status key", "UPPER(ORD:STATUS)"}};
  // These names are refused with a message of their own, apart from unknown fields, and must not
  // appear in the transcript.
  o.withheld = {"CON:WEBPASSWORD", "CON:WEBRESETTOKEN", "CLI:TRANSFERSECRET"};
  return o;
}

// Parses choices that must be accepted and checks the columns, the sort as chosen and the sort
// after grouping. Names and sort labels match in either case and come back in capitals, blanks
// around a semicolon are ignored, and a semicolon may end the text.
TEST(BrowseChoice, GoodChoices) {
  struct Case {
    const char* text;
    const char* columns;  // comma-joined
    const char* sort;
    // Group fields come first, in the order given, followed by the chosen sort. A sort term on a
    // field already grouped is dropped: grouping on ORD:NUMBER with sort -ORD:NUMBER leaves just
    // ORD:NUMBER, so the descending sign goes too.
    const char* effective_sort;
  };
  const Case cases[] = {
      {"title Jobs by status; columns ORD:NUMBER,ORD:TITLE,CLI:NAME,ORD:STATUS,ORD:TOTAL; sort Job Number "
       "key; "
       "group ORD:STATUS footer count; total ORD:TOTAL; grand count",
       "ORD:NUMBER,ORD:TITLE,CLI:NAME,ORD:STATUS,ORD:TOTAL", "ORD:NUMBER,ORD:REVISION",
       "ORD:STATUS,ORD:NUMBER,ORD:REVISION"},
      {"columns ord:number", "ORD:NUMBER", "", ""},
      {"columns ORD:NUMBER; sort #3", "ORD:NUMBER", "UPPER(ORD:STATUS)", "UPPER(ORD:STATUS)"},
      {"columns ORD:NUMBER; sort job number KEY", "ORD:NUMBER", "ORD:NUMBER,ORD:REVISION",
       "ORD:NUMBER,ORD:REVISION"},
      {"columns ORD:NUMBER ; sort -ORD:DateIn,upper(ord:title)", "ORD:NUMBER", "-ORD:DATEIN,UPPER(ORD:TITLE)",
       "-ORD:DATEIN,UPPER(ORD:TITLE)"},
      {"columns ORD:TOTAL; sort ORD:OrderID; group CLI:NAME; group ORD:STATUS header page", "ORD:TOTAL",
       "ORD:ORDERID", "CLI:NAME,ORD:STATUS,ORD:ORDERID"},
      {"columns ORD:NUMBER; group ORD:NUMBER; sort -ORD:NUMBER", "ORD:NUMBER", "-ORD:NUMBER", "ORD:NUMBER"},
      {"columns CLI:TYPEPROSPECT; total CLI:TYPEPROSPECT; grand; suppress;", "CLI:TYPEPROSPECT", "", ""},
  };
  for (const auto& c : cases) {
    std::string error;
    auto choice = ParseChoice(c.text, JobOffer(), error);
    ASSERT_TRUE(choice) << c.text << ": " << error;
    std::string cols;
    for (const auto& col : choice->columns) cols += (cols.empty() ? "" : ",") + col;
    EXPECT_EQ(cols, c.columns) << c.text;
    EXPECT_EQ(choice->sort, c.sort) << c.text;
    EXPECT_EQ(choice->EffectiveSort(), c.effective_sort) << c.text;
    // Written back, it reads the same.
    auto again = ParseChoice(FormatChoice(*choice), JobOffer(), error);
    ASSERT_TRUE(again) << FormatChoice(*choice) << ": " << error;
    // The parsed choices are compared, not the texts, so FormatChoice is free to write a clause
    // differently as long as it reads back to the same choice.
    EXPECT_EQ(*again, *choice) << FormatChoice(*choice);
  }
}

TEST(BrowseChoice, TheDoneExampleInFull) {
  std::string error;
  auto c = ParseChoice(
      "title Jobs by status; columns ORD:NUMBER,ORD:TITLE,CLI:NAME,ORD:STATUS,ORD:TOTAL; sort Job Number "
      "key; "
      "group ORD:STATUS footer count; total ORD:TOTAL; grand count",
      JobOffer(), error);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->title, "Jobs by status");
  ASSERT_EQ(c->groups.size(), 1u);
  // The words "footer count" set the second and fourth flags; the other two stay false because
  // neither a header nor a page break was asked for.
  EXPECT_EQ(c->groups[0], (GroupChoice{"ORD:STATUS", false, true, false, true}));
  EXPECT_EQ(c->totals, std::vector<std::string>{"ORD:TOTAL"});
  EXPECT_TRUE(c->grand);
  // The word after "grand" sets this second flag, so "grand count" turns on both.
  EXPECT_TRUE(c->grand_count);
  EXPECT_FALSE(c->suppress);
}

// Each bad choice must give one exact message, so rewording a message in the parser means changing
// it here. Field names are quoted in capitals, while unknown clauses and options are quoted as
// typed.
TEST(BrowseChoice, BadChoicesNameWhatIsWrong) {
  struct Case {
    const char* text;
    const char* error;
  };
  // A few cases sit right on a limit: the title has 41 characters against 40 allowed, and with
  // three orders on offer both #0 and #4 fall outside. A comma at the end of a list counts as a
  // missing field, unlike a semicolon at the end of a choice. A sort term is matched whole, so
  // "ORD:NUMBER) OR (1" is one unknown name and not a known field with something after it.
  const Case cases[] = {
      {"columns ORD:NOPE", "Unknown field ORD:NOPE"},
      {"columns CON:WEBPASSWORD", "CON:WEBPASSWORD may not be reported"},
      {"columns ORD:NUMBER,cli:transfersecret", "CLI:TRANSFERSECRET may not be reported"},
      {"columns ORD:NUMBER; sort -CON:WebResetToken", "CON:WEBRESETTOKEN may not be reported"},
      {"columns ORD:TITLE; total ORD:TITLE", "ORD:TITLE does not hold a number to total"},
      {"columns ORD:DATEIN; total ORD:DATEIN", "ORD:DATEIN does not hold a number to total"},
      {"title 12345678901234567890123456789012345678901; columns ORD:NUMBER",
       "The title is longer than 40 characters"},
      {"title Jobs", "No columns are chosen"},
      {"", "No columns are chosen"},
      {"columns ORD:NUMBER,ORD:NUMBER", "ORD:NUMBER is chosen twice"},
      {"columns ORD:NUMBER,", "A field is missing in the choice"},
      {"columns ORD:NUMBER; sort #0", "There is no sort order #0"},
      {"columns ORD:NUMBER; sort #4", "There is no sort order #4"},
      {"columns ORD:NUMBER; sort #x", "There is no sort order #x"},
      {"columns ORD:NUMBER; sort ORD:NUMBER; DROP TABLE", "Unknown clause DROP"},
      {"columns ORD:NUMBER; sort ORD:NUMBER) OR (1", "Unknown field ORD:NUMBER) OR (1 in the sort order"},
      {"columns ORD:NUMBER; sort Nonsense key", "Unknown field NONSENSE KEY in the sort order"},
      {"columns ORD:NUMBER; group ORD:STATUS sideways", "Unknown group option sideways"},
      {"columns ORD:NUMBER; group ORD:STATUS; group CLI:NAME; group ORD:TITLE",
       "At most two groups can be chosen"},
      {"columns ORD:NUMBER; group ORD:STATUS; group ord:status", "ORD:STATUS is grouped twice"},
      {"columns ORD:NUMBER; total ORD:TOTAL", "ORD:TOTAL is totalled but not a column"},
      {"columns ORD:NUMBER; grand total", "Unknown option of grand: total"},
      {"columns ORD:NUMBER; columns ORD:TITLE", "The columns are given twice"},
      {"colums ORD:NUMBER", "Unknown clause colums"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(ParseChoice(c.text, JobOffer(), error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

TEST(BrowseChoice, TheTranscriptShowsOfferAndChoice) {
  // The script holds the answer ready under the picker's name, so Browse finds it without anyone
  // at the screen.
  ui::Session s(ui::Script().Choose("URBROWSE", "columns ORD:NUMBER,ORD:TOTAL; total ORD:TOTAL"));
  Choice choice;
  std::string error;
  EXPECT_EQ(Browse(s, JobOffer(), std::nullopt, choice, error), BrowseResult::Accepted) << error;
  EXPECT_EQ(choice.columns, (std::vector<std::string>{"ORD:NUMBER", "ORD:TOTAL"}));
  const auto& picks = s.GetTranscript().Picks();
  // Stops the test here if nothing was recorded, since the lines below read picks[0].
  ASSERT_EQ(picks.size(), 1u);
  EXPECT_EQ(picks[0].picker, "URBROWSE");
  EXPECT_NE(picks[0].detail.find("PrintOrderWizard: 7 fields, 3 sort orders"), std::string::npos);
  EXPECT_NE(picks[0].detail.find("1 ORD:NUMBER \"Job-no\" @n_8"), std::string::npos);
  EXPECT_NE(picks[0].detail.find("#2 Job Number key"), std::string::npos);
  // The detail lists the whole offer, which makes it the place where a withheld name would show.
  EXPECT_EQ(picks[0].detail.find("WEBPASSWORD"), std::string::npos);
  EXPECT_EQ(picks[0].choice, "columns ORD:NUMBER,ORD:TOTAL; total ORD:TOTAL");
}

// Runs Browse through its outcomes: an answer waiting in the script comes first, then the stored
// choice, and with neither the result is Cancelled.
TEST(BrowseChoice, CancelRefusalAndPreselection) {
  Choice choice;
  std::string error;
  {
    ui::Session s(ui::Script().Choose("URBROWSE", "cancel"));
    // The stored choice is valid, yet cancel wins over it.
    EXPECT_EQ(Browse(s, JobOffer(), std::string("columns ORD:NUMBER"), choice, error),
              BrowseResult::Cancelled);
  }
  {
    ui::Session s(ui::Script().Choose("URBROWSE", "columns CON:WEBPASSWORD"));
    EXPECT_EQ(Browse(s, JobOffer(), std::nullopt, choice, error), BrowseResult::Refused);
    // A refused answer gives the parser's message as it is; the longer opening is added only for a
    // stored choice.
    EXPECT_EQ(error, "CON:WEBPASSWORD may not be reported");
  }
  {
    // No choice waiting: the last choice stands.
    ui::Session s;
    EXPECT_EQ(Browse(s, JobOffer(), std::string("columns ORD:TITLE"), choice, error), BrowseResult::Accepted);
    EXPECT_EQ(choice.columns, std::vector<std::string>{"ORD:TITLE"});
  }
  {
    // A stored choice the offer no longer holds, or one planted to name a
    // secret, is not preselected: refused, saying why.
    for (const char* kept : {"columns ORD:GONE", "columns ORD:NUMBER,CON:WEBPASSWORD"}) {
      // A fresh session for each stored choice, with no script, so that nothing is waiting and the
      // stored one is used.
      ui::Session s;
      EXPECT_EQ(Browse(s, JobOffer(), std::string(kept), choice, error), BrowseResult::Refused) << kept;
      // Finding the text at position 0 makes this a test of how the message begins; the reason
      // after it differs between the two choices.
      EXPECT_EQ(error.rfind("The choice kept for PrintOrderWizard is refused: ", 0), 0u) << error;
    }
    // After the loop the error is still that of the second choice. ORD:NUMBER alone would be
    // accepted, so one withheld column refuses the whole choice.
    EXPECT_EQ(error, "The choice kept for PrintOrderWizard is refused: CON:WEBPASSWORD may not be reported");
  }
  {
    // Nothing waiting and nothing stored: cancelled.
    ui::Session s;
    EXPECT_EQ(Browse(s, JobOffer(), std::nullopt, choice, error), BrowseResult::Cancelled);
  }
}

}  // namespace
}  // namespace tv::reportwizard
