// Demo rows for the purchase orders and the material requisition (headers
// 201 to 204, other ids from 18001): the materials and outwork a buyer
// orders, the suppliers it orders from, four purchase orders, and the
// material lines of March 2025 that the works office requisitions on active
// job 998, on the new active job 1010, on held job 999 and on company 2's
// job 1003.
#include "modules/dictionary/demo/demo_writer.h"
#include "platform/ini/ini.h"

namespace tv::dictionary::demo {

namespace {

// The suppliers beside PAPERCO (the listings'): FINISHCO, whose layout set
// names a design and e-mail templates of its own, and company 2's RIVPAPER,
// whose layout set is gone.
bool Suppliers(Writer& w, const std::filesystem::path& folder) {
  // The first failure of a step guarded by ok stops the guarded steps after it. The two template
  // files come first, and their names must stay in step with POrderTemplate and
  // ClientPOrderTemplate of layout set 18001, which give the bare file name without the email
  // folder.
  bool ok =
      DemoFile(folder / "email" / "porder.htm",
               "Subject: Purchase order {subject}\n\n<p>Please find our purchase order attached.</p>\n") &&
      DemoFile(folder / "email" / "clientporder.htm",
               "Subject: Purchase order {subject}\n\n<p>Please find attached our purchase order for our "
               "client's job.</p>\n");
  // Holds ok by reference, so once it is false each later call skips its write. That is why the
  // rows below can follow one another without a test after each.
  auto row = [&](std::string_view file, Fields f) { ok = ok && w.Row(file, f); };
  // Changed, not added: the PAPERCO row belongs to the listings' demo data, so 13001 has to be
  // there before this runs.
  ok = ok && w.Change("SUPPLIER", "SupplierIDKey", "SupplierID", Value(13001),
                      {{"Email", "orders@paperco.invalid"}});
  // Made before the layout set because its returned id goes into POrderLayout; an id of 0 counts
  // as failure.
  const int supplier_po = w.DesignVariant("Purchase orders", "Standard", "Supplier PO",
                                          {{"Purchase order", "Purchase order to a finisher"}});
  ok = ok && supplier_po != 0;
  // The number 18001 serves as id in several files at once, so follow links by field name: the
  // supplier's LayoutSetID leads here, its ContactID to the contact.
  row("LAYOUTSET", {{"LayoutSetID", 18001},
                    {"Name", "Finishing suppliers"},
                    {"POrderLayout", supplier_po},
                    {"POrderTemplate", "porder.htm"},
                    {"ClientPOrderTemplate", "clientporder.htm"}});
  // The supplier itself has a fax number but no e-mail address. It and the contact row below name
  // each other, so the two ids must change together.
  row("SUPPLIER", {{"SupplierID", 18001},
                   {"CompanyNo", 1},
                   {"Code", "FINISHCO"},
                   {"Name", "Fine Finishers"},
                   {"Town", "Northgate"},
                   {"Fax", "01632 960123"},
                   {"LayoutSetID", 18001},
                   {"ContactID", 18001}});
  // FINISHCO's contact can be reached neither by e-mail nor by fax.
  row("CONTACT",
      {{"ContactID", 18001}, {"SupplierID", 18001}, {"Firstname", "Fran"}, {"Name", "Fran Finisher"}});
  // No layout set 98 is added here; giving one that id would lose the case of a supplier whose
  // layout set is missing.
  row("SUPPLIER", {{"SupplierID", 18002},
                   {"CompanyNo", 2},
                   {"Code", "RIVPAPER"},
                   {"Name", "RIVERSIDE ONLY paper"},
                   {"Town", "Riverside"},
                   {"Email", "orders@rivpaper.invalid"},
                   {"LayoutSetID", 98}});
  // The rate goes with the quantity beside it: 200.0000 for 1000 sheets, which is the 200.00 net
  // that order 3002 pays for its 1000. The supplier is named by code here, not by id.
  row("OUTWORK", {{"OutworkID", 18001},
                  {"CompanyNo", 1},
                  {"Code", "LAM"},
                  {"Description", "Gloss lamination"},
                  {"Supplier", "FINISHCO"},
                  {"Unit", "Sheets"},
                  {"CostRate1", Dec("200.0000")},
                  {"Qty1", 1000}});
  // Unlike the lamination, this one sets ClickCharge and is priced for a single unit. None of the
  // purchase order lines below uses it.
  row("OUTWORK", {{"OutworkID", 18002},
                  {"CompanyNo", 1},
                  {"Code", "CLICK"},
                  {"Description", "Digital click charge"},
                  {"Supplier", "FINISHCO"},
                  {"Unit", "Clicks"},
                  {"ClickCharge", 1},
                  {"CostRate1", Dec("0.0400")},
                  {"Qty1", 1}});
  return ok;
}

// Purchase orders 3001 to 3004: PAPERCO's two papers; FINISHCO's lamination
// for ACME's job in euros; RIVPAPER's order of company 2; an order not yet
// approved.
bool Orders(Writer& w, const std::filesystem::path& folder) {
  // Two kinds of attachment share this folder: the delivery terms, named by whole path in
  // local.ini, and the specification sheet, named by bare file name in an ATTACHMENTS row of order
  // 201.
  const auto porders = folder / "attachments" / "porders";
  // The files are written before the ini entry, so the entry is not made when the file it names
  // could not be written.
  bool ok = DemoFile(porders / "spec-sheet.pdf", "Paper specification sheet") &&
            DemoFile(porders / "delivery-terms.pdf", "Delivery terms for suppliers") &&
            PutIni("SelectPOrders", "Attachment1", Value((porders / "delivery-terms.pdf").string()),
                   (folder / "local.ini").string());
  auto row = [&](std::string_view file, Fields f) { ok = ok && w.Row(file, f); };
  struct Header {
    int id;
    const char* reference;
    int supplier;
    const char* code;
    const char* name;
    // Zero stands for none. Order 202 is the one with a contact and a client, and also the one
    // whose subtype is CLI.
    int contact, client, company;
    const char* subtype;
    const char* currency;
    // Kept as text, like the amounts, and turned into a decimal by Dec when the row is written.
    // The rate is only stored: nothing here converts the amounts by it.
    const char* rate;
    const char* net;
    const char* tax;
    const char* total;
    // Zero only for order 204, the one not yet approved.
    int checked;
  };
  // The amounts are typed in, not summed from the lines, so a change to a line needs the same
  // change here. For 201 the lines give 425.00 + 180.00 = 605.00 net and 85.00 + 36.00 = 121.00
  // tax, together 726.00.
  const Header headers[] = {
      {201, "3001", 13001, "PAPERCO", "Paper Company Ltd", 0, 0, 1, "", "", "1.000000", "605.00", "121.00",
       "726.00", 1},
      {202, "3002", 18001, "FINISHCO", "Fine Finishers", 18001, 1, 1, "CLI", "EUR", "1.150000", "200.00",
       "40.00", "240.00", 1},
      {203, "3003", 18002, "RIVPAPER", "RIVERSIDE ONLY paper", 0, 0, 2, "", "", "1.000000", "30.00", "6.00",
       "36.00", 1},
      {204, "3004", 13001, "PAPERCO", "Paper Company Ltd", 0, 0, 1, "", "", "1.000000", "35.00", "7.00",
       "42.00", 0},
  };
  // HasAttachments is set by testing for id 201 and must agree with the ATTACHMENTS row at the end
  // of this function.
  for (const auto& h : headers)
    row("HEADER", {{"HeaderID", h.id},
                   {"Type", "PO"},
                   {"Reference", h.reference},
                   {"SupplierID", h.supplier},
                   {"Code", h.code},
                   {"Name", h.name},
                   {"ContactID", h.contact},
                   {"ClientID", h.client},
                   {"CompanyNo", h.company},
                   {"SubType", h.subtype},
                   {"Currency", h.currency},
                   {"CurrencyRate", Dec(h.rate)},
                   {"Net", Dec(h.net)},
                   {"Tax", Dec(h.tax)},
                   {"Total", Dec(h.total)},
                   {"CheckedFlag", h.checked},
                   {"User", "OPR"},
                   {"Date", Day(2025, 3, 17)},
                   {"Required", Day(2025, 3, 24)},
                   {"Description", "Purchase order"},
                   {"Status", "Pending"},
                   {"HasAttachments", h.id == 201 ? 1 : 0}});
  struct Line {
    // The job is an order id, not a job number: 13001 is job 998 and 18001 is job 1010. Each line
    // has either a material or an outwork id, and the other is 0.
    int id, header, no, job, material, outwork;
    const char* code;
    const char* description;
    const char* quantity;
    const char* net;
  };
  // Nets follow the cost rates: 10000 sheets of SILK130 at 42.50 per 1000 come to 425.00, and 100
  // menu card blanks at 0.35 each to 35.00. Job 18001 and material 18001 are written later, by
  // FillPurchaseOrders.
  const Line lines[] = {
      {18001, 201, 1, 13001, 101, 0, "SILK130", "130gsm silk SRA2", "10000", "425.00"},
      {18002, 201, 2, 18001, 102, 0, "UNC100", "100gsm uncoated SRA2", "10000", "180.00"},
      {18003, 202, 1, 13001, 0, 18001, "LAM", "Gloss lamination, one side", "1000", "200.00"},
      {18004, 203, 1, 13006, 13006, 0, "RSSILK", "RIVERSIDE ONLY silk", "100", "30.00"},
      {18005, 204, 1, 18001, 18001, 0, "MENUCARD", "Laminated menu card blanks", "100", "35.00"},
  };
  for (const auto& l : lines) {
    const Decimal net = Decimal::Parse(l.net);
    // Tax is 20% of the net, so the first line gets 85.00 and a total of 510.00. The header
    // amounts assume the same rate.
    const Decimal tax = net * Decimal::Parse("0.20");
    row("ITEMS", {{"ItemID", l.id},
                  {"HeaderID", l.header},
                  {"ItemNo", l.no},
                  {"Type", "PO"},
                  {"PrintLine", 1},
                  {"OrderID", l.job},
                  {"Order", l.job},
                  {"MaterialID", l.material},
                  {"OutworkID", l.outwork},
                  {"Code", l.code},
                  {"Description", l.description},
                  {"Quantity", Dec(l.quantity)},
                  {"Net", Value(net)},
                  {"Tax", Value(tax)},
                  {"Total", Value(net + tax)},
                  {"TaxCode", "S"},
                  {"Status", "Pending"}});
  }
  // The note hangs on the second line of order 3001, the uncoated paper, and not on the order as a
  // whole.
  row("NOTES", {{"NoteID", 18001}, {"ItemID", 18002}, {"Notes", "Deliver to the goods entrance before 8am"}});
  // The order's specification sheet: its reader is asked before it goes.
  row("ATTACHMENTS", {{"AttachmentID", 18001},
                      {"HeaderID", 201},
                      {"FileName", "spec-sheet.pdf"},
                      {"Output", 1},
                      {"Prompt", 1}});
  return ok;
}

}  // namespace

// Writes the stock picture, then suppliers and orders, then the materials, job 1010 and its lines.
// A failure in the first three leaves ok false, and everything below is then skipped.
bool FillPurchaseOrders(Writer& w, const std::filesystem::path& folder) {
  bool ok = DemoFile(folder / "images" / "stock" / "silk130.png", "PNG demo image") && Suppliers(w, folder) &&
            Orders(w, folder);
  auto row = [&](std::string_view file, Fields f) { ok = ok && w.Row(file, f); };

  // The materials the orders buy: the wizards' silk and uncoated papers
  // (shared by both companies), which PAPERCO supplies, and a product.
  struct Material {
    int id;
    const char* code;
    const char* rate;
    // How many the rate buys, as text: 1000 means 42.50 per thousand sheets, while the product
    // below says Each.
    const char* unit;
    const char* location;
    const char* pack;
    // Whether the row gets the picture's path; without it ImageFile is stored empty.
    bool image;
  };
  const Material materials[] = {
      {101, "SILK130", "42.50", "1000", "Bay 3", "250", true},
      {102, "UNC100", "18.00", "1000", "Bay 4", "500", false},
  };
  // A picture is named by its whole path: the procedures that show one hand
  // the image control the file as stored.
  const std::string silk_image = (folder / "images" / "stock" / "silk130.png").string();
  // These two rows must exist already, as they are changed by id. The supplier is given both by
  // code and by id, and the two have to agree.
  for (const auto& m : materials)
    ok = ok && w.Change("MATERIAL", "MaterialIDKey", "MaterialID", Value(m.id),
                        {{"StockType", "Material"},
                         {"Category", "Paper"},
                         {"Supplier", "PAPERCO"},
                         {"SupplierID", 13001},
                         {"SupplierRef", std::string("PC-") + m.code},
                         {"CostRate1", Dec(m.rate)},
                         {"CostUnit", m.unit},
                         {"Location", m.location},
                         {"PackQty", Dec(m.pack)},
                         {"Depth", Dec("450.0")},
                         {"Width", Dec("640.0")},
                         {"Weight", Dec("130.0")},
                         {"Colour", "White"},
                         {"ImageFile", m.image ? silk_image : std::string()}});
  // A new row, belonging to company 1 alone, unlike the two shared papers.
  row("MATERIAL", {{"MaterialID", 18001},
                   {"CompanyNo", 1},
                   {"Code", "MENUCARD"},
                   {"Description", "Laminated menu card blanks"},
                   {"StockType", "Product"},
                   {"Category", "Product"},
                   {"Supplier", "PAPERCO"},
                   {"SupplierID", 13001},
                   {"SupplierRef", "PC-MENUCARD"},
                   {"CostRate1", Dec("0.35")},
                   {"CostUnit", "Each"},
                   {"Location", "Shelf 1"},
                   {"PackQty", Dec("100")},
                   {"Colour", "White"}});

  // Job 1010: active, required in May 2025.
  row("ORDERS", {{"OrderID", 18001},
                 {"Number", 1010},
                 {"ClientID", 1},
                 {"CompanyNo", 1},
                 {"Code", "ACME"},
                 {"Name", "Acme Widgets Ltd"},
                 {"Title", "Autumn price list"},
                 {"Status", "Active"},
                 {"DateIn", Day(2025, 3, 3)},
                 {"Required", Day(2025, 5, 9)},
                 {"Owner", "OPR"},
                 {"Rep", "JSR"}});

  // The March material lines: jobs 998 (13001) and 1010 (18001) are active,
  // 999 (13002) is held, 1003 (13006) is company 2's and active. One line
  // of 998 is labour, one material line falls in April.
  struct Line {
    int id, job, material;
    const char* type;
    const char* code;
    const char* category;
    // Day comes before month here, but Day() takes the month first: 4, 3 is 4 March and 2, 4 is 2
    // April.
    int day, month;
    const char* quantity;
  };
  const Line lines[] = {
      {18001, 13001, 101, "M", "SILK130", "Paper", 4, 3, "1000"},
      {18002, 13001, 102, "M", "UNC100", "Paper", 5, 3, "2500"},
      {18003, 18001, 101, "M", "SILK130", "Paper", 10, 3, "500"},
      {18004, 18001, 18001, "m", "MENUCARD", "Product", 12, 3, "250"},
      {18005, 13002, 102, "M", "UNC100", "Paper", 6, 3, "4000"},
      {18006, 13006, 101, "M", "SILK130", "Paper", 14, 3, "300"},
      {18007, 13001, 0, "L", "SM74", "Press", 4, 3, "2"},
      {18008, 13001, 102, "M", "UNC100", "Paper", 2, 4, "700"},
  };
  // A material id of 0, as on the labour line, leaves the supplier code empty and its id 0.
  for (const auto& l : lines)
    row("ORDERITEMS", {{"ItemID", l.id},
                       {"OrderItemID", l.id},
                       {"OrderID", l.job},
                       {"Type", l.type},
                       {"MaterialID", l.material},
                       {"Code", l.code},
                       {"Category", l.category},
                       {"Supplier", l.material ? "PAPERCO" : ""},
                       {"SupplierID", l.material ? 13001 : 0},
                       {"Date", Day(2025, l.month, l.day)},
                       {"Quantity", Dec(l.quantity)},
                       {"Description", l.code}});
  // False if any step failed; rows written before the failure are not taken back here.
  return ok;
}

}  // namespace tv::dictionary::demo
