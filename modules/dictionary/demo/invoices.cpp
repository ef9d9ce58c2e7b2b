// Demo rows for sales invoices and credit notes: invoices 101 to 108 (the
// header id; the number is the reference), their lines, attachments and
// standing attachments, and Acme's layout set naming an invoice and a
// credit-note design of its own. The invoices' approval gate stays off.
#include <fmt/format.h>

#include "modules/dictionary/demo/demo_writer.h"
#include "platform/ini/ini.h"

namespace tv::dictionary::demo {

// Creates the sample files first, then the two designs and the layout set change, then the invoice
// headers, their lines, the attachment rows and the ini entries. The flag ok carries the outcome
// through all of it: once a step fails it stays false, the later row, file and ini writes are
// skipped, and false is returned. Nothing here takes back what was written before the failure.
bool FillInvoices(Writer& w, const std::filesystem::path& folder) {
  bool ok = true;
  // Tests ok before calling the writer, so after a failure the loops below still run to their end
  // but add no more rows. It captures ok by reference, so a failed row is seen by the steps that
  // follow.
  auto row = [&](std::string_view file, Fields f) { ok = ok && w.Row(file, f); };

  // The ATTACHMENTS rows below hold bare file names, while the ini entries hold paths built from
  // this folder. A file renamed in the list below must be renamed in whichever of the two names
  // it.
  const auto attachments = folder / "attachments" / "invoices";
  const std::pair<std::filesystem::path, std::string_view> files[] = {
      {folder / "templates" / "email" / "invoice.htm",
       "Subject: Invoice {subject}\n\n<p>Dear customer,</p><p>please find your invoice attached.</p>\n"},
      {attachments / "terms.pdf", "Terms of business"},
      {attachments / "pricelist.pdf", "Price list"},
      {attachments / "payment-terms.pdf", "Payment terms"},
      {attachments / "bank-details.pdf", "Bank details"},
      {attachments / "after-the-gap.pdf", "Never attached"},
  };
  for (const auto& [path, text] : files) ok = ok && DemoFile(path, text);

  // Acme's letters gain an invoice and a credit-note design of their own.
  const int invoice = w.DesignVariant("Invoices", "Standard", "ACME invoice", {{"Invoice", "Acme invoice"}});
  const int credit = w.DesignVariant("Invoices", "Standard", "Credit note", {{"Invoice", "CREDIT NOTE"}});
  // An id of 0 counts as failure. The test has to come before the layout set is changed, or the
  // set could be given 0 as a design.
  ok = ok && invoice != 0 && credit != 0;
  // Set 21 is addressed through its key and no row for it is added here. The template is named
  // without its folder, though the file is created under templates/email.
  ok = ok && w.Change("LAYOUTSET", "LayoutSetIDKey", "LayoutSetID", Value(21),
                      {{"InvoiceLayout", Value(invoice)},
                       {"InvoiceLayout2", Value(credit)},
                       {"InvoiceTemplate", Value("invoice.htm")}});

  // Amounts and rates are kept as text and turned into decimals by Dec when the row is written, so
  // 1.160000 never passes through binary floating point.
  struct Invoice {
    int id;
    const char* number;
    int client;
    const char* code;
    const char* name;
    int company;
    const char* currency;
    const char* rate;
    const char* net;
    const char* tax;
    const char* total;
    const char* due;  // the open balance in the invoice's own currency
    const char* status;
    const char* respond_by;
    int checked;
  };
  // The figures are typed in, not computed, so a change must keep them in step by hand. Net plus
  // tax gives the total, and due is the total times the rate: for 102, 145.00 + 29.00 = 174.00,
  // and 174.00 x 1.16 = 201.84. The paid invoice 106 has nothing due. The lines further down must
  // add up too: 101 has 420.00 + 80.00 = 500.00 net.
  const Invoice invoices[] = {
      {101, "1234", 1, "ACME", "Acme Widgets Ltd", 1, "GBP", "1", "500.00", "100.00", "600.00", "600.00",
       "Unpaid", "Email", 1},
      {102, "1235", 3, "CAFE", "Caf\xE9 Lumi\xE8re", 1, "EUR", "1.160000", "145.00", "29.00", "174.00",
       "201.84", "Unpaid", "Email", 1},
      {103, "1236", 1, "ACME", "Acme Widgets Ltd", 1, "GBP", "1", "-80.00", "-16.00", "-96.00", "-96.00",
       "Unpaid", "Email", 1},
      {104, "1237", 1, "ACME", "Acme Widgets Ltd", 1, "GBP", "1", "50.00", "10.00", "60.00", "60.00",
       "Unpaid", "Email", 0},
      {105, "1238", 1, "ACME", "Acme Widgets Ltd", 1, "GBP", "1", "20.00", "4.00", "24.00", "24.00", "Unpaid",
       "Email", 1},
      {106, "2001", 2, "BLUE", "Bluebell Florists", 2, "GBP", "1", "65.00", "13.00", "78.00", "0", "Paid",
       "Email", 1},
      {107, "1240", 1, "ACME", "Acme Widgets Ltd", 1, "GBP", "1", "600.00", "120.00", "720.00", "720.00",
       "Unpaid", "Print", 1},
      {108, "1241", 7, "GONE", "Gone Layout Ltd", 1, "GBP", "1", "40.00", "8.00", "48.00", "48.00", "Unpaid",
       "Email", 1},
  };
  // Each client's contact and address as the invoice shows them.
  const auto contact = [](int client) { return client == 7 ? "Pat Orders" : "Sam Buyer"; };
  // Clients 2, 3 and 7 have addresses of their own; any other id gets the last one, so a new
  // client needs a branch here unless that address suits it.
  const auto address = [](int client) {
    return client == 2   ? "Riverside RS2 9QT"
           : client == 3 ? "Northgate NG3 7LM"
           : client == 7 ? "Northgate"
                         : "Northgate NG1 4AB";
  };
  for (const auto& i : invoices) {
    // The string_view makes this a comparison of text; comparing the two char pointers would not
    // be reliable. A paid invoice gets its total in Paid and 0 in Balance, and an unpaid one the
    // reverse. CurrencyBalance ignores this flag and comes from due, so 102 has a Balance of
    // 174.00 beside a CurrencyBalance of 201.84.
    const bool paid = std::string_view(i.status) == "Paid";
    row("HEADER", {{"HeaderID", i.id},
                   {"Reference", i.number},
                   {"Type", "SI"},
                   {"ClientID", i.client},
                   {"Code", i.code},
                   {"Name", i.name},
                   {"CompanyNo", i.company},
                   {"ContactID", i.client},
                   {"Contact", contact(i.client)},
                   {"Address", address(i.client)},
                   {"Date", Day(2025, 4, 30)},
                   {"Description", fmt::format("Invoice {}", i.number)},
                   {"Currency", i.currency},
                   {"CurrencyRate", Dec(i.rate)},
                   {"Net", Dec(i.net)},
                   {"InvoiceNet", Dec(i.net)},
                   {"Tax", Dec(i.tax)},
                   {"Total", Dec(i.total)},
                   {"Paid", Dec(paid ? i.total : "0")},
                   {"Balance", Dec(paid ? "0" : i.total)},
                   {"CurrencyBalance", Dec(i.due)},
                   {"Status", i.status},
                   {"RespondBy", i.respond_by},
                   {"CheckedFlag", i.checked},
                   {"User", "JSR"}});
  }

  // A null description is allowed and means that the text is made from the line number when the
  // row is written.
  struct Line {
    int header;
    int no;
    int print;
    const char* description;
    const char* net;
    const char* tax;
  };
  std::vector<Line> lines = {
      {101, 1, 1, "5,000 A5 leaflets", "420.00", "84.00"},
      {101, 2, 1, "Artwork", "80.00", "16.00"},
      {102, 1, 1, "Menu cards, laminated", "145.00", "29.00"},
      {103, 1, 1, "Credit for misprinted leaflets", "-80.00", "-16.00"},
      {104, 1, 1, "Posters awaiting approval", "50.00", "10.00"},
      {105, 1, 0, "Carriage, not printed", "20.00", "4.00"},
      {106, 1, 1, "Bluebell wedding stationery", "65.00", "13.00"},
      {108, 1, 1, "Compliment slips", "40.00", "8.00"},
      // The batch output's invoices (demo/dispatch.cpp) bill one line each.
      {15001, 1, 1, "A5 leaflets", "420.00", "0.00"},
      {15002, 1, 1, "A4 brochure", "1890.00", "0.00"},
      {15003, 1, 1, "Business cards", "65.00", "0.00"},
  };
  // A long invoice: sixty lines over more than one page.
  for (int n = 1; n <= 60; ++n) lines.push_back({107, n, 1, nullptr, "10.00", "2.00"});
  // Raised before use, so the first line is 10101 and the last of the 71 is 10171. Ids follow the
  // order of the list: a line inserted in the middle renumbers those after it.
  int id = 10100;
  for (const auto& l : lines) {
    // The line total is added up as decimals from these two, so 420.00 and 84.00 give 504.00 and
    // the credit's -80.00 and -16.00 give -96.00.
    const Decimal net = Decimal::Parse(l.net), tax = Decimal::Parse(l.tax);
    row("ITEMS",
        {{"ItemID", ++id},
         {"HeaderID", l.header},
         {"ItemNo", l.no},
         {"Type", "SI"},
         {"PrintLine", l.print},
         {"Description", l.description ? std::string(l.description) : fmt::format("Catalogue page {}", l.no)},
         {"Quantity", Dec("1")},
         {"Net", Value(net)},
         {"Tax", Value(tax)},
         {"Total", Value(net + tax)},
         {"TaxCode", "S"}});
  }

  // Invoice 1234's own attachments: the terms go out with it, the price
  // list is not for output.
  row("ATTACHMENTS", {{"AttachmentID", 10601}, {"HeaderID", 101}, {"FileName", "terms.pdf"}, {"Output", 1}});
  row("ATTACHMENTS",
      {{"AttachmentID", 10602}, {"HeaderID", 101}, {"FileName", "pricelist.pdf"}, {"Output", 0}});
  // The standing attachments of every invoice: the first two; the fourth
  // follows a gap and is never reached.
  const std::string ini = (folder / "local.ini").string();
  // The chain stops at the first entry that can't be written, and an earlier failure skips all
  // three.
  ok = ok &&
       PutIni("SelectInvoices", "Attachment1", Value((attachments / "payment-terms.pdf").string()), ini) &&
       PutIni("SelectInvoices", "Attachment2", Value((attachments / "bank-details.pdf").string()), ini) &&
       PutIni("SelectInvoices", "Attachment4", Value((attachments / "after-the-gap.pdf").string()), ini);
  return ok;
}

}  // namespace tv::dictionary::demo
