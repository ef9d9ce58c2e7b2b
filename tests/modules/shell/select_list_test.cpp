// The shell's selection lists and the dictionary's calendar, over the demo database.
#include "modules/shell/select_list.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/globals.h"
#include "modules/dictionary/services.h"
#include "modules/estimating/select_table_item.h"
#include "modules/job/select_order.h"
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
  int Pick(std::string_view picker, std::optional<std::string> answer, int request = 4,
           std::string_view variant = {}) {
    ui::Script script;
    if (answer) script.Choose(picker, *answer);
    session_.SetScript(std::move(script));
    ui::Session::Scope scope(session_);
    dict::GlobalRequest = request;
    return RunSelectList(picker, variant);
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
      {"SELECTSUPPLIER", "INKWORKS", 4, 1, "SUP:Name", "Ink Works"},
      {"SELECTOFFICE", "PAPERCHQ", 4, 1, "OFF:Name", "Paper Company Ltd"},
      {"SELECTORDER", "1000", 4, 1, "ORD:Title", "Menu cards, laminated"},
      {"SELECTORDER", "1000x", 4, 2, "ORD:Title", "ZZ"},
      {"SELECTMACHINE", "SM52", 4, 1, "MC:Description", "Two-colour litho"},
      {"SELECTMACHINE", "NOPE", 4, 2, "MC:Description", "ZZ"},
      {"VIEWDEPTS", "5", 4, 1, "DPT:Name", "Finishing"},
      {"VIEWDEPTS", "5x", 4, 2, "DPT:Name", "ZZ"},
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

// A list option is one of the options of the field the caller left in the
// buffer: another field's option is no answer, and the buffer stays.
TEST_F(SelectLists, ListOptionsOfTheFieldLeftInTheBuffer) {
  struct Case {
    const char* field;
    const char* answer;
    int response;
    const char* offered;      // in the list
    const char* not_offered;  // another field's option
  };
  const Case cases[] = {
      {"OW:Subcategory", "Finishing", 1, "Binding", "Silk"},
      {"OW:Subcategory", "Silk", 2, "Finishing", "Coated"},
      {"MTL:Group", "board", 1, "Coated", "Finishing"},
      {"MTL:Subcategory", "Silk", 1, "FSC", "Board"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.answer);
    dict::Access::LISTOPTIONS.Clear();
    dict::LST.FieldName = c.field;
    dict::LST.Selection = "ZZ";
    EXPECT_EQ(Pick("SELECTLISTOPTION", std::string(c.answer)), c.response);
    EXPECT_EQ(Trim(dict::LST.FieldName.view()), c.field);
    const std::string want = c.response == 1 ? std::string(c.answer) : std::string("ZZ");
    EXPECT_TRUE(EqualsNoCase(Trim(dict::LST.Selection.view()), want)) << dict::LST.Selection.view();
    const std::string offered = session_.GetTranscript().Picks().back().detail;
    EXPECT_NE(offered.find(c.offered), std::string::npos) << offered;
    EXPECT_EQ(offered.find(c.not_offered), std::string::npos) << offered;
  }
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

TEST_F(SelectLists, OutcomeCodesAreTaggedInTheirSet) {
  dict::NEWTAG_PTRM(9);
  EXPECT_EQ(Pick("VIEWRESULTS", "PRICE DELIVERY"), 1);
  EXPECT_EQ(dict::CNTTAG_PTRM(9), 2);
  EXPECT_EQ(dict::GetTag_PtrM(9, 14001), 1);
  EXPECT_EQ(dict::GetTag_PtrM(9, 14002), 1);
  EXPECT_EQ(dict::GetTag_PtrM(9, 14003), 0);
  EXPECT_EQ(Pick("VIEWRESULTS", "NOSUCH"), 2);
  EXPECT_EQ(dict::CNTTAG_PTRM(9), 2);  // unchanged
  dict::NEWTAG_PTRM(9);
}

// With several companies and one current, a list offers and takes only that
// company's records and those of no company, as the reports show them.
TEST_F(SelectLists, ListsKeepToTheCurrentCompany) {
  struct Case {
    const char* picker;
    const char* variant;
    const char* answer;
    int response;
    const char* offered;      // in the list
    const char* not_offered;  // another company's
  };
  const Case cases[] = {
      {"SELECTCLIENT", "", "ACME", 1, "ACME", "BLUE"},
      {"SELECTCLIENT", "", "HARB", 2, "CAFE", "HARB"},
      {"SELECTORDER", "", "1003", 2, "1000", "1003"},
      {"SELECTORDER", "", "tag 1000,1003", 2, "1000", "1003"},
      {"SELECTTABLEITEM", "L", "tag 1 7", 2, "Artwork", "Wide-format"},
      {"SELECTTABLEITEM", "L", "tag 1 11", 1, "Packing", "Saddle stitching"},  // company 0: every company's
      {"SELECTSUPPLIER", "", "RSPAPER", 2, "INKWORKS", "RSPAPER"},
  };
  const auto multi_site = dict::SY.MultiSite;
  const auto company = dict::GLO::NONTHREADED.CompanyNo;
  dict::SY.MultiSite = 1;
  dict::GLO::NONTHREADED.CompanyNo = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.picker) + " " + c.answer);
    EXPECT_EQ(Pick(c.picker, std::string(c.answer), 4, c.variant), c.response);
    const std::string offered = session_.GetTranscript().Picks().back().detail;
    EXPECT_NE(offered.find(c.offered), std::string::npos) << offered;
    EXPECT_EQ(offered.find(c.not_offered), std::string::npos) << offered;
  }
  // Company 0 is every company: all are offered.
  dict::GLO::NONTHREADED.CompanyNo = 0;
  EXPECT_EQ(Pick("SELECTCLIENT", std::string("HARB")), 1);
  dict::SY.MultiSite = multi_site;
  dict::GLO::NONTHREADED.CompanyNo = company;
  for (std::int32_t set : {4, 5, 7}) dict::NEWTAG_PTRM(set);
}

TEST_F(SelectLists, ListsThatPickOrTagTagAfterTheWord) {
  struct Case {
    const char* picker;
    const char* variant;
    const char* answer;
    int response;
    std::int32_t set;
    std::vector<std::int32_t> tagged;
  };
  const Case cases[] = {
      {"SELECTSUPPLIER", "", "tag PAPERCO,INKWORKS", 1, 5, {13001, 13002}},
      {"SELECTSUPPLIER", "", "TAG RSPAPER", 1, 5, {13003}},
      {"SELECTSUPPLIER", "", "tag PAPERCO,NOSUCH", 2, 5, {}},  // all or nothing
      {"SELECTORDER", "", "tag 998,999", 1, 4, {13001, 13002}},
      {"SELECTTABLEITEM", "M", "SILK170 FSC300", 1, 2, {13001, 13002}},
      {"SELECTTABLEITEM", "L", "tag 3 4", 1, 7, {3, 4}},
      {"SELECTTABLEITEM", "X", "1", 2, 11, {}},  // no such kind of item
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.picker) + " " + c.answer);
    dict::NEWTAG_PTRM(c.set);
    EXPECT_EQ(Pick(c.picker, std::string(c.answer), 4, c.variant), c.response);
    EXPECT_EQ(dict::CNTTAG_PTRM(c.set), static_cast<std::int32_t>(c.tagged.size()));
    for (auto id : c.tagged) EXPECT_EQ(dict::GetTag_PtrM(c.set, id), 1) << id;
    dict::NEWTAG_PTRM(c.set);
  }
}

// What the job status and time reports rely on of the lists they open: each
// picker is a row of the table, and after a pick the caller finds what it
// copies in the buffer, or the ids it counts in the tag set.
TEST_F(SelectLists, TheStatusAndTimeReportsListsKeepTheirContract) {
  struct Case {
    const char* picker;
    const char* file;  // the buffer a pick fills
    ListMode mode;
    std::int32_t set;  // the tag set a tagging use fills; 0: none
    const char* id;    // the field the set holds
    const char* answer;
    const char* copied;                // what the caller copies after a pick ...
    const char* value;                 // ... and finds there
    std::vector<std::int32_t> tagged;  // after a tagging answer, the set
  };
  const Case cases[] = {
      {"SELECTCLIENT", "CLIENT", ListMode::PickOrTag, 1, "ClientID", "CAFE", "CLI:Code", "CAFE", {}},
      {"SELECTCLIENT", "CLIENT", ListMode::PickOrTag, 1, "ClientID", "tag CAFE", nullptr, nullptr, {3}},
      {"SELECTUSER", "USERALIAS", ListMode::Pick, 0, "", "OPR", "USRA:User", "OPR", {}},
      {"VIEWDEPTS", "DEPT", ListMode::Pick, 0, "", "5", "DPT:Category", "Finishing", {}},
      {"SELECTMACHINE", "MACHINE", ListMode::Pick, 0, "", "SM52", "MC:Code", "SM52", {}},
      {"SELECTJOBTYPE",
       "JOBTYPE",
       ListMode::Tag,
       59,
       "JobTypeID",
       "LEAFLET BROCHURE",
       nullptr,
       nullptr,
       {1, 2}},
      {"SELECTSUPPLIER",
       "SUPPLIER",
       ListMode::PickOrTag,
       5,
       "SupplierID",
       "tag INKWORKS",
       nullptr,
       nullptr,
       {13002}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.picker) + " " + c.answer);
    const auto lists = shell::SelectLists();
    const auto row =
        std::find_if(lists.begin(), lists.end(), [&](const SelectList& l) { return l.picker == c.picker; });
    ASSERT_NE(row, lists.end());
    EXPECT_EQ(row->file, c.file);
    EXPECT_EQ(row->mode, c.mode);
    EXPECT_EQ(row->tag_set, c.set);
    EXPECT_EQ(row->id, c.id);
    if (c.set != 0) dict::NEWTAG_PTRM(c.set);
    ASSERT_EQ(Pick(c.picker, std::string(c.answer)), 1);
    if (c.copied) {
      const FieldRef f = dict::FindFieldRef(c.copied);
      ASSERT_TRUE(f.valid());
      EXPECT_EQ(Trim(f.Get().ToString()), c.value);
    }
    if (c.set != 0) {
      EXPECT_EQ(dict::CNTTAG_PTRM(c.set), static_cast<std::int32_t>(c.tagged.size()));
      for (auto id : c.tagged) EXPECT_EQ(dict::GetTag_PtrM(c.set, id), 1) << id;
      dict::NEWTAG_PTRM(c.set);
    }
  }
}

// The recipient chooser: one answer, a part per list, into tag sets 67
// (contacts) and 68 (users); anything it cannot take whole chooses nobody,
// and an earlier choice never stands.
TEST_F(SelectLists, RecipientsFillTheContactAndUserSets) {
  struct Case {
    std::optional<std::string> answer;
    std::vector<std::int32_t> contacts;
    std::vector<std::int32_t> users;
  };
  const Case cases[] = {
      {"contacts 1; users 3", {1}, {3}},
      {"users 3 1; contacts 4 2", {2, 4}, {1, 3}},
      {"CONTACTS 1", {1}, {}},
      {"users 2;", {}, {2}},
      {"", {}, {}},
      {std::nullopt, {}, {}},             // no answer: nobody
      {"contacts 1; users 99", {}, {}},   // no user 99: nobody
      {"contacts 1; clients 2", {}, {}},  // no such list
      {"contacts 1x", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer.value_or("(none)"));
    dict::NEWTAG_PTRM(67);
    dict::NEWTAG_PTRM(68);
    dict::SetTag_PtrM(67, 3);  // an earlier run's choice
    dict::SetTag_PtrM(68, 5);
    ui::Script script;
    if (c.answer) script.Choose("SELECTRECIPIENTS", *c.answer);
    session_.SetScript(std::move(script));
    ui::Session::Scope scope(session_);
    SELECTRECIPIENTS("Email", 0, 1, 1, 1);
    std::vector<std::int32_t> contacts, users;
    for (auto id = dict::FstTag_PtrM(67); id != 0; id = dict::NXTTAG_PTRM(67)) contacts.push_back(id);
    for (auto id = dict::FstTag_PtrM(68); id != 0; id = dict::NXTTAG_PTRM(68)) users.push_back(id);
    EXPECT_EQ(contacts, c.contacts);
    EXPECT_EQ(users, c.users);
  }
  // The offered list names both lists' rows.
  const std::string offered = session_.GetTranscript().Picks().back().detail;
  EXPECT_NE(offered.find("1 Sam Buyer"), std::string::npos) << offered;
  EXPECT_NE(offered.find("3 Ed Estimator"), std::string::npos) << offered;
  dict::NEWTAG_PTRM(67);
  dict::NEWTAG_PTRM(68);
}

TEST_F(SelectLists, TheEnquiriesItemListTakesItsGroupByValue) {
  struct Case {
    const char* type;
    std::int32_t set;
    std::uint8_t material, labour, outwork;
    const char* answer;
    std::int32_t tagged;
  };
  const Case cases[] = {
      {"L", 7, 0, 1, 0, "3", 3}, {"M", 2, 1, 0, 0, "VINYL", 13003}, {"O", 11, 0, 0, 1, "", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const auto group = estimating::EnquiryTableItems(c.type);
    EXPECT_EQ(group.STOCKTYPE.clipped(), "Material");
    EXPECT_EQ(group.ENABLESTOCKTYPE, 1);
    EXPECT_EQ(group.ENABLEDEPT, 1);
    EXPECT_EQ(group.ENABLETAGGING, 1);
    EXPECT_EQ(group.ENABLEMATERIAL, c.material);
    EXPECT_EQ(group.ENABLELABOUR, c.labour);
    EXPECT_EQ(group.ENABLEOUTWORK, c.outwork);
    const std::string bytes = estimating::TableItemBytes(group);
    ASSERT_EQ(bytes.size(), 543u);
    EXPECT_EQ(bytes.substr(202, 2), std::string(c.type) + '\0');
    EXPECT_EQ(bytes[542], 1);
    EXPECT_EQ(estimating::TableItemTagSet(c.type), c.set);
    dict::NEWTAG_PTRM(c.set);
    ui::Script script;
    if (*c.answer) script.Choose("SELECTTABLEITEM", c.answer);
    session_.SetScript(std::move(script));
    ui::Session::Scope scope(session_);
    dict::GlobalRequest = 4;
    estimating::SELECTTABLEITEM(bytes);
    EXPECT_EQ(dict::GlobalResponse, c.tagged ? 1 : 2);
    if (c.tagged) {
      EXPECT_EQ(dict::GetTag_PtrM(c.set, c.tagged), 1);
    }
    dict::NEWTAG_PTRM(c.set);
  }
  // A group of another length lists nothing.
  dict::GlobalRequest = 4;
  estimating::SELECTTABLEITEM("L");
  EXPECT_EQ(dict::GlobalResponse, 2);
}

TEST(MonthName, TheDatesMonthWithItsYearOnFlagOne) {
  EXPECT_EQ(MONTHNAME(DateFromYmd(2025, 1, 31)), "January");
  EXPECT_EQ(MONTHNAME(DateFromYmd(2025, 4, 1)), "April");
  EXPECT_EQ(MONTHNAME(DateFromYmd(2024, 12, 31)), "December");
  EXPECT_EQ(MONTHNAME(DateFromYmd(2024, 12, 31), 1), "December 2024");
  EXPECT_EQ(MONTHNAME(0), "");
  EXPECT_EQ(MONTHNAME(0, 1), "");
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
