// Runs of many documents on the server print what the database file prints,
// byte for byte (the PDFs' creation dates aside), stamping them (across the
// stamps' batches of fifty on the file), while each document costs the run a few round
// trips to the server, not one a record it reads: its lines, attachments
// and the records it names are read for many documents at once.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "tests/platform/data/pg/cluster.h"
#include "tests/platform/data/pg/demo_store.h"
#include "tests/support/read_back.h"

namespace tv::data::pg {
namespace {

namespace fs = std::filesystem;
using testing::Cluster;
using testing::Store;

struct Kind {
  const char* what;
  const char* tag_set;
  const char* ids;  // the demo's documents of the kind that have lines (SQL on the database file)
  std::vector<std::string> run;
  bool one_pdf;  // the run's pages go to one PDF (--out)
  // Most round trips a document may add to a run: its lines, attachments,
  // look-ups and tab texts come for a window of documents at once (read
  // once a run, however many times the run goes through its documents),
  // and the tagged selection goes in together, and so do a transaction's
  // web tasks and its stamps, each with its own time; what is left is
  // mostly the window's reads themselves over the demo's few documents, and
  // the tag copy's read of the tagged documents; an invoice's payment link
  // goes in with the stamps (its runs measure 1.05, 0.4 and 0.29).
  double most_per_document;
  // Most bytes a document may add to what the run receives (0: not held):
  // the records a job ticket reads besides the job come with the fields
  // the ticket reads and prints, not whole (its run measures 1,824 bytes a
  // ticket; with whole records it received 11,200).
  double most_bytes_per_document = 0;
};

const Kind kKinds[] = {
    {"invoices",
     "8",
     "SELECT HeaderID FROM HEADER h WHERE Type IN ('SI', 'SC') AND EXISTS "
     "(SELECT 1 FROM ITEMS i WHERE i.HeaderID = h.HeaderID) ORDER BY HeaderID",
     {"PrintInvoices", "@request"},
     false,
     1.8},
    {"purchase orders",
     "33",
     "SELECT HeaderID FROM HEADER h WHERE Type = 'PO' AND EXISTS "
     "(SELECT 1 FROM ITEMS i WHERE i.HeaderID = h.HeaderID) ORDER BY HeaderID",
     {"PrintPOrders", "@request"},
     false,
     1.7},
    {"job tickets",
     "4",
     "SELECT OrderID FROM ORDERS ORDER BY OrderID",
     {"PrintJobSheets", "@request", "0", "0", "0", "0", "1", "0"},
     true,
     0.7,
     3000},
    // The kinds below measure, before their window reads were rows and
    // after: 7.3 and 1.4 a delivery note, 5.6 and none a proof note, 9.5
    // and none a change order, 16 and 1.5 a proposal, 3.3 and 0.8 an
    // acknowledgement, 5.7 and 1.8 a work sheet (its delivery points are
    // walked by a date, which no window asks ahead), 3.0 and 1.6 a
    // quotation.
    {"delivery notes",
     "22",
     "SELECT HeaderID FROM HEADER h WHERE Type = 'DN' AND EXISTS "
     "(SELECT 1 FROM ITEMS i WHERE i.HeaderID = h.HeaderID) ORDER BY HeaderID",
     {"PrintDeliveryNotes", "@request"},
     false,
     2.2},
    {"proof notes",
     "62",
     "SELECT HeaderID FROM HEADER h WHERE Type = 'PF' AND EXISTS "
     "(SELECT 1 FROM ITEMS i WHERE i.HeaderID = h.HeaderID) ORDER BY HeaderID",
     {"PrintProofNotes", "@request", "0"},
     false,
     1.0},
    {"change orders",
     "49",
     "SELECT HeaderID FROM HEADER h WHERE Type = 'CO' AND EXISTS "
     "(SELECT 1 FROM ITEMS i WHERE i.HeaderID = h.HeaderID) ORDER BY HeaderID",
     {"PrintChangeOrders", "@request"},
     false,
     1.5},
    {"proposals",
     "50",
     "SELECT HeaderID FROM HEADER h WHERE Type = 'PR' AND EXISTS "
     "(SELECT 1 FROM ITEMS i WHERE i.HeaderID = h.HeaderID) ORDER BY HeaderID",
     {"PrintProposals", "@request", "0", "", "0", ""},
     false,
     3.0},
    {"acknowledgements",
     "4",
     "SELECT OrderID FROM ORDERS ORDER BY OrderID",
     {"PrintAcknowledgements", "@request"},
     false,
     1.5},
    {"work sheets",
     "4",
     "SELECT OrderID FROM ORDERS ORDER BY OrderID",
     {"PrintWorkSheets", "@request", "", "0", "0", "0", "0", "1"},
     true,
     2.5},
    {"quotations",
     "3",
     "SELECT QuoteID FROM QUOTES ORDER BY QuoteID",
     {"PrintDetailedQuotes", "@request", "0", "", "0", "0", ""},
     false,
     2.2},
};

std::vector<std::string> Ids(const Store& file, const char* sql) {
  std::vector<std::string> ids;
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open((file.data() / "tolvan.db").c_str(), &db), SQLITE_OK);
  sqlite3_stmt* st = nullptr;
  EXPECT_EQ(sqlite3_prepare_v2(db, sql, -1, &st, nullptr), SQLITE_OK);
  while (sqlite3_step(st) == SQLITE_ROW)
    ids.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
  sqlite3_finalize(st);
  sqlite3_close(db);
  return ids;
}

std::string Joined(const std::vector<std::string>& ids, std::size_t n) {
  std::string out;
  for (std::size_t i = 0; i < n && i < ids.size(); ++i) out += (i ? "," : "") + ids[i];
  return out;
}

// The run's PDFs by their path under the data folder, creation dates aside.
std::map<std::string, std::string> Pdfs(const fs::path& data, const fs::path& one) {
  std::map<std::string, std::string> out;
  const std::regex created("/CreationDate\\(D:[0-9]+Z?\\)");
  std::vector<std::pair<std::string, fs::path>> files;
  if (fs::exists(data / "documents"))
    for (const auto& e : fs::recursive_directory_iterator(data / "documents"))
      if (e.is_regular_file() && e.path().extension() == ".pdf")
        files.emplace_back(fs::relative(e.path(), data).string(), e.path());
  if (fs::exists(one)) files.emplace_back("run.pdf", one);
  for (const auto& [name, path] : files)
    out[name] = std::regex_replace(tv::testing::Slurp(path), created, "");
  return out;
}

// The round trips the run's connections waited on and the bytes they
// received, from the lines each says on stderr as it closes ("... N
// exchanges, R rows, B bytes received").
std::pair<std::int64_t, std::int64_t> Said(const std::string& err) {
  std::pair<std::int64_t, std::int64_t> total;
  static const std::regex said(R"(server statistics: (\d+) exchanges, \d+ rows, (\d+) bytes)");
  for (auto it = std::sregex_iterator(err.begin(), err.end(), said); it != std::sregex_iterator(); ++it) {
    total.first += std::stoll((*it)[1].str());
    total.second += std::stoll((*it)[2].str());
  }
  return total;
}

struct Ran {
  std::map<std::string, std::string> pdfs;
  std::int64_t exchanges = 0;
  std::int64_t bytes = 0;
};

Ran RunKind(const Store& store, const Kind& kind, const std::string& ids, bool whole_records = false) {
  const fs::path out = store.data().parent_path() / "run.pdf";
  fs::remove_all(store.data() / "documents");
  fs::remove(out);
  std::vector<std::string> args{"--data", store.data().string()};
  if (store.server()) args.insert(args.end(), {"--database", store.url()});
  args.insert(args.end(), {"--company", "0", "--unattended", "--tag", std::string(kind.tag_set) + "=" + ids,
                           "--request", "OUTPUTTO=PDF;OVERWRITE=1;SETPRINTED=1", "run"});
  args.insert(args.end(), kind.run.begin(), kind.run.end());
  if (kind.one_pdf) args.insert(args.end(), {"--to", "pdf", "--out", out.string()});
  std::vector<std::string> env{"TOLVAN_SERVER_STATS=1"};
  if (whole_records) env.emplace_back("TOLVAN_WHOLE_RECORDS=1");
  const auto r = tv::testing::RunHost(args, env);
  EXPECT_EQ(r.exit_code, 0) << r.err << r.out;
  const auto [exchanges, bytes] = Said(r.err);
  return {Pdfs(store.data(), out), exchanges, bytes};
}

TEST(DocumentBatches, ManyDocumentsOnTheServerPrintAsOnTheFileAndCostAFewRoundTripsEach) {
  TV_NEED_CLUSTER();
  Store file("");
  file.Build();
  Store server(Cluster::FreshDatabase("document_batches"));
  server.Build();
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.what);
    const std::vector<std::string> ids = Ids(file, kind.ids);
    ASSERT_GT(ids.size(), 2u);
    const Ran on_file = RunKind(file, kind, Joined(ids, ids.size()));
    const Ran one = RunKind(server, kind, Joined(ids, 1));
    const Ran all = RunKind(server, kind, Joined(ids, ids.size()));
    ASSERT_FALSE(on_file.pdfs.empty());
    EXPECT_EQ(all.pdfs.size(), on_file.pdfs.size());
    for (const auto& [name, bytes] : on_file.pdfs) {
      const auto got = all.pdfs.find(name);
      ASSERT_NE(got, all.pdfs.end()) << name;
      EXPECT_TRUE(got->second == bytes) << name << " differs on the server";
    }
    ASSERT_GT(one.exchanges, 0);
    const double per_document =
        static_cast<double>(all.exchanges - one.exchanges) / static_cast<double>(ids.size() - 1);
    EXPECT_LE(per_document, kind.most_per_document) << all.exchanges << " round trips for " << ids.size()
                                                    << " documents, " << one.exchanges << " for one";
    if (kind.most_bytes_per_document > 0) {
      EXPECT_LE(static_cast<double>(all.bytes - one.bytes) / static_cast<double>(ids.size() - 1),
                kind.most_bytes_per_document)
          << all.bytes << " bytes for " << ids.size() << " documents, " << one.bytes << " for one";
    }
  }
}

// A run reads its documents' lines, attachments and the records they name
// ahead for many documents at once, and with only the fields the kind's code
// reads and its designs print, its tag copy and its printed attachments too:
// the same documents read whole cost the wire more by far, and print the
// same. (The demo's few documents leave much of a run's bytes to what every
// run reads: its designs, settings and the tables' checks.)
TEST(DocumentBatches, TheDocumentsReadAheadAreNarrowedAsTheRunReadsThem) {
  TV_NEED_CLUSTER();
  Store file("");
  file.Build();
  Store server(Cluster::FreshDatabase("document_batches_narrowed"));
  server.Build();
  // The most of the whole run's bytes the narrowed run may receive (its runs
  // measure 0.58 and 0.71: a read of every field is one read for all its
  // callers, which the memo answers once, as a narrowed read asked twice is).
  const std::map<std::string, double> most{{"invoices", 0.66}, {"purchase orders", 0.8}};
  for (const Kind& kind : kKinds) {
    const auto bound = most.find(kind.what);
    if (bound == most.end()) continue;
    SCOPED_TRACE(kind.what);
    const std::string ids = Joined(Ids(file, kind.ids), 1000);
    const Ran whole = RunKind(server, kind, ids, true);
    const Ran narrowed = RunKind(server, kind, ids);
    EXPECT_TRUE(narrowed.pdfs == whole.pdfs);
    ASSERT_GT(whole.bytes, 0);
    EXPECT_LE(static_cast<double>(narrowed.bytes), bound->second * static_cast<double>(whole.bytes))
        << narrowed.bytes << " bytes narrowed, " << whole.bytes << " whole";
  }
}

}  // namespace
}  // namespace tv::data::pg
