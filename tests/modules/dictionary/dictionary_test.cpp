#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <thread>
#include <vector>

#include "demo_fixture.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/query_definitions.h"
#include "platform/classlib/error_class.h"
#include "platform/core/unread.h"
#include "platform/data/file.h"

namespace tv::dictionary {
namespace {

using classlib::level::Benign;
using testing::DemoDb;

TEST(Dictionary, EverySchemaLoadsAndMatchesItsBuffer) {
  ASSERT_FALSE(Files().empty());
  for (std::size_t i = 0; i < Files().size(); ++i) {
    const auto& f = Files()[i];
    ASSERT_TRUE(SchemaOf(i)) << f.file;
    EXPECT_EQ(SchemaOf(i)->size, f.size) << f.file;
    EXPECT_EQ(f.buffer().size(), f.size) << f.file;
    EXPECT_EQ(FindFile(f.prefix), static_cast<int>(i));
    // Its table is known without the schema, as the schema names it.
    EXPECT_EQ(TableOf(f.file), SchemaOf(i)->table) << f.file;
  }
  EXPECT_TRUE(TableOf("NOSUCHFILE").empty());
  // Aliases read the table of the file they alias, through their own buffer.
  int alias = FindFile("CLIENTALIAS");
  ASSERT_GE(alias, 0);
  EXPECT_EQ(SchemaOf(alias)->table, "CLIENT");
  EXPECT_NE(Files()[alias].buffer().data(), Files()[FindFile("CLIENT")].buffer().data());
}

// A thread makes the managers of every file at once; a file's schema is read
// and its file object made only when the thread uses that file, and every
// thread is given the one schema of a file.
TEST(Dictionary, ManagersMakeTheirFileAtFirstUseFromTheOneSchema) {
  const int labour = FindFile("LABOUR");
  ASSERT_GE(labour, 0);
  std::vector<const data::Schema*> seen(4, nullptr);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < seen.size(); ++t)
    threads.emplace_back([&, t] {
      for (const auto& f : Files()) EXPECT_FALSE(f.access().FileMade()) << f.file;
      auto& fm = Files()[static_cast<std::size_t>(labour)].access();
      EXPECT_EQ(fm.Buffer().data(), Files()[static_cast<std::size_t>(labour)].buffer().data());
      EXPECT_FALSE(fm.FileMade());
      seen[t] = &fm.Schema();
      EXPECT_TRUE(fm.FileMade());
      for (const auto& f : Files())
        if (&f != &Files()[static_cast<std::size_t>(labour)]) {
          EXPECT_FALSE(f.access().FileMade()) << f.file;
        }
    });
  for (auto& th : threads) th.join();
  for (const auto* s : seen) EXPECT_EQ(s, SchemaOf(static_cast<std::size_t>(labour)).get());
}

TEST(Dictionary, LabelsFindFieldsInTheThreadsBuffers) {
  auto ref = FindFieldRef("lbr:description");
  ASSERT_TRUE(ref.valid());
  EXPECT_EQ(static_cast<void*>(ref.addr), static_cast<void*>(&LBR.Description));
  EXPECT_FALSE(FindFieldRef("LBR:NoSuchField").valid());
  EXPECT_FALSE(FindFieldRef("NOPE:Code").valid());
  auto company = GlobalField("glo:companyno");
  ASSERT_TRUE(company.valid());
  GLO::NONTHREADED.CompanyNo = 2;
  EXPECT_EQ(company.Get().ToLong(), 2);
  GLO::NONTHREADED.CompanyNo = 0;
}

// The names the library's rows give are held to the dictionary as it loads
// without a schema or a buffer made: each look-up answers as the schema's
// and the label's do, for every field and key of every file, in each
// spelling a row may use, and for names that are none.
TEST(Dictionary, NamesAreKnownWithoutASchemaAsTheSchemaKnowsThem) {
  const auto lower = [](std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
  };
  const auto ascii = [](std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  };
  // A name with a byte that is no letter changed in the bit a letter's two
  // cases differ in ('_' to DEL, a digit to a control character): the same
  // hash with the case ignored, and another name.
  const auto blurred = [](std::string s) {
    for (char& c : s)
      if (!std::isalpha(static_cast<unsigned char>(c))) {
        c = static_cast<char>(c ^ 0x20);
        return s;
      }
    return s + "\x7f";
  };
  for (std::size_t i = 0; i < Files().size(); ++i) {
    const data::Schema& s = *SchemaOf(i);
    std::vector<std::string> tries{
        s.prefix + ":RECORD",     lower(s.prefix) + ":record", s.prefix + ":", ":", "",
        s.prefix + ":NoSuchField"};
    for (const auto& f : s.fields) {
      if (!f.Named()) continue;
      EXPECT_TRUE(ascii(f.name)) << s.file << " " << f.name;
      const std::string label = s.prefix + ":" + f.name;
      for (std::string t : {f.name, label, lower(label), s.file + ":" + f.name, f.name + "X", "X" + label,
                            "NOPE:" + f.name, f.name.substr(1), blurred(f.name), blurred(label)})
        tries.push_back(std::move(t));
    }
    for (const auto& t : tries) {
      EXPECT_EQ(FileHasField(i, t), s.FindField(t) >= 0) << s.file << " " << t;
      EXPECT_EQ(IsFieldLabel(t), FindFieldRef(t).valid()) << t;
    }
    for (const auto& k : s.keys) {
      EXPECT_TRUE(ascii(k.name)) << s.file << " " << k.name;
      for (std::string t : {k.name, lower(k.name), s.prefix + ":" + k.name, "NOPE:" + k.name, k.name + "X",
                            blurred(k.name)}) {
        const int found = s.FindKey(t);
        EXPECT_EQ(FileHasKey(i, t), found >= 0) << s.file << " " << t;
        EXPECT_EQ(
            KeyParts(i, t),
            found < 0 ? -1 : static_cast<int>(s.keys[static_cast<std::size_t>(found)].components.size()))
            << s.file << " " << t;
      }
    }
  }
  EXPECT_FALSE(FileHasField(Files().size(), "Code"));
  EXPECT_FALSE(FileHasKey(Files().size(), "CodeKey"));
}

TEST_F(DemoDb, LabourItemsOfBothCompaniesInSequenceOrder) {
  auto& fm = Access::LABOUR;
  ASSERT_EQ(fm.Open(), Benign);
  ASSERT_EQ(fm.SetKey(LBR_SequenceKey), Benign);
  std::map<int, int> per_company;
  std::set<int> depts;
  std::int32_t last = -1;
  while (fm.Next() == Benign) {
    // Copied out first: the record buffer is packed, and the test macros and
    // containers take their arguments by reference.
    const std::int32_t sequence = LBR.Sequence;
    const int company = LBR.CompanyNo, dept = LBR.DeptID;
    EXPECT_GT(sequence, last);
    last = sequence;
    ++per_company[company];
    depts.insert(dept);
  }
  EXPECT_EQ(fm.LastError(), static_cast<int>(data::Err::NotAvailable));
  EXPECT_GT(per_company[1], 0);
  EXPECT_GT(per_company[2], 0);
  EXPECT_GT(per_company[0], 0);
  // Every labour item's department exists.
  ASSERT_EQ(Access::DEPT.Open(), Benign);
  for (int d : depts) {
    DPT.DeptID = d;
    EXPECT_EQ(Access::DEPT.TryFetch(DPT_DeptIDKey), Benign) << d;
  }
  Access::DEPT.Close();
  fm.Close();
}

TEST_F(DemoDb, EveryFileIsATable) {
  for (std::size_t i = 0; i < Files().size(); ++i) {
    auto& fm = Files()[i].access();
    ASSERT_EQ(fm.TryOpen(), Benign) << Files()[i].file << ": " << fm.LastErrorText();
    fm.Records();
    EXPECT_EQ(fm.LastError(), 0) << Files()[i].file;
    fm.Close();
  }
}

TEST_F(DemoDb, ConfigurationRecordsLoad) {
  GLO::NONTHREADED.CompanyNo = 2;
  EXPECT_EQ(LoadConfiguration(), Benign);
  EXPECT_EQ(SY.MultiSite, 1);
  EXPECT_EQ(DEF.Units.str(), "Metric");
  EXPECT_EQ(CMPY.Name.str(), "Riverside Press");
  EXPECT_EQ(INI.DataFolder.str(), std::filesystem::absolute(dir_).string());
  GLO::NONTHREADED.CompanyNo = 0;
}

// Loading the configuration holds no read open: what another program
// changes afterwards is what the next read, and the next load, see.
TEST_F(DemoDb, AChangeAfterTheConfigurationLoadIsSeen) {
  ASSERT_EQ(LoadConfiguration(), Benign);
  EXPECT_EQ(SY.BaseCurrency.str(), "GBP");
  sqlite3* h = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path().c_str(), &h, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(h, "UPDATE SYCONF SET BaseCurrency = 'EUR'; UPDATE DEPT SET Name = 'Changed'",
                         nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(h);
  ASSERT_EQ(Access::DEPT.Open(), Benign);
  DPT.DeptID = 1;
  ASSERT_EQ(Access::DEPT.TryFetch(DPT_DeptIDKey), Benign);
  EXPECT_EQ(DPT.Name.str(), "Changed");
  Access::DEPT.Close();
  ASSERT_EQ(LoadConfiguration(), Benign);
  EXPECT_EQ(SY.BaseCurrency.str(), "EUR");
}

TEST_F(DemoDb, QuietFetchMissesWithoutAMessageAndFetchReportsOne) {
  classlib::ErrorClass errors;
  errors.SetSilent(true);
  SetErrorsOnAllFiles(&errors);
  errors.SetProcedureName("PrintLabour");
  ASSERT_EQ(Access::LABOUR.Open(), Benign);
  LBR.LabourID = 999;
  EXPECT_NE(Access::LABOUR.TryFetch(LBR_LabourIDKey), Benign);
  EXPECT_TRUE(errors.History().empty());
  EXPECT_NE(Access::LABOUR.Fetch(LBR_LabourIDKey), Benign);
  ASSERT_EQ(errors.History().size(), 1u);
  EXPECT_EQ(errors.History()[0].procedure, "PrintLabour");
  EXPECT_EQ(errors.History()[0].file, "LABOUR");
  LBR.LabourID = 3;
  EXPECT_EQ(Access::LABOUR.Fetch(LBR_LabourIDKey), Benign);
  EXPECT_EQ(LBR.Code.str(), "PLATE");
  // A key of another file is refused, not applied to the wrong columns.
  EXPECT_NE(Access::LABOUR.TryFetch(DPT_DeptIDKey), Benign);
  Access::LABOUR.Close();
  errors.SetProcedureName();
}

// A field its read did not load, read by code as a text, a decimal or a
// date, or through a field reference, stops with the field's name, where it
// would read a blank the record may not hold; what the read loaded reads as
// stored, and the record completed reads whole. (The tests check the runs'
// reads: TOLVAN_STRICT.)
TEST_F(DemoDb, AFieldItsReadLeftOutIsNeverReadAsABlank) {
  ASSERT_EQ(Access::CLIENT.Open(), Benign);
  data::File& clients = Access::CLIENT.File();
  const std::vector<FieldRef> used{FindFieldRef("CLI:Code")};
  const Value acme(1);
  ASSERT_TRUE(clients.Fetch(clients.FindKey("ClientIDKey"), {&acme, 1}, clients.ReadSetFor(used)).ok());
  EXPECT_EQ(CLI.Code.str(), "ACME");
  ASSERT_TRUE(UnreadMarked());
  const auto refused = [](const std::function<void()>& read) {
    try {
      read();
    } catch (const std::exception& e) {
      return std::string(e.what());
    }
    return std::string("read");
  };
  const std::string why = "CLI:Town of CLIENT is read, but the run's read of its record did not load it";
  EXPECT_EQ(refused([] { (void)CLI.Town.view(); }), why);
  EXPECT_EQ(refused([] { (void)FindFieldRef("CLI:Town").Get(); }), why);
  EXPECT_NE(refused([] { (void)CLI.Turnover.get(); }).find("CLI:Turnover"), std::string::npos);
  // A buffer read as it stands holds the blank.
  EXPECT_EQ(FindFieldRef("CLI:Town").GetAsItStands().ToString(), "");
  ASSERT_TRUE(clients.Complete().ok());
  EXPECT_EQ(refused([] { (void)CLI.Town.view(); }), "read");
  Access::CLIENT.Close();
}

TEST_F(DemoDb, MissingOrDamagedDatabaseIsReportedNotFatal) {
  classlib::ErrorClass errors;
  errors.SetSilent(true);
  SetErrorsOnAllFiles(&errors);
  CloseThreadDatabase();
  SetDatabasePath(dir_ / "absent.db");
  EXPECT_EQ(Access::LABOUR.Open(), classlib::level::Fatal);
  ASSERT_EQ(errors.History().size(), 1u);
  EXPECT_NE(errors.History()[0].message.find("absent.db"), std::string::npos) << errors.History()[0].message;
  {
    std::ofstream junk(dir_ / "junk.db", std::ios::binary);
    junk << std::string(4096, '\x5a');
  }
  SetDatabasePath(dir_ / "junk.db");
  EXPECT_EQ(Access::LABOUR.Open(), classlib::level::Fatal);
  EXPECT_EQ(Access::LABOUR.LastError(), static_cast<int>(data::Err::Corrupt))
      << Access::LABOUR.LastErrorText();
  EXPECT_EQ(errors.History().size(), 2u);
  SetDatabasePath(path());
}

TEST_F(DemoDb, InsertInsideARolledBackTransactionLeavesNothing) {
  ASSERT_EQ(Access::DEPT.Open(), Benign);
  auto before = Access::DEPT.Records();
  ASSERT_EQ(classlib::Logout(std::chrono::milliseconds(1000), {&Access::DEPT, &Access::LABOUR}), 0);
  EXPECT_TRUE(classlib::InTransaction());
  Access::DEPT.Clear();
  ASSERT_EQ(Access::DEPT.PrimeAutoInc(), Benign);
  DPT.Code = "NEW";
  ASSERT_EQ(Access::DEPT.Insert(), Benign);
  EXPECT_EQ(Access::DEPT.Records(), before + 1);
  EXPECT_EQ(classlib::Rollback(), 0);
  EXPECT_EQ(Access::DEPT.Records(), before);
  EXPECT_NE(classlib::Commit(), 0);  // nothing left to commit
  Access::DEPT.Close();
}

TEST_F(DemoDb, UpdateKeepsBytesNoFieldExposes) {
  // DEPT's given layout has byte ranges no design binds.
  const auto& s = Access::DEPT.Schema();
  const data::FieldDef* hidden = nullptr;
  for (const auto& f : s.fields)
    if (!f.Named() && f.size >= 4) hidden = &f;
  ASSERT_TRUE(hidden);
  ASSERT_EQ(Access::DEPT.Open(), Benign);
  DPT.DeptID = 2;
  ASSERT_EQ(Access::DEPT.Fetch(DPT_DeptIDKey), Benign);
  auto* raw = Access::DEPT.Buffer().data() + hidden->offset;
  for (std::uint32_t i = 0; i < hidden->size; ++i) raw[i] = static_cast<std::byte>(0xC0 + i);
  ASSERT_EQ(Access::DEPT.Update(), Benign);
  Access::DEPT.Clear();
  DPT.DeptID = 2;
  ASSERT_EQ(Access::DEPT.Fetch(DPT_DeptIDKey), Benign);
  for (std::uint32_t i = 0; i < hidden->size; ++i) EXPECT_EQ(raw[i], static_cast<std::byte>(0xC0 + i));
  DPT.Name = "Plates";
  ASSERT_EQ(Access::DEPT.Update(), Benign);
  Access::DEPT.Clear();
  DPT.DeptID = 2;
  ASSERT_EQ(Access::DEPT.Fetch(DPT_DeptIDKey), Benign);
  EXPECT_EQ(DPT.Name.str(), "Plates");
  for (std::uint32_t i = 0; i < hidden->size; ++i) EXPECT_EQ(raw[i], static_cast<std::byte>(0xC0 + i));
  Access::DEPT.Close();
}

TEST_F(DemoDb, EachThreadHasItsOwnBuffersAndConnection) {
  std::atomic<int> bad{0};
  auto worker = [&](int company) {
    SetErrorsOnAllFiles(nullptr);
    if (Access::LABOUR.Open() != Benign) {
      ++bad;
      return;
    }
    for (int round = 0; round < 50; ++round) {
      Access::LABOUR.SetKey(LBR_SequenceKey);
      while (Access::LABOUR.Next() == Benign) {
        // Another thread's walk never shows through this thread's buffer.
        LBR.Notes = std::to_string(company);
        std::this_thread::yield();
        if (LBR.Notes.str() != std::to_string(company)) ++bad;
      }
    }
    Access::LABOUR.Close();
    CloseThreadDatabase();
  };
  std::thread a(worker, 1), b(worker, 2);
  a.join();
  b.join();
  EXPECT_EQ(bad.load(), 0);
  EXPECT_NE(static_cast<void*>(&LBR), nullptr);
}

TEST_F(DemoDb, RebuildIsDeterministic) {
  auto dump = [](const std::filesystem::path& p) {
    data::Status st;
    std::shared_ptr<data::Database> db = data::Database::Open(p, data::Database::Mode::OpenExisting, st);
    std::string out;
    EXPECT_TRUE(db) << st.message;
    for (std::size_t i = 0; i < Files().size(); ++i) {
      if (!Files()[i].alias_of.empty()) continue;
      std::vector<std::byte> buf(Files()[i].size);
      data::File f(SchemaOf(i), buf);
      EXPECT_TRUE(f.Open(db).ok());
      auto scan = f.OpenScan({});
      while (scan.Next()) out.append(reinterpret_cast<const char*>(buf.data()), buf.size());
    }
    return out;
  };
  auto other = dir_ / "again.db";
  ASSERT_TRUE(CreateDemoDatabase(other).ok);
  EXPECT_EQ(dump(path()), dump(other));
}

}  // namespace
}  // namespace tv::dictionary

namespace tv::dictionary {
namespace {

using DemoMark = testing::DemoDb;

// Only a database the demo built is known as the demo; looking never creates
// or changes a file.
TEST_F(DemoMark, DemoDatabaseIsKnownByItsMark) {
  EXPECT_TRUE(IsDemoDatabase(path()));
  EXPECT_FALSE(IsDemoDatabase(dir_ / "missing.db"));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing.db"));
  std::ofstream(dir_ / "books.db") << "not a database";
  EXPECT_FALSE(IsDemoDatabase(dir_ / "books.db"));
  EXPECT_FALSE(IsDemoDatabase(dir_));
}

}  // namespace
}  // namespace tv::dictionary

// Query-wizard definitions made from the schema.

namespace tv::dictionary {
namespace {

std::vector<std::vector<std::string>> Records(const std::string& text) {
  std::vector<std::vector<std::string>> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\xAB', start);
    std::vector<std::string> cells;
    std::size_t a = start;
    for (;;) {
      std::size_t b = text.find('\xA6', a);
      if (b == std::string::npos || b > end) {
        cells.push_back(text.substr(a, end - a));
        break;
      }
      cells.push_back(text.substr(a, b - a));
      a = b + 1;
    }
    out.push_back(cells);
    start = end + 1;
  }
  return out;
}

TEST(QueryDefinitions, CellsFollowTheStorageTypeAndIdsAndSecretsStayOut) {
  const DefinitionFile files[] = {{"QUOTES", {"QTE:JobTypeID", "QTE:CompanyNo"}}, {"CLIENT", {}}};
  const std::string text = QueryDefinitions(files);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\xAB');
  const auto records = Records(text);
  std::map<std::string, std::vector<std::string>> by_label;
  for (const auto& r : records) {
    ASSERT_EQ(r.size(), 10u) << r[0];
    EXPECT_EQ(r[0], r[2]);
    EXPECT_EQ(r[1], "0");
    by_label[r[2]] = r;
  }
  auto cells = [&](const char* label) {
    return by_label.count(label) ? by_label[label] : std::vector<std::string>{};
  };
  struct Case {
    const char* label;
    const char* picture;
    const char* width;
    const char* kind;
    const char* control;
    const char* options;
  };
  const Case cases[] = {
      {"QTE:Title", "@s500", "500", "1", "1", ""},
      {"QTE:Status", "@s20", "20", "1", "3", "Won|Lost|Pending|Incomplete"},
      {"QTE:Number", "@n-14", "4", "2", "1", ""},
      {"QTE:Date", "@d17", "4", "4", "1", ""},
      {"QTE:Time", "@t7", "4", "5", "1", ""},
      {"QTE:OverallCost1", "@n14.2B", "13", "2", "1", ""},
      {"QTE:Printed", "@n3", "1", "2", "1", ""},
  };
  for (const auto& c : cases) {
    auto r = cells(c.label);
    ASSERT_EQ(r.size(), 10u) << c.label;
    EXPECT_EQ(r[3], c.picture) << c.label;
    EXPECT_EQ(r[4], c.width) << c.label;
    EXPECT_EQ(r[5], c.kind) << c.label;
    EXPECT_EQ(r[6], c.control) << c.label;
    EXPECT_EQ(r[8], c.options) << c.label;
  }
  for (const char* absent :
       {"QTE:QuoteID", "QTE:JobTypeID", "QTE:CompanyNo", "CLI:ClientID", "CLI:TransferSecret"})
    EXPECT_TRUE(cells(absent).empty()) << absent;
  EXPECT_FALSE(cells("QTE:NoteID").empty());
  // The CLIENT block follows the QUOTES block.
  EXPECT_EQ(records.front()[2].rfind("QTE:", 0), 0u);
  EXPECT_EQ(records.back()[2].rfind("CLI:", 0), 0u);
  EXPECT_EQ(DefinitionLabels(text).size(), records.size());
}

// A material's calculation method offers its two choices as words, with
// no access-key marks.
TEST(QueryDefinitions, TheMaterialsMethodOffersFixedAndVariable) {
  const DefinitionFile files[] = {{"MATERIAL", {}}};
  for (const auto& r : Records(QueryDefinitions(files)))
    if (r[2] == "MTL:Method") {
      EXPECT_EQ(r[6], "3");
      EXPECT_EQ(r[8], "Fixed|Variable");
      return;
    }
  ADD_FAILURE() << "MTL:Method is not offered";
}

// The supplier's balances and the job's pre-sell price are money: their
// pictures carry the currency sign, a character of the records' code page.
TEST(QueryDefinitions, MoneyFieldsShowTheCurrencySign) {
  const DefinitionFile files[] = {{"SUPPLIER", {}}, {"ORDERS", {}}};
  std::map<std::string, std::string> picture;
  for (const auto& r : Records(QueryDefinitions(files))) picture[r[2]] = r[3];
  for (const char* label : {"SUP:Aged0", "SUP:Aged1", "SUP:Aged2", "SUP:Aged3", "SUP:Balance"})
    EXPECT_EQ(picture[label], "@n~\xA3~-14.2") << label;
  EXPECT_EQ(picture["ORD:PresellPrice"], "@n~\xA3~-13.2");
}

}  // namespace
}  // namespace tv::dictionary
