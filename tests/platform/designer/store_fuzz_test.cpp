// Designs damaged as a hostile user with an SQL tool or an editor would
// damage them, from a fixed seed so that a failure repeats. A stored design
// either loads, and then reads into a report shell and prints pages that
// read back, or is refused with a BadSchema naming the fault; a design file
// either parses or is refused with its reason. Anything else (a crash, a
// sanitizer report, another exception) is the fault this test is here to find.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <random>
#include <string>

#include "platform/designer/report_shell.h"
#include "platform/designer/runtime.h"
#include "platform/report/engine.h"
#include "platform/wmf/reader.h"
#include "tests/platform/designer/fixture.h"
#include "tests/platform/wmf/test_support.h"

namespace tv::designer {
namespace {

using testing::SampleDesign;
using testing::TempDb;

// The numbering differs from the shells in the runtime tests: form 1, header 2, footer 3 and
// details 4 to 6. PrintLoaded has these numbers written into its loops, so the two must change
// together.
constexpr const char* kShell =
    R"({"kind": "report", "units": "thousandths", "paper": 9, "at": [500, 1000, 7200, 9500],
  "controls": [{"no": 1, "type": "form", "at": [0, 0, 8000, 11000]},
               {"no": 2, "type": "header", "at": [500, 400, 7200, 400]},
               {"no": 3, "type": "footer", "at": [500, 10800, 7200, 300]},
               {"no": 4, "type": "detail", "at": [0, 0, 7200, 150]},
               {"no": 5, "type": "detail", "at": [0, 0, 7200, 150]},
               {"no": 6, "type": "detail", "at": [0, 0, 7200, 150]}]})";

// Binds one hostile value: an extreme integer, a real, a text, a blob.
void BindHostile(sqlite3_stmt* st, int at, std::mt19937& rng) {
  // Several values sit on a limit or one past it, such as 12 and 13 or 100000 and 100001. The
  // value 4294967296 + 5 becomes a harmless looking 5 when cut to 32 bits, so a reader that
  // narrows before it checks the range would let it through.
  static constexpr long long kInts[] = {
      LLONG_MIN, INT_MIN, -100001,          -1,       0, 1, 3, 4, 7, 12, 13, 99, 100000,
      100001,    INT_MAX, 4294967296LL + 5, LLONG_MAX};
  // Some of these are proper values in one column and wrong in another, such as "left" or "page".
  // "12" is a number stored as text, and the last entry is not valid UTF-8.
  static const char* kTexts[] = {"",      "left", "diagonal", "mm",       "cubits",  "page",
                                 "total", "12",   "@n-99.99", "LBR:Code", "\xff\xfe"};
  // Integers take two of the five outcomes, so they come up twice as often as reals or short
  // texts.
  switch (rng() % 5) {
    case 0:
    case 1:
      sqlite3_bind_int64(st, at, kInts[rng() % std::size(kInts)]);
      break;
    case 2:
      sqlite3_bind_double(st, at, rng() % 2 ? 1.5 : -1e300);
      break;
    case 3:
      sqlite3_bind_text(st, at, kTexts[rng() % std::size(kTexts)], -1, SQLITE_TRANSIENT);
      break;
    default: {
      std::string long_text(rng() % 2 ? 9000 : 40, 'x');
      // SQLite must take its own copy, because the string is gone when this block ends and the
      // statement runs later in the caller.
      sqlite3_bind_text(st, at, long_text.c_str(), -1, SQLITE_TRANSIENT);
    }
  }
}

// Table and column names cannot be bound as SQL parameters, so they are joined into the statement
// from this fixed list. Only the value and the design number are bound.
struct Column {
  const char* table;
  const char* name;
};
constexpr Column kColumns[] = {
    {"R_DESIGNCTRL", "Band"},      {"R_DESIGNCTRL", "Detail"},      {"R_DESIGNCTRL", "Kind"},
    {"R_DESIGNCTRL", "XPos"},      {"R_DESIGNCTRL", "YPos"},        {"R_DESIGNCTRL", "Width"},
    {"R_DESIGNCTRL", "Height"},    {"R_DESIGNCTRL", "FontFace"},    {"R_DESIGNCTRL", "FontSize"},
    {"R_DESIGNCTRL", "FontStyle"}, {"R_DESIGNCTRL", "FontColour"},  {"R_DESIGNCTRL", "Background"},
    {"R_DESIGNCTRL", "Alignment"}, {"R_DESIGNCTRL", "ControlText"}, {"R_DESIGNCTRL", "Picture"},
    {"R_DESIGNCTRL", "UseName"},   {"R_DESIGNCTRL", "Special"},     {"R_DESIGNBAND", "Band"},
    {"R_DESIGNBAND", "Detail"},    {"R_DESIGNBAND", "Height"},      {"R_DESIGNRPT", "Units"},
    {"R_DESIGNRPT", "Paper"},      {"R_DESIGNRPT", "Landscape"},    {"R_DESIGNRPT", "MarginLeft"},
    {"R_DESIGNRPT", "MarginTop"},  {"R_DESIGNRPT", "MarginRight"},  {"R_DESIGNRPT", "FontSize"},
};

// Reads the loaded design into a shell and prints every band once.
void PrintLoaded(const std::filesystem::path& folder, int round) {
  report::Report report = report::Report::FromJson(kShell);
  // The shell fills the report it is given, and the print engine below then works from that same
  // report.
  ReportShell shell(report);
  std::int32_t created = 0;
  std::string use;
  RDREADTOREPORT(shell, band::Begin, 0, 0, created, use);
  for (auto [kind, feq] : {std::pair{band::Form, 1}, std::pair{band::Header, 2}, std::pair{band::Footer, 3}})
    while (RDREADTOREPORT(shell, kind, 0, feq, created, use)) {
    }
  // Detail n goes to band 3 + n, so details 1 to 3 fill bands 4 to 6.
  for (int detail = 1; detail <= 3; ++detail)
    while (RDREADTOREPORT(shell, band::Detail, detail, 3 + detail, created, use)) {
    }
  RDREADTOREPORT(shell, band::End, 0, 0, created, use);
  // The round number in the prefix keeps the page files of different rounds apart, as in d7_ and
  // d8_.
  report::PrintEngine engine(report, folder, "d" + std::to_string(round) + "_");
  try {
    engine.Open();
  } catch (const report::StructureError&) {
    // Only this exception counts as a proper refusal. Others travel up to the caller, which fails
    // the test with their message.
    return;  // a page or body the engine refuses, with its reason
  }
  // Prints the three detail bands by their shell numbers, including those the design left empty.
  for (int no : {4, 5, 6}) engine.Print(no);
  engine.Close();
  for (const auto& page : engine.TakePages()) {
    auto file = wmf::PageFile::Load(page);
    wmf::testing::RecordingSink sink;
    // Playing the page goes through its drawing records, so a file that loads but cannot be read
    // to its end shows up as well.
    file.Play(sink);
    // Pages are removed as soon as they are checked, so that 200 rounds do not pile up in the
    // folder.
    std::filesystem::remove(page);
  }
}

TEST(DesignStoreFuzz, DamagedRowsLoadAndPrintOrAreRefused) {
  TempDb t;
  wmf::testing::ScratchDir pages;
  DatabaseScope scope(t.db());
  std::mt19937 rng(1312);
  SaveOptions options;
  options.create_type = true;
  // Each round saves the whole sample over the design damaged in the round before, so damage never
  // builds up and a round can be judged by its own edits.
  options.replace = true;
  int loaded = 0, refused = 0;
  for (int round = 0; round < 200; ++round) {
    int number = 0;
    ASSERT_TRUE(SaveDesign(t.db(), SampleDesign(), options, &number).ok());
    std::string changes;
    for (int edit = 0, edits = 1 + static_cast<int>(rng() % 3); edit < edits; ++edit) {
      const Column& col = kColumns[rng() % std::size(kColumns)];
      std::string sql =
          std::string("UPDATE ") + col.table + " SET " + col.name + " = ? WHERE DesignNumber = ?";
      // The control table has one row for each control, so the update is held to the first or
      // second of them. Without this, one edit would damage all eight controls alike.
      if (std::string_view(col.table) == "R_DESIGNCTRL")
        sql += " AND Sequence = " + std::to_string(1 + rng() % 2);
      sqlite3_stmt* st = nullptr;
      ASSERT_EQ(sqlite3_prepare_v2(t.db().handle(), sql.c_str(), -1, &st, nullptr), SQLITE_OK) << sql;
      BindHostile(st, 1, rng);
      sqlite3_bind_int(st, 2, number);
      sqlite3_step(st);  // a value the table's constraints refuse changes nothing
      char* expanded = sqlite3_expanded_sql(st);
      // Cut to 200 characters because a bound text may be 9000 long. The expanded statement can be
      // null when memory runs out, and then the plain SQL is shown.
      changes += std::string(expanded ? expanded : sql.c_str()).substr(0, 200) + "; ";
      sqlite3_free(expanded);
      sqlite3_finalize(st);
    }
    SCOPED_TRACE("round " + std::to_string(round) + ": " + changes);
    Design d;
    auto status = LoadDesign(t.db(), number, d);
    if (!status.ok()) {
      EXPECT_EQ(status.code, data::Err::BadSchema) << status.message;
      EXPECT_FALSE(status.message.empty());
      ++refused;
      continue;
    }
    ++loaded;
    RDREPORTSTART("Labour list", "Standard", number);
    // A design that LoadDesign accepts must also start without a problem, so the loader and the
    // runtime have to agree on what is readable.
    ASSERT_TRUE(CurrentRuntime().problem.empty()) << CurrentRuntime().problem;
    try {
      PrintLoaded(pages.path(), round);
    } catch (const std::exception& e) {
      FAIL() << e.what();
    }
    RDREPORTEND();
  }
  // Guards against a test that proves nothing: if almost all of the 200 rounds went the same way,
  // the other outcome would hardly have been tried.
  EXPECT_GT(loaded, 20);
  EXPECT_GT(refused, 20);
}

TEST(DesignStoreFuzz, MutatedDesignFilesParseOrAreRefused) {
  const std::string seed = DesignText(SampleDesign());
  std::mt19937 rng(604);
  static const char* kInserts[] = {"-", "9999999999", "1e400",       "\"", "[",
                                   "{", "null",       "-2147483648", ",",  "0.5"};
  for (int round = 0; round < 3000; ++round) {
    std::string m = seed;
    // One to three edits are made. The check for an empty string matters because the position is a
    // remainder by the length, and erasing may have removed everything.
    for (int e = 0, edits = 1 + static_cast<int>(rng() % 3); e < edits && !m.empty(); ++e) {
      const std::size_t at = rng() % m.size();
      switch (rng() % 3) {
        case 0:
          m[at] = static_cast<char>(rng());
          break;
        case 1:
          // Removes one to eight characters, or fewer near the end, where erase stops by itself.
          m.erase(at, 1 + rng() % 8);
          break;
        default:
          m.insert(at, kInserts[rng() % std::size(kInserts)]);
      }
    }
    std::string error;
    auto d = ParseDesign(m, &error);
    // Being parsed is not enough: the design must also pass Validate, so damage that leaves
    // correct JSON with a bad value has to be caught by the parser. A refusal must come with a
    // reason.
    if (d)
      EXPECT_TRUE(Validate(*d).empty()) << "round " << round << ": " << Validate(*d);
    else
      EXPECT_FALSE(error.empty()) << "round " << round;
  }
}

}  // namespace
}  // namespace tv::designer
