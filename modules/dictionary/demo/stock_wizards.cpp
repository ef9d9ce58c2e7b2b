// Demo rows for the entry, invoice-item, stock and stock-activity wizard
// reports: June entries booked to costing lines, invoices and a credit note
// with their own contacts, stock materials (and two that are not stock)
// with suppliers, keywords and owners, and their transactions with stock
// balances. Company 2 has one of each, never shown to company 1.
#include "modules/dictionary/demo/demo_writer.h"

namespace tv::dictionary::demo {

namespace stock_rows {

// The client is stored as a ClientID. Each contact belongs to the same client as the document that
// names it, so the two tables have to be edited together.
struct Contact {
  int id, client;
  const char* first;
  const char* last;
};
// The ids must run from 43001 without gaps and in table order, because FillStockWizards finds a
// contact by position: id 43003 is read as kContacts[2].
const Contact kContacts[] = {{43001, 1, "Nora", "Ledger"},
                             {43002, 3, "Omar", "Tills"},
                             {43003, 4, "Pia", "Coupon"},
                             {43004, 2, "Quinn", "Riverside"}};

// The contact is a kContacts id and the day is a day of June 2025. No amounts are held here, since
// a document's net and tax are summed from its kItems rows.
struct Document {
  int id, company, client, contact, day;
  const char* type;
  const char* reference;
};
// Items look up their document as id minus 43001, so a new row goes at the end with the next id. A
// gap or a reordering would give items another document's type, client and date, or read past the
// array.
const Document kDocuments[] = {{43001, 1, 1, 43001, 10, "SI", "INV43001"},
                               {43002, 1, 3, 43002, 12, "SI", "INV43002"},
                               {43003, 1, 4, 43003, 14, "SC", "CRN43003"},
                               {43004, 2, 2, 43004, 16, "SI", "RS43004"}};

// A job of 0 is written as OrderID 0, as for the credit line, which names no job. The net stays
// text until Decimal::Parse reads it, so no binary floating point touches the amount.
struct Item {
  int id, document, no, job;
  const char* description;
  const char* net;
};
// The credit note's line is negative, so its tax and total come out negative too: -40.00 gives tax
// of -8.00 and a total of -48.00.
const Item kItems[] = {{43001, 43001, 1, 101, "Annual report printing", "1000.00"},
                       {43002, 43001, 2, 101, "Annual report delivery", "50.00"},
                       {43003, 43002, 1, 102, "Menu cards", "310.50"},
                       {43004, 43003, 1, 0, "Credit for damaged vouchers", "-40.00"},
                       {43005, 43004, 1, 108, "RIVERSIDE ONLY price lists", "420.00"}};

// Exactly one of labour, material and outwork is set in each row, matching type L, M or O; the
// other two are 0. The cost of the material entry agrees with the stock tables: 2500 sheets issued
// at an average cost of 0.0450 make 112.50.
struct Entry {
  int id, company, job, costing, dept, labour, material, outwork, day;
  const char* type;
  const char* code;
  const char* description;
  const char* status;
  const char* cost;
};
// Booked to the wizard jobs' costing lines (demo/estimate_wizards.cpp), and
// one material entry without a costing line.
const Entry kEntries[] = {
    {43001, 1, 101, 17001, 3, 4, 0, 0, 4, "L", "SM52", "Make-ready for the annual report", "Complete",
     "162.50"},
    {43002, 1, 101, 0, 3, 0, 43001, 0, 5, "M", "ST-SILK90", "Silk issued without a costing line", "Pending",
     "112.50"},
    {43003, 1, 101, 17003, 5, 0, 0, 13001, 6, "O", "LAMIN", "Lamination came back", "Complete", "44.00"},
    {43004, 2, 108, 17005, 4, 6, 0, 0, 5, "L", "DIGI", "RIVERSIDE ONLY digital running", "Complete",
     "192.50"},
};

// The stock flag decides whether a material gets a STOCKBALANCE row as well as its MATERIAL row.
struct Material {
  int id, company, stock, supplier, dept;
  const char* code;
  const char* description;
  const char* on_hand;
  const char* average_cost;
};
// On-hand figures are typed in, not computed from kActivity, so change both together. ST-SILK90
// has 10000 received less 2500 issued, leaving 7500; ST-BOARD has 500 less 120, leaving 380.
// ST-BOND80 shows only its adjustment of -10, so its 19990 implies 20000 held before.
const Material kMaterials[] = {
    {43001, 1, 1, 73, 3, "ST-SILK90", "Silk 90gsm SRA1", "7500", "0.0450"},
    {43002, 1, 1, 73, 4, "ST-BOND80", "Bond 80gsm A4", "19990", "0.0120"},
    {43003, 1, 1, 23, 3, "ST-BOARD", "Board 350gsm SRA2", "380", "0.2100"},
    {43004, 1, 1, 23, 6, "ST-ENV-DL", "DL envelopes", "5000", "0.0300"},
    {43005, 1, 1, 73, 3, "ST-INK-C", "Process cyan ink", "12", "9.5000"},
    {43006, 1, 1, 23, 5, "ST-FOIL", "Gold foil roll", "4", "38.0000"},
    // Bought for each job: never on a stock report, whatever its keywords.
    {43007, 1, 0, 73, 4, "NS-VINYL", "Banner vinyl (bought per job)", "0", "0"},
    {43008, 1, 0, 23, 4, "NS-CANVAS", "Recycled canvas (bought per job)", "0", "0"},
    {43009, 2, 1, 73, 4, "RS-CARD", "RIVERSIDE ONLY recycled card", "300", "0.1500"},
};

// Keywords and owners on some materials; a material may have several.
const std::pair<int, const char*> kKeywords[] = {{43001, "recycled"}, {43001, "coated"},
                                                 {43003, "recycled"}, {43006, "premium"},
                                                 {43008, "recycled"}, {43009, "recycled"}};
// Each pair is a MaterialID followed by the ClientID that owns it.
const std::pair<int, int> kOwners[] = {{43004, 1}, {43006, 3}};

// The balance is the StockBalanceID, which equals the material's id, or 0 for a material without a
// balance row. Quantities are signed for stock: receipts add and issues subtract. The one issue of
// a non-stock material is a positive 5, as there is no balance to reduce.
struct Activity {
  int id, company, material, balance, job, client, office, supplier, day;
  const char* type;
  const char* reference;
  const char* quantity;
};
// Receipts, issues to jobs and an adjustment; one transaction of a
// material that is not stock, and company 2's receipt.
const Activity kActivity[] = {
    {43001, 1, 43001, 43001, 0, 0, 0, 73, 2, "REC", "GRN-43001", "10000"},
    {43002, 1, 43001, 43001, 101, 1, 1, 0, 4, "ISS", "JOB-6101", "-2500"},
    {43003, 1, 43003, 43003, 0, 0, 0, 23, 3, "REC", "GRN-43003", "500"},
    {43004, 1, 43003, 43003, 102, 3, 0, 0, 5, "ISS", "JOB-6102", "-120"},
    {43005, 1, 43002, 43002, 0, 0, 0, 0, 6, "ADJ", "COUNT-JUNE", "-10"},
    {43006, 1, 43007, 0, 101, 1, 0, 73, 4, "ISS", "JOB-6101", "5"},
    {43007, 2, 43009, 43009, 0, 0, 0, 73, 3, "REC", "RS-GRN-43007", "300"},
};

}  // namespace stock_rows

bool FillStockWizards(Writer& w, const std::filesystem::path& /*folder*/) {
  using namespace stock_rows;
  bool ok = true;
  // Once a row fails, the short circuit skips every later write, while the loops still run to
  // their end.
  auto row = [&](std::string_view file, Fields fields) { ok = ok && w.Row(file, fields); };
  for (const auto& c : kContacts)
    row("CONTACT", {{"ContactID", c.id},
                    {"ClientID", c.client},
                    {"Firstname", c.first},
                    {"Lastname", c.last},
                    {"Name", fmt::format("{} {}", c.first, c.last)}});
  const Decimal rate = Decimal::FromInt(20), hundred = Decimal::FromInt(100);
  // Each header's totals are built by scanning all the items for its id. INV43001 has 1000.00 and
  // 50.00, giving net 1050.00, tax 210.00 and total 1260.00.
  for (const auto& d : kDocuments) {
    Decimal net, tax;
    for (const auto& i : kItems)
      if (i.document == d.id) {
        net = net + Decimal::Parse(i.net);
        // Tax is worked out per item with the same expression as in the ITEMS loop below, so a
        // header's tax equals the sum of its items' tax. Change both together.
        tax = tax + Decimal::Parse(i.net) * rate / hundred;
      }
    // This is lookup by position with no bounds check, so it relies on the contact ids being
    // consecutive from 43001.
    const Contact& contact = kContacts[d.contact - 43001];
    row("HEADER", {{"HeaderID", d.id},
                   {"Type", d.type},
                   {"Reference", d.reference},
                   {"CompanyNo", d.company},
                   {"ClientID", d.client},
                   {"ContactID", d.contact},
                   {"Contact", fmt::format("{} {}", contact.first, contact.last)},
                   {"Date", Day(2025, 6, d.day)},
                   {"Status", "Posted"},
                   {"Net", Value(net)},
                   {"Tax", Value(tax)},
                   {"Total", Value(net + tax)}});
  }
  for (const auto& i : kItems) {
    // Type, company, client, reference and date are taken from the document, so an item can't
    // disagree with its header.
    const Document& d = kDocuments[i.document - 43001];
    const Decimal net = Decimal::Parse(i.net), tax = net * rate / hundred;
    // The quantity is fixed at 1, so the net is the price of the whole line.
    row("ITEMS", {{"ItemID", i.id},
                  {"HeaderID", i.document},
                  {"ItemNo", i.no},
                  {"Type", d.type},
                  {"CompanyNo", d.company},
                  {"ClientID", d.client},
                  {"OrderID", i.job},
                  {"Reference", d.reference},
                  {"Date", Day(2025, 6, d.day)},
                  {"Quantity", Dec("1")},
                  {"Description", i.description},
                  {"Net", Value(net)},
                  {"Tax", Value(tax)},
                  {"Total", Value(net + tax)}});
  }
  // The ids of jobs, costing lines, departments, labour and outwork refer to rows this function
  // doesn't write.
  for (const auto& e : kEntries)
    row("ENTRIES", {{"EntryID", e.id},
                    {"CompanyNo", e.company},
                    {"Type", e.type},
                    {"OrderID", e.job},
                    {"CostingID", e.costing},
                    {"DeptID", e.dept},
                    {"LabourID", e.labour},
                    {"MaterialID", e.material},
                    {"OutworkID", e.outwork},
                    {"Date", Day(2025, 6, e.day)},
                    {"StartDate", Day(2025, 6, e.day)},
                    {"Code", e.code},
                    {"Description", e.description},
                    {"Status", e.status},
                    {"Operator", "OPR"},
                    {"User", "OPR"},
                    {"Cost", Dec(e.cost)}});
  for (const auto& m : kMaterials) {
    row("MATERIAL", {{"MaterialID", m.id},
                     {"CompanyNo", m.company},
                     {"Stock", m.stock},
                     {"SupplierID", m.supplier},
                     {"DeptID", m.dept},
                     {"Code", m.code},
                     {"Description", m.description},
                     {"OnHand", Dec(m.on_hand)},
                     {"AverageCost", Dec(m.average_cost)}});
    // Non-stock materials get no balance row, which is why the activity of 43007 carries balance
    // 0. The balance reuses the material's id, and all that is on hand is also available.
    if (m.stock)
      row("STOCKBALANCE", {{"StockBalanceID", m.id},
                           {"MaterialID", m.id},
                           {"Warehouse", "MAIN"},
                           {"OnHand", Dec(m.on_hand)},
                           {"Available", Dec(m.on_hand)}});
  }
  // Link ids come from table position, so inserting a keyword in the middle renumbers the links
  // after it. The six pairs get 43001 to 43006.
  int link = 43001;
  for (const auto& [material, keyword] : kKeywords)
    row("KEYWORDLINKS", {{"KeywordLinkID", link++}, {"MaterialID", material}, {"Keyword", keyword}});
  int owner = 43001;
  for (const auto& [material, client] : kOwners)
    row("OWNERS", {{"OwnerID", owner++}, {"MaterialID", material}, {"ClientID", client}});
  for (const auto& a : kActivity)
    row("STOCKACTIVITY", {{"StockActivityID", a.id},
                          {"CompanyNo", a.company},
                          {"MaterialID", a.material},
                          {"StockBalanceID", a.balance},
                          {"OrderID", a.job},
                          {"ClientID", a.client},
                          {"OfficeID", a.office},
                          {"SupplierID", a.supplier},
                          {"Date", Day(2025, 6, a.day)},
                          {"Type", a.type},
                          {"Reference", a.reference},
                          {"Quantity", Dec(a.quantity)}});
  // True only if every row was written.
  return ok;
}

}  // namespace tv::dictionary::demo
