// Demo rows for the stock and sales reports: April 2025, ids from 14001.
// Company 2's rows are coded "RS..." and described "RIVERSIDE ONLY", so
// that a report of company 1 that shows one has leaked it.
#include <string>
#include <tuple>
#include <utility>

#include "modules/dictionary/demo/demo_writer.h"

namespace tv::dictionary::demo {

namespace {

// MAIN is the one marked as default; the row for ANNEX does not set that field. The stock balances
// and movements name a warehouse by this code and not by its id.
bool Warehouses(Writer& w) {
  return w.Row("WAREHOUSE",
               {{"WarehouseID", 14001}, {"Warehouse", "MAIN"}, {"Name", "Main store"}, {"Default", 1}}) &&
         w.Row("WAREHOUSE", {{"WarehouseID", 14002}, {"Warehouse", "ANNEX"}, {"Name", "Annex store"}});
}

// Writes the selections for locations, groups and subcategories that the stock items use. The
// items hold the selected text itself, so a selection must be spelled here exactly as in
// StockItems.
bool ListOptions(Writer& w) {
  struct Option {
    int id;
    const char* field;
    const char* selection;
    // The category a subcategory belongs to: Coated and Uncoated hang under Print, as on the items
    // that use them. Empty where the selection has no parent, as for Mugs.
    const char* parent;
  };
  const Option options[] = {
      {14001, "MTL:Location", "SHELF-A", ""},
      {14002, "MTL:Location", "SHELF-B", ""},
      {14003, "MTL:Group", "PAPER", ""},
      {14004, "PRD:Group", "BRANDED", ""},
      {14005, "MTL:Subcategory", "Coated", "Print"},
      {14006, "MTL:Subcategory", "Uncoated", "Print"},
      {14007, "PRD:Subcategory", "Mugs", ""},
  };
  for (const auto& o : options)
    if (!w.Row("LISTOPTIONS", {{"ListOptionID", o.id},
                               {"ListID", o.id},
                               {"FieldName", o.field},
                               {"Selection", o.selection},
                               {"ParentValue", o.parent}}))
      return false;
  return true;
}

// Stock items at re-order level 100 in packs of 12: available 80, 76 and
// 105 (within its own 10 % margin) want re-ordering, 115 does not; one is
// packed in no set quantity; two products of the same code belong to two
// clients; company 2 keeps its own.
bool StockItems(Writer& w) {
  struct Item {
    // Decides which company owns the item; 14006 is the only one of company 2.
    int id, company;
    const char* code;
    const char* description;
    const char* type;
    const char* category;
    const char* subcategory;
    const char* group;
    const char* location;
    // The supplier is given by id and by code, which must name the same one; the two mugs have 0
    // and an empty code.
    int supplier;
    const char* supplier_code;
    const char* reorder;
    // A margin in percent on the re-order level: level 100 with 10 gives a limit of 110, which 105
    // falls under and 115 does not. With 0 the level itself is the limit.
    const char* threshold;
    const char* pack;
    const char* onhand;
    const char* allocated;
    const char* onorder;
    const char* rate;
    const char* sell;
  };
  // The on-hand figures must equal the sums of the balances table further down, and the rates are
  // repeated there too. Items 14007 and 14008 share the code MUG-LOGO, so a look-up by code alone
  // finds two; their ids and the OWNERS rows tell them apart.
  const Item items[] = {
      {14001, 1, "RO-080", "Gloss 130gsm SRA3", "Material", "Print", "Coated", "PAPER", "SHELF-A", 73, "MILL",
       "100", "0", "12", "90", "10", "48", "2.5000", "3.0000"},
      {14002, 1, "RO-076", "Silk 170gsm SRA3", "Material", "Print", "Coated", "PAPER", "SHELF-A", 73, "MILL",
       "100", "0", "12", "76", "0", "0", "2.0000", "2.6000"},
      {14003, 1, "RO-105", "Bond 90gsm A4", "Material", "Print", "Uncoated", "PAPER", "SHELF-B", 13001,
       "PAPERCO", "100", "10", "12", "105", "0", "0", "1.5000", "1.9000"},
      {14004, 1, "RO-PACK0", "Kraft wrap roll", "Material", "Sundry", "", "", "SHELF-B", 13001, "PAPERCO",
       "100", "0", "0", "70", "0", "0", "1.0000", "1.4000"},
      {14005, 1, "RO-115", "Board 300gsm B2", "Material", "Print", "Uncoated", "PAPER", "SHELF-B", 23, "CARD",
       "100", "10", "12", "115", "0", "0", "1.0000", "1.3000"},
      {14006, 2, "RS-STOCK", "RIVERSIDE ONLY stock", "Material", "Paper", "", "", "", 13003, "RSPAPER", "50",
       "0", "10", "10", "0", "0", "9.0000", "9.9000"},
      {14007, 1, "MUG-LOGO", "Branded mug (Acme)", "Product", "Sundry", "Mugs", "BRANDED", "SHELF-A", 0, "",
       "0", "0", "6", "20", "0", "0", "3.0000", "5.0000"},
      {14008, 1, "MUG-LOGO", "Branded mug (Caf\xE9)", "Product", "Sundry", "Mugs", "BRANDED", "SHELF-A", 0,
       "", "0", "0", "6", "15", "0", "0", "3.2000", "5.5000"},
  };
  for (const auto& i : items) {
    const Decimal onhand = Decimal::Parse(i.onhand), allocated = Decimal::Parse(i.allocated);
    // Stock already promised does not count as available: item 14001 has 90 on hand and 10
    // allocated, which leaves 80. Projected adds what is on order, 80 + 48 = 128.
    const Decimal available = onhand - allocated;
    // The balance is valued at what is on hand, allocated stock included: 90 at 2.5000 makes 225,
    // not the 200 that the available 80 would give.
    const Decimal cost = (onhand * Decimal::Parse(i.rate)).Round(4);
    const Decimal sell = (onhand * Decimal::Parse(i.sell)).Round(4);
    // The && binds tighter than the conditional, so InvoiceReqd is 0 for product 14008 and 1 for
    // the other items. Each rate is written both as the first rate and as the average, so these
    // rows show no difference between them.
    if (!w.Row("MATERIAL", {{"MaterialID", i.id},
                            {"CompanyNo", i.company},
                            {"Stock", 1},
                            {"Code", i.code},
                            {"Description", i.description},
                            {"StockType", i.type},
                            {"Category", i.category},
                            {"SubCategory", i.subcategory},
                            {"Group", i.group},
                            {"Location", i.location},
                            {"SupplierID", i.supplier},
                            {"Supplier", i.supplier_code},
                            {"SupplierRef", std::string("S-") + i.code},
                            {"ReOrder", Dec(i.reorder)},
                            {"ReOrderThreshold", Dec(i.threshold)},
                            {"PackQty", Dec(i.pack)},
                            {"OnHand", Value(onhand)},
                            {"Allocated", Value(allocated)},
                            {"Available", Value(available)},
                            {"Projected", Value(available + Decimal::Parse(i.onorder))},
                            {"OnOrder", Dec(i.onorder)},
                            {"CostRate1", Dec(i.rate)},
                            {"SellRate1", Dec(i.sell)},
                            {"CostPer", Dec("1")},
                            {"SellPer", Dec("1")},
                            {"AverageCost", Dec(i.rate)},
                            {"AverageSell", Dec(i.sell)},
                            {"BalanceCost", Value(cost)},
                            {"BalanceSell", Value(sell)},
                            {"InvoiceReqd", i.type[0] == 'P' && i.id == 14008 ? 0 : 1},
                            {"Depth", Dec("450")},
                            {"Width", Dec("320")},
                            {"Barcode", std::string("*") + i.code + "*"}}))
      return false;
  }
  // The products' owners.
  if (!w.Row("OWNERS", {{"OwnerID", 14001}, {"MaterialID", 14007}, {"ClientID", 1}}) ||
      !w.Row("OWNERS", {{"OwnerID", 14002}, {"MaterialID", 14008}, {"ClientID", 3}}))
    return false;
  // Balances warehouse by warehouse; one holds nothing.
  struct Balance {
    // The item is a MaterialID, and an item may have a balance in more than one warehouse.
    int id, item;
    const char* warehouse;
    const char* onhand;
    const char* rate;
  };
  // For each item the balances add up to the OnHand of its MATERIAL row: 14001 has 60 in MAIN and
  // 30 in ANNEX, together 90. A changed quantity must be changed in both tables, or reports by
  // item and by warehouse will disagree.
  const Balance balances[] = {
      {14001, 14001, "MAIN", "60", "2.5000"},  {14002, 14001, "ANNEX", "30", "2.5000"},
      {14003, 14002, "MAIN", "76", "2.0000"},  {14004, 14002, "ANNEX", "0", "2.0000"},
      {14005, 14003, "MAIN", "105", "1.5000"}, {14006, 14004, "ANNEX", "70", "1.0000"},
      {14007, 14005, "MAIN", "115", "1.0000"}, {14008, 14006, "MAIN", "10", "9.0000"},
      {14009, 14007, "MAIN", "20", "3.0000"},  {14010, 14008, "MAIN", "15", "3.2000"},
  };
  for (const auto& b : balances) {
    const Decimal cost = Decimal::Parse(b.onhand) * Decimal::Parse(b.rate);
    // The shelf follows the first letter of the warehouse and not the item's own location: MAIN
    // gives SHELF-A, the rest SHELF-B. A new warehouse whose name starts with M would get SHELF-A
    // too.
    if (!w.Row("STOCKBALANCE", {{"StockBalanceID", b.id},
                                {"MaterialID", b.item},
                                {"Warehouse", b.warehouse},
                                {"Location", b.warehouse[0] == 'M' ? "SHELF-A" : "SHELF-B"},
                                {"ItemRef", std::string("B") + std::to_string(b.id)},
                                {"OnHand", Dec(b.onhand)},
                                {"CostRate", Dec(b.rate)},
                                {"CostPer", Dec("1")},
                                {"Cost", Value(cost)}}))
      return false;
  }
  return true;
}

// Stock movements of each kind; one stock-issue batch of three lines over
// two items (the lines a user tags in set 72), one receipt batch.
bool Movements(Writer& w) {
  // Writes the two batch headers before the movements that point to them. A movement belongs to a
  // batch through its StockHeaderID, not through the batch's Reference.
  if (!w.Row("STOCKHEADER", {{"StockHeaderID", 14001},
                             {"Reference", 5001},
                             {"Description", "April issues to press"},
                             {"User", "JSR"},
                             {"Date", Day(2025, 4, 10)},
                             {"Time", 3600 * 100 * 9 + 1}}) ||
      !w.Row("STOCKHEADER", {{"StockHeaderID", 14002},
                             {"Reference", 5002},
                             {"Description", "April receipts"},
                             {"User", "JSR"},
                             {"Date", Day(2025, 4, 12)},
                             {"Time", 3600 * 100 * 11 + 1}}))
    return false;
  struct Line {
    // A header of 0 means the movement belongs to no batch. The client is set on the movements of
    // owned products and on the one of company 2, and is 0 on the rest.
    int id, item, header, day, client, company;
    const char* type;
    const char* in;
    const char* out;
    // The balance after the movement, entered and not calculated: the first two issues of 5 from
    // item 14001 leave 85 and then 80. New lines have to continue such a run by hand.
    const char* balance;
    const char* rate;
    const char* sell;
  };
  const Line lines[] = {
      {14001, 14001, 14001, 10, 0, 1, "SI", "0", "5", "85", "2.5000", "0"},
      {14002, 14001, 14001, 10, 0, 1, "SI", "0", "5", "80", "2.5000", "0"},
      {14003, 14002, 14001, 10, 0, 1, "SI", "0", "4", "76", "2.0000", "0"},
      {14004, 14001, 0, 3, 0, 1, "PO", "48", "0", "90", "2.5000", "0"},
      {14005, 14003, 0, 5, 0, 1, "SA", "5", "0", "105", "1.5000", "0"},
      {14006, 14002, 14002, 12, 0, 1, "SR", "80", "0", "80", "2.0000", "0"},
      {14007, 14004, 0, 14, 0, 1, "SJ", "0", "2", "70", "1.0000", "0"},
      {14008, 14003, 0, 16, 0, 1, "sr", "10", "0", "100", "1.5000", "0"},
      {14009, 14007, 0, 18, 1, 1, "SI", "0", "4", "20", "3.0000", "5.0000"},
      {14010, 14008, 0, 19, 3, 1, "SI", "0", "3", "15", "3.2000", "5.5000"},
      {14011, 14006, 0, 20, 2, 2, "SI", "0", "1", "10", "9.0000", "9.9000"},
  };
  for (const auto& l : lines) {
    const Decimal qty = Decimal::Parse(l.in) + Decimal::Parse(l.out);
    const Decimal cost = qty * Decimal::Parse(l.rate);
    const Decimal net = qty * Decimal::Parse(l.sell);
    // Reference comes from the line's own id, 14003 giving 5003, and so differs within a batch.
    // Only type SI in capitals gets order 998; the second letter is read only after the first has
    // matched. The description of a company 2 movement is replaced by the marked text, the others
    // read like SI movement.
    if (!w.Row("STOCKACTIVITY",
               {{"StockActivityID", l.id},
                {"MaterialID", l.item},
                {"StockHeaderID", l.header},
                {"Date", Day(2025, 4, l.day)},
                {"Time", 3600 * 100 * 10 + 1},
                {"User", "JSR"},
                {"Operator", "OPR"},
                {"Reference", std::to_string(5000 + l.id % 100)},
                {"Type", l.type},
                {"SubType", ""},
                {"ItemRef", std::string("B") + std::to_string(l.item)},
                {"Subref", std::string("SUB-") + std::to_string(l.id)},
                {"Warehouse", "MAIN"},
                {"Location", "SHELF-A"},
                {"ClientID", l.client},
                {"CompanyNo", l.company},
                {"Description", l.company == 2 ? "RIVERSIDE ONLY issue" : std::string(l.type) + " movement"},
                {"InQty", Dec(l.in)},
                {"OutQty", Dec(l.out)},
                {"Quantity", Value(qty)},
                {"BalanceQty", Dec(l.balance)},
                {"CostRate", Dec(l.rate)},
                {"CostPer", Dec("1")},
                {"Cost", Value(cost)},
                {"SellRate", Dec(l.sell)},
                {"SellPer", Dec("1")},
                {"Net", Value(net)},
                {"Order", l.type[0] == 'S' && l.type[1] == 'I' ? 998 : 0}}))
      return false;
  }
  return true;
}

// Estimates of April 2025 with their outcomes: won with their jobs (one on
// its second quantity), won without a job, pending with and without a
// revision, lost with and without a result code, one incomplete; company 2
// keeps its own. The jobs came in May, outside the April the enquiries list.
bool Estimates(Writer& w) {
  struct Estimate {
    // An order of 0 means the estimate led to no job; otherwise it is the id of the job written
    // along with it. The index names the quantity that was won: 14002 has 2, for its second one.
    int id, client, company, order, index, day;
    const char* code;
    const char* name;
    const char* revision;
    const char* status;
    // One of the codes written to RESULTS below, or empty. Of the two lost estimates only 14005
    // has one, so a report must cope with a loss without a reason.
    const char* result;
    const char* rep;
    // Cost plus profit makes the price, for either quantity: 200.00 + 40.00 = 240.00 and 350.00 +
    // 70.00 = 420.00 on 14002. An estimate without a second price has three zeros there.
    const char* cost1;
    const char* profit1;
    const char* price1;
    const char* cost2;
    const char* profit2;
    const char* price2;
  };
  // Both loss and margin below zero occur: 14006 costs 60.00, is priced at 55.00 and so has a
  // profit of -5.00. Estimates 14003 and 14004 share client and day and differ in revision and
  // cost. The latest day is 18; the dates derived below add up to 7 to it and must stay within
  // April.
  const Estimate estimates[] = {
      {14001, 1, 1, 14001, 0, 2, "ACME", "Acme Widgets Ltd", "", "Won", "", "JSR", "100.00", "20.00",
       "120.00", "0", "0", "0"},
      {14002, 1, 1, 14002, 2, 4, "ACME", "Acme Widgets Ltd", "", "Won", "", "JSR", "200.00", "40.00",
       "240.00", "350.00", "70.00", "420.00"},
      {14003, 3, 1, 0, 0, 7, "CAFE", "Caf\xE9 Lumi\xE8re", "", "Pending", "", "JSR", "80.00", "20.00",
       "100.00", "0", "0", "0"},
      {14004, 3, 1, 0, 0, 7, "CAFE", "Caf\xE9 Lumi\xE8re", "A", "Pending", "", "JSR", "85.00", "20.00",
       "105.00", "0", "0", "0"},
      {14005, 4, 1, 0, 0, 9, "DUNE", "Dune Surf Co", "", "Lost", "PRICE", "EST", "150.00", "30.00", "180.00",
       "0", "0", "0"},
      {14006, 4, 1, 0, 0, 11, "DUNE", "Dune Surf Co", "", "Lost", "", "EST", "60.00", "-5.00", "55.00", "0",
       "0", "0"},
      {14007, 1, 1, 0, 0, 14, "ACME", "Acme Widgets Ltd", "", "Won", "", "JSR", "90.00", "10.00", "100.00",
       "0", "0", "0"},
      {14008, 3, 1, 0, 0, 16, "CAFE", "Caf\xE9 Lumi\xE8re", "", "Incomplete", "", "JSR", "10.00", "1.00",
       "11.00", "0", "0", "0"},
      {14009, 2, 2, 0, 0, 18, "BLUE", "Bluebell Florists", "", "Won", "", "RPR", "999.00", "99.00", "1098.00",
       "0", "0", "0"},
  };
  // The outcome codes estimates are won or lost by.
  for (const auto& [id, code, description] : {std::tuple{14001, "PRICE", "Beaten on price"},
                                              {14002, "DELIVERY", "Could not meet the date"},
                                              {14003, "QUALITY", "Preferred another's samples"}})
    if (!w.Row("RESULTS", {{"ResultID", id}, {"Code", code}, {"Description", description}})) return false;
  // Profit as a percentage of the price, rounded to two places: 20.00 on 120.00 gives 16.67, and
  // -5.00 on 55.00 gives -9.09.
  auto rate = [](const char* profit, const char* price) {
    const Decimal p = Decimal::Parse(price);
    // All estimates but 14002 have a second price of 0, so without this test their second rate
    // would divide by zero. They get a rate of zero instead.
    return p.IsZero() ? Decimal{} : (Decimal::Parse(profit) * Decimal::FromInt(100) / p).Round(2);
  };
  for (const auto& e : estimates) {
    // ContRate1 for 14001 is (20.00 + 10) / 120.00, which is 25.00 %. The text made by ToString
    // lives until the whole expression ends, so the pointer from c_str is still valid inside rate;
    // it must not be kept any longer. A status starting with P or I, pending or incomplete, gets 0
    // as ResultDate, the others the fifth day after the estimate. A new status with one of those
    // initials would be treated as undecided too.
    if (!w.Row(
            "QUOTES",
            {{"QuoteID", e.id},
             {"QuoteType", "Quote"},
             {"Number", e.id},
             {"Revision", e.revision},
             {"ClientID", e.client},
             {"CompanyNo", e.company},
             {"Code", e.code},
             {"Name", e.name},
             {"Title",
              e.company == 2 ? "RIVERSIDE ONLY estimate" : std::string("Estimate ") + std::to_string(e.id)},
             {"Date", Day(2025, 4, e.day)},
             {"Status", e.status},
             {"Result", e.result},
             {"OrderID", e.order},
             {"JobRef", e.order == 0 ? 0 : e.order},
             {"JobIndex", e.index},
             {"Rep", e.rep},
             {"Estimator", "EST"},
             {"JobType", "LEAFLET"},
             {"TaxCode", "S"},
             {"Quantity1", 1000},
             {"Quantity2", 2000},
             {"OverallCost1", Dec(e.cost1)},
             {"Profit1", Dec(e.profit1)},
             {"SellingPrice1", Dec(e.price1)},
             {"ProfitRate1", Value(rate(e.profit1, e.price1))},
             {"OverallCost2", Dec(e.cost2)},
             {"Profit2", Dec(e.profit2)},
             {"SellingPrice2", Dec(e.price2)},
             {"ProfitRate2", Value(rate(e.profit2, e.price2))},
             // Value added: half the price; contribution: the profit and 10.00.
             {"VaddedTotal1", Value(Decimal::Parse(e.price1) / Decimal::FromInt(2))},
             {"VaddedRate1", Value(rate("50", "100"))},
             {"ContTotal1", Value(Decimal::Parse(e.profit1) + Decimal::FromInt(10))},
             {"ContRate1",
              Value(rate((Decimal::Parse(e.profit1) + Decimal::FromInt(10)).ToString().c_str(), e.price1))},
             {"VaddedTotal2", Value(Decimal::Parse(e.price2) / Decimal::FromInt(2))},
             {"ContTotal2", Value(Decimal::Parse(e.profit2) + Decimal::FromInt(10))},
             {"ResultDate",
              e.status[0] == 'P' || e.status[0] == 'I' ? Value(std::int64_t{0}) : Day(2025, 4, e.day + 5)},
             {"FollowupDate", Day(2025, 4, e.day + 7)},
             {"FollowupBy", e.rep}}))
      return false;
    // Only 14001 and 14002 get past the first test; for the rest the && skips the write. Job and
    // estimate point at each other, the job by QuoteID and the estimate by OrderID, so both ids
    // must change together. The job keeps the day of the estimate but in May: 2 April becomes 2
    // May.
    if (e.order != 0 && !w.Row("ORDERS", {{"OrderID", e.order},
                                          {"Number", e.order},
                                          {"QuoteID", e.id},
                                          {"ClientID", e.client},
                                          {"CompanyNo", e.company},
                                          {"Code", e.code},
                                          {"Name", e.name},
                                          {"Status", "Active"},
                                          {"Title", std::string("Job from estimate ") + std::to_string(e.id)},
                                          {"Rep", e.rep},
                                          {"JobType", "LEAFLET"},
                                          {"JobTypeID", JobTypeId("LEAFLET")},
                                          {"DateIn", Day(2025, 5, e.day)}}))
      return false;
  }
  return true;
}

}  // namespace

// Goes from the master rows to those that refer to them: warehouses and selections, then items,
// movements and estimates. The first step that fails keeps the later ones from running and makes
// the result false.
bool FillStockSales(Writer& w, const std::filesystem::path& /*folder*/) {
  return Warehouses(w) && ListOptions(w) && StockItems(w) && Movements(w) && Estimates(w);
}

}  // namespace tv::dictionary::demo
