// The detailed quotation through the host on the demo database: the PDF it
// writes, the stamp, web task and customer-relations links it leaves, the
// e-mail it hands on, and what it refuses.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/demo_data.h"
#include "tests/support/read_back.h"
#include "tests/support/run_host.h"

namespace {

namespace fs = std::filesystem;
using tv::testing::Has;
using tv::testing::PdfText;
using tv::testing::RunHost;
using tv::testing::TempDir;

// The letter's heading: the one line naming it among the designs' headings.
std::string Heading(const std::string& text) {
  std::string found;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    line.erase(0, line.find_first_not_of(' '));
    line.erase(line.find_last_not_of(' ') + 1);
    for (const char* heading :
         {"Quotation", "Quotation for Acme Widgets", "Riverside Press quotation", "Request for quotation"})
      if (line == heading) found += (found.empty() ? "" : "|") + line;
    at = end + 1;
  }
  return found;
}

class DetailedQuotes : public tv::testing::DemoRunTest {
 protected:
  fs::path quotes() const { return data() / "documents" / "quotes"; }

  tv::testing::HostResult Pdf(const std::string& request, const std::vector<std::string>& extra = {}) {
    return RunRequest("PDFDetailedQuotes", request, extra, {"0", "Origination", "0", "0", "x"});
  }
  // Builds the demo database without running anything.
  void Demo() { ASSERT_TRUE(tv::testing::CopyDemoData(data())); }
  long long Sql(const std::string& sql) { return SqlNumber(sql); }
};

TEST_F(DetailedQuotes, OneEstimateBecomesItsLetterStampedPublishedAndLinked) {
  auto r = Pdf("OUTPUTTO=PDF;SETPRINTED=1", {"--current", "QUOTES=1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const fs::path pdf = quotes() / "1001A.pdf";
  EXPECT_EQ(r.out, pdf.string() + "\n");
  const std::string text = PdfText(pdf);
  for (const char* want : {"A5 leaflets, four colour both sides",
                           "Title:", "Printing:", "Finished size:", "Leaflet, four colour",
                           "Printed on 150gsm silk", "Your price includes:", "Delivery and packing",
                           "Optional extras:", "Spot UV varnish", "5,000", "10,000", "\xC2\xA3"})
    EXPECT_TRUE(Has(text, want)) << want << "\n" << text;
  // A working that is not a printed line stays off the letter; the extras
  // are not repeated among the lines.
  EXPECT_FALSE(Has(text, "Packing in boxes of 250")) << text;
  EXPECT_EQ(tv::testing::Count(text, "Spot UV varnish"), 1);
  // A tab text that wraps pushes the next row down instead of running into it.
  const std::string words = tv::testing::Capture({"pdftotext", "-bbox", pdf.string(), "-"});
  auto y = [&](const std::string& word, const char* edge) {
    const auto at = words.find(">" + word + "</word>");
    if (at == std::string::npos) return -1.0;
    const auto open = words.rfind("<word", at);
    const auto attr = words.find(std::string(edge) + "=\"", open);
    return std::stod(words.substr(attr + std::string(edge).size() + 2));
  };
  EXPECT_LE(y("logo", "yMax"), y("Finished", "yMin")) << words;
  // Signed by the estimator the estimate names: his name, title and signature image.
  EXPECT_TRUE(Has(text, "Ed Estimator")) << text;
  EXPECT_TRUE(Has(text, "Senior estimator")) << text;
  const std::string images = tv::testing::Capture({"pdfimages", "-list", pdf.string()});
  EXPECT_TRUE(Has(images, " 120    36 ")) << images;
  EXPECT_TRUE(Has(images, "  90    64 ")) << images;  // the estimate's picture
  EXPECT_EQ(Sql("SELECT Printed FROM QUOTES WHERE QuoteID=1"), 1);
  EXPECT_EQ(Sql("SELECT Printed FROM QUOTES WHERE QuoteID=2"), 0);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM WEBTASK WHERE RecordID=1 AND TaskType='Quote'"), 1);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM WEBTASK"), 1);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM CRMLINKS"), 2);  // one per activity of the estimate

  // Asked again with OVERWRITE 0: the same path, nothing written or logged again.
  const auto before = fs::last_write_time(pdf);
  auto again = Pdf("OUTPUTTO=PDF;SETPRINTED=1", {"--current", "QUOTES=1"});
  EXPECT_EQ(again.exit_code, 0) << again.err;
  EXPECT_EQ(again.out, pdf.string() + "\n");
  EXPECT_EQ(fs::last_write_time(pdf), before);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM WEBTASK"), 1);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM CRMLINKS"), 2);
}

// With the detailed prices asked for, the letter's line-item columns list
// every line item with its price per quantity, a group with its sub-lines
// added, each price on its item's line; the optional extras likewise, once.
TEST_F(DetailedQuotes, TheLineItemColumnsPriceEachItemOnItsOwnLine) {
  auto r = Pdf("OUTPUTTO=PDF;DETAILED=1", {"--current", "QUOTES=1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string text =
      tv::testing::Capture({"pdftotext", "-layout", (quotes() / "1001A.pdf").string(), "-"});
  // The columns come after the sections and the working list: the last line naming the item.
  auto line_of = [&](const std::string& words) {
    const auto at = text.rfind(words);
    if (at == std::string::npos) return std::string();
    const auto start = text.rfind('\n', at) + 1;
    return text.substr(start, text.find('\n', at) - start);
  };
  const struct {
    const char* item;
    const char* first;
    const char* second;
  } rows[] = {
      {"Four colour litho printing both sides",
       "\xC2\xA3"
       "260.00",
       "\xC2\xA3"
       "410.00"},
      {"Guillotine to A5",
       "\xC2\xA3"
       "38.00",
       "\xC2\xA3"
       "52.00"},
      {"Delivery and packing",
       "\xC2\xA3"
       "37.00",
       "\xC2\xA3"
       "45.00"},  // 12 + 25, 20 + 25
      {"Spot UV varnish on the front",
       "\xC2\xA3"
       "95.00",
       "\xC2\xA3"
       "140.00"},
      {"Shrink-wrapping in 50s",
       "\xC2\xA3"
       "18.00",
       "\xC2\xA3"
       "30.00"},
  };
  for (const auto& row : rows) {
    const std::string line = line_of(row.item);
    EXPECT_TRUE(Has(line, row.first) && Has(line, row.second)) << row.item << "\n" << text;
  }
  EXPECT_EQ(tv::testing::Count(text, "Spot UV varnish"), 1) << text;
  EXPECT_EQ(tv::testing::Count(text, "Optional extras:"), 1) << text;
}

// Prices in the estimate's currency: tax and total converted as the net is.
TEST_F(DetailedQuotes, AnEstimateInEurosShowsItsConvertedPrices) {
  auto r = Pdf("OUTPUTTO=PDF", {"--current", "QUOTES=2"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string text = PdfText(quotes() / "1002.pdf");
  for (const char* want : {"\xE2\x82\xAC"
                           "2,192.40",
                           "\xE2\x82\xAC"
                           "438.48",
                           "\xE2\x82\xAC"
                           "2,630.88"})
    EXPECT_TRUE(Has(text, want)) << want << "\n" << text;
}

TEST_F(DetailedQuotes, EmailHandsThePdfFirstToTheContact) {
  auto r = Pdf("OUTPUTTO=EMAIL;ATTACHMENTS=1", {"--current", "QUOTES=1"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<fs::path> mails;
  for (const auto& e : fs::directory_iterator(data() / "outbox"))
    if (e.path().extension() == ".eml") mails.push_back(e.path());
  ASSERT_EQ(mails.size(), 1u);
  const std::string eml = tv::testing::Slurp(mails.front());
  EXPECT_TRUE(Has(eml, "To: buyer@1.invalid"));
  const auto pdf = eml.find("filename=\"1001A.pdf\"");
  const auto guide = eml.find("filename=\"artwork-guide.pdf\"");
  ASSERT_NE(pdf, std::string::npos);
  ASSERT_NE(guide, std::string::npos);
  EXPECT_LT(pdf, guide);
  EXPECT_FALSE(Has(eml, "internal-costing.txt"));  // not for output
  // The standing attachments of the letters' INI section follow the estimate's own.
  const auto terms = eml.find("filename=\"terms-of-business.pdf\"");
  ASSERT_NE(terms, std::string::npos) << eml.substr(0, 2000);
  EXPECT_LT(guide, terms);
  EXPECT_TRUE(Has(eml, "filename=\"paper-price-list.pdf\""));
  EXPECT_FALSE(Has(eml, "supplier-conditions.pdf"));  // a request for quotation's only
}

TEST_F(DetailedQuotes, WhatIsRefusedWritesAndStampsNothing) {
  Demo();
  const fs::path folder = dir.path() / "a-folder";
  fs::create_directories(folder);
  struct Case {
    const char* name;
    std::string request;
    std::string sql;  // damage done first
    int exit_code;
    const char* says;
  } cases[] = {
      {"a folder as FILENAME", "OUTPUTTO=PDF;SETPRINTED=1;FILENAME=" + folder.string(), "", 3,
       "is not a file"},
      // A type the run may not install (the database refuses the write).
      {"no report type", "OUTPUTTO=PDF;SETPRINTED=1",
       "UPDATE R_TYPES SET TypeName='Gone' WHERE TypeName='Detailed quotes';"
       "CREATE TRIGGER kept BEFORE INSERT ON R_TYPES BEGIN SELECT RAISE(ABORT, 'not written'); END",
       3, "no design of the report type"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.sql.empty()) Exec(c.sql);
    auto r = Pdf(c.request, {"--current", "QUOTES=1"});
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_TRUE(Has(r.err, c.says)) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(fs::exists(quotes() / "1001A.pdf"));
    EXPECT_EQ(Sql("SELECT Printed FROM QUOTES WHERE QuoteID=1"), 0);
  }
  // An estimate that does not exist is refused by the host before any call.
  auto r = Pdf("OUTPUTTO=PDF", {"--current", "QUOTES=999"});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_FALSE(fs::exists(quotes()));
}

// A type without any design left: the frame's one-line refusal, nothing written.
TEST_F(DetailedQuotes, ATypeWithoutDesignsIsRefused) {
  Demo();
  Exec(
      "DELETE FROM R_DESIGN WHERE TypeNumber=(SELECT TypeNumber FROM R_TYPES WHERE TypeName='Detailed "
      "quotes')");
  auto r = Pdf("OUTPUTTO=PDF;SETPRINTED=1", {"--current", "QUOTES=1"});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_TRUE(Has(r.err, "no design of the report type")) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_FALSE(fs::exists(quotes() / "1001A.pdf"));
  EXPECT_EQ(Sql("SELECT Printed FROM QUOTES WHERE QuoteID=1"), 0);
}

// Each estimate in its client's layout-set design; an estimate whose set
// names none goes back to the run's design, not the one before it.
TEST_F(DetailedQuotes, EachLetterTakesItsOwnClientsLayoutSetDesign) {
  auto r = RunHost({"--data", data().string(), "--company", "0", "--tag", "3=1,6,21,22", "--request",
                    "OUTPUTTO=PDF", "run", "PrintDetailedQuotes", "@request", "0", "", "0", "0", ""});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  struct Case {
    const char* file;
    const char* heading;  // the first line of the letter
  } cases[] = {
      {"1001A.pdf", "Quotation for Acme Widgets"},  // Acme's own set
      {"1006.pdf", "Quotation"},                    // the standard set names no design
      {"1021.pdf", "Riverside Press quotation"},    // the second company's set
      {"1001B.pdf", "Quotation for Acme Widgets"},  // the revision, Acme's again
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string text = PdfText(quotes() / c.file);
    EXPECT_EQ(Heading(text), c.heading) << text;
  }
  // The second company's letter shows nothing of the first's.
  const std::string riverside = PdfText(quotes() / "1021.pdf");
  for (const char* other : {"Acme", "A5 leaflets", "Sam Buyer"}) EXPECT_FALSE(Has(riverside, other)) << other;
}

// Three letters in one run, the middle one over several pages: each PDF
// holds exactly its own pages, footers included.
TEST_F(DetailedQuotes, ALetterOverSeveralPagesKeepsItsPagesBetweenItsNeighbours) {
  Demo();
  Exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 70) "
      "INSERT INTO WORKINGS (WorkingID, QuoteID, SectionID, Sequence, ParentID, PrintLine, Valid, Extra, "
      "Description) "
      "SELECT 600 + i, 6, 0, i, 0, 1, 1, 0, 'Long letter line ' || i FROM n");
  Exec("UPDATE QUOTES SET HasLineItems=1 WHERE QuoteID=6");
  auto r = RunHost({"--data", data().string(), "--company", "0", "--tag", "3=1,6,21", "--request",
                    "OUTPUTTO=PDF", "run", "PrintDetailedQuotes", "@request", "0", "", "0", "0", ""});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto pages = [](const fs::path& pdf) {
    const std::string info = tv::testing::Capture({"pdfinfo", pdf.string()});
    const auto at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::stoi(info.substr(at + 6));
  };
  const std::string first = PdfText(quotes() / "1001A.pdf"), long_one = PdfText(quotes() / "1006.pdf"),
                    last = PdfText(quotes() / "1021.pdf");
  EXPECT_EQ(pages(quotes() / "1001A.pdf"), 1);
  EXPECT_EQ(pages(quotes() / "1021.pdf"), 1);
  const int long_pages = pages(quotes() / "1006.pdf");
  EXPECT_GE(long_pages, 2);
  EXPECT_TRUE(Has(long_one, "Long letter line 1\n")) << long_one;
  EXPECT_TRUE(Has(long_one, "Long letter line 70")) << long_one;
  EXPECT_EQ(tv::testing::Count(long_one, "Estimate:"), 1);
  // Its own number in every page's footer and on its first page, no other's.
  EXPECT_EQ(tv::testing::Count(long_one, "1006"), long_pages + 1) << long_one;
  for (const char* other : {"1001", "1021", "A5 leaflets", "Regatta programmes"})
    EXPECT_FALSE(Has(long_one, other)) << other;
  for (const auto* text : {&first, &last}) {
    EXPECT_FALSE(Has(*text, "Long letter line")) << *text;
    EXPECT_FALSE(Has(*text, "1006")) << *text;
  }
}

TEST_F(DetailedQuotes, ASetThatNamesNoDesignOrIsGoneLeavesTheStandardOne) {
  Demo();
  struct Case {
    const char* name;
    std::string sql;
    int quote;
    const char* file;
  } cases[] = {
      {"Acme's slot emptied", "UPDATE LAYOUTSET SET DetailedQuoteLayout2=0 WHERE LayoutSetID=21", 1,
       "1001A.pdf"},
      // Never another company's set: the second company's client without its set.
      {"the second company's set gone", "DELETE FROM LAYOUTSET WHERE LayoutSetID=22", 21, "1021.pdf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Exec(c.sql);
    auto r = Pdf("OUTPUTTO=PDF", {"--current", "QUOTES=" + std::to_string(c.quote)});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string text = PdfText(quotes() / c.file);
    EXPECT_EQ(Heading(text), "Quotation") << text;
  }
  // The client's row keeps naming its set: a set that is gone is not written back.
  EXPECT_EQ(Sql("SELECT LayoutSetID FROM CLIENT WHERE ClientID=21"), 22);
}

// A request for quotation sent to a supplier: the suppliers' set's design,
// addressed to the supplier's contact; no web task, no link to the client's
// activities.
TEST_F(DetailedQuotes, ASupplierRequestUsesTheSuppliersSetAndContact) {
  std::vector<std::string> args{"--data",    data().string(),
                                "--current", "QUOTES=7",
                                "--current", "SUPPLIER=23",
                                "--current", "CONTACT=23",
                                "--request", "OUTPUTTO=PDF;SETPRINTED=1",
                                "run",       "PDFDetailedQuotes",
                                "@request",  "0",
                                "",          "0",
                                "1",         "x"};
  auto r = RunHost(args);
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Named apart from the client's letter of the same estimate.
  const fs::path pdf = quotes() / "1007-CARD.pdf";
  EXPECT_EQ(r.out, pdf.string() + "\n");
  const std::string text = PdfText(pdf);
  EXPECT_EQ(Heading(text), "Request for quotation") << text;
  EXPECT_TRUE(Has(text, "Sky Seller")) << text;
  EXPECT_FALSE(Has(text, "Sam Buyer")) << text;
  EXPECT_EQ(Sql("SELECT Printed FROM QUOTES WHERE QuoteID=7"), 1);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM WEBTASK"), 0);
  EXPECT_EQ(Sql("SELECT COUNT(*) FROM CRMLINKS"), 0);
}

// A request for quotation mailed goes to the supplier (its contact, else its
// own address) with the supplier's standing attachments; the client and the
// copies the request names for clients never see it.
TEST_F(DetailedQuotes, ASupplierRequestIsMailedToTheSupplierOnly) {
  struct Case {
    const char* contact;
    const char* to;
  };
  const Case cases[] = {{"23", "To: sky@23.invalid\r\n"}, {"72", "To: sales@23.invalid\r\n"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contact);
    fs::remove_all(data() / "outbox");
    std::vector<std::string> args{
        "--data",    data().string(),
        "--current", "QUOTES=7",
        "--current", "SUPPLIER=23",
        "--current", std::string("CONTACT=") + c.contact,
        "--request", "OUTPUTTO=EMAIL;OVERWRITE=1;ATTACHMENTS=1;CCOTHERADDRESS=office@1.invalid",
        "run",       "PDFDetailedQuotes",
        "@request",  "0",
        "",          "0",
        "1",         "x"};
    auto r = RunHost(args);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto mails = Mails();
    ASSERT_EQ(mails.size(), 1u);
    const std::string& eml = mails.front();
    const std::string head = eml.substr(0, eml.find("\r\n\r\n"));
    EXPECT_TRUE(Has(head, c.to)) << head;
    EXPECT_FALSE(Has(eml, "1.invalid")) << head;  // nothing of the client's
    EXPECT_TRUE(Has(eml, "filename=\"1007-CARD.pdf\""));
    EXPECT_TRUE(Has(eml, "filename=\"supplier-conditions.pdf\""));
    EXPECT_FALSE(Has(eml, "terms-of-business.pdf"));  // the letters' to clients
  }
}

// A letter whose mail did not go is a failed run: one line naming the letter
// and why, exit 3. The letter was written and stays, but it is not stamped:
// its message never went out.
TEST_F(DetailedQuotes, AMailNotSentFailsTheRunNamingTheLetter) {
  struct Case {
    const char* what;
    std::string request;
    std::string sql;       // made before the run
    std::string settings;  // mail.ini
    std::string says;
    bool shared_password = false;  // the password file readable by others
    bool linked_outbox = false;    // the outbox a link to elsewhere
  };
  const fs::path password = dir.path() / "mail.secret";
  const std::string server = "[Mail]\nServer=smtp://127.0.0.1:9\nUser=u\nPasswordFile=" + password.string() +
                             "\nSenders=EST@demo.invalid\n";
  const Case cases[] = {
      {"a cancelled dialog", "OUTPUTTO=EMAIL;SETPRINTED=1;SENDDIALOG=1", "", "",
       "The e-mail dialog was cancelled."},
      {"an address with a bracket", "OUTPUTTO=EMAIL;SETPRINTED=1",
       "UPDATE CONTACT SET Email='buyer@1.invalid>' WHERE ContactID=1", "", "blank or one of"},
      {"an unreachable server", "OUTPUTTO=EMAIL;SETPRINTED=1", "", server,
       "the mail server did not take the message"},
      {"a password file others read", "OUTPUTTO=EMAIL;SETPRINTED=1", "", server, "readable by nobody else",
       true},
      {"a linked outbox", "OUTPUTTO=EMAIL;SETPRINTED=1", "", "", "outbox", false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(data());
    Demo();
    if (!c.sql.empty()) Exec(c.sql);
    {
      std::ofstream(password) << "pw\n";
      fs::permissions(password, fs::perms::owner_read | fs::perms::owner_write |
                                    (c.shared_password ? fs::perms::others_read : fs::perms::none));
      std::ofstream(data() / "mail.ini") << c.settings;
      if (c.linked_outbox) {
        fs::create_directories(dir.path() / "elsewhere");
        fs::create_directory_symlink(dir.path() / "elsewhere", data() / "outbox");
      }
    }
    auto r = Pdf(c.request, {"--current", "QUOTES=1"});
    EXPECT_EQ(r.exit_code, 3) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_TRUE(Has(r.err, "E-mail not sent: 1001A: ")) << r.err;
    EXPECT_TRUE(Has(r.err, c.says)) << r.err;
    EXPECT_TRUE(fs::exists(quotes() / "1001A.pdf"));
    EXPECT_EQ(Sql("SELECT Printed FROM QUOTES WHERE QuoteID=1"), 0);
  }
}

// A data folder named beyond ASCII: the letter is written, mailed and shown
// under the folder's own name.
TEST_F(DetailedQuotes, ADataFolderNamedBeyondAsciiKeepsItsName) {
  const fs::path folder = dir.path() /
                          "Caf\xC3\xA9 \xC3\x98"
                          "deg\xC3\xA5rd";
  ASSERT_EQ(RunHost({"--data", folder.string(), "demo-data"}).exit_code, 0);
  auto r =
      RunHost({"--data", folder.string(), "--current", "QUOTES=1", "--request", "OUTPUTTO=EMAIL;OVERWRITE=1",
               "run", "PDFDetailedQuotes", "@request", "0", "", "0", "0", "x"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const fs::path pdf = folder / "documents" / "quotes" / "1001A.pdf";
  EXPECT_EQ(r.out, pdf.string() + "\n");
  EXPECT_TRUE(fs::is_regular_file(pdf));
  EXPECT_TRUE(
      Has(tv::testing::Slurp(folder / "outbox" / "mail.txt"), "written\t1001A-1.eml\tbuyer@1.invalid"));
}

TEST_F(DetailedQuotes, GateAndOwnMethodLeaveNoFileAndABlankPath) {
  Demo();
  Exec("UPDATE DEFAULTS SET QuoteApproval=1");
  // Estimate 2 is not approved: nothing printed, nothing stamped.
  auto r = Pdf("OUTPUTTO=PDF;SETPRINTED=1", {"--current", "QUOTES=2"});
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(fs::exists(quotes() / "1002.pdf"));
  EXPECT_EQ(Sql("SELECT Printed FROM QUOTES WHERE QuoteID=2"), 0);
  // Estimate 4 answers "Print": as its parent asks, the PDF twin leaves it.
  r = Pdf("OUTPUTTO=asParent", {"--current", "QUOTES=4"});
  EXPECT_EQ(r.out, "");
  EXPECT_FALSE(fs::exists(quotes() / "1004.pdf"));
  // A request for quotation is not gated.
  r = Pdf("OUTPUTTO=PDF", {"--current", "QUOTES=7"});
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(fs::exists(quotes() / "1007.pdf"));
}

TEST_F(DetailedQuotes, PrintedTwinTakesOnlyDetailedStylesOnePdfEach) {
  auto r = RunHost({"--data", data().string(), "--transcript", (dir.path() / "t.txt").string(), "--company",
                    "0", "--tag", "3=1,2,3,4,6", "--request", "OUTPUTTO=PDF;SETPRINTED=1", "run",
                    "PrintDetailedQuotes", "@request", "0", "", "0", "0", ""});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // Each letter written is stamped; the estimate left out is not.
  EXPECT_EQ(
      SqlText(
          "SELECT group_concat(QuoteID) FROM (SELECT QuoteID FROM QUOTES WHERE Printed=1 ORDER BY QuoteID)"),
      "1,2,3,6");
  // The printed twin's progress window, under its own title.
  EXPECT_TRUE(
      Has(tv::testing::Slurp(dir.path() / "t.txt"), "open P1$PROGRESSWINDOW \"Print detailed quote(s)\""));
  // Estimate 4's client quotes in summary style.
  EXPECT_FALSE(fs::exists(quotes() / "1004.pdf"));
  const std::pair<const char*, const char*> letters[] = {{"1001A.pdf", "A5 leaflets"},
                                                         {"1002.pdf", "A4 brochure"},
                                                         {"1003.pdf", "Business cards"},
                                                         {"1006.pdf", "Surf school flyers"}};
  for (const auto& [file, title] : letters) {
    SCOPED_TRACE(file);
    const std::string text = PdfText(quotes() / file);
    EXPECT_TRUE(Has(text, title)) << text;
    // Only its own estimate: one letter, no other estimate's title.
    EXPECT_EQ(tv::testing::Count(text, "Estimate:"), 1) << text;
    for (const auto& [other, other_title] : letters) {
      if (std::string(other) != file) {
        EXPECT_FALSE(Has(text, other_title)) << other_title;
      }
    }
  }
}

// A batch reads each job type's tabs once: every letter's tab lines and
// texts are those its own run of one prints (estimates 1 and 6 share a job
// type with linked tabs, 2 and 3 have types that list every tab; estimate 6
// is given texts of its own).
TEST_F(DetailedQuotes, ABatchPrintsEveryLettersTabLinesAsItsOwnRunDoes) {
  Demo();
  Exec(
      "INSERT INTO TABTEXT (TextValue, QuoteID, TabID, OrderID, TabTextID) VALUES "
      "('DL (99 x 210 mm)', 6, 1, 0, 9001), ('Matt 170gsm', 6, 2, 0, 9002), ('Trimmed', 6, 4, 0, 9004)");
  auto run = [&](const std::string& tags) {
    auto r = RunHost({"--data", data().string(), "--company", "0", "--tag", "3=" + tags, "--request",
                      "OUTPUTTO=PDF", "run", "PrintDetailedQuotes", "@request", "0", "", "0", "0", ""});
    EXPECT_EQ(r.exit_code, 0) << r.err;
  };
  const std::pair<const char*, const char*> letters[] = {
      {"1", "1001A.pdf"}, {"2", "1002.pdf"}, {"3", "1003.pdf"}, {"6", "1006.pdf"}};
  run("1,2,3,6");
  std::map<std::string, std::string> batch;
  for (const auto& [id, file] : letters) {
    batch[file] = PdfText(quotes() / file);
    fs::remove(quotes() / file);
  }
  for (const char* want : {"Finished size:", "DL (99 x 210 mm)", "Stock:", "Matt 170gsm"})
    EXPECT_TRUE(Has(batch["1006.pdf"], want)) << want << "\n" << batch["1006.pdf"];
  EXPECT_TRUE(Has(batch["1001A.pdf"], "A5 (148 x 210 mm)")) << batch["1001A.pdf"];
  for (const auto& [id, file] : letters) {
    SCOPED_TRACE(file);
    run(id);
    EXPECT_EQ(PdfText(quotes() / file), batch[file]);
  }
}

// A run writes its letters side by side; two estimates whose letters have
// one file name (in any case) do not share it: the earlier keeps the file,
// the later is reported and not written (nor stamped), and every other
// letter is written whole.
TEST_F(DetailedQuotes, LettersOfOneFileNameAreKeptApart) {
  Demo();
  Exec("UPDATE QUOTES SET Number=1001, Revision='a' WHERE QuoteID=3");
  auto r =
      RunHost({"--data", data().string(), "--company", "0", "--tag", "3=1,2,3,6", "--request",
               "OUTPUTTO=PDF;SETPRINTED=1", "run", "PrintDetailedQuotes", "@request", "0", "", "0", "0", ""});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_TRUE(Has(r.err, "cannot write " + (quotes() / "1001a.pdf").string() +
                             ": it is the file of an earlier document of this run"))
      << r.err;
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(quotes())) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"1001A.pdf", "1002.pdf", "1006.pdf"}));
  const std::string shared = PdfText(quotes() / "1001A.pdf");
  EXPECT_TRUE(Has(shared, "A5 leaflets")) << shared;
  EXPECT_FALSE(Has(shared, "Business cards")) << shared;
  EXPECT_TRUE(Has(PdfText(quotes() / "1002.pdf"), "A4 brochure"));
  EXPECT_TRUE(Has(PdfText(quotes() / "1006.pdf"), "Surf school flyers"));
  // Each record stamped with its own file only.
  EXPECT_EQ(
      SqlText(
          "SELECT group_concat(QuoteID) FROM (SELECT QuoteID FROM QUOTES WHERE Printed=1 ORDER BY QuoteID)"),
      "1,2,6");
}

// The dispatcher runs the letter once a quote: its batch keeps the letters
// of one file name apart as one run does. The later quote is reported, not
// written and not stamped; the earlier's letter is its own.
TEST_F(DetailedQuotes, ABatchKeepsItsLettersOfOneFileNameApart) {
  Demo();
  Exec("UPDATE QUOTES SET Number=1001, Revision='a' WHERE QuoteID=3");
  auto r = RunHost({"--data", data().string(), "--company", "0", "--tag", "3=1,3,6", "--request",
                    "OUTPUTTO=PDF;SETPRINTED=1", "run", "PDFQuotes", "@request", "0"});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  // The later quote's file is the earlier's as it is named on disk.
  EXPECT_TRUE(Has(r.err, "cannot write " + (quotes() / "1001A.pdf").string() +
                             ": it is the file of an earlier document of this batch"))
      << r.err;
  std::vector<std::string> files;
  for (const auto& e : fs::directory_iterator(quotes())) files.push_back(e.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"1001A.pdf", "1006.pdf"}));
  const std::string shared = PdfText(quotes() / "1001A.pdf");
  EXPECT_TRUE(Has(shared, "A5 leaflets")) << shared;
  EXPECT_FALSE(Has(shared, "Business cards")) << shared;
  EXPECT_EQ(
      SqlText(
          "SELECT group_concat(QuoteID) FROM (SELECT QuoteID FROM QUOTES WHERE Printed=1 ORDER BY QuoteID)"),
      "1,6");
}

// A letter whose web-portal task the database refuses is written and
// stamped, but the portal never hears of it: the run fails with one line
// naming it, and the letters beside it keep their tasks.
TEST_F(DetailedQuotes, ALetterWhoseWebTaskIsRefusedFailsTheRun) {
  Demo();
  Exec("CREATE UNIQUE INDEX one_task_a_record ON WEBTASK (RecordID)");
  Exec("INSERT INTO WEBTASK (TaskID, RecordID, TaskType) VALUES (900, 2, 'Other')");
  auto r = RunHost({"--data", data().string(), "--company", "0", "--tag", "3=1,2,6", "--request",
                    "OUTPUTTO=PDF;SETPRINTED=1", "run", "PDFQuotes", "@request", "0"});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_TRUE(Has(r.err, "1002.pdf: its web-portal task could not be recorded")) << r.err;
  EXPECT_TRUE(Has(r.err, "1 written document has no task: " + (quotes() / "1002.pdf").string())) << r.err;
  EXPECT_EQ(SqlText("SELECT group_concat(RecordID) FROM (SELECT RecordID FROM WEBTASK WHERE TaskID <> 900 "
                    "ORDER BY RecordID)"),
            "1,6");
  EXPECT_EQ(
      SqlText(
          "SELECT group_concat(QuoteID) FROM (SELECT QuoteID FROM QUOTES WHERE Printed=1 ORDER BY QuoteID)"),
      "1,2,6");
}

// Another program holds the database's write lock for a second while the
// dispatcher's batch writes its letters: each letter's stamp and task wait
// for it, and every quote ends stamped with its task.
TEST_F(DetailedQuotes, ABatchWaitsOutAnotherProgramsLock) {
  Demo();
  constexpr int kCopies = 80;
  const std::string columns = SqlText(
      "SELECT group_concat(CASE name WHEN 'QuoteID' THEN '1000 + i' WHEN 'Number' THEN '5000 + i' ELSE 'q.' "
      "|| name "
      "END) FROM pragma_table_info('QUOTES')");
  Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(kCopies) +
       ") INSERT INTO QUOTES SELECT " + columns + " FROM n, QUOTES q WHERE q.QuoteID = 1");
  std::string tags = "3=";
  for (int i = 1; i <= kCopies; ++i) tags += (i > 1 ? "," : "") + std::to_string(1000 + i);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open((data() / "tolvan.db").c_str(), &other), SQLITE_OK);
  // The batch itself holds the lock while it stamps a letter: the other
  // program waits that out as any program sharing the file would.
  sqlite3_busy_timeout(other, 10000);
  std::atomic<bool> ended{false};
  std::atomic<bool> held{false};
  std::thread holder([&] {
    // From the first letter on disk, for a second.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    auto written = [&] {
      std::error_code ec;
      return fs::is_directory(quotes(), ec) && !fs::is_empty(quotes(), ec);
    };
    while (!ended && std::chrono::steady_clock::now() < until && !written())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (ended) return;
    held = sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    std::this_thread::sleep_for(std::chrono::seconds(1));
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
  });
  auto r = RunHost({"--data", data().string(), "--company", "0", "--tag", tags, "--request",
                    "OUTPUTTO=PDF;SETPRINTED=1", "run", "PDFQuotes", "@request", "0"});
  ended = true;
  holder.join();
  sqlite3_close(other);
  EXPECT_TRUE(held);
  EXPECT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(SqlText("SELECT COUNT(*) FROM QUOTES WHERE QuoteID > 1000 AND Printed = 1"),
            std::to_string(kCopies));
  EXPECT_EQ(SqlText("SELECT COUNT(DISTINCT RecordID) FROM WEBTASK WHERE RecordID > 1000"),
            std::to_string(kCopies));
}

// A letter that cannot be written (a folder holds its name) is reported in
// one line and fails the run; the letters beside it are written whole.
TEST_F(DetailedQuotes, ALetterThatCannotBeWrittenLeavesItsNeighboursWritten) {
  Demo();
  fs::create_directories(quotes() / "1002.pdf");
  auto r =
      RunHost({"--data", data().string(), "--company", "0", "--unattended", "--tag", "3=1,2,6", "--request",
               "OUTPUTTO=PDF", "run", "PrintDetailedQuotes", "@request", "0", "", "0", "0", ""});
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_TRUE(Has(r.err, "cannot write " + (quotes() / "1002.pdf").string())) << r.err;
  EXPECT_TRUE(fs::is_directory(quotes() / "1002.pdf"));
  EXPECT_TRUE(Has(PdfText(quotes() / "1001A.pdf"), "A5 leaflets"));
  EXPECT_TRUE(Has(PdfText(quotes() / "1006.pdf"), "Surf school flyers"));
}

// The letter reads of its sections and workings whatever its design
// prints: a design that shows the sections' material and the workings' notes
// in place of their labels and descriptions prints those.
TEST_F(DetailedQuotes, FieldsOnlyTheDesignPrintsArePrinted) {
  Demo();
  Exec("UPDATE R_DESIGNCTRL SET UseName='QTW:Notes' WHERE UseName='QTW:Description'");
  Exec("UPDATE R_DESIGNCTRL SET UseName='QTS:Material' WHERE UseName='QTS:Label'");
  Exec("UPDATE WORKINGS SET Notes='Working note ' || WorkingID WHERE QuoteID=1");
  Exec("UPDATE SECTIONS SET Material='Stock ' || SectionID WHERE QuoteID=1");
  auto r = RunHost({"--data", data().string(), "--company", "0", "--tag", "3=1", "--request", "OUTPUTTO=PDF",
                    "run", "PrintDetailedQuotes", "@request", "0", "", "0", "0", ""});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const std::string text = PdfText(quotes() / "1001A.pdf");
  EXPECT_TRUE(Has(text, "Working note ")) << text;
  EXPECT_TRUE(Has(text, "Stock ")) << text;
}

// Each letter's PDF has its own design's paper: a run that switches from a
// landscape letter to a portrait one keeps each as designed.
TEST_F(DetailedQuotes, EachLetterHasItsOwnDesignsPaper) {
  Demo();
  Exec(
      "UPDATE R_DESIGNRPT SET Landscape=1 WHERE DesignNumber=(SELECT DesignNumber FROM R_DESIGN WHERE "
      "DesignName='Acme letter')");
  auto r = RunHost({"--data", data().string(), "--company", "0", "--tag", "3=1,6", "--request",
                    "OUTPUTTO=PDF", "run", "PrintDetailedQuotes", "@request", "0", "", "0", "0", ""});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  auto size = [](const fs::path& pdf) {
    const std::string info = tv::testing::Capture({"pdfinfo", pdf.string()});
    const auto at = info.find("Page size:");
    double w = 0, h = 0;
    if (at != std::string::npos) std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &w, &h);
    return std::pair{w, h};
  };
  const auto [acme_w, acme_h] = size(quotes() / "1001A.pdf");
  const auto [dune_w, dune_h] = size(quotes() / "1006.pdf");
  EXPECT_GT(acme_w, acme_h);  // Acme's letter, landscape
  EXPECT_LT(dune_w, dune_h);  // the standard letter, portrait
}

TEST_F(DetailedQuotes, EachMailOfARunCarriesOnlyItsOwnDocument) {
  auto r = RunHost({"--data", data().string(), "--company", "0", "--tag", "3=1,3", "--request",
                    "OUTPUTTO=EMAIL;ATTACHMENTS=1", "run", "PrintDetailedQuotes", "@request", "0", "", "0",
                    "0", ""});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  std::vector<std::string> mails;
  for (const auto& e : fs::directory_iterator(data() / "outbox"))
    if (e.path().extension() == ".eml") mails.push_back(tv::testing::Slurp(e.path()));
  ASSERT_EQ(mails.size(), 2u);
  for (const auto& eml : mails) {
    const bool acme = Has(eml, "filename=\"1001A.pdf\"");
    EXPECT_NE(acme, Has(eml, "filename=\"1003.pdf\"")) << eml.substr(0, 2000);
    EXPECT_TRUE(Has(eml, acme ? "To: buyer@1.invalid" : "To: buyer@2.invalid"));
    EXPECT_EQ(Has(eml, "artwork-guide.pdf"), acme);
    EXPECT_EQ(Has(eml, "riverside-terms.pdf"), !acme);
  }
}

}  // namespace
