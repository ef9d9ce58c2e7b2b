// The design choice over real report-type, design and standard-design files
// in a temporary database: each way, each failure message, and the design a
// caller (or an earlier report) left in the buffer.
#include "library/framework/design_choice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/classlib/file_manager.h"
#include "platform/data/database.h"
#include "platform/data/schema.h"
#include "platform/ini/ini.h"
#include "platform/ui/session.h"

namespace tv::lib {
namespace {

// The one open database of the running test. It is a global because Connect is passed to the file
// managers as a plain function and has no fixture to read it from. SetUp opens it and TearDown
// resets it.
std::shared_ptr<data::Database> g_db;
// Clears the status and hands out the shared handle, so all three file managers work on the same
// database. The handle is read at the moment of the call: the fixture's Fm members are built
// before SetUp has opened anything.
std::shared_ptr<data::Database> Connect(data::Status& st) {
  st = {};
  return g_db;
}

// Reads a record layout from the source tree, taking the root from TOLVAN_SOURCE_DIR or, when that
// is unset, the working directory. "R_TYPES" then becomes
// ./modules/dictionary/schema/R_TYPES.json.
std::shared_ptr<const data::Schema> SchemaFile(const std::string& file) {
  const char* src = std::getenv("TOLVAN_SOURCE_DIR");
  std::ifstream in(std::string(src ? src : ".") + "/modules/dictionary/schema/" + file + ".json");
  std::stringstream ss;
  ss << in.rdbuf();
  std::string error;
  auto s = data::LoadSchemaJson(ss.str(), error);
  EXPECT_TRUE(s) << error;
  return s;
}

// A file manager together with the layout and record buffer it works on. The member order matters:
// the buffer is sized from schema->size, so the schema must be declared first, and fm comes last
// so that it is destroyed before the buffer it was given.
struct Fm {
  std::shared_ptr<const data::Schema> schema;
  std::vector<std::byte> buffer;
  std::unique_ptr<classlib::FileManager> fm;
  explicit Fm(const std::string& file) : schema(SchemaFile(file)), buffer(schema->size) {
    fm = std::make_unique<classlib::FileManager>(file, schema, buffer, &Connect);
  }
  // Changes the record buffer only; a row is stored when Insert is called afterwards. Labels carry
  // their prefix, as in "R_D:DesignNumber".
  void Set(std::string_view label, const Value& v) { fm->File().Field(label).Set(v); }
  std::int64_t Get(std::string_view label) { return fm->File().Field(label).Get().ToLong(); }
};

// Each test gets its own database, ini path, session and buffers. Within one test nothing is reset
// between calls of Choose: buffers, picks_, request_ and the transcript carry over, so a test that
// loops has to clear what it depends on.
class DesignChoiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test processes that run side by side out of each
    // other's folders.
    dir_ = std::filesystem::temp_directory_path() /
           ("frame_choice_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
    data::Status st;
    g_db = data::Database::Open(dir_ / "t.db", data::Database::Mode::Create, st);
    ASSERT_TRUE(g_db) << st.message;
    // Only the path is set here. No ini file is written, so LayoutNo is absent unless a test puts
    // it there.
    ini_ = (dir_ / "local.ini").string();
    // Type 1 "Labour list" with designs 11 and 12 (standard 11); type 2
    // "Machine list" with design 21 and no standard-design row.
    AddType(1, "Labour list", 11);
    AddType(2, "Machine list", 0);
    AddDesign(11, 1, "Standard");
    AddDesign(12, 1, "Wide");
    AddDesign(21, 2, "Machines");
    AddStandard(1, 11);
    // A fresh thread's buffers: no design chosen yet.
    types.fm->Clear();
    // AddDesign leaves its last record in the buffer, here design 21. A number left there counts
    // as the caller's design and would be used in place of the remembered or standard one.
    designs.fm->Clear();
    standards.fm->Clear();
  }
  // The managers are closed before the handle is dropped, and the folder is removed last, once the
  // database file in it is no longer in use.
  void TearDown() override {
    types.fm->Close();
    designs.fm->Close();
    standards.fm->Close();
    g_db.reset();
    std::filesystem::remove_all(dir_);
  }
  void AddType(int n, std::string_view name, int std_design) {
    types.fm->Clear();
    types.Set("R_T:TypeNumber", Value(n));
    types.Set("R_T:TypeName", Value(name));
    types.Set("R_T:StandardDesign", Value(std_design));
    // Insert answers 0 on success. A failed ASSERT leaves only this helper, not the test that
    // called it.
    ASSERT_EQ(types.fm->Insert(), 0);
  }
  void AddDesign(int n, int type, std::string_view name) {
    designs.fm->Clear();
    designs.Set("R_D:DesignNumber", Value(n));
    designs.Set("R_D:TypeNumber", Value(type));
    designs.Set("R_D:DesignName", Value(name));
    ASSERT_EQ(designs.fm->Insert(), 0);
  }
  // Writes the row that ties a type to its standard design. This is separate from the
  // StandardDesign field that AddType fills; type 2 has no such row, and the tests for a missing
  // standard design rely on that.
  void AddStandard(int type, int design) {
    standards.fm->Clear();
    standards.Set("R_S:TypeNr", Value(type));
    standards.Set("R_S:StandardDesign", Value(design));
    ASSERT_EQ(standards.fm->Insert(), 0);
  }

  // Runs the choice with a picker that picks `pick` (0: cancels).
  int Choose(DesignWay way, std::string_view type, int pick, std::int64_t remember = 1,
             bool unattended = false, std::function<bool(std::string_view)> install = nullptr) {
    DesignFiles files{*types.fm, *designs.fm, *standards.fm};
    DesignChoiceSettings s{"PrintLabour", type, way, remember, false, ini_};
    s.unattended = unattended;
    // Without an installer argument this stays empty, and a missing type is then simply reported.
    s.install_type = std::move(install);
    DesignPicker picker{
        [&] {
          ++picks_;
          // The request is copied while the list is open because its value afterwards differs by
          // way: Pick leaves it at 4, Remembered puts it back to 0.
          request_at_pick_ = request_;
          // The type number in the design buffer at this moment shows which type the list was
          // opened for.
          picked_type_ = designs.Get("R_D:TypeNumber");
          // A cancel returns with the buffer and the response untouched.
          if (pick == 0) return;
          designs.Set("R_D:DesignNumber", Value(pick));
          // Fetching by number loads the whole design record, as a real list would leave it, not
          // just the number set above.
          ASSERT_EQ(designs.fm->TryFetch({"R_DESIGN", designs.schema->FindKey("DesignNumberKey")}), 0);
          response_ = 1;
        },
        request_, response_};
    // Makes session_ the current session for this call, so that what the choice says lands in the
    // transcript Messages() reads.
    ui::Session::Scope scope(session_);
    return ChooseDesign(files, s, picker);
  }
  // Returns every text since the test began, in order. After several calls of Choose the list
  // covers them all.
  std::vector<std::string> Messages() {
    std::vector<std::string> out;
    for (const auto& m : session_.GetTranscript().Messages()) {
      EXPECT_EQ(m.caption, "");  // the design-choice messages have no caption ...
      EXPECT_EQ(m.icon, "");     // ... and no icon
      out.push_back(m.text);
    }
    return out;
  }

  std::filesystem::path dir_;
  std::string ini_;
  // Each name serves twice, as the schema file to load and as the name of the file manager.
  Fm types{"R_TYPES"}, designs{"R_DESIGN"}, standards{"R_STDDES"};
  ui::Session session_;
  // Shared with the choice through the picker: the choice changes the request, and the picker sets
  // the response to 1 after a pick.
  std::int32_t request_ = 0, response_ = 0;
  int picks_ = 0, request_at_pick_ = 0;
  std::int64_t picked_type_ = 0;
};

using Msgs = std::vector<std::string>;

// The type has standard design 11, yet Pick opens the list and ends with the picked 12. An answer
// of 0 means a design was chosen.
TEST_F(DesignChoiceTest, PickOffersTheListOfTheType) {
  EXPECT_EQ(Choose(DesignWay::Pick, "Labour list", 12), 0);
  EXPECT_EQ(picks_, 1);
  EXPECT_EQ(request_at_pick_, 4);
  EXPECT_EQ(picked_type_, 1);
  EXPECT_EQ(designs.Get("R_D:DesignNumber"), 12);
  EXPECT_EQ(request_, 4);  // left at 4 after the list
  EXPECT_EQ(Messages(), Msgs{});
}

TEST_F(DesignChoiceTest, CancelledListIsLayoutNotFound) {
  EXPECT_EQ(Choose(DesignWay::Pick, "Labour list", 0), 3);
  EXPECT_EQ(Messages(), Msgs{"Layout not found/selected"});
}

// The picker does deliver design 12, so the only message is the one about the type, and the answer
// is still 3.
TEST_F(DesignChoiceTest, MissingTypeIsFatalEvenWhenADesignIsPicked) {
  EXPECT_EQ(Choose(DesignWay::Pick, "No such list", 12), 3);
  EXPECT_EQ(picks_, 1);  // the choice still goes on
  EXPECT_EQ(Messages(), Msgs{"Report type not found"});
}

// A type the database lacks is offered to the installer once, by the name
// the run asks for: installed, the run takes its standard design as if the
// type had always been there; declined, the run fails as before.
TEST_F(DesignChoiceTest, AMissingTypeIsOfferedToTheInstallerFirst) {
  struct Case {
    const char* name;
    const char* type;
    bool installs;
    int level;
    Msgs said;
  };
  const Case cases[] = {
      {"installed", "stock LABELS", true, 0, {}},
      {"declined", "Parcel labels", false, 3, {"Report type not found", "Layout not found/selected"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> asked;
    // Plays the installer: it records the name it was asked for and, when it installs, adds type,
    // design and standard row before answering true. The stored name differs in case from the
    // requested "stock LABELS", so the second search must ignore case as well.
    const auto install = [&](std::string_view type) {
      asked.emplace_back(type);
      if (!c.installs) return false;
      AddType(3, "Stock labels", 31);
      AddDesign(31, 3, "Standard");
      AddStandard(3, 31);
      return true;
    };
    // The previous round ended with design 11 in the buffer, which would otherwise be taken as the
    // caller's design.
    types.fm->Clear();
    designs.fm->Clear();
    standards.fm->Clear();
    EXPECT_EQ(Choose(DesignWay::Standard, c.type, 0, 1, false, install), c.level);
    EXPECT_EQ(asked, std::vector<std::string>{c.type});
    EXPECT_EQ(picks_, 0);
    // The transcript is shared by both rounds. The comparison works because the first round says
    // nothing.
    EXPECT_EQ(Messages(), c.said);
    if (c.installs) {
      EXPECT_EQ(types.Get("R_T:TypeNumber"), 3);
      EXPECT_EQ(designs.Get("R_D:DesignNumber"), 31);
    }
    // A type the database has is never offered.
    asked.clear();
    // After an installation the buffer holds design 31, which would be used for the labour list
    // too.
    designs.fm->Clear();
    EXPECT_EQ(Choose(DesignWay::Standard, "Labour list", 0, 1, false, install), 0);
    EXPECT_TRUE(asked.empty());
  }
}

TEST_F(DesignChoiceTest, TypeNameIgnoresCase) {
  EXPECT_EQ(Choose(DesignWay::Pick, "labour LIST", 11), 0);
  EXPECT_EQ(Messages(), Msgs{});
}

// The picker stands ready with 12, so ending on 11 with no pick shows that the standard row
// decided.
TEST_F(DesignChoiceTest, RememberedWithoutKeyTakesTheStandardDesign) {
  EXPECT_EQ(Choose(DesignWay::Remembered, "Labour list", 12), 0);
  EXPECT_EQ(picks_, 0);
  EXPECT_EQ(designs.Get("R_D:DesignNumber"), 11);
}

// The section "PrintLabour" is the procedure name Choose passes in its settings. The stored 12
// wins over the standard design 11.
TEST_F(DesignChoiceTest, RememberedDesignIsUsed) {
  ASSERT_TRUE(PutIni("PrintLabour", "LayoutNo", Value(12), ini_));
  EXPECT_EQ(Choose(DesignWay::Remembered, "Labour list", 0), 0);
  EXPECT_EQ(designs.Get("R_D:DesignNumber"), 12);
  EXPECT_EQ(picks_, 0);
}

// No design 99 exists. The choice then turns to the list and not to standard design 11, which is
// why the result is the picked 12.
TEST_F(DesignChoiceTest, RememberedButDeletedOffersTheList) {
  ASSERT_TRUE(PutIni("PrintLabour", "LayoutNo", Value(99), ini_));
  EXPECT_EQ(Choose(DesignWay::Remembered, "Labour list", 12), 0);
  EXPECT_EQ(picks_, 1);
  EXPECT_EQ(request_, 0);  // put back after the list
  EXPECT_EQ(designs.Get("R_D:DesignNumber"), 12);
}

TEST_F(DesignChoiceTest, RememberedSwitchOffIgnoresTheKey) {
  ASSERT_TRUE(PutIni("PrintLabour", "LayoutNo", Value(12), ini_));
  EXPECT_EQ(Choose(DesignWay::Remembered, "Labour list", 0, /*remember=*/0), 0);
  EXPECT_EQ(designs.Get("R_D:DesignNumber"), 11);
}

// Type 2 does have design 21 and the picker would return it, but without a standard row the choice
// gives up before any list opens.
TEST_F(DesignChoiceTest, NoStandardRowAndNothingRememberedFailsWithoutTheList) {
  EXPECT_EQ(Choose(DesignWay::Remembered, "Machine list", 21), 3);
  EXPECT_EQ(picks_, 0);
  EXPECT_EQ(Messages(), Msgs{"Layout not found/selected"});
}

// Only the number is put in the buffer; 12 is used although the standard design is 11.
TEST_F(DesignChoiceTest, CallersDesignOfTheTypeIsTaken) {
  designs.Set("R_D:DesignNumber", Value(12));
  EXPECT_EQ(Choose(DesignWay::Standard, "Labour list", 0), 0);
  EXPECT_EQ(designs.Get("R_D:DesignNumber"), 12);
  EXPECT_EQ(picks_, 0);
}

TEST_F(DesignChoiceTest, AnotherTypesDesignInTheBufferIsUsed) {
  // The caller (or an earlier report on this thread) left the machine list's
  // design: it is used, without the remembered or standard design or the list.
  for (DesignWay way : {DesignWay::Standard, DesignWay::Remembered}) {
    designs.Set("R_D:DesignNumber", Value(21));
    EXPECT_EQ(Choose(way, "Labour list", 12), 0);
    EXPECT_EQ(designs.Get("R_D:DesignNumber"), 21);
    // The test set just the number, so type 2 in the buffer shows that the design's record was
    // read from the database.
    EXPECT_EQ(designs.Get("R_D:TypeNumber"), 2);
  }
  EXPECT_EQ(picks_, 0);
  EXPECT_EQ(Messages(), Msgs{});
}

// Unattended, a failed choice shows nothing: it answers 3 and its caller says why.
TEST_F(DesignChoiceTest, UnattendedFailureShowsNoMessage) {
  struct Case {
    const char* what;
    std::string_view type;
    std::int64_t in_buffer;
  };
  // Each row has a single cause of failure. In the first, design 11 exists and only the type is
  // missing; in the last, the type exists and design 77 does not.
  const Case cases[] = {
      {"type missing", "No such list", 11},
      {"no standard design", "Machine list", 0},
      {"caller's design gone", "Labour list", 77},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    designs.fm->Clear();
    designs.Set("R_D:DesignNumber", Value(c.in_buffer));
    EXPECT_EQ(Choose(DesignWay::Remembered, c.type, 0, 1, true), 3);
  }
  EXPECT_EQ(Messages(), Msgs{});
}

// A caller's design that cannot be found is not replaced: neither standard design 11 nor the list,
// which would give 12, is tried.
TEST_F(DesignChoiceTest, CallersDesignThatIsGoneFails) {
  designs.Set("R_D:DesignNumber", Value(77));
  designs.Set("R_D:TypeNumber", Value(1));
  EXPECT_EQ(Choose(DesignWay::Standard, "Labour list", 12), 3);
  EXPECT_EQ(picks_, 0);
  EXPECT_EQ(Messages(), Msgs{"Layout not found/selected"});
}

// What the database lacks fails the run, whose caller learns of it; a list
// the user leaves without a choice is only a cancel.
TEST_F(DesignChoiceTest, WhatTheDatabaseLacksIsAFailureACancelledListIsNot) {
  struct Case {
    const char* what;
    DesignWay way;
    std::string_view type;
    std::int64_t in_buffer;  // the caller's design, 0: none
    int pick;
    bool standard_gone;  // design 11 deleted (for good: these cases come last)
    bool failure;
  };
  const Case cases[] = {
      {"list cancelled", DesignWay::Pick, "Labour list", 0, 0, false, false},
      {"type missing", DesignWay::Pick, "No such list", 0, 12, false, true},
      {"no standard design", DesignWay::Remembered, "Machine list", 0, 21, false, true},
      {"caller's design gone", DesignWay::Standard, "Labour list", 77, 12, false, true},
      {"standard design gone, list cancelled", DesignWay::Standard, "Labour list", 0, 0, true, true},
      {"standard design gone, list of the pick cancelled", DesignWay::Pick, "Labour list", 0, 0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The transcript grows from round to round, so this index marks the first message of the
    // current one.
    const std::size_t before = session_.GetTranscript().Messages().size();
    designs.fm->Clear();
    if (c.in_buffer != 0) {
      designs.Set("R_D:DesignNumber", Value(c.in_buffer));
      designs.Set("R_D:TypeNumber", Value(1));
    }
    if (c.standard_gone) {
      // The R_STDDES row stays and still names design 11, so the type now points to a design that
      // is gone.
      ASSERT_TRUE(g_db->Exec("DELETE FROM R_DESIGN WHERE DesignNumber = 11").ok());
    }
    // A cancel and a failure both answer 3; only the failure flag of the message tells them apart.
    // The first and last rows differ in nothing but the deleted standard design, and their flags
    // differ.
    EXPECT_EQ(Choose(c.way, c.type, c.pick), 3);
    const auto& messages = session_.GetTranscript().Messages();
    ASSERT_GT(messages.size(), before);
    EXPECT_EQ(messages[before].failure, c.failure);
  }
}

// The number written is the one in the design buffer. Writing needs the switch on, a way other
// than Standard and a response that is not the cancel, 2; Remembered with response 0 still writes.
TEST_F(DesignChoiceTest, RememberDesignWritesOnlyForAnUncancelledRun) {
  designs.Set("R_D:DesignNumber", Value(12));
  struct Case {
    DesignWay way;
    std::int64_t sw;
    int response;
    bool written;
  };
  const Case cases[] = {
      {DesignWay::Pick, 1, 1, true},       {DesignWay::Pick, 1, 2, false},     {DesignWay::Pick, 0, 1, false},
      {DesignWay::Remembered, 1, 0, true}, {DesignWay::Standard, 1, 1, false},
  };
  for (const auto& c : cases) {
    // Without this, the 12 written by an earlier row would still be found in a row that must not
    // write.
    std::filesystem::remove(ini_);
    DesignChoiceSettings s{"PrintLabour", "Labour list", c.way, c.sw, false, ini_};
    EXPECT_EQ(RememberDesign(*designs.fm, s, c.response), c.written);
    // The default -1 stands for an absent key, so a row that must not write also proves that
    // nothing was stored.
    EXPECT_EQ(GetIniLong("PrintLabour", "LayoutNo", -1, ini_), c.written ? 12 : -1);
  }
}

}  // namespace
}  // namespace tv::lib
