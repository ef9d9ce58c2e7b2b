// Several workstations printing from one database at once, each with its own
// data folder and user: every kind of tagged document and a listing, round
// after round, on the database file and on the server. No run fails, every
// document a round wrote is stamped, and each web-portal task and
// customer-relations link is recorded once, under a number of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/platform/data/pg/cluster.h"
#include "tests/platform/data/pg/demo_store.h"
#include "tests/support/run_host.h"

namespace tv::data::pg {
namespace workstations {

using testing::Cluster;
using testing::Rows;
using testing::Store;

struct Kind {
  const char* what;
  std::vector<std::string> args;  // after the data folder, database and user
  const char* table;              // the documents' table, "" for a listing
  const char* id_field;
  std::vector<std::string> ids;
  const char* flag;  // the stamp's flag column
  // Its pages reach the previewer too (saved by --to and --out).
  bool pages = true;
};

const char* const kRequest = "OUTPUTTO=PDF;OVERWRITE=1;SETPRINTED=1";

const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds{
      {"invoices",
       {"--tag", "8=101,102,103", "run", "PrintInvoices", "@request"},
       "HEADER",
       "headerid",
       {"101", "102", "103"},
       "printed"},
      {"purchase orders",
       {"--tag", "33=201,202,203", "run", "PrintPOrders", "@request"},
       "HEADER",
       "headerid",
       {"201", "202", "203"},
       "printed"},
      {"delivery notes",
       {"--tag", "22=7001,7002", "run", "PrintDeliveryNotes", "@request"},
       "HEADER",
       "headerid",
       {"7001", "7002"},
       "printed"},
      {"change orders",
       {"--tag", "49=401,402", "run", "PrintChangeOrders", "@request"},
       "HEADER",
       "headerid",
       {"401", "402"},
       "printed"},
      {"proof notes",
       {"--tag", "62=301,302,303", "run", "PrintProofNotes", "@request", "0"},
       "HEADER",
       "headerid",
       {"301", "302", "303"},
       "printed"},
      {"proposals",
       {"--tag", "50=501,502,503", "run", "PrintProposals", "@request", "0", "", "0", ""},
       "HEADER",
       "headerid",
       {"501", "502", "503"},
       "printed"},
      {"acknowledgements",
       {"--tag", "4=5001,5009", "run", "PrintAcknowledgements", "@request"},
       "ORDERS",
       "orderid",
       {"5001", "5009"},
       "ackprinted"},
      {"quotations",
       {"--tag", "3=1,2", "run", "PrintDetailedQuotes", "@request", "0", "", "0", "0", ""},
       "QUOTES",
       "quoteid",
       {"1", "2"},
       "printed",
       false},
      {"job tickets",
       {"--tag", "4=5001,9102,9103", "run", "PrintJobSheets", "@request", "0", "0", "1", "0", "1", "1"},
       "ORDERS",
       "orderid",
       {"5001", "9102", "9103"},
       "printed"},
      {"work sheets",
       {"--tag", "4=13001,13002,13003", "run", "PrintWorkSheets", "@request", "", "0", "0", "1", "0", "1"},
       "ORDERS",
       "orderid",
       {"13001", "13002", "13003"},
       "printed"},
      {"labour list", {"run", "PrintLabour"}, "", "", {}, ""},
  };
  return kinds;
}

// The workstations' users, of the demo's first company (or of every one).
const char* const kUsers[] = {"ADM", "JSR", "EST", "OPR"};
constexpr int kRounds = 2;

// One value of a table's row picked by another column's.
std::string ValueOf(const Rows& rows, const std::string& key, const std::string& id,
                    const std::string& column) {
  for (const auto& [rowid, row] : rows)
    if (row.at(key) == id) return row.at(column);
  return "<no row>";
}

void WorkstationsAtOnce(Store& store) {
  const std::string where = store.server() ? "server" : "database file";
  SCOPED_TRACE(where);
  // Each workstation's own data folder, on the one database.
  const std::string database = store.server() ? store.url() : (store.data() / "tolvan.db").string();
  const std::filesystem::path stations = store.data().parent_path() / "stations";
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    // Another user takes every stamp back before the round: each round's
    // runs stamp every document again.
    for (const Kind& k : Kinds())
      if (*k.table)
        for (const std::string& id : k.ids)
          store.Exec(std::string("UPDATE ") + k.table + " SET " + k.flag + " = 0 WHERE " + k.id_field +
                     " = " + id);
    std::mutex m;
    std::vector<std::string> failures;
    std::vector<std::thread> threads;
    for (std::size_t w = 0; w < std::size(kUsers); ++w)
      threads.emplace_back([&, w] {
        const std::filesystem::path folder = stations / kUsers[w];
        std::filesystem::create_directories(folder / "home");
        // Each workstation begins with another kind, so that every kind meets every other.
        for (std::size_t i = 0; i < Kinds().size(); ++i) {
          const Kind& k = Kinds()[(i + w * 3) % Kinds().size()];
          std::vector<std::string> args{"--data", folder.string(), "--database", database,
                                        "--user", kUsers[w],       "--request",  kRequest};
          args.insert(args.end(), k.args.begin(), k.args.end());
          if (k.pages) args.insert(args.end(), {"--to", "pdf", "--out", (folder / "pages.pdf").string()});
          const auto r = tv::testing::RunHost(args, {"HOME=" + (folder / "home").string()});
          if (r.exit_code != 0 || !r.err.empty()) {
            std::lock_guard lock(m);
            failures.push_back(std::string(kUsers[w]) + " " + k.what + ": exit " +
                               std::to_string(r.exit_code) + ": " + r.err);
          }
        }
      });
    for (auto& t : threads) t.join();
    for (const std::string& f : failures) ADD_FAILURE() << f;
    for (const Kind& k : Kinds()) {
      if (!*k.table) continue;
      const Rows rows = store.Dump(k.table);
      for (const std::string& id : k.ids)
        EXPECT_EQ(ValueOf(rows, k.id_field, id, k.flag), "1") << k.what << " " << id << " is not stamped";
    }
  }
  // Every run's tasks: as many of each document's as runs wrote it, no
  // number twice; each activity linked once.
  const Rows tasks = store.Dump("WEBTASK");
  std::map<std::string, int> per_document;
  std::map<std::string, int> numbers;
  for (const auto& [rowid, row] : tasks) {
    ++per_document[row.at("tasktype") + " " + row.at("recordid")];
    ++numbers[row.at("taskid")];
  }
  EXPECT_FALSE(per_document.empty());
  const int runs = kRounds * static_cast<int>(std::size(kUsers));
  for (const auto& [document, count] : per_document) EXPECT_EQ(count % runs, 0) << document << ": " << count;
  for (const auto& [number, count] : numbers) EXPECT_EQ(count, 1) << "task number " << number;
  const Rows links = store.Dump("CRMLINKS");
  std::map<std::string, int> per_activity, link_numbers;
  for (const auto& [rowid, row] : links) {
    ++per_activity[row.at("activityid")];
    ++link_numbers[row.at("linkid")];
  }
  EXPECT_FALSE(per_activity.empty());
  for (const auto& [activity, count] : per_activity) EXPECT_EQ(count, 1) << "activity " << activity;
  for (const auto& [number, count] : link_numbers) EXPECT_EQ(count, 1) << "link number " << number;
  // Nothing of the runs' selections is left in the tag file.
  EXPECT_TRUE(store.Dump("TAGFILE_").empty());
}

TEST(Workstations, EveryKindPrintedAtOnceOnTheDatabaseFileIsStampedAndRecordedOnce) {
  Store store("");
  store.Build();
  WorkstationsAtOnce(store);
}

TEST(Workstations, EveryKindPrintedAtOnceOnTheServerIsStampedAndRecordedOnce) {
  TV_NEED_CLUSTER();
  Store store(Cluster::FreshDatabase("workstations"));
  store.Build();
  WorkstationsAtOnce(store);
}

}  // namespace workstations
}  // namespace tv::data::pg
