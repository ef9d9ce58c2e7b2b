// The demo database: a small printing company in two parts (two company
// numbers), enough for every report of the first subsystems to print
// something real. Everything is fixed: dates are given, not taken from the
// clock, so two builds give the same rows.
#include <fmt/format.h>
#include <sqlite3.h>

#include <fstream>
#include <map>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include "modules/dictionary/demo/demo_writer.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/standard_designs.h"
#include "platform/core/datetime.h"
#include "platform/core/decimal.h"
#include "platform/designer/store.h"
#include "platform/gen/pdf_writer.h"

namespace tv::dictionary {
namespace {

using demo::Day;
using demo::Dec;
using demo::DemoFile;
using demo::Fields;
using Writer = demo::Writer;

// What the documents' mail needs: contacts reachable by e-mail, fax and
// mobile, a layout set naming templates that exist, the payment provider,
// and attachments of quotes 1001 and 1003 (the second company's) in an
// attachments folder: one that asks first, one linked by its full path, one
// not for output.
bool FillMail(Writer& w, const std::filesystem::path& folder) {
  bool ok = true;
  // Once one write fails, ok stays false and each later call does nothing, so the rows below need
  // no check of their own and the caller sees one combined result.
  auto row = [&](std::string_view file, Fields f) { ok = ok && w.Row(file, f); };
  const auto email = folder / "templates" / "email";
  const auto sms = folder / "templates" / "sms";
  const auto attachments = folder / "attachments";
  // The LAYOUTSET row below and the closing FillBlanks call in Fill refer to these templates by
  // bare file name, so renaming one here means renaming it in both places.
  const std::pair<std::filesystem::path, std::string_view> files[] = {
      // A template's first line gives the message's subject, the document's
      // name standing in for {subject}.
      {email / "quote.txt",
       "Subject: Quotation {subject}\n\nDear customer,\n\nplease find our quotation attached.\n\nKind "
       "regards\n"},
      {email / "rfq.txt",
       "Subject: Request for quotation {subject}\n\nDear supplier,\n\nplease quote for the work "
       "described.\n"},
      {email / "ack.txt", "Subject: Order acknowledgement {subject}\n\nThank you for your order.\n"},
      {email / "notice.txt", "Subject: Order {subject} received\n\nYour order has been received.\n"},
      {email / "proposal.txt",
       "Subject: Proposal {subject}\n\nDear customer,\n\nplease find our proposal attached.\n\nKind "
       "regards\n"},
      {email / "change.txt",
       "Subject: Change order {subject}\n\nDear customer,\n\nplease find the change to your order "
       "attached.\n"},
      {email / "delivery.txt",
       "Subject: Delivery note {subject}\n\nDear customer,\n\nplease find the delivery note of your order "
       "attached.\n"},
      {email / "invoice.txt",
       "Subject: Invoice {subject}\n\nDear customer,\n\nplease find our invoice attached.\n\nKind regards\n"},
      {email / "porder.txt",
       "Subject: Purchase order {subject}\n\nDear supplier,\n\nplease find our purchase order attached.\n"},
      {email / "proof.txt",
       "Subject: Proof {subject} for your approval\n\nDear customer,\n\nplease find your proof attached and "
       "let us have your approval.\n"},
      {sms / "sms.txt", "Your order is on its way.\n"},
      {attachments / "quotes" / "artwork-guide.pdf", "Artwork guide"},
      {attachments / "quotes" / "internal-costing.txt", "not for customers\n"},
      {attachments / "quotes" / "riverside-terms.pdf", "Riverside Press terms"},
      {attachments / "shared" / "paper-samples.pdf", "Paper samples"},
  };
  // The files are written before the rows that name them, and DemoFile makes the missing folders.
  // They are ordinary files outside the database transaction, so a rollback takes back the rows
  // but leaves these on disk.
  for (const auto& [path, text] : files) ok = ok && DemoFile(path, text);

  row("LAYOUTSET", {{"LayoutSetID", 1},
                    {"Name", "Standard"},
                    {"QuoteTemplate", "quote.txt"},
                    {"?RFQTemplate", "rfq.txt"},
                    {"AckTemplate", "ack.txt"},
                    {"AckNoticeTemplate", "notice.txt"},
                    {"DeliveryNoticeTemplate", "notice.txt"},
                    {"DeliverySMSTemplate", "sms.txt"},
                    {"AckSMSTemplate", "sms.txt"}});
  row("ATTACHMENTS",
      {{"AttachmentID", 1}, {"QuoteID", 1}, {"FileName", "artwork-guide.pdf"}, {"Output", 1}, {"Prompt", 1}});
  // This file lies under shared, not quotes, so the row carries the whole path. It is absolute
  // because CreateDemoDatabase passes Fill an absolute folder.
  row("ATTACHMENTS", {{"AttachmentID", 2},
                      {"QuoteID", 1},
                      {"FileName", "paper-samples.pdf"},
                      {"Output", 1},
                      {"UseFullPath", 1},
                      {"FullPath", (attachments / "shared" / "paper-samples.pdf").string()}});
  row("ATTACHMENTS",
      {{"AttachmentID", 3}, {"QuoteID", 1}, {"FileName", "internal-costing.txt"}, {"Output", 0}});
  // QuoteID is the row's key, not the printed number: Fill numbers quotes 1000 + QuoteID, so 3
  // here is quote 1003.
  row("ATTACHMENTS",
      {{"AttachmentID", 4}, {"QuoteID", 3}, {"FileName", "riverside-terms.pdf"}, {"Output", 1}});
  return ok;
}

// Writes the demo rows inside the transaction its caller has opened and returns false at the first
// failure, leaving the rollback to the caller. The order matters at the end: the shared rows come
// first, then the mail rows, then the families' rows, and the layout sets are completed last so
// that sets added by a family are covered too.
bool Fill(Writer& w, const std::filesystem::path& folder) {
  bool ok = true;
  auto row = [&](std::string_view file, Fields f) { ok = ok && w.Row(file, f); };

  // Written without the row helper because this call passes a third argument, which the helper
  // does not take.
  ok = ok && w.Row("TOLVAN",
                   {{"RecordID", 1},
                    {"DataFolder", folder.string()},
                    {"DocumentsFolder", (folder / "documents").string()},
                    {"?SMSOn", 1}},
                   true);
  // IsDemoDatabase falls back on the Name of the first SYCONF row when a file has no demo
  // application id, so this must stay kDemoGroupName.
  row("SYCONF", {{"RecordID", 1},
                 {"MultiSite", 1},
                 {"CRM", 1},
                 {"Online", 1},
                 {"BaseCurrency", "GBP"},
                 {"Name", kDemoGroupName},
                 {"Town", "Northgate"},
                 {"Country", "United Kingdom"},
                 {"?BaseCurrency", "GBP"},
                 {"?Currency", "GBP"},
                 {"GoogleAPIKey", "demo-google-api-key"}});
  row("DEFAULTS", {{"RecordID", 1},
                   {"Units", "Metric"},
                   {"QuoteStyle", "Standard"},
                   {"StatusDaysBack", 30},
                   {"PriceDecimals", 2},
                   {"OrderOverdueAfter", 7},
                   {"FollowupDays", 14},
                   {"PaymentGateway", "STRIPE"},
                   {"PaymentSender", "accounts@demo.invalid"}});
  row("COMPANY", {{"CompanyNo", 1},
                  {"Name", "Northgate Print"},
                  {"Town", "Northgate"},
                  {"Active", 1},
                  {"Email", "office@northgate.invalid"},
                  {"BankName", "Northgate Bank"},
                  {"BankSort", "123456"},
                  {"BankAcctNo", "12345678"},
                  {"BankAcctName", "Northgate Print Ltd"},
                  {"Currency", "Pounds sterling"}});
  // The second company leaves its bank details and currency unset, so output for it meets the
  // blank case that company 1 does not show.
  row("COMPANY", {{"CompanyNo", 2},
                  {"Name", "Riverside Press"},
                  {"Town", "Riverside"},
                  {"Active", 1},
                  {"Email", "office@riverside.invalid"}});

  // The pound and euro signs are single Windows-1252 bytes in the buffer.
  row("CURRENCY", {{"CurrencyID", 1},
                   {"Currency", "GBP"},
                   {"Symbol", "\xA3"},
                   {"Description", "Pound sterling"},
                   {"SellRate", Dec("1.0000")},
                   {"BuyRate", Dec("1.0000")}});
  // Rates are given per pound, the pound itself being 1.0000. Quote 2 is in euros and repeats this
  // sell rate as its CurrencyRate of 1.16, so the two should change together.
  row("CURRENCY", {{"CurrencyID", 2},
                   {"Currency", "EUR"},
                   {"Symbol", "\x80"},
                   {"Description", "Euro"},
                   {"SellRate", Dec("1.1600")},
                   {"BuyRate", Dec("1.1500")}});
  row("CURRENCY", {{"CurrencyID", 3},
                   {"Currency", "USD"},
                   {"Symbol", "$"},
                   {"Description", "US dollar"},
                   {"SellRate", Dec("1.2700")},
                   {"BuyRate", Dec("1.2600")}});

  // Clients and quotes refer to users by code, not by number. The quotes of company 1 use EST and
  // JSR and those of company 2 use RES and RPR, so each quote's people belong to its own company;
  // the administrator has company 0.
  struct User {
    int no;
    const char* code;
    const char* first;
    const char* last;
    int company;
    int level;
  };
  const User users[] = {{1, "ADM", "Alex", "Admin", 0, 9},   {2, "JSR", "Jane", "Rep", 1, 3},
                        {3, "EST", "Ed", "Estimator", 1, 5}, {4, "OPR", "Olly", "Operator", 1, 1},
                        {5, "RPR", "Rita", "Rep", 2, 3},     {6, "RES", "Ravi", "Estimator", 2, 5},
                        {7, "ROP", "Rosa", "Operator", 2, 1}};
  // The full name is put together from the two parts, so user 2 becomes "Jane Rep", and the mail
  // address starts with the user's code.
  for (const auto& u : users)
    row("SSEC::USER", {{"No", u.no},
                       {"User", u.code},
                       {"FirstName", u.first},
                       {"LastName", u.last},
                       {"Fullname", fmt::format("{} {}", u.first, u.last)},
                       {"CompanyNo", u.company},
                       {"Level", u.level},
                       {"Email", fmt::format("{}@demo.invalid", u.code)}});

  // The ids are what the dept column of the labour table below points to. Sequence numbers go up
  // in tens, which leaves room to insert a department without renumbering.
  struct Dept {
    int id;
    const char* code;
    const char* name;
    const char* category;
    int seq;
  };
  const Dept depts[] = {
      {1, "STU", "Studio", "Pre-press", 10},          {2, "PRE", "Plate making", "Pre-press", 20},
      {3, "LIT", "Litho press room", "Printing", 30}, {4, "DIG", "Digital print", "Printing", 40},
      {5, "FIN", "Finishing", "Finishing", 50},       {6, "DES", "Despatch", "Despatch", 60}};
  // The name serves as the invoice name as well, and all departments get the same standard rate of
  // 32.50.
  for (const auto& d : depts)
    row("DEPT", {{"DeptID", d.id},
                 {"Code", d.code},
                 {"Name", d.name},
                 {"InvoiceName", d.name},
                 {"Category", d.category},
                 {"Sequence", d.seq},
                 {"Standard", Dec("32.50")}});

  // Labour items of both companies and shared ones (company 0).
  struct Labour {
    int id;
    int company;
    // A DeptID from the table above: 3, for example, is the litho press room.
    int dept;
    const char* code;
    const char* desc;
    const char* category;
    // Kept as text and parsed by Dec, so that the rate reaches the row as an exact decimal and
    // never passes through binary floating point.
    const char* rate;
    int seq;
  };
  const Labour labour[] = {
      {1, 0, 1, "ART", "Artwork and typesetting", "Studio", "45.00", 10},
      {2, 0, 1, "PROOF", "PDF proof", "Studio", "15.00", 20},
      {3, 1, 2, "PLATE", "CTP plate output", "Pre-press", "12.50", 30},
      {4, 1, 3, "SM52", "Two-colour litho make-ready", "Litho", "65.00", 40},
      {5, 1, 3, "SM74", "Four-colour litho running", "Litho", "95.00", 50},
      {6, 2, 4, "DIGI", "Digital press running", "Digital", "55.00", 60},
      {7, 2, 4, "WIDE", "Wide-format printing", "Digital", "48.00", 70},
      {8, 1, 5, "GUIL", "Guillotine", "Finishing", "38.00", 80},
      {9, 2, 5, "FOLD", "Folding", "Finishing", "35.00", 90},
      {10, 2, 5, "STITCH", "Saddle stitching", "Finishing", "40.00", 100},
      {11, 0, 6, "PACK", "Packing and despatch", "Despatch", "25.00", 110},
      {12, 1, 5, "LAM", "Lamination", "Finishing", "42.00", 120},
  };
  // One rate fills the standard, cost and sell fields, so these items carry no margin of their
  // own: item 4 has 65.00 in all three.
  for (const auto& l : labour)
    row("LABOUR", {{"LabourID", l.id},
                   {"CompanyNo", l.company},
                   {"DeptID", l.dept},
                   {"Code", l.code},
                   {"Description", l.desc},
                   {"Category", l.category},
                   {"Sequence", l.seq},
                   {"Standard", Dec(l.rate)},
                   {"CostRate1", Dec(l.rate)},
                   {"SellRate1", Dec(l.rate)},
                   {"Method", "Hourly"}});

  // Report types and their standard designs are the designer's: one per
  // designed report of the system, installed before these rows in the same
  // transaction.

  row("JOBTYPE", {{"JobTypeID", 1},
                  {"JobType", "LEAFLET"},
                  {"Description", "Leaflets and flyers"},
                  {"QuoteStyle", "Detailed"}});
  // The ids 1 to 3 of these job types are repeated in demo::JobTypeId and in the jobtypeid column
  // of the quotes; all three places must agree. This type is the one without a quote style of its
  // own.
  row("JOBTYPE", {{"JobTypeID", 2}, {"JobType", "BROCHURE"}, {"Description", "Stitched brochures"}});
  row("JOBTYPE", {{"JobTypeID", 3},
                  {"JobType", "STATIONERY"},
                  {"Description", "Letterheads and cards"},
                  {"QuoteStyle", "Detailed"}});

  struct Client {
    // Must equal the entry's position in the array plus one, because the quotes loop finds a
    // client as clients[q.client - 1]. Reordering the array or leaving a gap would give quotes the
    // wrong code and name.
    int id;
    const char* code;
    const char* name;
    const char* town;
    const char* county;
    const char* postcode;
    const char* country;
    const char* rep;
  };
  // The accented letters are single Windows-1252 bytes. A hex escape takes in every hex digit that
  // follows it, so the next character must not be one: the space after \xE9 and the r after \xE8
  // end the escapes here.
  const Client clients[] = {
      {1, "ACME", "Acme Widgets Ltd", "Northgate", "Northshire", "NG1 4AB", "United Kingdom", "JSR"},
      {2, "BLUE", "Bluebell Florists", "Riverside", "Westshire", "RS2 9QT", "United Kingdom", "RPR"},
      {3, "CAFE", "Caf\xE9 Lumi\xE8re", "Northgate", "Northshire", "NG3 7LM", "United Kingdom", "JSR"},
      {4, "DUNE", "Dune Surf Co", "Galway", "Connacht", "H91 X2Y3", "Ireland", "JSR"}};
  // Each client gets exactly one contact, stored under the client's own id. That is why the CLIENT
  // row and the quotes can use the client id as a ContactID.
  for (const auto& c : clients) {
    // The id becomes the last digit of the fax number, so a client with a two-digit id would make
    // the number one digit too long. Only client 2 belongs to company 2, which matches the quotes:
    // both of that company's quotes, 3 and 10, are for client 2.
    row("CLIENT", {{"ClientID", c.id},
                   {"Code", c.code},
                   {"Name", c.name},
                   {"Town", c.town},
                   {"County", c.county},
                   {"Postcode", c.postcode},
                   {"Country", c.country},
                   {"Rep", c.rep},
                   {"ContactID", c.id},
                   {"Contact", "Sam Buyer"},
                   {"?CompanyNo", c.id == 2 ? 2 : 1},
                   {"Email", fmt::format("office@{}.invalid", c.id)},
                   {"Fax", fmt::format("+44 1632 96000{}", c.id)},
                   {"CountryCode", "44"},
                   {"LayoutSetID", c.id == 1 ? 21 : 1},
                   {"QuoteStyle", c.id == 3   ? "Summary"
                                  : c.id == 2 ? "JobType"
                                              : "Detailed"},
                   {"WebEnable", 1}});
    // The contact's numbers also end in the client id but come from other ranges than the client's
    // own fax, so a message sent to the contact can be told from one sent to the firm.
    row("CONTACT", {{"ContactID", c.id},
                    {"ClientID", c.id},
                    {"Account", c.code},
                    {"Firstname", "Sam"},
                    {"Lastname", "Buyer"},
                    {"Name", "Sam Buyer"},
                    {"Email", fmt::format("buyer@{}.invalid", c.id)},
                    {"Fax", fmt::format("+44 1632 96010{}", c.id)},
                    {"Mobile", fmt::format("07700 90010{}", c.id)},
                    {"Primary", 1}});
  }

  // Estimates of March 2025 for both companies: every status and a blank
  // one, one request for quotation, one on the last day of the month and one
  // on the first of April, so that a month's enquiry has edges to show.
  struct Quote {
    // The quote's number is 1000 plus this, so id 1 prints as 1001. Ids 1, 2 and 4 are also tested
    // by value in the loop below to give those quotes special fields.
    int id;
    int client;
    int company;
    const char* type;
    const char* title;
    const char* jobtype;
    int jobtypeid;
    const char* est;
    const char* rep;
    // A qty2 of 0 means the quote has no second quantity, as in quotes 5 and 7; their price2 is
    // then "0" and the second quantity's text is left empty.
    int qty1, qty2;
    const char* cost1;
    const char* price1;
    const char* price2;
    // The year is not held here: the loop below sets 2025 for each quote.
    int month, day;
    const char* status;
    // Only the first character counts: "S" is taxed at 20 percent and any other code at nothing.
    // The TaxRate field and the Taxed helper each test it, so a new rate has to be added in both.
    const char* tax;
    // Depth comes before width, in millimetres: the portrait A5 leaflet of quote 1 is 210 by 148,
    // while the business cards of quote 3 are 55 by 85 and so lie on their side.
    const char* depth;
    const char* width;
    const char* markup;
  };
  const Quote quotes[] = {
      {1,         1,        1,        "Quote",  "A5 leaflets, four colour both sides",
       "LEAFLET", 1,        "EST",    "JSR",    5000,
       10000,     "310.00", "420.00", "610.00", 3,
       3,         "Won",    "S",      "210",    "148",
       "STD"},
      {2,          1,         1,         "Quote",   "A4 brochure, 16 pages",
       "BROCHURE", 2,         "EST",     "JSR",     1000,
       2500,       "1402.50", "1890.00", "3120.00", 3,
       7,          "Pending", "S",       "297",     "210",
       "STD"},
      {3,     2,   2,    "Quote", "Business cards", "STATIONERY", 3, "RES",
       "RPR", 500, 1000, "41.00", "65.00",          "89.00",      3, 12,
       "Won", "Z", "55", "85",    "TRADE"},
      {4,         3,       1,        "Quote",  "Menu cards, laminated",
       "LEAFLET", 1,       "EST",    "JSR",    250,
       500,       "98.00", "145.00", "198.00", 3,
       18,        "Lost",  "S",      "297",    "105",
       "STD"},
      {5,       3,   1, "Quote", "Loyalty cards", "STATIONERY", 3,    "EST", "JSR", 1000, 0, "60.00",
       "88.00", "0", 3, 20,      "Incomplete",    "S",          "55", "85",  "STD"},
      {6,         4,        1,        "Quote",  "Surf school flyers",
       "LEAFLET", 1,        "EST",    "JSR",    2000,
       4000,      "150.00", "215.00", "330.00", 3,
       24,        "",       "E",      "210",    "99",
       "EXPORT"},
      {7,          1,         1,     "RFQ", "Catalogue, 64 pages (supplier request)",
       "BROCHURE", 2,         "EST", "JSR", 3000,
       0,          "5200.00", "0",   "0",   3,
       25,         "Pending", "S",   "297", "210",
       "STD"},
      {8,          1,         1,        "Quote",   "Year-end price list",
       "BROCHURE", 2,         "EST",    "JSR",     500,
       1000,       "700.00",  "980.00", "1400.00", 3,
       31,         "Pending", "S",      "297",     "210",
       "STD"},
      {9,        4,        1, "Quote", "Summer posters", "LEAFLET", 1,     "EST", "JSR",   100, 250, "120.00",
       "175.00", "240.00", 4, 1,       "Pending",        "E",       "594", "420", "EXPORT"},
      {10,           2,        2,        "Quote",  "Wedding stationery",
       "STATIONERY", 3,        "RES",    "RPR",    150,
       300,          "210.00", "290.00", "410.00", 3,
       28,           "Lost",   "Z",      "148",    "105",
       "TRADE"},
  };
  // Tax at the code's rate ("S" 20 %, others 0 %), and the total with it.
  auto Taxed = [](const char* price, const char* code, bool total) {
    const Decimal net = Decimal::Parse(price);
    // Multiplying before dividing keeps the amount exact for these prices: 420.00 under "S" gives
    // 8400 / 100 = 84.00. For other codes the default Decimal, zero, is used.
    const Decimal tax = code[0] == 'S' ? net * Decimal::FromInt(20) / Decimal::FromInt(100) : Decimal();
    // With total set the tax is added to the price, so 420.00 under "S" returns 504.00; without it
    // the tax alone, 84.00. Under "Z" a price of 65.00 gives 0 and 65.00.
    return Value(total ? net + tax : tax);
  };
  // Code and name are copied from the client so that they match its row. Quote 1 is the full
  // example: it alone has activities, a revision, two sections and line items. Quote 2 is the one
  // in a foreign currency, and quote 4 the one with a RespondBy. Tax and total are worked out for
  // both prices, so a second price of "0" gives zeros.
  for (const auto& q : quotes)
    row("QUOTES", {{"QuoteID", q.id},
                   {"Number", 1000 + q.id},
                   {"ClientID", q.client},
                   {"CompanyNo", q.company},
                   {"QuoteType", q.type},
                   {"Code", clients[q.client - 1].code},
                   {"Name", clients[q.client - 1].name},
                   {"Title", q.title},
                   {"JobType", q.jobtype},
                   {"JobTypeID", q.jobtypeid},
                   {"Estimator", q.est},
                   {"Rep", q.rep},
                   {"Date", Day(2025, q.month, q.day)},
                   {"Quantity1", q.qty1},
                   {"Quantity2", q.qty2},
                   {"OverallCost1", Dec(q.cost1)},
                   {"SellingPrice1", Dec(q.price1)},
                   {"SellingPrice2", Dec(q.price2)},
                   {"Status", q.status},
                   {"TaxCode", q.tax},
                   {"Depth", Dec(q.depth)},
                   {"Width", Dec(q.width)},
                   {"Markup", q.markup},
                   {"Contact", "Sam Buyer"},
                   {"ContactID", q.client},
                   {"ActivityID", q.id == 1 ? 1 : 0},
                   {"ActivityID2", q.id == 1 ? 2 : 0},
                   {"Revision", q.id == 1 ? "A" : ""},
                   {"CreatedOn", Day(2025, q.month, q.day)},
                   {"Currency", q.id == 2 ? "EUR" : "GBP"},
                   {"RespondBy", q.id == 4 ? "Print" : ""},
                   {"CurrencyRate", Dec(q.id == 2 ? "1.16" : "1")},
                   {"TaxRate", Dec(q.tax[0] == 'S' ? "20" : "0")},
                   {"Tax1", Taxed(q.price1, q.tax, false)},
                   {"Total1", Taxed(q.price1, q.tax, true)},
                   {"Tax2", Taxed(q.price2, q.tax, false)},
                   {"Total2", Taxed(q.price2, q.tax, true)},
                   {"NoSections", q.id == 1 ? 2 : 0},
                   {"HasLineItems", q.id == 1 ? 1 : 0},
                   {"?Unit", "JOB"},
                   {"?QuantityText1", std::to_string(q.qty1)},
                   {"?QuantityText2", q.qty2 != 0 ? std::to_string(q.qty2) : std::string()}});

  // Specification tabs: one beyond the thirty slots, one for works papers
  // only; the leaflet job type uses three of them in an order of its own.
  struct Tab {
    int id;
    // Decides the slot, and need not follow the id: the fifth tab has 31 and so falls just past
    // the thirty slots.
    int seq;
    const char* name;
    const char* prompt;
    // Two separate 0 or 1 flags. Finishing has works 1 and document 0, which makes it the tab kept
    // to works papers.
    int works, document;
  };
  const Tab tabs[] = {{1, 1, "Size", "Size:", 1, 1},
                      {2, 2, "Paper", "", 1, 1},
                      {3, 3, "Printing", "Printing:", 1, 1},
                      {4, 4, "Finishing", "Finishing:", 1, 0},
                      {5, 31, "Notes", "Notes:", 1, 1}};
  for (const auto& t : tabs)
    row("TABS", {{"TabID", t.id},
                 {"Sequence", t.seq},
                 {"Name", t.name},
                 {"Prompt", t.prompt},
                 {"Works", t.works},
                 {"Document", t.document}});
  struct TabLink {
    // The tab field is a TabID from the array above, while seq is the place within the job type
    // and is independent of the tab's own sequence.
    int id, tab, seq;
    const char* name;
    const char* prompt;
  };
  // A link carries its own name and prompt beside the tab's: tab 2 is called Paper in general but
  // Stock for leaflets. The order becomes printing, size, paper, and tabs 4 and 5 have no link.
  const TabLink links[] = {
      {1, 3, 1, "Print run", ""}, {2, 1, 2, "Size", "Finished size:"}, {3, 2, 3, "Stock", "Stock:"}};
  // Every link belongs to job type 1, the leaflet, which is also the type of quote 1, the quote
  // the texts below describe.
  for (const auto& l : links)
    row("TABLINKS", {{"TabLinkID", l.id},
                     {"TabID", l.tab},
                     {"JobTypeID", 1},
                     {"Sequence", l.seq},
                     {"Name", l.name},
                     {"Prompt", l.prompt}});
  struct TabText {
    int id, tab, quote;
    const char* text;
  };
  // All five texts belong to quote 1. The second is deliberately present but empty, so a tab with
  // a row and no text occurs, and the third is long enough to need wrapping in a narrow column.
  const TabText texts[] = {
      {1, 1, 1, "A5 (148 x 210 mm)"},
      {2, 2, 1, ""},
      {3, 3, 1,
       "Four colour process both sides on a long run, with a varnish on the cover and a spot colour for the "
       "logo"},
      {4, 4, 1, "Trim, fold to DL and pack in 250s"},
      {5, 5, 1, "Deliver to the goods entrance"},
  };
  for (const auto& t : texts)
    row("TABTEXT", {{"TabTextID", t.id}, {"TabID", t.tab}, {"QuoteID", t.quote}, {"TextValue", t.text}});
  // Customer-relations activities: estimate 1 carries two, the job one.
  row("ACTIVITY", {{"ActivityID", 1}, {"ClientID", 1}});
  // Activities 1 and 2 are the ones quote 1 names in ActivityID and ActivityID2, so their ids must
  // stay in step with the quotes loop.
  row("ACTIVITY", {{"ActivityID", 2}, {"ClientID", 1}});
  row("ACTIVITY", {{"ActivityID", 3}, {"ClientID", 1}});
  // The jobs are the acknowledgements' (demo/acknowledgements.cpp).
  row("SPECTEXT", {{"SpecTextID", 1}, {"QuoteID", 1}, {"Size", "A5"}, {"Brief", "Spring offer leaflet"}});
  // Comes before the FillBlanks call at the end, because the template files that call names are
  // created here.
  ok = ok && FillMail(w, folder);
  // The families' own rows, each in its file under demo/.
  for (auto fill : {demo::FillDocuments,      demo::FillAcknowledgements,
                    demo::FillDeliveries,     demo::FillListings,
                    demo::FillWizards,        demo::FillDispatch,
                    demo::FillInvoices,       demo::FillEstimateWizards,
                    demo::FillStockWizards,   demo::FillChangeOrders,
                    demo::FillSummaryQuotes,  demo::FillProposals,
                    demo::FillPurchaseOrders, demo::FillWorks,
                    demo::FillTickets,        demo::FillStockSales,
                    demo::FillCosting,        demo::FillSalesRecovery,
                    demo::FillStockMore,      demo::FillSalesMore,
                    demo::FillAnalyses,       demo::FillStatusMore,
                    demo::FillPunctuality,    demo::FillAttendance,
                    demo::FillTimesheets})
    ok = ok && fill(w, folder);
  // Every layout set mails every kind with a text and a subject naming the
  // document; a set's own templates stay.
  ok = ok && w.FillBlanks("LAYOUTSET", "LayoutSetIDKey", "LayoutSetID",
                          {{"QuoteTemplate", "quote.txt"},
                           {"RFQTemplate", "rfq.txt"},
                           {"ProposalTemplate", "proposal.txt"},
                           {"AckTemplate", "ack.txt"},
                           {"AckNoticeTemplate", "notice.txt"},
                           {"ChangeOrderTemplate", "change.txt"},
                           {"DeliveryTemplate", "delivery.txt"},
                           {"InvoiceTemplate", "invoice.txt"},
                           {"POrderTemplate", "porder.txt"},
                           {"ProofTemplate", "proof.txt"}});
  return ok;
}

}  // namespace

namespace demo {
// Takes text rather than a double, so that amounts such as "1.1600" are stored exactly as written.
Value Dec(const char* text) { return Value(Decimal::Parse(text)); }
// Dates are stored as the whole number DateFromYmd returns, widened to 64 bits to fit the integer
// kind of Value.
Value Day(int y, int m, int d) { return Value(static_cast<std::int64_t>(DateFromYmd(y, m, d))); }

// Gives the id under which Fill stores the job type. The comparison is exact, capitals included,
// and an unknown code gives 0, which no JOBTYPE row uses.
int JobTypeId(std::string_view code) {
  return code == "LEAFLET" ? 1 : code == "BROCHURE" ? 2 : code == "STATIONERY" ? 3 : 0;
}

// Writes one file, replacing what is there, and picks the form by extension: for .pdf the contents
// become the title and heading of a generated page, for anything else they are written byte for
// byte. Returns false on failure, so that callers can chain it with their rows.
bool DemoFile(const std::filesystem::path& path, std::string_view contents) {
  std::error_code ec;
  // The error code is not tested here. If the folder could not be made, opening a text file in it
  // fails below and is reported from there.
  std::filesystem::create_directories(path.parent_path(), ec);
  // The comparison is case-sensitive, so a name ending in .PDF would be written as plain text.
  if (path.extension() == ".pdf") {
    // Attached to mail and opened by the customer's reader: a whole PDF,
    // one A4 page headed with the text, never a few bytes every reader
    // calls damaged.
    try {
      gen::PdfStreamWriter pdf(path);
      gen::PdfInfo info;  // the title alone
      info.title = std::string(contents);
      pdf.SetInfo(info);
      // Sizes are in twips, 1440 to the inch: 11906 by 16838 is 210 by 297 mm.
      pdf.BeginPage({11906, 16838, 1440});
      // The heading starts one inch in and one inch down. Its height is 16 points of 20 twips
      // each, 320, and negative as in Windows logical fonts, where that sign asks for the height
      // of the characters and not of the whole line cell.
      pdf.Text(1440, 1440, contents, {.face = "Arial", .height = -16 * 20, .weight = 700}, 0,
               wmf::TextAlign::Left, nullptr);
      pdf.EndPage();
      // Comes after EndPage, once the page is closed, and inside the try, so an error while
      // completing the file also gives false.
      pdf.Finish();
    } catch (const std::exception&) {
      return false;
    }
    return true;
  }
  // Binary mode keeps each \n as one byte on every platform, and trunc drops the text of an
  // earlier build.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << contents;
  return static_cast<bool>(out);
}
}  // namespace demo

// Tries the application id first and the group name second. A file that is missing or cannot be
// opened gives false without being created.
bool IsDemoDatabase(const std::filesystem::path& path) {
  sqlite3* raw = nullptr;
  // Read only, and without creating a file that is not there.
  if (sqlite3_open_v2(path.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    // SQLite usually hands back a handle even when opening fails, and it has to be closed all the
    // same; closing a null handle does nothing.
    sqlite3_close(raw);
    return false;
  }
  // Closes the handle on every return below. sqlite3_close refuses while statements are still
  // open, which is why the helper finalizes each one it prepares.
  std::unique_ptr<sqlite3, int (*)(sqlite3*)> db(raw, sqlite3_close);
  // Returns the first column of the first row as text. An SQL error, such as a missing table,
  // gives an empty string, and so do an empty result and a NULL, so the caller needs no error
  // handling of its own.
  auto text = [&](const char* sql) {
    sqlite3_stmt* st = nullptr;
    std::string out;
    if (sqlite3_prepare_v2(db.get(), sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      if (const auto* t = sqlite3_column_text(st, 0)) out = reinterpret_cast<const char*>(t);
    // The text pointer belongs to the statement and dies with it, so out has taken its copy before
    // this. When preparing failed, st is null and finalizing it does nothing.
    sqlite3_finalize(st);
    return out;
  };
  if (text("PRAGMA application_id") == std::to_string(kDemoApplicationId)) return true;
  // Demo databases built before they were marked: known by the demo's group name.
  return text("SELECT Name FROM SYCONF ORDER BY rowid LIMIT 1") == kDemoGroupName;
}

// Builds the whole database under a temporary name and moves it to path only when it is complete,
// so a failed build leaves an existing database at path as it was. The accompanying files go
// straight into their folder and are not part of this exchange.
DemoResult CreateDemoDatabase(const std::filesystem::path& path, const std::filesystem::path& files) {
  DemoResult result;
  // Shared by the calls that create folders and clear files, whose errors are not tested: a folder
  // that could not be made shows up when the database is opened. Only the value set by the final
  // rename is looked at.
  std::error_code ec;
  std::filesystem::create_directories(
      path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path(), ec);
  // The files go to the folder given, else beside the database, else into the current directory: a
  // path of just "demo.db" with no files folder gives ".".
  auto folder = !files.empty()               ? files
                : path.parent_path().empty() ? std::filesystem::path(".")
                                             : path.parent_path();
  std::filesystem::create_directories(folder, ec);
  // Appends to the name itself, so "demo.db" becomes "demo.db.building" in the same directory.
  // Staying on one file system is what lets the rename at the end work without copying.
  auto tmp = path;
  tmp += ".building";
  // Clears what an interrupted build may have left. The two side files matter as well, since
  // SQLite could otherwise apply an old write-ahead log to the new file.
  for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(tmp.string() + ext, ec);
  {
    // The enclosing block makes the writer and the database handle go out of scope before the
    // finished file is renamed.
    data::Status st;
    std::shared_ptr<data::Database> db = data::Database::Open(tmp, data::Database::Mode::Create, st);
    if (!db) {
      result.message = st.message;
      return result;
    }
    Writer w(db);
    auto begun = db->Begin(std::chrono::milliseconds(5000));
    // The designs first: rows name designs by the numbers they get.
    bool ok = begun.ok() && w.CreateAll();
    // Kept apart from ok so that the message below can tell a failure in the designs from one in
    // the tables or rows.
    data::Status designs;
    if (ok) {
      designs = InstallStandardDesigns(*db);
      ok = designs.ok();
    }
    // The folder is made absolute because its path is stored in rows, such as DataFolder and
    // FullPath, which must still hold when the program is started from another directory.
    ok = ok && demo::FillDocumentDesigns(w) && Fill(w, std::filesystem::absolute(folder, ec));
    if (!ok) {
      // Takes the message of the stage that failed: the begin, then the designs, and for all else
      // the writer's own error.
      result.message = !begun.ok() ? begun.message : !designs.ok() ? designs.message : w.error();
      db->Rollback();
    } else {
      auto c = db->Commit();
      if (!c.ok()) result.message = c.message;
      // The mark is set only after the commit. The checkpoint cannot run inside a transaction, and
      // it is needed because only the main file is renamed: it moves everything from the
      // write-ahead log into that file and empties the log.
      ok = c.ok() && db->Exec("PRAGMA application_id=" + std::to_string(kDemoApplicationId)).ok() &&
           db->Exec("PRAGMA wal_checkpoint(TRUNCATE)").ok();
    }
    if (!ok) {
      // Covers a step that fails without leaving a message, such as the two statements after the
      // commit.
      if (result.message.empty()) result.message = "the demo database could not be written";
      db.reset();
      for (const char* ext : {"", "-wal", "-shm"}) std::filesystem::remove(tmp.string() + ext, ec);
      return result;
    }
  }
  // Only a complete file replaces the old one.
  for (const char* ext : {"-wal", "-shm"}) std::filesystem::remove(path.string() + ext, ec);
  // The old side files had to go first, or SQLite could pair the previous database's log with the
  // new file. The rename then replaces a database already at path.
  std::filesystem::rename(tmp, path, ec);
  // After a failed move the built file keeps its .building name, and the next build clears it
  // away.
  if (ec) {
    result.message = fmt::format("cannot move the demo database into place: {}", ec.message());
    return result;
  }
  // Set only here, after the move, so every earlier return carries a message and no success.
  result.ok = true;
  return result;
}

}  // namespace tv::dictionary
