/*
 * Runs report designs through saving, loading, importing, exporting and deleting against throwaway
 * databases. SaveDesign hands back the number that LoadDesign, ExportDesign and DeleteDesign take,
 * while FindType goes from a type name to its row. A design's header sits in R_DESIGN and its
 * controls in R_DESIGNCTRL, so the refusal tests count rows in those tables to show that nothing
 * was left behind. Import tests write a JSON file to a temporary path, feed it to ImportDesign and
 * look for the reason in the status message.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "tests/platform/designer/fixture.h"

namespace tv::designer {
namespace {

using testing::Count;
using testing::SampleDesign;
using testing::TempDb;
using testing::TempPath;

// The stream is a temporary, so it is flushed and closed when the statement ends and an import on
// the next line sees the whole text. Opening it truncates, which lets a test reuse one path for
// several contents.
void WriteText(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }

// Options for a first save into an empty database: with create_type left unset, a design whose
// type is unknown is refused with NotFound. The result is a plain copy, so a test can go on to set
// replace or make_standard on it.
SaveOptions Create() {
  SaveOptions o;
  o.create_type = true;
  return o;
}

TEST(DesignStore, SavedDesignReadsBackWhole) {
  TempDb t;
  int number = 0;
  ASSERT_TRUE(SaveDesign(t.db(), SampleDesign(), Create(), &number).ok());
  Design back;
  ASSERT_TRUE(LoadDesign(t.db(), number, back).ok());
  // Compares with a second SampleDesign() call, so the sample must come out equal each time it is
  // built.
  EXPECT_EQ(back, SampleDesign());
  // The content is plain rows: a band kind per row, readable with SQL.
  EXPECT_EQ(Count(t.db(), "SELECT count(*) FROM R_DESIGNCTRL WHERE Band = 7 AND Detail = 3"), 2);
}

// A database whose control table predates hidden controls reads with every
// control shown, and gains the column the next time designs are written.
TEST(DesignStore, AControlTableWithoutTheHiddenColumnReadsAndIsExtended) {
  TempDb t;
  int number = 0;
  ASSERT_TRUE(SaveDesign(t.db(), SampleDesign(), Create(), &number).ok());
  // Puts the table into its older shape after a normal save, so the rows themselves are real ones.
  ASSERT_TRUE(t.db().Exec("ALTER TABLE R_DESIGNCTRL DROP COLUMN Hidden").ok());
  Design back;
  ASSERT_TRUE(LoadDesign(t.db(), number, back).ok());
  EXPECT_EQ(back, SampleDesign());
  // Same type as the saved sample but another design name, so the save below needs neither
  // create_type nor replace.
  Design hiding = SampleDesign("Labour list", "Hiding");
  hiding.controls[4].hidden = true;
  int hiding_number = 0;
  // This write has to bring the column back; without it the hidden flag would have nowhere to go
  // and the comparison after the load would fail.
  ASSERT_TRUE(SaveDesign(t.db(), hiding, {}, &hiding_number).ok());
  ASSERT_TRUE(LoadDesign(t.db(), hiding_number, back).ok());
  EXPECT_EQ(back, hiding);
  // One control was hidden, so one row may carry the flag: the rows stored before the column
  // returned must not read as hidden.
  EXPECT_EQ(Count(t.db(), "SELECT count(*) FROM R_DESIGNCTRL WHERE Hidden = 1"), 1);
}

TEST(DesignStore, TypeNamesMatchWithoutRegardToCase) {
  TempDb t;
  ASSERT_TRUE(SaveDesign(t.db(), SampleDesign("Change orders"), Create()).ok());
  auto a = FindType(t.db(), "Change Orders");
  // Trailing spaces are ignored as well as case, but a mere prefix such as "Change" is no match.
  auto b = FindType(t.db(), "change orders   ");
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->number, b->number);
  EXPECT_FALSE(FindType(t.db(), "Change"));
}

TEST(DesignStore, RefusalsChangeNothing) {
  TempDb t;
  ASSERT_TRUE(SaveDesign(t.db(), SampleDesign(), Create()).ok());
  // Packs both counts into one number so a single comparison covers both tables: one design with
  // 12 controls would read as 1012.
  const char* rows = "SELECT (SELECT count(*) FROM R_DESIGN) * 1000 + (SELECT count(*) FROM R_DESIGNCTRL)";
  int before = Count(t.db(), rows);

  auto unknown = SaveDesign(t.db(), SampleDesign("No such type"), {});
  EXPECT_EQ(unknown.code, data::Err::NotFound);
  EXPECT_NE(unknown.message.find("Report type not found"), std::string::npos);

  // Type and design name both differ from the stored pair in case alone, so they collide with it,
  // and without replace that is a DuplicateKey.
  auto twice = SaveDesign(t.db(), SampleDesign("labour LIST", "standard"), {});
  EXPECT_EQ(twice.code, data::Err::DuplicateKey);

  Design bad = SampleDesign();
  bad.controls[0].kind = 9;  // a button has no place in a report
  EXPECT_FALSE(SaveDesign(t.db(), bad, {}).ok());
  // Taken after all three refusals, so a row left by one of them shows up here.
  EXPECT_EQ(Count(t.db(), rows), before);
  // A refused save must not leave the type behind either.
  EXPECT_FALSE(FindType(t.db(), "No such type"));
}

TEST(DesignStore, ReplaceKeepsTheNumberAndSwapsTheContent) {
  TempDb t;
  int first = 0, second = 0;
  ASSERT_TRUE(SaveDesign(t.db(), SampleDesign(), Create(), &first).ok());
  Design smaller = SampleDesign();
  // Keeps the first two controls. If replacing added rows without removing the old ones, the load
  // below would return more than two.
  smaller.controls.resize(2);
  SaveOptions replace;
  replace.replace = true;
  ASSERT_TRUE(SaveDesign(t.db(), smaller, replace, &second).ok());
  // The number has to survive a replace because other rows refer to a design by it, as a type does
  // through standard_design.
  EXPECT_EQ(first, second);
  Design back;
  ASSERT_TRUE(LoadDesign(t.db(), first, back).ok());
  EXPECT_EQ(back.controls.size(), 2u);
}

TEST(DesignStore, ExportThenImportIntoAnotherDatabaseRoundTrips) {
  TempDb from, to;
  int number = 0;
  SaveOptions o = Create();
  o.make_standard = true;
  ASSERT_TRUE(SaveDesign(from.db(), SampleDesign(), o, &number).ok());
  auto file = TempPath("design", ".json");
  // Looks the design up by names, with the type in another case; the export further down uses the
  // overload that takes a number.
  ASSERT_TRUE(ExportDesign(from.db(), "LABOUR LIST", "Standard", file).ok());

  int imported = 0;
  auto st = ImportDesign(to.db(), file, Create(), &imported);
  ASSERT_TRUE(st.ok()) << st.message;
  Design a, b;
  ASSERT_TRUE(LoadDesign(from.db(), number, a).ok());
  ASSERT_TRUE(LoadDesign(to.db(), imported, b).ok());
  EXPECT_EQ(a, b);

  // And the file itself survives a second trip unchanged.
  auto again = TempPath("design", ".json");
  ASSERT_TRUE(ExportDesign(to.db(), imported, again).ok());
  std::stringstream x, y;
  x << std::ifstream(file).rdbuf();
  y << std::ifstream(again).rdbuf();
  // Comparing the texts is stricter than comparing designs: key order and number formatting must
  // also come out the same from both databases.
  EXPECT_EQ(x.str(), y.str());
  std::filesystem::remove(file);
  std::filesystem::remove(again);
}

TEST(DesignStore, ACorruptImportFileIsRefusedWholeWithItsReason) {
  TempDb t;
  ASSERT_TRUE(SaveDesign(t.db(), SampleDesign(), Create()).ok());
  int before = Count(t.db(), "SELECT count(*) FROM R_DESIGNCTRL");
  auto file = TempPath("bad", ".json");
  // The fault is in the last control: nothing before it may have been written.
  auto j = ToJson(SampleDesign("Labour list", "Second"));
  // Only the last control of the last band is spoiled, so the reader has accepted all the others
  // by the time it meets the fault.
  j["controls"].back()["controls"].back()["type"] = "button";
  WriteText(file, j.dump());
  // The type exists and the name "Second" is free, so default options would do for a good file and
  // the control type is the sole ground for refusal.
  auto st = ImportDesign(t.db(), file, {});
  EXPECT_EQ(st.code, data::Err::BadSchema);
  EXPECT_NE(st.message.find("unknown control type"), std::string::npos) << st.message;
  EXPECT_EQ(Count(t.db(), "SELECT count(*) FROM R_DESIGNCTRL"), before);
  EXPECT_EQ(Count(t.db(), "SELECT count(*) FROM R_DESIGN"), 1);

  WriteText(file, "not json at all");
  // Text that does not parse gets the same code as JSON with wrong content; a file that is absent
  // gets NoFile instead.
  EXPECT_EQ(ImportDesign(t.db(), file, {}).code, data::Err::BadSchema);
  std::filesystem::remove(file);
  EXPECT_EQ(ImportDesign(t.db(), file, {}).code, data::Err::NoFile);
}

// A design file is a regular file of bounded size: a device, a FIFO or a
// folder is refused before anything is read (a device would be read without
// end, a FIFO waited on), and so is a file longer than a design can be.
TEST(DesignStore, ImportReadsOnlyABoundedRegularFile) {
  TempDb t;
  const auto fifo = TempPath("design", ".fifo");
  // Opening a FIFO for reading blocks until a writer comes, and none does here, so an import that
  // opened it would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto folder = TempPath("design", ".dir");
  std::filesystem::create_directory(folder);
  const auto large = TempPath("design", ".json");
  {
    // Spaces are valid JSON around the design: only the size refuses it.
    std::ofstream out(large);
    out << ToJson(SampleDesign("Labour list", "Large")).dump();
    // The padding alone is as long as the limit, so the file exceeds it by the length of the JSON
    // in front.
    out << std::string(kMaxDesignFileSize, ' ');
  }
  const struct {
    std::filesystem::path file;
    const char* says;
  } cases[] = {
      {"/dev/zero", "is not a file"},
      {fifo, "is not a file"},
      {folder, "is not a file"},
      {large, "more than"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file.string());
    // Create() rules out a missing type as the cause, which leaves the file itself to be refused.
    const auto st = ImportDesign(t.db(), c.file, Create());
    EXPECT_FALSE(st.ok());
    EXPECT_NE(st.message.find(c.says), std::string::npos) << st.message;
  }
  EXPECT_EQ(Count(t.db(), "SELECT count(*) FROM R_DESIGN"), 0);
  // remove() also takes a FIFO and an empty folder; /dev/zero is left out of this list on purpose,
  // since it belongs to the system.
  for (const auto& p : {fifo, folder, large}) std::filesystem::remove(p);
}

TEST(DesignStore, ImportHasBoundsAndSaysWhichWasPassed) {
  TempDb t;
  auto file = TempPath("bounds", ".json");
  // One bound to pass: change alters the JSON of a good design, says must appear in the refusal,
  // and what only labels a failure.
  struct Case {
    const char* what;
    std::function<void(nlohmann::json&)> change;
    std::string says;
  };
  nlohmann::json control = {{"type", "string"}, {"at", {0, 0, 100, 100}}};
  const Case cases[] = {
      {"controls",
       [&](nlohmann::json& j) {
         j["controls"] = {{{"type", "detail"}, {"detail", 1}, {"controls", nlohmann::json::array()}}};
         // The loop includes its upper bound, so it adds one control more than allowed: indexes 0
         // to 50000 make 50001.
         for (std::size_t i = 0; i <= kMaxControls; ++i) j["controls"][0]["controls"].push_back(control);
       },
       "50001 controls, more than 50000"},
      {"text",
       [](nlohmann::json& j) { j["controls"].back()["controls"].back()["text"] = std::string(8193, 'x'); },
       "text is longer than 8192"},
      {"picture",
       [](nlohmann::json& j) {
         // With the "@n" in front this is 72 characters, against a limit of 64.
         j["controls"].back()["controls"].back()["picture"] = "@n" + std::string(70, '9');
       },
       "picture is longer than 64"},
      {"font name",
       [](nlohmann::json& j) {
         j["controls"].back()["controls"].back()["font"] = {{"face", std::string(65, 'F')}};
       },
       "font name is longer than 64"},
  };
  for (const auto& c : cases) {
    // Built afresh for each case, so one case's excess does not carry into the next.
    auto j = ToJson(SampleDesign("Labour list", "Bounded"));
    c.change(j);
    WriteText(file, j.dump());
    auto st = ImportDesign(t.db(), file, Create());
    EXPECT_EQ(st.code, data::Err::BadSchema) << c.what;
    EXPECT_NE(st.message.find(c.says), std::string::npos) << c.what << ": " << st.message;
  }
  // A file too large is refused before it is read.
  std::filesystem::resize_file(file, kMaxDesignFileSize + 1);
  // The file is now one byte over the limit, and the message must be about size although the
  // content is no longer a proper design either.
  auto st = ImportDesign(t.db(), file, Create());
  EXPECT_EQ(st.code, data::Err::BadSchema);
  EXPECT_NE(st.message.find("more than 16777216"), std::string::npos) << st.message;
  EXPECT_EQ(Count(t.db(), "SELECT count(*) FROM R_DESIGN"), 0);
  std::filesystem::remove(file);
}

TEST(DesignStore, ImportInsideACallersTransactionLeavesItsWorkAlone) {
  TempDb t;
  ASSERT_TRUE(t.db().Begin(std::chrono::seconds(1)).ok());
  ASSERT_TRUE(SaveDesign(t.db(), SampleDesign(), Create()).ok());
  // A refused save rolls back only its own savepoint.
  EXPECT_FALSE(SaveDesign(t.db(), SampleDesign("Nope"), {}).ok());
  // A full rollback would have closed the caller's transaction and taken the first save with it;
  // both must still be there.
  ASSERT_TRUE(t.db().InTransaction());
  ASSERT_TRUE(t.db().Commit().ok());
  EXPECT_EQ(Count(t.db(), "SELECT count(*) FROM R_DESIGN"), 1);
}

TEST(DesignStore, AHandEditedRowThatNoReportCanMakeIsReportedNotRead) {
  TempDb t;
  int number = 0;
  ASSERT_TRUE(SaveDesign(t.db(), SampleDesign(), Create(), &number).ok());
  // Plain SQL goes round the checks in SaveDesign, so it falls to LoadDesign to notice the
  // impossible kind.
  ASSERT_TRUE(t.db().Exec("UPDATE R_DESIGNCTRL SET Kind = 99 WHERE Band = 4").ok());
  Design d;
  auto st = LoadDesign(t.db(), number, d);
  EXPECT_EQ(st.code, data::Err::BadSchema);
  EXPECT_NE(st.message.find("form"), std::string::npos) << st.message;
  EXPECT_EQ(LoadDesign(t.db(), number + 100, d).code, data::Err::NotFound);

  // Values an SQL tool may leave that an int would misread: refused, naming the column.
  struct Case {
    // set is the assignment pasted into the UPDATE, and says is the part of the message that names
    // the column.
    const char* set;
    const char* says;
  };
  // Each value would turn into a plausible number if simply converted: 4294967396 is 2^32 + 100,
  // so cut to 32 bits it reads as a width of 100, and 2.5 would become 2.
  for (const Case& c : {Case{"XPos = 'far'", "XPos holds \"far\""}, Case{"Width = 4294967396", "Width holds"},
                        Case{"Height = 2.5", "Height holds"}, Case{"FontSize = x'00ff'", "FontSize holds"}}) {
    // Saving with replace before each case rewrites the rows, which removes the damage done by the
    // case before.
    ASSERT_TRUE(SaveDesign(
                    t.db(), SampleDesign(),
                    [] {
                      SaveOptions o = Create();
                      o.replace = true;
                      return o;
                    }(),
                    &number)
                    .ok());
    ASSERT_TRUE(t.db().Exec(std::string("UPDATE R_DESIGNCTRL SET ") + c.set + " WHERE Band = 5").ok())
        << c.set;
    st = LoadDesign(t.db(), number, d);
    EXPECT_EQ(st.code, data::Err::BadSchema) << c.set;
    EXPECT_NE(st.message.find(c.says), std::string::npos) << c.set << ": " << st.message;
  }
}

TEST(DesignStore, DeletingTheStandardDesignClearsTheTypesPointer) {
  TempDb t;
  SaveOptions o = Create();
  o.make_standard = true;
  int number = 0;
  ASSERT_TRUE(SaveDesign(t.db(), SampleDesign(), o, &number).ok());
  auto type = FindType(t.db(), "Labour list");
  ASSERT_TRUE(type);
  EXPECT_EQ(type->standard_design, number);
  EXPECT_EQ(StandardDesignOf(t.db(), type->number), number);
  ASSERT_TRUE(DeleteDesign(t.db(), number).ok());
  // Asked for again because type was fetched before the deletion. The type itself stays, with 0
  // standing for no standard design.
  EXPECT_EQ(FindType(t.db(), "Labour list")->standard_design, 0);
  // Here the absence of a standard design is an empty result, not a 0.
  EXPECT_FALSE(StandardDesignOf(t.db(), type->number));
  EXPECT_EQ(Count(t.db(), "SELECT count(*) FROM R_DESIGNCTRL"), 0);
}

}  // namespace
}  // namespace tv::designer
