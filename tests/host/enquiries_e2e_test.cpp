// The invoice, delivery and labour enquiries run through the host on the
// demo data; their counts and sums are what sqlite3 finds in the same
// database, and company 2's rows never show for company 1.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/demo_data.h"
#include "tests/support/read_back.h"
#include "tests/support/run_host.h"

namespace {

namespace fs = std::filesystem;
using tv::testing::Count;
using tv::testing::Has;
using tv::testing::PdfText;
using tv::testing::RunHost;
using tv::testing::Slurp;

using tv::testing::Squeezed;

using tv::testing::Money;

class EnquiriesThroughHost : public tv::testing::DemoSuiteTest {
 protected:
  static std::vector<long long> Row(const std::string& sql) { return tv::testing::SqliteRow(Data(), sql); }

  struct Result {
    int rc;
    std::string out, err, text;
  };
  // Interactive: the April range typed, then the steps; the pages to a PDF.
  Result Interactive(const std::string& procedure, const std::string& steps,
                     const std::string& company = "1") {
    const fs::path script = Dir() / "s";
    const fs::path pdf = Dir() / "o.pdf";
    std::ofstream(script) << "type LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\n" << steps;
    std::error_code ec;
    fs::remove(pdf, ec);
    std::vector<std::string> args{"--data", Data().string(), "--company", company, "run", procedure};
    // The enquiries without parameters take no argument.
    if (procedure.find("Enquiry") != std::string::npos && procedure != "PrintLabourEnquiry" &&
        procedure != "PrintMaterialEnquiry" && procedure != "PrintOutworkEnquiry" &&
        procedure != "PrintPOEnquiry")
      args.emplace_back("");
    args.insert(args.end(), {"--script", script.string(), "--to", "pdf", "--out", pdf.string()});
    auto r = RunHost(args);
    return {r.exit_code, r.out, r.err, fs::exists(pdf) ? Squeezed(PdfText(pdf)) : std::string()};
  }
  Result Unattended(const std::string& procedure, const std::string& request) {
    auto r = RunHost({"--data", Data().string(), "run", procedure, "@request", "--request",
                      "AUTOMATED=1;DESCRIPTION=Enquiry;STARTING=2025-04-01;ENDING=2025-04-30;" + request});
    std::string text;
    if (r.out.size() > 1) text = Squeezed(PdfText(r.out.substr(0, r.out.size() - 1)));
    return {r.exit_code, r.out, r.err, text};
  }
};

const char* kInvoiceLines =
    "FROM ITEMS WHERE Type = 'SI' AND Export = 1 AND Date BETWEEN '2025-04-01' AND '2025-04-30' "
    "AND CompanyNo IN (0, 1)";

TEST_F(EnquiriesThroughHost, InvoiceLinesAndTotalsAgreeWithSqlite) {
  const auto sums = Row(std::string("SELECT COUNT(*), SUM(Net), SUM(Tax), SUM(Total) ") + kInvoiceLines);
  ASSERT_EQ(sums.size(), 4u);
  const std::string totals = "Invoices: " + std::to_string(sums[0]) + " " + Money(sums[1]) + " " +
                             Money(sums[2]) + " " + Money(sums[3]);
  for (bool unattended : {false, true}) {
    SCOPED_TRACE(unattended ? "unattended" : "interactive");
    auto r = unattended ? Unattended("PrintInvoiceEnquiry", "") : Interactive("PrintInvoiceEnquiry", "");
    ASSERT_EQ(r.rc, 0) << r.err;
    // The run is one group: its total always prints; the report total
    // under it, with the same figures, only for a user at the window.
    EXPECT_EQ(Count(r.text, totals), unattended ? 1 : 2) << r.text;
    EXPECT_EQ(Count(r.text, "Invoices:"), unattended ? 1 : 2) << r.text;
    EXPECT_FALSE(Has(r.text, "RIVERSIDE ONLY"));
    EXPECT_FALSE(Has(r.text, "not exported"));
  }
  // The client identifier and one client.
  auto r = Interactive("PrintInvoiceEnquiry", "pick LOC:ClientIdentifier 3\ntype LOC:Client CAFE\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(Has(r.text, "CAFE - Caf\xC3\xA9 Lumi\xC3\xA8re")) << r.text;
  EXPECT_FALSE(Has(r.text, "Acme")) << r.text;
  const auto cafe = Row(std::string("SELECT COUNT(*), SUM(Total) ") + kInvoiceLines + " AND ClientID = 3");
  ASSERT_EQ(cafe.size(), 2u);
  EXPECT_TRUE(Has(r.text, "Invoices: " + std::to_string(cafe[0]))) << r.text;
  EXPECT_TRUE(Has(r.text, Money(cafe[1]))) << r.text;
}

TEST_F(EnquiriesThroughHost, DeliveriesGroupByClientWithCountsAndValues) {
  const std::string lines =
      "FROM ITEMS JOIN HEADER ON HEADER.HeaderID = ITEMS.HeaderID WHERE ITEMS.Type = 'DN' AND ITEMS.Date "
      "BETWEEN '2025-04-01' AND '2025-04-30' AND ITEMS.CompanyNo IN (0, 1)";
  const auto all = Row("SELECT COUNT(*), SUM(ITEMS.Net) " + lines);
  const auto acme = Row("SELECT COUNT(*), SUM(ITEMS.Net) " + lines + " AND HEADER.Code = 'ACME'");
  ASSERT_EQ(all.size(), 2u);
  ASSERT_EQ(acme.size(), 2u);
  auto r = Interactive("PrintDeliveryEnquiry", "press Print\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(Count(r.text, "Records:"), 3) << r.text;  // two clients and the total
  EXPECT_TRUE(Has(r.text, "Records: " + std::to_string(acme[0]) + " " + Money(acme[1]))) << r.text;
  EXPECT_TRUE(Has(r.text, "Records: " + std::to_string(all[0]) + " " + Money(all[1]))) << r.text;
  EXPECT_FALSE(Has(r.text, "RIVERSIDE ONLY"));

  // One job only.
  r = Interactive("PrintDeliveryEnquiry", "type LOC:JobRef 1004\npress Print\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(Has(r.text, "Summer posters")) << r.text;
  EXPECT_FALSE(Has(r.text, "Spring catalogue")) << r.text;

  // Unattended for one client: a filter of the run; for a client with no
  // deliveries: nothing written, no path, answer 2.
  r = Unattended("PrintDeliveryEnquiry", "CLIENT_FILTER=DUNE");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(Has(r.text, "Summer posters")) << r.text;
  EXPECT_FALSE(Has(r.text, "Spring catalogue")) << r.text;
  EXPECT_TRUE(r.out.find("/reports/deliveries/deliveryenquiry_") != std::string::npos) << r.out;
  r = Unattended("PrintDeliveryEnquiry", "CLIENT_FILTER=CAFE");
  EXPECT_EQ(r.rc, 2) << r.err;
  EXPECT_EQ(r.out, "");
}

// Clients tagged in set 1, through the "&Clients" button or earlier in the
// process, narrow the deliveries to their lines; no tag lists every client.
TEST_F(EnquiriesThroughHost, DeliveriesOfTaggedClientsOnly) {
  const std::string lines =
      "FROM ITEMS JOIN HEADER ON HEADER.HeaderID = ITEMS.HeaderID JOIN CLIENT ON CLIENT.ClientID = "
      "ITEMS.ClientID "
      "WHERE ITEMS.Type = 'DN' AND ITEMS.Date BETWEEN '2025-04-01' AND '2025-04-30' AND ITEMS.CompanyNo IN "
      "(0, 1)";
  struct Case {
    std::vector<std::string> tags;  // host options that tag before the call
    const char* steps;
    const char* where;
    const char* shown;
    const char* hidden;
  };
  const Case cases[] = {
      {{"--tag", "1=1"}, "", "CLIENT.Code = 'ACME'", "Spring catalogue", "Summer posters"},
      {{},
       "press \"&Clients\"\nchoose SELECTCLIENT \"tag DUNE\"\n",
       "CLIENT.Code = 'DUNE'",
       "Summer posters",
       "Spring catalogue"},
      {{}, "press \"&Clients\"\nchoose SELECTCLIENT \"tag ACME,DUNE\"\n", "1", "Summer posters", ""},
      {{}, "", "1", "Spring catalogue", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    const auto f = Row(std::string("SELECT COUNT(*), SUM(ITEMS.Net) ") + lines + " AND " + c.where);
    ASSERT_EQ(f.size(), 2u);
    const fs::path script = Dir() / "s";
    const fs::path pdf = Dir() / "o.pdf";
    std::ofstream(script) << "type LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\n"
                          << c.steps << "press Print\n";
    std::error_code ec;
    fs::remove(pdf, ec);
    std::vector<std::string> args{"--data", Data().string()};
    args.insert(args.end(), c.tags.begin(), c.tags.end());
    args.insert(args.end(), {"run", "PrintDeliveryEnquiry", "", "--script", script.string(), "--to", "pdf",
                             "--out", pdf.string()});
    auto r = RunHost(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string text = Squeezed(PdfText(pdf));
    EXPECT_TRUE(Has(text, "Records: " + std::to_string(f[0]) + " " + Money(f[1]))) << text;
    EXPECT_TRUE(Has(text, c.shown)) << text;
    if (*c.hidden) {
      EXPECT_FALSE(Has(text, c.hidden)) << text;
    }
  }
}

// The job and delivery enquiries list up to today unless told otherwise:
// the range's end starts as today, not as the month's last day.
TEST_F(EnquiriesThroughHost, JobAndDeliveryRangesEndTodayByDefault) {
  const std::time_t now = std::time(nullptr);
  char today[16];
  std::strftime(today, sizeof today, "%d/%m/%Y", std::localtime(&now));
  for (const char* procedure : {"PrintDeliveryEnquiry", "PrintOrderEnquiry"}) {
    SCOPED_TRACE(procedure);
    const fs::path script = Dir() / "s";
    const fs::path pdf = Dir() / "o.pdf";
    std::ofstream(script) << "type LOC:Starting 01/01/2025\npress Print\n";
    std::error_code ec;
    fs::remove(pdf, ec);
    auto r = RunHost({"--data", Data().string(), "run", procedure, "", "--script", script.string(), "--to",
                      "pdf", "--out", pdf.string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string text = Squeezed(PdfText(pdf));
    EXPECT_TRUE(Has(text, std::string("Ending: ") + today)) << text;
  }
}

// An interactive run of an enquiry that can run unattended answers the
// name such a run would generate, and writes nothing there; a caller that
// names the file gets a blank answer.
TEST_F(EnquiriesThroughHost, InteractiveRunsAnswerTheGeneratedName) {
  const std::pair<const char*, const char*> cases[] = {
      {"PrintOrderEnquiry", "/reports/orders/orderenquiry_"},
      {"PrintInvoiceEnquiry", "/reports/invoices/invoiceenquiry_"},
      {"PrintDeliveryEnquiry", "/reports/deliveries/deliveryenquiry_"}};
  for (const auto& [procedure, stem] : cases) {
    SCOPED_TRACE(procedure);
    for (const bool named : {false, true}) {
      const fs::path script = Dir() / "s";
      std::ofstream(script) << "type LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\npress Print\n";
      std::vector<std::string> args{"--data",
                                    Data().string(),
                                    "run",
                                    procedure,
                                    "@request",
                                    "--script",
                                    script.string(),
                                    "--to",
                                    "pdf",
                                    "--out",
                                    (Dir() / "o.pdf").string()};
      if (named) args.insert(args.end(), {"--request", "FILENAME=mine.pdf"});
      auto r = RunHost(args);
      ASSERT_EQ(r.exit_code, 0) << r.err;
      if (named) {
        EXPECT_EQ(r.out, "");
        continue;
      }
      ASSERT_TRUE(Has(r.out, stem)) << r.out;
      EXPECT_TRUE(r.out.ends_with(".pdf\n")) << r.out;
      EXPECT_FALSE(fs::exists(r.out.substr(0, r.out.size() - 1))) << r.out;
    }
  }
}

TEST_F(EnquiriesThroughHost, LabourEntriesSortGroupAndTotalAsSqliteDoes) {
  const std::string entries =
      "FROM ENTRIES WHERE Type = 'L' AND Extra = 0 AND Date BETWEEN '2025-04-01' AND '2025-04-30' "
      "AND CompanyNo IN (0, 1)";
  // Hours are kept in millionths, money in hundredths.
  const auto all = Row("SELECT COUNT(*), SUM(StandardQty) / 10000, SUM(Cost) " + entries);
  ASSERT_EQ(all.size(), 3u);
  struct Case {
    const char* steps;
    const char* where;  // a group whose footer is checked
    int footers;        // group totals lines and the grand total
  };
  const Case cases[] = {
      {"", "Code = 'SM74'", 5},                        // by code
      {"pick LOC:SortBy 2\n", "Operator = 'EST'", 3},  // by operator
      {"pick LOC:SortBy 13\n", "Method = 'TS'", 3},    // by method
      {"check LOC:Subtotal 0\n", "1", 1},              // no groups
      {"pick LOC:Method 2\n", "Method = 'VIZ'", 3},    // VIZ only, by code
      {"type LOC:Operator OPR\n", "Operator = 'OPR'", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    auto r = Interactive("PrintLabourEnquiry", std::string(c.steps) + "press Print\n");
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(Count(r.text, "Total:"), c.footers) << r.text;
    const auto group =
        Row("SELECT COUNT(*), SUM(StandardQty) / 10000, SUM(Cost) " + entries + " AND " + c.where);
    ASSERT_EQ(group.size(), 3u);
    EXPECT_TRUE(Has(r.text, Money(group[1], false))) << r.text;
    EXPECT_TRUE(Has(r.text, Money(group[2]))) << r.text;
    EXPECT_FALSE(Has(r.text, "RIVERSIDE ONLY"));
    EXPECT_FALSE(Has(r.text, "not listed"));
  }
  // The grand total of the unfiltered run.
  auto r = Interactive("PrintLabourEnquiry", "press Print\n");
  EXPECT_TRUE(Has(r.text, Money(all[1], false) + " ")) << r.text;
  EXPECT_TRUE(Has(r.text, Money(all[2]))) << r.text;
  // The hours follow "Hours:", then the standard and overtime hours under
  // their columns.
  const auto hours =
      Row("SELECT CAST(ROUND(SUM(Quantity) / 10000.0) AS INTEGER), CAST(ROUND(SUM(StandardQty) / 10000.0) AS "
          "INTEGER), CAST(ROUND(SUM(OvertimeQty) / 10000.0) AS INTEGER) " +
          entries);
  ASSERT_EQ(hours.size(), 3u);
  EXPECT_NE(hours[0], hours[1]);
  EXPECT_TRUE(Has(r.text, "Total: Hours: " + Money(hours[0], false) + " " + Money(hours[1], false) + " " +
                              Money(hours[2], false)))
      << r.text;
  // Tagged labour items: only theirs.
  r = Interactive("PrintLabourEnquiry",
                  "press \"&Labour\"\nchoose SELECTTABLEITEM \"tag 1 2\"\npress Print\n");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(Has(r.text, "PDF proof")) << r.text;
  EXPECT_FALSE(Has(r.text, "Guillotine")) << r.text;
  // A method typed with a quote is a value: nothing matches it.
  r = Interactive("PrintLabourEnquiry", "type LOC:Method \"TS' OR 'a'='a\"\npress Print\n");
  EXPECT_EQ(r.rc, 2) << r.text;
}

// Groups by the job's client: each group's header is the client of its own
// entries' jobs, read from the job joined to each entry in turn, and its
// footer sums that client's entries.
TEST_F(EnquiriesThroughHost, LabourClientGroupsShowTheirOwnJobsClient) {
  const std::string entries =
      "FROM ENTRIES e JOIN ORDERS o ON o.OrderID = e.OrderID WHERE e.Type = 'L' AND e.Extra = 0 "
      "AND e.Date BETWEEN '2025-04-01' AND '2025-04-30' AND e.CompanyNo IN (0, 1)";
  for (const char* sort : {"11", "12"}) {
    SCOPED_TRACE(sort);
    const auto codes = tv::testing::SqliteColumn(
        Data(), "SELECT o.Code " + entries + " GROUP BY o.Code ORDER BY UPPER(MIN(" +
                    (std::string(sort) == "11" ? "o.Code" : "o.Name") + "))");
    ASSERT_GE(codes.size(), 2u);
    auto r = Interactive("PrintLabourEnquiry", std::string("pick LOC:SortBy ") + sort + "\npress Print\n");
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(Count(r.text, "Total:"), static_cast<int>(codes.size()) + 1) << r.text;
    std::size_t last = 0;
    for (const auto& code : codes) {
      const auto name = tv::testing::SqliteColumn(
          Data(), "SELECT DISTINCT o.Name " + entries + " AND o.Code = '" + code + "'");
      ASSERT_EQ(name.size(), 1u) << code;
      const std::string header = std::string(sort) == "11" ? code + " - " + name[0] : name[0];
      const auto at = r.text.find(header, last);
      ASSERT_NE(at, std::string::npos) << header << "\n" << r.text;
      last = at + header.size();
      // The footer after the header sums this client's entries only.
      const auto cost = Row("SELECT SUM(e.Cost) " + entries + " AND o.Code = '" + code + "'");
      ASSERT_EQ(cost.size(), 1u);
      const auto footer = r.text.find("Total:", last);
      ASSERT_NE(footer, std::string::npos);
      EXPECT_NE(r.text.substr(footer, 200).find(Money(cost[0])), std::string::npos) << header << "\n"
                                                                                    << r.text;
    }
  }
}

// The material and the outwork enquiry: one table, two kinds of entry.
TEST_F(EnquiriesThroughHost, MaterialAndOutworkEntriesGroupAndTotalAsSqliteDoes) {
  struct Case {
    const char* procedure;
    const char* type;
    const char* steps;
    const char* where;  // the entries the run lists
    int groups;         // group footers; the total follows only with subtotals
    const char* shown;
    const char* hidden;
  };
  const Case cases[] = {
      {"PrintMaterialEnquiry", "M", "", "1", 2, "Silk 170gsm", ""},
      {"PrintMaterialEnquiry", "M", "pick LOC:SortBy 2\n", "1", 2, "Paper Company Ltd", ""},
      {"PrintMaterialEnquiry", "M", "check LOC:FSCOnly 1\n", "MaterialID = 13002", 1, "FSC board",
       "Silk 170gsm"},
      {"PrintMaterialEnquiry", "M", "type LOC:Supplier PAPERCO\n", "Supplier = 'PAPERCO'", 1, "Silk 170gsm",
       "FSC board"},
      {"PrintMaterialEnquiry", "M", "check LOC:Subtotal 0\n", "1", 0, "Silk 170gsm", ""},
      {"PrintOutworkEnquiry", "O", "", "1", 2, "Foil blocking", ""},
      {"PrintOutworkEnquiry", "O", "pick LOC:SortBy 2\n", "1", 2, "Ink Works", ""},
      {"PrintOutworkEnquiry", "O", "type LOC:Operator EST\n", "Operator = 'EST'", 1, "Outwork lamination",
       "Foil blocking"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.procedure) + " " + c.steps);
    const std::string entries = std::string("FROM ENTRIES WHERE Type = '") + c.type +
                                "' AND Extra = 0 AND Date BETWEEN '2025-04-01' AND '2025-04-30' "
                                "AND CompanyNo IN (0, 1) AND " +
                                c.where;
    const auto sums = Row("SELECT COUNT(*), SUM(StandardQty) / 10000, SUM(Cost) " + entries);
    ASSERT_EQ(sums.size(), 3u);
    auto r = Interactive(c.procedure, std::string(c.steps) + "press Print\n");
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(Count(r.text, "Records:"), c.groups == 0 ? 0 : c.groups + 1) << r.text;
    if (c.groups != 0) {
      EXPECT_TRUE(Has(r.text, "Records: " + std::to_string(sums[0]))) << r.text;
      EXPECT_TRUE(Has(r.text, Money(sums[1], false))) << r.text;
      EXPECT_TRUE(Has(r.text, Money(sums[2]))) << r.text;
    }
    EXPECT_TRUE(Has(r.text, c.shown)) << r.text;
    if (*c.hidden) {
      EXPECT_FALSE(Has(r.text, c.hidden)) << r.text;
    }
    EXPECT_FALSE(Has(r.text, "RIVERSIDE ONLY")) << r.text;
  }
  // Company 2 sees its own entries, never company 1's.
  auto r = Interactive("PrintOutworkEnquiry", "press Print\n", "2");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_TRUE(Has(r.text, "RIVERSIDE ONLY")) << r.text;
  EXPECT_FALSE(Has(r.text, "Outwork lamination")) << r.text;
}

// Headers composed from each entry's job: "client code - client name" and
// "job number - job title", in the order of the groups.
TEST_F(EnquiriesThroughHost, MaterialAndOutworkComposedHeadersNameEachGroupsJob) {
  struct Case {
    const char* procedure;
    const char* type;
    const char* sort;
    const char* header;  // the header's text over ENTRIES e and ORDERS o
    const char* order;   // the groups' order
  };
  const Case cases[] = {
      {"PrintMaterialEnquiry", "M", "8", "o.Code || ' - ' || o.Name", "MIN(o.Code)"},
      {"PrintOutworkEnquiry", "O", "3", "e.\"Order\" || ' - ' || o.Title", "MIN(e.\"Order\")"},
      {"PrintOutworkEnquiry", "O", "8", "o.Code || ' - ' || o.Name", "UPPER(MIN(o.Code))"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.procedure) + " sort " + c.sort);
    const std::string entries =
        std::string("FROM ENTRIES e JOIN ORDERS o ON o.OrderID = e.OrderID WHERE e.Type = '") + c.type +
        "' AND e.Extra = 0 AND e.Date BETWEEN '2025-04-01' AND '2025-04-30' "
        "AND e.CompanyNo IN (0, 1)";
    const auto headers = tv::testing::SqliteColumn(
        Data(), std::string("SELECT ") + c.header + " " + entries + " GROUP BY 1 ORDER BY " + c.order);
    ASSERT_GE(headers.size(), 1u);
    auto r = Interactive(c.procedure, std::string("pick LOC:SortBy ") + c.sort + "\npress Print\n");
    ASSERT_EQ(r.rc, 0) << r.err;
    std::size_t last = 0;
    for (const auto& header : headers) {
      const auto at = r.text.find(header, last);
      ASSERT_NE(at, std::string::npos) << header << "\n" << r.text;
      last = at + header.size();
    }
  }
}

// Purchase-order lines by the order's date: statuses, item types and owners
// narrow them; the counts and values are sqlite3's.
TEST_F(EnquiriesThroughHost, PurchaseOrderLinesAsSqliteDoes) {
  struct Case {
    const char* steps;
    const char* where;
    int groups;
    const char* hidden;
  };
  const Case cases[] = {
      {"", "1", 2, "Silk 170gsm for May"},           // by date
      {"pick LOC:SortBy 2\n", "1", 2, "RIVERSIDE"},  // by supplier
      {"check LOC:Held 0\n", "i.Status <> 'Held'", 2, "Process black ink"},
      {"check LOC:Pending 0\ncheck LOC:Held 0\ncheck LOC:Part 0\ncheck LOC:Delivered 0\ncheck LOC:Invoiced "
       "0\n",
       "i.Status = 'Cancelled'", 1, "Carriage"},
      {"pick LOC:Subtype 2\n", "i.Subtype = 'O'", 1, "Carriage"},
      {"type LOC:Owner EST\n", "h.User = 'EST'", 1, "FSC board"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.steps);
    const auto sums =
        Row("SELECT COUNT(*), SUM(i.Net) FROM ITEMS i JOIN HEADER h ON h.HeaderID = i.HeaderID WHERE i.Type "
            "= 'PO' "
            "AND h.Date BETWEEN '2025-04-01' AND '2025-04-30' AND i.CompanyNo IN (0, 1) AND " +
            std::string(c.where));
    ASSERT_EQ(sums.size(), 2u);
    // The status boxes are remembered from the run before: each run sets them.
    const std::string boxes =
        "check LOC:Pending 1\ncheck LOC:Held 1\ncheck LOC:Part 1\ncheck LOC:Delivered 1\ncheck LOC:Invoiced "
        "1\n";
    auto r = Interactive("PrintPOEnquiry", boxes + c.steps + "press Print\n");
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(Count(r.text, "Records:"), c.groups + 1) << r.text;
    EXPECT_TRUE(Has(r.text, "Records: " + std::to_string(sums[0]))) << r.text;
    EXPECT_TRUE(Has(r.text, Money(sums[1]))) << r.text;
    EXPECT_FALSE(Has(r.text, c.hidden)) << r.text;
    EXPECT_FALSE(Has(r.text, "RIVERSIDE ONLY")) << r.text;
  }
  // The "Job-no" and "Nominal code" groups are headed by the number or code
  // and the job's title or the nominal account's text.
  const std::pair<const char*, const char*> headed[] = {{"pick LOC:SortBy 5\n", "998 - Spring catalogue"},
                                                        {"pick LOC:SortBy 12\n", "5000 - Purchases"}};
  for (const auto& [steps, heading] : headed) {
    auto r = Interactive("PrintPOEnquiry", std::string(steps) + "press Print\n");
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_TRUE(Has(r.text, heading)) << r.text;
  }
}

}  // namespace
