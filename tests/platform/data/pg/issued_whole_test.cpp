// Documents are issued whole or not at all, on the database file and on the
// server: a document whose record or lines cannot all be read, whose
// currency has no rate, or whose amounts its field or its design's picture
// cannot show is neither written, stamped nor mailed, and the run says which
// (exit 3). A sum its walk could not finish is never stored.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "tests/platform/data/pg/cluster.h"
#include "tests/platform/data/pg/demo_store.h"

namespace tv::data::pg {
namespace {

namespace fs = std::filesystem;
using testing::Cluster;
using testing::Store;

// Every file under the data folder's documents and outbox, by its path there.
std::set<std::string> Outputs(const Store& store) {
  std::set<std::string> out;
  for (const char* sub : {"documents", "outbox"}) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(store.data() / sub, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_regular_file()) out.insert(fs::relative(it->path(), store.data()).string());
  }
  return out;
}

std::string StampOf(const Store& store, const std::string& table, const std::string& id_field,
                    const std::string& id) {
  for (const auto& [rowid, row] : store.Dump(table))
    if (row.at(id_field) == id) return row.at("printed");
  return "?";
}

struct Refused {
  const char* what;
  // What another client wrote first: in the file's stored units (a rate of
  // 1.5 is 1500000, an amount of 9.99 is 999), and on the server in its own
  // (empty: the server's columns refuse such a value, so the case is the
  // file's alone).
  std::string file_sql, server_sql;
  const char* table;  // the document's, and its id
  const char* id_field;
  const char* id;
  std::vector<std::string> args;  // the host's arguments after the data folder and database
  const char* said;               // on standard error
};

const std::string kMailed = "OUTPUTTO=EMAIL;OVERWRITE=1;SETPRINTED=1";
const std::string kPdf = "OUTPUTTO=PDF;OVERWRITE=1;SETPRINTED=1";

const Refused kRefused[] = {
    {"an invoice line that cannot be read",
     "UPDATE ITEMS SET Net = 999999999999999 WHERE ItemID = 10102",
     "",
     "HEADER",
     "headerid",
     "101",
     {"--current", "HEADER=101", "--request", kMailed, "run", "PDFInvoices", "@request", "0"},
     "invoice 1234 is not issued: its lines could not all be read (ITEMS: record"},
    {"a tagged invoice that cannot be read",
     "UPDATE HEADER SET Net = 9999999999999999 WHERE HeaderID = 102",
     "",
     "HEADER",
     "headerid",
     "101",
     {"--tag", "8=101,102,107", "--request", kPdf, "run", "PrintInvoices", "@request"},
     "document 102 cannot be read"},
    {"an invoice at a rate below zero",
     "UPDATE HEADER SET Currency = 'USD', CurrencyRate = -1000000 WHERE HeaderID = 101",
     "UPDATE header SET currency = 'USD', currencyrate = -1 WHERE headerid = 101",
     "HEADER",
     "headerid",
     "101",
     {"--current", "HEADER=101", "--request", kMailed, "run", "PDFInvoices", "@request", "0"},
     "has no exchange rate"},
    {"an invoice amount wider than its design shows",
     "UPDATE HEADER SET CurrencyRate = 1500000, Currency = 'USD', Net = 99999999999, Total = 99999999999 "
     "WHERE HeaderID = 101",
     "UPDATE header SET currencyrate = 1.5, currency = 'USD', net = 999999999.99, total = 999999999.99 "
     "WHERE headerid = 101",
     "HEADER",
     "headerid",
     "101",
     {"--current", "HEADER=101", "--request", kMailed, "run", "PDFInvoices", "@request", "0"},
     "invoice 1234 is not issued: an amount is wider than its design shows (HDR:Total "},
    {"a summary quotation without a rate",
     "UPDATE QUOTES SET Currency = 'EUR', CurrencyRate = 0 WHERE QuoteID = 20001",
     "UPDATE quotes SET currency = 'EUR', currencyrate = 0 WHERE quoteid = 20001",
     "QUOTES",
     "quoteid",
     "20001",
     {"--current", "QUOTES=20001", "--request", kPdf, "run", "PDFSummaryQuotes", "@request", "0", "", "0",
      "0", ""},
     "estimate 2101A is not issued: its currency EUR has no exchange rate"},
    {"a summary quotation at a rate below zero",
     "UPDATE QUOTES SET Currency = 'EUR', CurrencyRate = -2000000 WHERE QuoteID = 20001",
     "UPDATE quotes SET currency = 'EUR', currencyrate = -2 WHERE quoteid = 20001",
     "QUOTES",
     "quoteid",
     "20001",
     {"--current", "QUOTES=20001", "--request", kPdf, "run", "PDFSummaryQuotes", "@request", "0", "", "0",
      "0", ""},
     "estimate 2101A is not issued: its currency EUR has no exchange rate"},
    {"a detailed quotation whose converted prices overflow",
     "UPDATE QUOTES SET Currency = 'EUR', CurrencyRate = 999999999999999 WHERE QuoteID = 2",
     "UPDATE quotes SET currency = 'EUR', currencyrate = 999999999.999999 WHERE quoteid = 2",
     "QUOTES",
     "quoteid",
     "2",
     {"--current", "QUOTES=2", "--request", kPdf, "run", "PDFDetailedQuotes", "@request", "0", "Origination",
      "0", "0", "x"},
     "estimate 1002 is not issued: QTE:"},
};

void NothingIssued(bool server, const std::string& where) {
  for (const auto& c : kRefused) {
    SCOPED_TRACE(std::string(c.what) + where);
    if (server && c.server_sql.empty()) continue;
    Store fresh(server ? Cluster::FreshDatabase("issued_whole") : std::string());
    fresh.Build();
    fresh.Exec(server ? c.server_sql : c.file_sql);
    const auto before = Outputs(fresh);
    const auto r = fresh.Run(c.args);
    EXPECT_EQ(r.exit_code, 3) << r.err << r.out;
    // The document's own line leads, not the loader's.
    const std::string lead = r.err.substr(0, r.err.find('\n'));
    EXPECT_NE(lead.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(lead.find("Invalid Field Value"), std::string::npos) << r.err;
    EXPECT_EQ(Outputs(fresh), before);
    EXPECT_EQ(StampOf(fresh, c.table, c.id_field, c.id), "0");
  }
}

TEST(IssuedWhole, ADocumentThatCannotBeShownRightIsNotIssuedOnTheDatabaseFile) {
  NothingIssued(false, " on the database file");
}

TEST(IssuedWhole, ADocumentThatCannotBeShownRightIsNotIssuedOnTheServer) {
  TV_NEED_CLUSTER();
  NothingIssued(true, " on the server");
}

// The client report's turnover over a year whose sales include one that
// cannot be read: nothing is written, and the run fails saying why.
// (The server's columns refuse such a value: the database file's case.)
TEST(IssuedWhole, ATurnoverWithAnUnreadableSaleIsNotWritten) {
  Store store("");
  store.Build();
  store.Exec("UPDATE HEADER SET Net = 99999999999999999 WHERE HeaderID = 104");
  const auto before = store.Dump("CLIENT");
  const fs::path script = store.data().parent_path() / "turnover.script";
  std::ofstream(script) << "window *\ncheck LOC:CalcTurnover\ntype LOC:Starting 01/01/2025\n"
                           "type LOC:Ending 31/12/2025\npress \"&Print\"\n";
  const auto r = store.Run({"--script", script.string(), "run", "PrintClientReport", "--to", "text", "--out",
                            (store.data().parent_path() / "c.txt").string()});
  EXPECT_EQ(r.exit_code, 3) << r.err << r.out;
  EXPECT_NE(r.err.find("HDR:Net"), std::string::npos) << r.err;
  EXPECT_EQ(store.Dump("CLIENT"), before);
}

// Another session holds the invoice's row: the stamp waits as long as it
// would for a lock on the database file, then the run fails saying which
// document is written but not stamped.
TEST(IssuedWhole, AStampWaitsForAnotherSessionsLockOnlySoLong) {
  TV_NEED_CLUSTER();
  const std::string url = Cluster::FreshDatabase("issued_locked");
  Store store(url);
  store.Build();
  Status st;
  auto other = Connection::Open(url, st);
  ASSERT_TRUE(other) << st.message;
  ASSERT_TRUE(other->Exec("BEGIN").ok());
  ASSERT_TRUE(other->Exec("SELECT * FROM header WHERE headerid = 101 FOR UPDATE").ok());
  const auto r =
      store.Run({"--current", "HEADER=101", "--request", kPdf, "run", "PDFInvoices", "@request", "0"});
  other->Exec("ROLLBACK");
  EXPECT_EQ(r.exit_code, 3) << r.err << r.out;
  EXPECT_NE(r.err.find("1234.pdf"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("not stamped"), std::string::npos) << r.err;
  EXPECT_EQ(StampOf(store, "HEADER", "headerid", "101"), "0");
}

// The commit of the stamp fails after the mail went: the message stays in
// the outbox, the invoice is not stamped, and the run's one line names it,
// says its message went out and why the stamp is not there. The database
// file's commit outgrows a size limit (a trigger adds a large row to the
// stamps' transaction, written only at its commit); the server refuses the
// commit of the stamps' transaction by a check it defers to the commit. The
// run's stamps go in one transaction on either, and either says so alike.
void CommitFailsAfterTheMail(bool server) {
  Store store(server ? Cluster::FreshDatabase("commit_after_mail") : std::string());
  store.Build();
  if (server) {
    store.Exec(
        "CREATE FUNCTION books_closed() RETURNS trigger LANGUAGE plpgsql AS "
        "$$ BEGIN RAISE EXCEPTION 'the books are closed'; END $$");
    store.Exec(
        "CREATE CONSTRAINT TRIGGER books_closed AFTER UPDATE OF printed ON header "
        "DEFERRABLE INITIALLY DEFERRED FOR EACH ROW EXECUTE FUNCTION books_closed()");
  } else {
    store.Exec("CREATE TABLE bulk (b BLOB)");
    store.Exec(
        "CREATE TRIGGER stamp_bulk AFTER UPDATE OF Printed ON HEADER "
        "BEGIN INSERT INTO bulk VALUES (randomblob(1200000)); END");
  }
  const auto before = Outputs(store);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  if (!server) {
    rlimit small = saved;
    small.rlim_cur = 1 << 20;  // room for the pages, the PDF and the message, not for the commit
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  }
  const auto r =
      store.Run({"--current", "HEADER=101", "--request", kMailed, "run", "PDFInvoices", "@request", "0"});
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &saved), 0);
  EXPECT_EQ(r.exit_code, 3) << r.err << r.out;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_EQ(r.err.rfind("tolvan: PDFInvoices: 1234.pdf: its message went out, but it is not stamped (the "
                        "changes could not be committed: ",
                        0),
            0u)
      << r.err;
  EXPECT_NE(r.err.find(server ? "the books are closed" : (store.data() / "tolvan.db").string()),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("1 written document is not stamped: " +
                       (store.data() / "documents" / "invoices" / "1234.pdf").string()),
            std::string::npos)
      << r.err;
  std::set<std::string> sent;
  for (const auto& f : Outputs(store))
    if (!before.count(f) && f.rfind("outbox/", 0) == 0 && f.ends_with(".eml")) sent.insert(f);
  EXPECT_EQ(sent.size(), 1u);
  EXPECT_EQ(StampOf(store, "HEADER", "headerid", "101"), "0");
}

TEST(IssuedWhole, ACommitThatFailsAfterTheMailNamesTheSentDocumentOnTheDatabaseFile) {
  CommitFailsAfterTheMail(false);
}

TEST(IssuedWhole, ACommitThatFailsAfterTheMailNamesTheSentDocumentOnTheServer) {
  TV_NEED_CLUSTER();
  CommitFailsAfterTheMail(true);
}

// An invoice's payment link goes in with the run's other writes of its
// record, after its PDF: one whose record is gone by then (another user's
// delete; here a rule of the shop's that lets no link be written) is not
// stored, and the run says so with the invoice's PDF, which stays in place.
TEST(IssuedWhole, APaymentLinkThatFindsItsRecordGoneIsSaid) {
  TV_NEED_CLUSTER();
  Store store(Cluster::FreshDatabase("link_record_gone"));
  store.Build();
  store.Exec(
      "CREATE FUNCTION no_links() RETURNS trigger LANGUAGE plpgsql AS "
      "$$ BEGIN IF NEW.externalurl <> OLD.externalurl THEN RETURN NULL; END IF; RETURN NEW; END $$");
  store.Exec("CREATE TRIGGER no_links BEFORE UPDATE ON header FOR EACH ROW EXECUTE FUNCTION no_links()");
  const auto r = store.Run({"--unattended", "--tag", "8=101", "--request",
                            "OUTPUTTO=PDF;OVERWRITE=1;SETPRINTED=0", "run", "PrintInvoices", "@request"});
  EXPECT_EQ(r.exit_code, 3) << r.err << r.out;
  EXPECT_NE(r.err.find("PrintInvoices: 1234.pdf: its payment link is not stored (HEADER: the record was "
                       "deleted by another user)"),
            std::string::npos)
      << r.err;
  EXPECT_TRUE(fs::exists(store.data() / "documents" / "invoices" / "1234.pdf"));
  for (const auto& [rowid, row] : store.Dump("HEADER")) {
    if (row.at("headerid") == "101") {
      EXPECT_EQ(row.at("externalurl"), "");
    }
  }
}

}  // namespace
}  // namespace tv::data::pg
