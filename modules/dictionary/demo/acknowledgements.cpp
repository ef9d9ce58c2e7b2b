// Demo rows for job acknowledgements: Acme's jobs from 5001 (job id = job
// number) of every style the acknowledgement treats apart: a service job with
// its image stored in another case, a product job with three items and one
// without, an unapproved job, a dead one and a stock job; a prepaying
// client's jobs whose invoice is unpaid and paid; a job of the second company
// with its own layout set (and a product job printed in that set's product
// design), and a client whose layout set is gone.
#include "modules/dictionary/demo/demo_writer.h"

namespace tv::dictionary::demo {

// Writes demo files under the given folder, then the rows that name them, tied together by fixed
// ids. One flag carries the outcome: after the first failed write the later file and row writes
// are skipped, and the flag is the result. Clients come before jobs, and jobs before their items
// and tab texts. Acme, client 1, is referred to by id but not created here. Small tables of
// clients, jobs and items drive the loops, and the job loop also reads the client table.
bool FillAcknowledgements(Writer& w, const std::filesystem::path& folder) {
  bool ok = true;
  // Testing ok first keeps later rows from reaching the writer once one has failed. The arguments
  // are still built before that test, so the w.Design call in the layout set row and the id++ in
  // the tab text row run even when nothing is written.
  auto row = [&](std::string_view file, Fields f) { ok = ok && w.Row(file, f); };

  const auto images = folder / "images";
  const auto email = folder / "templates" / "email";
  // Job 5001 asks for Logo.PNG while the file is logo.png. Keep the two spellings different, or
  // the job no longer exercises a lookup that ignores case. The content is plain text, so the file
  // can be found but not decoded as an image.
  ok = ok && DemoFile(images / "orders" / "logo.png", "not a picture\n");
  ok = ok && DemoFile(images / "stock" / "Silk150.JPG", "not a picture\n");
  ok = ok && DemoFile(email / "service.txt",
                      "Subject: Service booking {subject}\n\nThank you for booking your service.\n");
  ok = ok &&
       DemoFile(email / "riverside-ack.txt",
                "Subject: Order acknowledgement {subject}\n\nRiverside Press thanks you for your order.\n");
  ok = ok && DemoFile(folder / "documents" / "invoices" / "INV-9001.pdf", "Invoice INV-9001");
  ok = ok && DemoFile(folder / "documents" / "invoices" / "INV-9002.pdf", "Invoice INV-9002");

  // The product design: the standard acknowledgement under its own heading.
  const int product_design = w.DesignVariant("Acknowledgements", "Standard", "Product",
                                             {{"Order confirmation", "Product order confirmation"}});
  // A design id of zero counts as failure. The variant has to be made before the layout set row
  // below, which looks up the Product design by name for its ProductAckLayout.
  ok = ok && product_design != 0;
  // The second company's own layout set, with a service template and a
  // product design of its own.
  row("LAYOUTSET", {{"LayoutSetID", 2},
                    {"Name", "Riverside"},
                    {"AckTemplate", "riverside-ack.txt"},
                    {"ServiceAckTemplate", "service.txt"},
                    {"AckNoticeTemplate", "notice.txt"},
                    {"AckSMSTemplate", "sms.txt"},
                    {"AckLayout", 0},
                    {"ProductAckLayout", w.Design("Acknowledgements", "Product")}});
  row("OFFICE", {{"OfficeID", 1},
                 {"ClientID", 1},
                 {"Office", "HQ"},
                 {"Name", "Acme head office"},
                 {"Town", "Northgate"},
                 {"Country", "United Kingdom"},
                 {"CountryCode", "44"}});
  row("OFFICE", {{"OfficeID", 2},
                 {"ClientID", 1},
                 {"Office", "STORE"},
                 {"Name", "Acme goods entrance"},
                 {"Town", "Northgate"},
                 {"Country", "United Kingdom"},
                 {"CountryCode", "44"}});

  // Clients of their own: one prepaying, one in the second company with its
  // layout set, one whose layout set is gone.
  struct Client {
    // The job loop finds a client at index id - 5, so the ids in the table must start at 5 and run
    // on in order without gaps.
    int id;
    const char* code;
    const char* name;
    int company;
    // The client's LayoutSetID. Client 6 uses set 2, written above; 99 must stay a number that no
    // layout set has, or job 5010 loses its case.
    int layout;
    const char* payment;
  };
  const Client clients[] = {{5, "PREP", "Prepaid Posters Ltd", 1, 1, "prepay"},
                            {6, "RIVR", "Riverside Rowing Club", 2, 2, "Account"},
                            {7, "GONE", "Gone Layout Ltd", 1, 99, "COD"}};
  for (const auto& c : clients) {
    row("CLIENT", {{"ClientID", c.id},
                   {"Code", c.code},
                   {"Name", c.name},
                   {"Town", "Northgate"},
                   {"Country", "United Kingdom"},
                   {"Rep", "JSR"},
                   {"ContactID", c.id},
                   {"Contact", "Pat Orders"},
                   {"?CompanyNo", c.company},
                   {"Email", fmt::format("office@{}.invalid", c.id)},
                   {"CountryCode", "44"},
                   {"LayoutSetID", c.layout},
                   {"Payment", c.payment},
                   {"WebEnable", 1}});
    // The contact takes the client's id, which lets the job loop use one number for both ClientID
    // and ContactID. The id is also the last digit of the mobile number: client 5 gets 07700
    // 900205, and a two-digit id would make it too long.
    row("CONTACT", {{"ContactID", c.id},
                    {"ClientID", c.id},
                    {"Account", c.code},
                    {"Firstname", "Pat"},
                    {"Lastname", "Orders"},
                    {"Name", "Pat Orders"},
                    {"Email", fmt::format("orders@{}.invalid", c.id)},
                    {"Mobile", fmt::format("07700 90020{}", c.id)},
                    {"DoNotSMS", c.id == 7 ? 1 : 0},
                    {"EmailDialog", 0},
                    {"Primary", 1}});
  }
  // The prepaying client's invoices: one open, one paid (its status in capitals).
  row("HEADER", {{"HeaderID", 9001},
                 {"Type", "SI"},
                 {"Reference", "INV-9001"},
                 {"Code", "PREP"},
                 {"ClientID", 5},
                 {"Description", "Invoice for job 5007"},
                 {"Status", "Open"},
                 {"Currency", "GBP"},
                 {"CurrencyBalance", Dec("240.00")}});
  // Job 5008 comes to 180.00 plus 36.00 tax, and nothing of it is left to pay. The open invoice
  // above still has its whole 240.00 outstanding: job 5007's 200.00 plus 40.00 tax. That balance
  // must follow if the job's price or the tax rate changes.
  row("HEADER", {{"HeaderID", 9002},
                 {"Type", "SI"},
                 {"Reference", "INV-9002"},
                 {"Code", "PREP"},
                 {"ClientID", 5},
                 {"Description", "Invoice for job 5008"},
                 {"Status", "PAID"},
                 {"Currency", "GBP"},
                 {"CurrencyBalance", Dec("0")}});

  // Materials and jobs refer to a packaging row by its PackType, not its id: SILK150 names BOX250,
  // while ENV-DL and job 5002 name SHRINK.
  row("PACKAGING", {{"PackagingID", 1}, {"PackType", "BOX250"}, {"Description", "Boxes of 250"}});
  row("PACKAGING", {{"PackagingID", 2}, {"PackType", "SHRINK"}, {"Description", "Shrink-wrapped in 50s"}});
  row("MATERIAL", {{"MaterialID", 1},
                   {"Code", "SILK150"},
                   {"Description", "150gsm silk"},
                   {"ImageFile", "Silk150.JPG"},
                   {"SellPackType", "BOX250"}});
  row("MATERIAL", {{"MaterialID", 2},
                   {"Code", "ENV-DL"},
                   {"Description", "DL envelopes"},
                   {"ImageFile", "envelope.png"},
                   {"SellPackType", "SHRINK"}});

  struct Job {
    int id;
    // Either 1 for Acme or an id from the client table; another value would index outside that
    // table.
    int client;
    int company;
    const char* type;
    const char* title;
    const char* order_no;
    const char* owner;
    int checked;
    const char* status;
    // The Reference of a HEADER row, or empty for a job without an invoice.
    const char* invoice;
    const char* price;
  };
  // Job 5009 spells its type SERVICE, so a comparison that minds case would miss it. Job 5003 has
  // a zero price and no entry in the items table, and 5010 has no owner.
  const Job jobs[] = {
      {5001, 1, 1, "Service", "A5 leaflets, four colour both sides", "PO-7781", "EST", 1, "Live", "",
       "420.00"},
      {5002, 1, 1, "Product", "Stationery pack", "PO-7790", "JSR", 1, "Live", "", "310.00"},
      {5003, 1, 1, "Product", "Empty product order", "PO-7791", "JSR", 1, "Live", "", "0"},
      {5004, 1, 1, "Service", "Unapproved flyers", "PO-7792", "EST", 0, "Live", "", "99.00"},
      {5005, 1, 1, "Service", "Cancelled banners", "PO-7793", "EST", 1, "Dead", "", "150.00"},
      {5006, 1, 1, "Stock", "Stock letterheads", "PO-7794", "EST", 1, "Live", "", "75.00"},
      {5007, 5, 1, "Service", "Gig posters", "PP-1", "JSR", 1, "Live", "INV-9001", "200.00"},
      {5008, 5, 1, "Service", "Gallery posters", "PP-2", "JSR", 1, "Live", "INV-9002", "180.00"},
      {5009, 6, 2, "SERVICE", "Regatta programmes", "RR-12", "RPR", 1, "Live", "", "560.00"},
      {5010, 7, 1, "Service", "Menus without a layout set", "GL-3", "", 1, "Live", "", "88.00"},
      {5011, 6, 2, "Product", "Club kit labels", "RR-14", "RPR", 1, "Live", "", "64.00"},
  };
  for (const auto& j : jobs) {
    const Decimal net = Decimal::Parse(j.price);
    // Tax is 20% of the net price. Job 5001: 420.00 * 20 / 100 = 84.00, total 504.00. Job 5004:
    // 99.00 gives 19.80 and 118.80.
    const Decimal tax = net * Decimal::FromInt(20) / Decimal::FromInt(100);
    // Acme's code, name and contact are written out because client 1 is not in the client table.
    // The others are read at index client - 5, so job 5009 with client 6 reads entry 1, RIVR.
    // Quantity is text, which is why it can hold "3 items" as well as "5,000".
    row("ORDERS", {{"OrderID", j.id},
                   {"Number", j.id},
                   {"ClientID", j.client},
                   {"CompanyNo", j.company},
                   {"Code", j.client == 1 ? "ACME" : clients[j.client - 5].code},
                   {"Name", j.client == 1 ? "Acme Widgets Ltd" : clients[j.client - 5].name},
                   {"ContactID", j.client},
                   {"Contact", j.client == 1 ? "Sam Buyer" : "Pat Orders"},
                   {"OrderType", j.type},
                   {"Title", j.title},
                   {"OrderNo", j.order_no},
                   {"Owner", j.owner},
                   {"CheckedFlag", j.checked},
                   {"Status", j.status},
                   {"InvoiceNo", j.invoice},
                   {"JobTypeID", j.id == 5001 ? 1 : 0},
                   {"ActivityID", j.id == 5001 ? 3 : 0},
                   {"ImageFile", j.id == 5001 ? "Logo.PNG" : ""},
                   {"OfficeID", j.client == 1 ? 1 : 0},
                   {"DOfficeID", j.client == 1 ? 2 : 0},
                   {"DName", j.client == 1 ? "Acme goods entrance" : ""},
                   {"DTown", "Northgate"},
                   {"Quantity", j.id == 5002 ? "3 items" : "5,000"},
                   {"Required", Day(2025, 4, 10)},
                   {"DateIn", Day(2025, 3, 20)},
                   {"CreatedOn", Day(2025, 3, 20)},
                   {"SellingPrice", Value(net)},
                   {"Tax", Value(tax)},
                   {"Total", Value(net + tax)},
                   {"Currency", "GBP"},
                   {"PackType", j.id == 5002 ? "SHRINK" : ""},
                   {"StockItemID", j.id == 5006 ? 1 : 0},
                   {"StockCode", j.id == 5006 ? "LH-A4" : ""},
                   {"Rep", "JSR"},
                   {"DomainID", 0}});
  }
  // The product job's items: two materials with images and pack types, one other line.
  // The second company's product job has one item, printed in its set's
  // product design.
  struct Item {
    int id, job, seq;
    const char* type;
    // The MaterialID of a row above, or 0 for a line without a material.
    int material;
    const char* description;
    const char* qty;
  };
  const Item items[] = {{1, 5002, 1, "M", 1, "Letterheads on 150gsm silk", "1000"},
                        {2, 5002, 2, "M", 2, "DL envelopes, printed one colour", "1000"},
                        {3, 5002, 3, "L", 0, "Design of the stationery set", "1"},
                        {4, 5011, 1, "M", 1, "Kit bag labels on 150gsm silk", "200"}};
  for (const auto& i : items)
    row("ORDERITEMS", {{"ItemID", i.id},
                       {"OrderID", i.job},
                       {"Sequence", i.seq},
                       {"Type", i.type},
                       {"MaterialID", i.material},
                       {"Description", i.description},
                       {"Quantity", Dec(i.qty)},
                       {"PrintLine", 1}});
  // The service job's specification tabs.
  const std::pair<int, const char*> tabs[] = {{1, "A5 (148 x 210 mm)"},
                                              {3, "Four colour process both sides"}};
  // Gives TabTextID 100 and 101. The tab's own number goes into TabID, so the job has texts for
  // tabs 1 and 3 and none for tab 2.
  int id = 100;
  for (const auto& [tab, text] : tabs)
    row("TABTEXT", {{"TabTextID", id++}, {"TabID", tab}, {"OrderID", 5001}, {"TextValue", text}});
  // The attachments the acknowledgement mail carries when asked to.
  ok = ok && DemoFile(folder / "attachments" / "shared" / "terms-of-trade.pdf", "Terms of trade");
  return ok;
}

}  // namespace tv::dictionary::demo
