// What a document run writes into the records it stamps, read back row by
// row and column by column on the database file and on the server: only the
// stamp's own fields of the documents written change. What other clients of
// the shared database wrote (a text longer than the field, letters outside
// the record's code page) survives the stamp, and what a run changes in its
// buffers for its pages (an image's path) is never saved.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/data/pg/connection.h"
#include "tests/platform/data/pg/cluster.h"
#include "tests/platform/data/pg/demo_store.h"
#include "tests/support/demo_data.h"
#include "tests/support/run_host.h"

namespace tv::data::pg {
namespace {

using testing::Cluster;
using testing::Rows;
using testing::Store;

// "row id.column" of every value that differs.
std::set<std::string> Changed(const Rows& before, const Rows& after) {
  std::set<std::string> out;
  for (const auto& [id, row] : after) {
    auto was = before.find(id);
    if (was == before.end()) {
      out.insert(id + ".<new row>");
      continue;
    }
    for (const auto& [col, value] : row) {
      auto old = was->second.find(col);
      if (old == was->second.end() || old->second != value) out.insert(id + "." + col);
    }
  }
  for (const auto& [id, row] : before)
    if (!after.count(id)) out.insert(id + ".<deleted>");
  return out;
}

// The row id of the record whose `field` is `value`.
std::string RowOf(const Rows& rows, const std::string& field, const std::string& value) {
  for (const auto& [id, row] : rows)
    if (auto v = row.find(field); v != row.end() && v->second == value) return id;
  return "?";
}

struct DocumentRun {
  const char* what;
  const char* table;
  const char* id_field;
  std::vector<std::string> ids;    // the documents the run writes and stamps
  std::vector<std::string> stamp;  // the stamp's columns
  std::vector<std::string> args;   // the host's arguments after the data folder and database
};

const std::string kLong = "Reference written by another client, longer than the field holds";
const std::string kForeign = "Faltblätter für Café Ødegård – Łódź";

const DocumentRun kRuns[] = {
    {"detailed quotation, PDF",
     "QUOTES",
     "quoteid",
     {"1"},
     {"printed", "printeddate", "printedtime", "printedby"},
     {"--current", "QUOTES=1", "--request", "OUTPUTTO=PDF;SETPRINTED=1;OVERWRITE=1", "run",
      "PDFDetailedQuotes", "@request", "0", "Origination", "0", "0", "x"}},
    {"detailed quotations, printed",
     "QUOTES",
     "quoteid",
     {"1", "2"},
     {"printed", "printeddate", "printedtime", "printedby"},
     {"--company", "0", "--tag", "3=1,2", "--request", "OUTPUTTO=PDF;SETPRINTED=1;OVERWRITE=1", "run",
      "PrintDetailedQuotes", "@request", "0", "", "0", "0", ""}},
    {"acknowledgement, PDF",
     "ORDERS",
     "orderid",
     {"5001"},
     {"ackprinted"},
     {"--current", "ORDERS=5001", "--request", "OUTPUTTO=PDF;OVERWRITE=1", "run", "PDFAcknowledgements",
      "@request"}},
    {"acknowledgements, printed",
     "ORDERS",
     "orderid",
     {"5001", "5009"},
     {"ackprinted"},
     {"--company", "0", "--tag", "4=5001,5009", "--request", "OUTPUTTO=PDF;SETPRINTED=1;OVERWRITE=1", "run",
      "PrintAcknowledgements", "@request"}},
    {"delivery note, PDF",
     "HEADER",
     "headerid",
     {"7001"},
     {"printed", "printeddate", "printedtime", "printedby", "document"},
     {"--current", "HEADER=7001", "--request", "OUTPUTTO=PDF;SETPRINTED=1;OVERWRITE=1", "run",
      "PDFDeliveryNotes", "@request"}},
    {"delivery notes, printed",
     "HEADER",
     "headerid",
     {"7001", "7002"},
     {"printed", "printeddate", "printedtime", "printedby", "document"},
     {"--tag", "22=7001,7002", "--request", "OUTPUTTO=PDF;SETPRINTED=1;OVERWRITE=1", "run",
      "PrintDeliveryNotes", "@request"}},
};

// The tables a document run reads its records from; only its own file may change.
const char* const kTables[] = {"QUOTES", "ORDERS", "HEADER", "CLIENT", "CONTACT", "ITEMS"};

void StampsOnlyTheStamp(Store& store) {
  const std::string where = store.server() ? " on the server" : " on the database file";
  for (const auto& run : kRuns) {
    SCOPED_TRACE(std::string(run.what) + where);
    // Another client's texts on every document of the run, before it starts.
    for (const auto& id : run.ids)
      store.Exec(std::string("UPDATE ") + run.table + " SET Subref = '" + kLong + "', " +
                 (std::string(run.table) == "HEADER" ? "Description" : "Title") + " = '" + kForeign +
                 "' WHERE " + run.id_field + " = " + id);
    std::map<std::string, Rows> before;
    for (const char* t : kTables) before[t] = store.Dump(t);
    // Twice: a second run stamps over the first and must not grow anything.
    for (int pass = 0; pass < 2; ++pass) {
      auto r = store.Run(run.args);
      ASSERT_EQ(r.exit_code, 0) << r.err << r.out;
    }
    for (const char* t : kTables) {
      const Rows after = store.Dump(t);
      std::set<std::string> allowed;
      if (t == std::string(run.table))
        for (const auto& id : run.ids)
          for (const auto& col : run.stamp) allowed.insert(RowOf(after, run.id_field, id) + "." + col);
      for (const auto& change : Changed(before[t], after))
        EXPECT_TRUE(allowed.count(change)) << t << " row."
                                           << "column " << change << " changed";
      if (t != std::string(run.table)) continue;
      for (const auto& id : run.ids) {
        const auto& row = after.at(RowOf(after, run.id_field, id));
        EXPECT_EQ(row.at(run.stamp[0]), "1") << run.table << " " << id;
        EXPECT_EQ(row.at("subref"), kLong) << id;
        EXPECT_EQ(row.at(std::string(run.table) == "HEADER" ? "description" : "title"), kForeign) << id;
      }
    }
  }
}

TEST(StampRows, ADocumentRunChangesOnlyItsStampOnTheDatabaseFile) {
  Store store("");
  store.Build();
  StampsOnlyTheStamp(store);
}

TEST(StampRows, ADocumentRunChangesOnlyItsStampOnTheServer) {
  TV_NEED_CLUSTER();
  Store store(Cluster::FreshDatabase("stamp_rows"));
  store.Build();
  StampsOnlyTheStamp(store);
}

}  // namespace
}  // namespace tv::data::pg
