// Demo rows for the master-data listings and enquiries: April 2025, ids
// from 13001. Company 2's rows are coded "RS..." and described "RIVERSIDE
// ONLY", so that a listing of company 1 that shows one has leaked it.
#include <algorithm>
#include <iterator>
#include <string>

#include "modules/dictionary/demo/demo_writer.h"

namespace tv::dictionary::demo {

namespace {

// A job's barcode: its number between asterisks.
std::string JobBarcode(int number) {
  // Job 998 gives "*998*". Starting from a std::string matters, because adding a number to a bare
  // literal would move a pointer instead of joining text.
  std::string code = "*";
  code += std::to_string(number);
  code += '*';
  return code;
}

// Adds one ORDERS row per job and gives up at the first that fails. The ids 13001 to 13007 and
// numbers 998 to 1004 are repeated as literals by the invoices, purchase orders, delivery notes
// and shop-floor entries below, so renumbering a job means changing those as well.
bool Jobs(Writer& w) {
  // The id is the key that other rows store as OrderID, while number is what they store as Order.
  // The day is a day of April 2025, and the prices stay text until Dec parses them.
  struct Job {
    int id, number, client, company;
    const char* code;
    const char* name;
    const char* title;
    const char* status;
    const char* price;
    const char* approved;
    int invoice_reqd;
    int day;
    const char* rep;
    const char* owner;
    int dept;
    const char* jobtype;
    int jobtypeid;
  };
  // Every status and one that is none of the five; a price of 0 that
  // shows the approved price, and a job that needs no invoice.
  const Job jobs[] = {
      {13001, 998, 1, 1, "ACME", "Acme Widgets Ltd", "Spring catalogue", "Active", "420.00", "420.00", 1, 1,
       "JSR", "OPR", 3, "BROCHURE", 2},
      {13002, 999, 1, 1, "ACME", "Acme Widgets Ltd", "Trade show brochure", "Held", "1890.00", "1890.00", 1,
       3, "JSR", "EST", 3, "BROCHURE", 2},
      {13003, 1000, 3, 1, "CAFE", "Caf\xE9 Lumi\xE8re", "Menu cards, laminated", "Complete", "145.00",
       "145.00", 1, 8, "JSR", "OPR", 5, "LEAFLET", 1},
      {13004, 1001, 3, 1, "CAFE", "Caf\xE9 Lumi\xE8re", "Loyalty cards", "Invoiced", "0.00", "250.00", 1, 15,
       "JSR", "OPR", 4, "STATIONERY", 3},
      {13005, 1002, 4, 1, "DUNE", "Dune Surf Co", "Surf school flyers", "Dead", "500.00", "500.00", 0, 22,
       "JSR", "EST", 4, "LEAFLET", 1},
      {13006, 1003, 2, 2, "BLUE", "Bluebell Florists", "RIVERSIDE ONLY wedding orders", "Active", "999.99",
       "999.99", 1, 10, "RPR", "ROP", 4, "STATIONERY", 3},
      {13007, 1004, 4, 1, "DUNE", "Dune Surf Co", "Summer posters", "On hold", "75.50", "75.50", 1, 30, "JSR",
       "OPR", 0, "LEAFLET", 1},
  };
  // Required is the same day in May, held to 28 at most: a job of the 3rd is due on 3 May, one of
  // the 30th on 28 May. Only job 999 has a quantity to follow, 250. The order number is fixed for
  // company 2 and built from the job number for the rest, as in PO-998. Quantity is display text
  // with a comma, and QuantityValue holds the same amount as a number.
  for (const auto& j : jobs)
    if (!w.Row("ORDERS", {{"OrderID", j.id},
                          {"Number", j.number},
                          {"ClientID", j.client},
                          {"CompanyNo", j.company},
                          {"Code", j.code},
                          {"Name", j.name},
                          {"Title", j.title},
                          {"Status", j.status},
                          {"SellingPrice", Dec(j.price)},
                          {"ApprovedPrice", Dec(j.approved)},
                          {"InvoiceReqd", j.invoice_reqd},
                          {"DateIn", Day(2025, 4, j.day)},
                          {"Required", Day(2025, 5, j.day < 28 ? j.day : 28)},
                          {"Rep", j.rep},
                          {"Owner", j.owner},
                          {"DeptID", j.dept},
                          {"JobType", j.jobtype},
                          {"JobTypeID", j.jobtypeid},
                          {"OrderNo", j.company == 2 ? "RS-PO-7" : "PO-" + std::to_string(j.number)},
                          {"Quantity", "1,000"},
                          {"TaxCode", "S"},
                          {"Contact", "Sam Buyer"},
                          {"ContactID", j.client},
                          {"Priority", "Normal"},
                          {"QuantityValue", 1000},
                          {"ToFollow", j.number == 999 ? 250 : 0},
                          {"Barcode", JobBarcode(j.number)}}))
      return false;
  return true;
}

// Cost centres, machines and materials of company 1, shared ones
// (company 0) and company 2's "RS" rows.
bool MasterFiles(Writer& w) {
  // A company of 0 marks a centre shared between companies, so the three rows give one owned by
  // company 1, one shared and one that belongs to company 2.
  struct Centre {
    int id, company;
    const char* code;
    const char* description;
    const char* type;
    const char* budget;
  };
  const Centre centres[] = {{13001, 1, "PRESS", "Press room", "P", "160.00"},
                            {13002, 0, "FINISH", "Finishing room", "F", "80.00"},
                            {13003, 2, "RSPRESS", "RIVERSIDE ONLY press", "P", "99.00"}};
  // The barcode is the letter C before the code, so PRESS becomes CPRESS. Nominal and the run
  // quantity are the same for all three centres, and only the budget varies.
  for (const auto& c : centres)
    if (!w.Row("CENTRE", {{"CentreID", c.id},
                          {"CompanyNo", c.company},
                          {"Code", c.code},
                          {"Description", c.description},
                          {"Type", c.type},
                          {"Nominal", "4000"},
                          {"Budget", Dec(c.budget)},
                          {"RunQuantity", Dec("1000.00")},
                          {"Barcode", std::string("C") + c.code}}))
      return false;

  // Company has the same meaning as for the cost centres, 0 being shared. The rate is text with
  // four decimals and goes into Rate1 with an hourly rate type.
  struct Machine {
    int id, company;
    const char* code;
    const char* description;
    const char* type;
    int colours;
    const char* rate;
  };
  // The colour counts differ on purpose of the listing: 2 for the litho press, 4 for the digital
  // ones and 0 for the guillotine, which doesn't print. Machine 13002 is the shared one.
  const Machine machines[] = {{13001, 1, "SM52", "Two-colour litho", "Litho", 2, "65.0000"},
                              {13002, 0, "GUIL", "Guillotine", "Finish", 0, "38.0000"},
                              {13003, 1, "DIGI", "Digital press", "Digital", 4, "55.0000"},
                              {13004, 2, "RSWIDE", "RIVERSIDE ONLY wide format", "Digital", 4, "48.0000"}};
  for (const auto& m : machines)
    if (!w.Row("MACHINE", {{"MachineID", m.id},
                           {"CompanyNo", m.company},
                           {"Code", m.code},
                           {"Description", m.description},
                           {"PrintType", m.type},
                           {"MaxColours", m.colours},
                           {"RateType", "Hourly"},
                           {"Rate1", Dec(m.rate)}}))
      return false;

  // The group and subcategory are plain text here, tied to the list options further down by
  // spelling alone. Stock is a flag of 1 or 0, and the vinyl is the one material with 0.
  struct Material {
    int id, company;
    const char* code;
    const char* description;
    const char* stock_type;
    const char* category;
    const char* type;
    int stock;
    int dept;
    const char* group;
    const char* subcategory;
  };
  // Cost and sell are kept apart so that a row carries both rates; for lamination they are 40.0000
  // and 52.0000.
  struct Outwork {
    int id, company;
    const char* code;
    const char* description;
    const char* cost;
    const char* sell;
  };
  // Shop-floor entries and purchase-order lines refer to these by id, as with 13001 for
  // lamination. The ids may repeat those of materials because the two live in different tables and
  // are stored in different fields.
  const Outwork outwork[] = {{13001, 1, "LAMIN", "Gloss lamination", "40.0000", "52.0000"},
                             {13002, 0, "FOIL", "Foil blocking", "85.0000", "110.0000"},
                             {13003, 2, "RSBIND", "RIVERSIDE ONLY binding", "12.0000", "18.0000"}};
  // The subcategory is chosen by company, Binding for company 2 and Finishing for the others, the
  // shared one included. Both words have to match the OW:Subcategory options written below.
  for (const auto& o : outwork)
    if (!w.Row("OUTWORK", {{"OutworkID", o.id},
                           {"CompanyNo", o.company},
                           {"Code", o.code},
                           {"Description", o.description},
                           {"Supplier", "PAPERCO"},
                           {"Unit", "Sheets"},
                           {"CostRate1", Dec(o.cost)},
                           {"SellRate1", Dec(o.sell)},
                           {"Qty1", 1000},
                           {"SubCategory", o.company == 2 ? "Binding" : "Finishing"},
                           {"DeptID", 5}}))
      return false;

  // Ids here are quoted again by the purchase-order lines and by the supplies of the shop-floor
  // entries: 13002 is the FSC board in all three places. Reordering the rows does no harm, but
  // changing an id does.
  const Material materials[] = {
      {13001, 1, "SILK170", "Silk 170gsm SRA2", "Material", "Paper", "Sheet", 1, 3, "Coated", "Silk"},
      {13002, 1, "FSC300", "FSC board 300gsm", "Material", "Board", "Sheet", 1, 3, "Board", "FSC"},
      {13003, 1, "VINYL", "Self-adhesive vinyl (non-stock)", "Material", "Media", "Roll", 0, 4, "Media", ""},
      {13004, 1, "BOXA4", "Archive box A4", "Product", "Packaging", "Each", 1, 6, "Packaging", ""},
      {13005, 0, "INKK", "Process black ink", "Material", "Ink", "Kilo", 1, 3, "Ink", ""},
      {13006, 2, "RSSILK", "RIVERSIDE ONLY silk", "Material", "Paper", "Sheet", 1, 3, "Coated", "Silk"},
  };
  // The code is wrapped in a std::string so that its text is compared, not its address. Only
  // FSC300 gets an FSC reference. Depth, width and weight are the same for every material, so a
  // listing can't be told apart by them.
  for (const auto& m : materials)
    if (!w.Row("MATERIAL", {{"MaterialID", m.id},
                            {"CompanyNo", m.company},
                            {"Code", m.code},
                            {"Description", m.description},
                            {"StockType", m.stock_type},
                            {"Category", m.category},
                            {"Type", m.type},
                            {"Stock", m.stock},
                            {"DeptID", m.dept},
                            {"Supplier", "PAPERCO"},
                            {"Depth", Dec("450.0")},
                            {"Width", Dec("640.0")},
                            {"Weight", Dec("170.0")},
                            {"FSCRef", std::string(m.code) == "FSC300" ? "FSC-C013002" : ""},
                            {"Group", m.group},
                            {"SubCategory", m.subcategory}}))
      return false;
  // The list options the purchase-order enquiry's group and subcategory
  // entries offer.
  struct Option {
    // Used both as the option's own id and as its ListID, so no two of these options share a
    // ListID.
    int id;
    const char* field;
    const char* selection;
  };
  // The part before the colon tells material options from outwork ones. Coated, Board, Media,
  // Packaging and Ink are the five groups the materials use; a new group or subcategory above
  // needs an option here too.
  const Option options[] = {{13001, "MTL:Group", "Coated"},      {13002, "MTL:Group", "Board"},
                            {13003, "MTL:Group", "Media"},       {13004, "MTL:Group", "Packaging"},
                            {13005, "MTL:Group", "Ink"},         {13006, "MTL:Subcategory", "Silk"},
                            {13007, "MTL:Subcategory", "FSC"},   {13008, "OW:Subcategory", "Finishing"},
                            {13009, "OW:Subcategory", "Binding"}};
  for (const auto& o : options)
    if (!w.Row(
            "LISTOPTIONS",
            {{"ListOptionID", o.id}, {"ListID", o.id}, {"FieldName", o.field}, {"Selection", o.selection}}))
      return false;
  // The nominal account the purchase-order lines are booked to.
  return w.Row("NOMINAL", {{"NominalID", 13001},
                           {"Code", "5000"},
                           {"Group", "Cost of sales"},
                           {"Class", "Direct costs"},
                           {"Description", "Purchases"}});
}

// Suppliers with an office each, a contact and a rep; their last purchase
// orders fall in January 2025 and January 2026.
bool Suppliers(Writer& w) {
  // Only the year of the last purchase order varies; the day is fixed at 15 January when the row
  // is written.
  struct Supplier {
    int id, company;
    const char* code;
    const char* name;
    const char* town;
    int year;
  };
  // These ids return in the purchase orders and in the details added to the suppliers later, and
  // the codes are repeated as text by materials, outwork and entries.
  const Supplier suppliers[] = {{13001, 1, "PAPERCO", "Paper Company Ltd", "Northgate", 2025},
                                {13002, 0, "INKWORKS", "Ink Works", "Millbrook", 2026},
                                {13003, 2, "RSPAPER", "RIVERSIDE ONLY paper", "Riverside", 2026}};
  // Each pass writes the supplier and then its office, and the office is not attempted if the
  // supplier fails. The office takes the supplier's id as its own, which lets the two rows point
  // at each other without a lookup.
  for (const auto& s : suppliers) {
    // Takes at most six characters of the code and adds HQ, which keeps the name within eight:
    // PAPERCO gives PAPERCHQ and INKWORKS gives INKWORHQ. A code shorter than six would be used
    // whole.
    const std::string office = std::string(s.code).substr(0, 6) + "HQ";
    // Rep is JSR for every supplier at this point. SupplierDetails later puts its own value over
    // it, so a change made only here doesn't last.
    if (!w.Row("SUPPLIER", {{"SupplierID", s.id},
                            {"OfficeID", s.id},
                            {"CompanyNo", s.company},
                            {"Code", s.code},
                            {"Name", s.name},
                            {"Town", s.town},
                            {"Office", office},
                            {"Contact", "Pat Seller"},
                            {"Rep", "JSR"},
                            {"LastPOrderDate", Day(s.year, 1, 15)}}) ||
        !w.Row("OFFICE", {{"OfficeID", s.id},
                          {"SupplierID", s.id},
                          {"Office", office},
                          {"Name", s.name},
                          {"Town", s.town}}))
      return false;
  }
  return true;
}

// Sales invoices of April 2025: three lines and one (one line not for
// export), and company 2's.
bool Invoices(Writer& w) {
  // Order is the job's id and job its number, as 13001 and 998 for the first invoice; both are
  // copied to the lines. The day serves for the April date and for the May one.
  struct Invoice {
    int id, company, client, order, job, day;
    const char* reference;
    const char* code;
    const char* name;
    const char* office;
  };
  // Must stay in id order without gaps, since the lines find their invoice by position. The ids
  // also share the HEADER table with the delivery notes from 13011 and the purchase orders from
  // 13021, so more invoices must stop short of 13011.
  const Invoice invoices[] = {{13001, 1, 1, 13001, 998, 10, "INV13001", "ACME", "Acme Widgets Ltd", "ACMEHQ"},
                              {13002, 1, 3, 13003, 1000, 20, "INV13002", "CAFE", "Caf\xE9 Lumi\xE8re", ""},
                              {13003, 2, 2, 13006, 1003, 12, "RS13003", "BLUE", "Bluebell Florists", ""}};
  // Required is the same day a month on, 10 April giving 10 May. Both months must have the day, so
  // 31 can't be used.
  for (const auto& i : invoices)
    if (!w.Row("HEADER", {{"HeaderID", i.id},
                          {"Type", "SI"},
                          {"Reference", i.reference},
                          {"CompanyNo", i.company},
                          {"ClientID", i.client},
                          {"Code", i.code},
                          {"Name", i.name},
                          {"Office", i.office},
                          {"Date", Day(2025, 4, i.day)},
                          {"Required", Day(2025, 5, i.day)},
                          {"Status", "Posted"}}))
      return false;
  // The trailing underscore in export_ is needed because export is a C++ keyword. It is 1 for a
  // line to be exported and 0 for one to be left out.
  struct Line {
    int id, header, no, export_;
    const char* description;
    const char* net;
    const char* tax;
  };
  // Item ids share the ITEMS table with the delivery lines from 13011 and the purchase lines from
  // 13031. Invoice 13001 has 350.00 + 45.50 = 395.50 net to export, and 495.50 if the deposit were
  // wrongly counted.
  const Line lines[] = {{13001, 13001, 1, 1, "Spring catalogue, 5,000", "350.00", "70.00"},
                        {13002, 13001, 2, 1, "Delivery to two sites", "45.50", "9.10"},
                        {13003, 13001, 3, 0, "Pro-forma deposit (not exported)", "100.00", "20.00"},
                        {13004, 13002, 1, 1, "Menu cards, laminated", "145.00", "29.00"},
                        {13005, 13003, 1, 1, "RIVERSIDE ONLY wedding orders", "999.99", "200.00"}};
  for (const auto& l : lines) {
    // Turns the header id into an index: 13003 - 13001 = 2, the third invoice. There is no bounds
    // check, so a line may only name an invoice listed above.
    const auto& i = invoices[l.header - 13001];
    // Net and tax are added as decimals, so 45.50 and 9.10 make exactly 54.60.
    const Decimal total = Decimal::Parse(l.net) + Decimal::Parse(l.tax);
    // Company, client, job, office, reference and date are copied from the invoice rather than
    // typed for each line, so a line can't disagree with its header on them.
    if (!w.Row("ITEMS", {{"ItemID", l.id},
                         {"HeaderID", l.header},
                         {"ItemNo", l.no},
                         {"Type", "SI"},
                         {"Export", l.export_},
                         {"CompanyNo", i.company},
                         {"ClientID", i.client},
                         {"OrderID", i.order},
                         {"Order", i.job},
                         {"OrderNo", "PO-" + std::to_string(i.job)},
                         {"Reference", i.reference},
                         {"Office", i.office},
                         {"Date", Day(2025, 4, i.day)},
                         {"Quantity", Dec("1")},
                         {"Description", l.description},
                         {"Net", Dec(l.net)},
                         {"Tax", Dec(l.tax)},
                         {"Total", Value(total)}}))
      return false;
  }
  return true;
}

// Purchase orders of April 2025 to two suppliers, with lines of every
// status (and one "Cancelled"), and company 2's; one order dated in May.
bool PurchaseOrders(Writer& w) {
  // The month is held beside the day because one order falls outside April. User differs between
  // orders, EST, OPR and ROP, which gives a listing something to select on.
  struct Order {
    int id, company, supplier, day, month;
    const char* reference;
    const char* code;
    const char* name;
    const char* user;
  };
  // Order 13024 of 2 May lies just outside an April range and should be missing from it, though
  // its supplier is that of 13021. Keep the ids consecutive from 13021, because lines index this
  // array by them.
  const Order orders[] = {{13021, 1, 13001, 3, 4, "13021", "PAPERCO", "Paper Company Ltd", "EST"},
                          {13022, 1, 13002, 14, 4, "13022", "INKWORKS", "Ink Works", "OPR"},
                          {13023, 2, 13003, 9, 4, "13023", "RSPAPER", "RIVERSIDE ONLY paper", "ROP"},
                          {13024, 1, 13001, 2, 5, "13024", "PAPERCO", "Paper Company Ltd", "EST"}};
  // Seven days are added to the day alone, with no carry into the next month: 14 April gives 21
  // April. An April order therefore can't be later than the 23rd, as 23 + 7 = 30.
  for (const auto& o : orders)
    if (!w.Row("HEADER", {{"HeaderID", o.id},
                          {"Type", "PO"},
                          {"Reference", o.reference},
                          {"CompanyNo", o.company},
                          {"SupplierID", o.supplier},
                          {"Code", o.code},
                          {"Name", o.name},
                          {"User", o.user},
                          {"Contact", "Pat Seller"},
                          {"Date", Day(2025, o.month, o.day)},
                          {"Required", Day(2025, o.month, o.day + 7)},
                          {"Status", "Open"}}))
      return false;
  // What item refers to depends on subtype: a material id for M, an outwork id for O, and 0 for U,
  // which has neither. Order is the HEADER id, job the job number.
  struct Line {
    int id, order, job, item;
    const char* subtype;
    const char* code;
    const char* description;
    const char* status;
    const char* qty;
    const char* received;
    const char* invoiced;
    const char* rate;
    const char* net;
  };
  // Net is typed in and equals quantity times rate, as 1000 x 0.1200 = 120.00 or 2 x 22.5000 =
  // 45.00, so the three must be changed together. The lamination line has 200 of 500 received,
  // which makes it the one part delivery.
  const Line lines[] = {
      {13031, 13021, 998, 13001, "M", "SILK170", "Silk 170gsm SRA2", "Pending", "1000", "0", "0", "0.1200",
       "120.00"},
      {13032, 13021, 999, 13001, "O", "LAMIN", "Gloss lamination", "Part", "500", "200", "0", "0.0800",
       "40.00"},
      {13033, 13021, 998, 0, "U", "CARR", "Carriage", "Delivered", "1", "1", "0", "15.0000", "15.00"},
      {13034, 13022, 1001, 13002, "M", "FSC300", "FSC board 300gsm", "Invoiced", "200", "200", "200",
       "0.4500", "90.00"},
      {13035, 13022, 1000, 13005, "M", "INKK", "Process black ink", "Held", "2", "0", "0", "22.5000",
       "45.00"},
      {13036, 13022, 1000, 0, "U", "SAMPLE", "Sample pack (cancelled)", "Cancelled", "1", "0", "0", "5.0000",
       "5.00"},
      {13037, 13023, 1003, 13006, "M", "RSSILK", "RIVERSIDE ONLY silk", "Pending", "100", "0", "0", "0.3000",
       "30.00"},
      {13038, 13024, 998, 13001, "M", "SILK170", "Silk 170gsm for May", "Pending", "500", "0", "0", "0.1200",
       "60.00"},
  };
  for (const auto& l : lines) {
    // Works as an index from the first id, so order 13022 is orders[1]. A line naming an order
    // that isn't listed would read outside the array.
    const auto& o = orders[l.order - 13021];
    // What is still to come: 500 - 200 = 300 for the part delivery and 1 - 1 = 0 for the carriage.
    // Status plays no part, so the cancelled line keeps a balance of 1.
    const Decimal balance = Decimal::Parse(l.qty) - Decimal::Parse(l.received);
    // The jobs' ids: 998 to 1001 are 13001 to 13004, RIVERSIDE's 1003 is 13006.
    const int order_id = l.job == 1003 ? 13006 : 13001 + (l.job - 998);
    // Held as a std::string so that the comparisons with "M" and "O" below look at the text.
    const std::string subtype = l.subtype;
    // At most one of MaterialID and OutworkID is set, according to the subtype; an outwork id
    // written as a material would point at a different item, since both tables number from 13001.
    // Date comes from the order, so the line for May falls outside April with its header.
    if (!w.Row("ITEMS", {{"ItemID", l.id},
                         {"HeaderID", l.order},
                         {"Type", "PO"},
                         {"CompanyNo", o.company},
                         {"SupplierID", o.supplier},
                         {"Subtype", l.subtype},
                         {"Code", l.code},
                         {"Description", l.description},
                         {"Status", l.status},
                         {"Order", l.job},
                         {"Reference", o.reference},
                         {"Date", Day(2025, o.month, o.day)},
                         {"Quantity", Dec(l.qty)},
                         {"ReceivedQty", Dec(l.received)},
                         {"BalanceQty", Value(balance)},
                         {"InvoiceQty", Dec(l.invoiced)},
                         {"SellRate", Dec(l.rate)},
                         {"SellPer", Dec("1")},
                         {"Net", Dec(l.net)},
                         {"Nominal", "5000"},
                         {"Subref", std::string("SR-") + l.code},
                         {"OrderID", order_id},
                         {"MaterialID", subtype == "M" ? l.item : 0},
                         {"OutworkID", subtype == "O" ? l.item : 0}}))
      return false;
  }
  return true;
}

// Delivery notes of April 2025: two of company 1 (the first with two lines)
// and company 2's.
bool Deliveries(Writer& w) {
  // As with the invoices, order is the job's id and job its number, and both end up on the lines.
  struct Note {
    int id, company, client, order, job, day;
    const char* reference;
    const char* code;
  };
  // Consecutive ids from 13011 are needed for the index taken by the lines. Note 13012 is dated
  // the 30th, so a range that drops the last day of April loses it.
  const Note notes[] = {{13011, 1, 1, 13001, 998, 9, "13011", "ACME"},
                        {13012, 1, 4, 13007, 1004, 30, "13012", "DUNE"},
                        {13013, 2, 2, 13006, 1003, 11, "13013", "BLUE"}};
  // The header carries no job; that link is made on the lines alone, which take it from the note.
  for (const auto& n : notes)
    if (!w.Row("HEADER", {{"HeaderID", n.id},
                          {"Type", "DN"},
                          {"Reference", n.reference},
                          {"CompanyNo", n.company},
                          {"ClientID", n.client},
                          {"Code", n.code},
                          {"Date", Day(2025, 4, n.day)},
                          {"Status", "Delivered"}}))
      return false;
  // The balance is typed for each line, unlike the purchase-order lines, where it is worked out
  // from the quantities.
  struct Line {
    int id, note, no;
    const char* description;
    const char* qty;
    const char* net;
    const char* balance;
  };
  // Only the first drop leaves a balance, 2000 after 3000 delivered; the other three lines are
  // complete at 0. Both lines of note 13011 belong to the same job.
  const Line lines[] = {{13011, 13011, 1, "Spring catalogue, first drop", "3000", "252.00", "2000"},
                        {13012, 13011, 2, "Spring catalogue, samples", "50", "4.20", "0"},
                        {13013, 13012, 1, "Summer posters", "100", "75.50", "0"},
                        {13014, 13013, 1, "RIVERSIDE ONLY wedding orders", "150", "999.99", "0"}};
  for (const auto& l : lines) {
    // Note 13013 is notes[2], from 13013 - 13011. The array is not searched, so a gap in its ids
    // would pair lines with the wrong note.
    const auto& n = notes[l.note - 13011];
    // The note's client code goes into Account here, where the header has it in Code. Type must be
    // DN on both, since these rows share their tables with invoices and purchase orders.
    if (!w.Row("ITEMS", {{"ItemID", l.id},
                         {"HeaderID", l.note},
                         {"ItemNo", l.no},
                         {"Type", "DN"},
                         {"CompanyNo", n.company},
                         {"ClientID", n.client},
                         {"Account", n.code},
                         {"OrderID", n.order},
                         {"Order", n.job},
                         {"OrderNo", "PO-" + std::to_string(n.job)},
                         {"Reference", n.reference},
                         {"Date", Day(2025, 4, n.day)},
                         {"Quantity", Dec(l.qty)},
                         {"Description", l.description},
                         {"Net", Dec(l.net)},
                         {"BalanceQty", Dec(l.balance)}}))
      return false;
  }
  return true;
}

// Shop-floor entries of April 2025: labour by OPR and EST on time sheets and
// by shop-floor capture, direct and indirect, one extra, one of 1.333333
// hours; material and outwork entries with their suppliers and purchase
// orders; attendance; company 2's.
bool Entries(Writer& w) {
  // One shape serves labour, material, outwork and attendance. For labour, hours is time; for
  // material and outwork it is a quantity, such as 500 sheets, and labour is 0. Hour is the whole
  // hour at which the entry starts.
  struct Entry {
    int id, company;
    const char* type;
    const char* opr;
    int labour, order, job, dept, day, hour;
    const char* code;
    const char* description;
    const char* method;
    const char* costing;
    int extra;
    const char* hours;
    const char* overtime;
    const char* rate;
    const char* run;
    const char* cost;
  };
  // Cost is typed and not recalculated, so a new rate or quantity needs a new cost: 2.5 x 95.0000
  // = 237.50, and 1.333333 x 38.0000 = 50.666654, entered as 50.67. That entry is there to show
  // how a listing rounds hours that don't end evenly.
  const Entry entries[] = {
      {13001, 1,   "L", "OPR", 5,   13001,     998,    3,       2, 8, "SM74", "Four-colour litho running",
       "TS",  "D", 0,   "2.5", "0", "95.0000", "5000", "237.50"},
      {13002,        1,     "L", "OPR", 8,          13002, 999,       5,   3,      9, "GUIL",
       "Guillotine", "VIZ", "D", 0,     "1.333333", "0",   "38.0000", "0", "50.67"},
      {13003, 1,   "L", "EST",  1,   13003,     1000, 1,      8, 10, "ART", "Artwork and typesetting",
       "TS",  "I", 0,   "0.75", "0", "45.0000", "0",  "33.75"},
      {13004,   1,           "L",   "EST", 2, 13004, 1001,  1,         15,  14,
       "PROOF", "PDF proof", "VIZ", "D",   0, "1.5", "0.5", "15.0000", "0", "26.25"},
      {13005, 1,   "L", "OPR", 5,   13001,     998, 3,      2, 11, "SM74", "Extra make-ready (not listed)",
       "TS",  "D", 1,   "0.5", "0", "95.0000", "0", "47.50"},
      {13006, 2,   "L", "ROP", 7,   13006,     1003, 4,       10, 9, "WIDE", "RIVERSIDE ONLY wide format",
       "VIZ", "D", 0,   "3.0", "0", "48.0000", "0",  "144.00"},
      {13007, 1,   "M", "OPR", 0,   13001,    998, 3,      2, 8, "SILK170", "Silk 170gsm SRA2",
       "TS",  "D", 0,   "500", "0", "0.1200", "0", "60.00"},
      {13008, 1,   "O", "EST", 0,   13003,     1000, 5,      9, 9, "LAMIN", "Outwork lamination",
       "TS",  "D", 0,   "1",   "0", "40.0000", "0",  "40.00"},
      {13009,        1,     "A", "OPR", 0,     0,   0,   3,   2,  7, "ATTEND",
       "Attendance", "VIZ", "I", 0,     "8.0", "0", "0", "0", "0"},
      {13010, 1,   "M", "EST", 0,   13004,    1001, 3,      16, 10, "FSC300", "FSC board 300gsm",
       "TS",  "D", 0,   "200", "0", "0.4500", "0",  "90.00"},
      {13011, 2,   "M", "ROP", 0,   13006,    1003, 4,      10, 10, "RSSILK", "RIVERSIDE ONLY silk",
       "TS",  "D", 0,   "100", "0", "0.3000", "0",  "30.00"},
      {13012, 1,   "O", "OPR", 0,   13002,     999, 5,      22, 11, "FOIL", "Foil blocking outwork",
       "TS",  "D", 0,   "1",   "0", "85.0000", "0", "85.00"},
      {13013, 2,   "O", "ROP", 0,   13006,     1003, 4,      11, 11, "RSBIND", "RIVERSIDE ONLY binding",
       "TS",  "D", 0,   "1",   "0", "12.0000", "0",  "12.00"},
      // Indirect hours in the press room, a department whose only entry
      // books no hours, attendance and a paid break booked as labour (the
      // department and operator enquiries leave those two out), company 2's.
      {13014,           1,    "L", "OPR", 5,     13001, 998,       3,   3,      9, "SM74",
       "Press wash-up", "TS", "I", 0,     "0.5", "0",   "95.0000", "0", "47.50"},
      {13015, 1,   "L", "EST", 2,   13004,     1001, 6,     4, 10, "PROOF", "Despatch check, no hours",
       "VIZ", "D", 0,   "0",   "0", "15.0000", "0",  "0.00"},
      {13016, 1,   "L", "OPR", 5,   13001,     998, 3,      7, 7, "SM74", "Attendance booked as labour",
       "TS",  "I", 0,   "1",   "0", "95.0000", "0", "95.00"},
      {13017, 1,   "L", "EST",  1,   13003,     1000, 1,      9, 12, "ART", "Paid break booked as labour",
       "TS",  "I", 0,   "0.25", "0", "45.0000", "0",  "11.25"},
      {13018, 2,   "L", "ROP", 7,   13006,     1003, 4,      12, 9, "WIDE", "RIVERSIDE ONLY press wash-up",
       "VIZ", "I", 0,   "1.0", "0", "48.0000", "0",  "48.00"},
  };
  // Entries booked as attendance or as a paid break.
  const int attendance[] = {13016};
  // Entries are marked by id because their type doesn't show it: 13016 and 13017 are both L like
  // ordinary labour. A further marked entry only needs its id added to the right list.
  const int paid_breaks[] = {13017};
  // What the material and outwork entries bought: the item, its supplier,
  // the purchase order and the per.
  struct Supply {
    // The id of the entry that the purchase belongs to. Of material and outwork, one is set and
    // the other stays 0.
    int entry, material, outwork;
    const char* supplier;
    const char* reference;
  };
  // Every M and O entry above has a row here, six in all. One added without a row would be written
  // with no item and no supplier.
  const Supply supplies[] = {
      {13007, 13001, 0, "PAPERCO", "PO13001"},  {13008, 0, 13001, "PAPERCO", "PO13003"},
      {13010, 13002, 0, "INKWORKS", "PO13002"}, {13011, 13006, 0, "RSPAPER", "PO13004"},
      {13012, 0, 13002, "INKWORKS", "PO13005"}, {13013, 0, 13003, "RSPAPER", "PO13006"}};
  // Each entry is first matched with its supply, then its hours are split and its marks looked up,
  // and only then is the row written, so a failure leaves no half-built row.
  for (const auto& e : entries) {
    // The default for entries that bought nothing. The two texts must not be null, because the
    // first character of supplier is read when the row is built.
    Supply supply{e.id, 0, 0, "", ""};
    for (const auto& x : supplies)
      if (x.entry == e.id) supply = x;
    // The hour in hundredths of a second, plus one: 8 gives 8 x 3600 x 100 + 1 = 2,880,001. The
    // end is set one hour later, at 3,240,001, whatever hours the entry books, so the times can't
    // be used to check the quantity.
    const std::int64_t start = (static_cast<std::int64_t>(e.hour) * 3600) * 100 + 1;
    const Decimal hours = Decimal::Parse(e.hours);
    const Decimal overtime = Decimal::Parse(e.overtime);
    // Labour's hours are direct or indirect by its costing type.
    const bool labour = std::string(e.type) == "L";
    // Overtime counts as well, so the proof entry with 1.5 and 0.5 has 2.0 direct hours. The
    // labour test keeps out the 500 sheets of material entry 13007, which is also costed D.
    const Decimal direct = labour && std::string(e.costing) == "D" ? hours + overtime : Decimal{};
    const Decimal indirect = labour && std::string(e.costing) == "I" ? hours + overtime : Decimal{};
    // The search compares ids, and reaching the end of the list means that the entry isn't marked.
    const bool is_attendance =
        std::find(std::begin(attendance), std::end(attendance), e.id) != std::end(attendance);
    const bool is_paid_break =
        std::find(std::begin(paid_breaks), std::end(paid_breaks), e.id) != std::end(paid_breaks);
    // Quantity is the sum of the standard and overtime quantities, so 1.5 and 0.5 are stored
    // beside 2.0. The category comes from the department, and any other than 1, 3 and 5 falls to
    // DIG, department 6 among them. Per is 1 for an entry with a supplier and 0 for one without,
    // and both rates are the same.
    if (!w.Row("ENTRIES", {{"EntryID", e.id},
                           {"CompanyNo", e.company},
                           {"Type", e.type},
                           {"Operator", e.opr},
                           {"User", e.opr},
                           {"LabourID", e.labour},
                           {"OrderID", e.order},
                           {"Order", e.job},
                           {"DeptID", e.dept},
                           {"Date", Day(2025, 4, e.day)},
                           {"Time", Value(start)},
                           {"StartDate", Day(2025, 4, e.day)},
                           {"StartTime", Value(start)},
                           {"EndDate", Day(2025, 4, e.day)},
                           {"EndTime", Value(start + 3600 * 100)},
                           {"Code", e.code},
                           {"Description", e.description},
                           {"Method", e.method},
                           {"CostingType", e.costing},
                           {"Extra", e.extra},
                           {"Station", e.company == 2 ? "RS-1" : "FLOOR-1"},
                           {"Status", "Complete"},
                           {"Category", e.dept == 3   ? "LIT"
                                        : e.dept == 5 ? "FIN"
                                        : e.dept == 1 ? "STU"
                                                      : "DIG"},
                           {"Quantity", Value(hours + overtime)},
                           {"StandardQty", Value(hours)},
                           {"OvertimeQty", Value(overtime)},
                           {"StandardRate", Dec(e.rate)},
                           {"OvertimeRate", Dec(e.rate)},
                           {"RunQuantity", Dec(e.run)},
                           {"Cost", Dec(e.cost)},
                           {"Direct", Value(direct)},
                           {"Indirect", Value(indirect)},
                           {"IsAttendance", is_attendance ? 1 : 0},
                           {"IsPaidBreak", is_paid_break ? 1 : 0},
                           {"MaterialID", supply.material},
                           {"OutworkID", supply.outwork},
                           {"Supplier", supply.supplier},
                           {"Reference", supply.reference},
                           {"Per", Dec(supply.supplier[0] != 0 ? "1" : "0")}}))
      return false;
  }
  return true;
}

// Library estimates for the estimate library report: a leaflet whose job
// type links its own tabs, one with no job type (every tab), and company
// 2's. Their tab texts are rows of their own.
bool LibraryEstimates(Writer& w) {
  // The id is what the tab texts refer to; number is the estimate's own visible number. A
  // jobtypeid of 0 stands for no job type.
  struct Estimate {
    int id, number, company, jobtypeid;
    const char* jobtype;
    const char* title;
    const char* price;
  };
  // The two leaflets share job type 1, the same id that the leaflet jobs carry, but belong to
  // different companies, so a selection by job type alone would bring in company 2's.
  const Estimate estimates[] = {{13001, 9001, 1, 1, "LEAFLET", "Library: A5 leaflet, 4pp", "180.00"},
                                {13002, 9002, 1, 0, "", "Library: business cards", "65.00"},
                                {13003, 9003, 2, 1, "LEAFLET", "RIVERSIDE ONLY library flyer", "99.00"}};
  // The quote type Library marks all three as library estimates. They share one date and one
  // quantity, and differ in price and title.
  for (const auto& e : estimates)
    if (!w.Row("QUOTES", {{"QuoteID", e.id},
                          {"Number", e.number},
                          {"CompanyNo", e.company},
                          {"QuoteType", "Library"},
                          {"Title", e.title},
                          {"JobType", e.jobtype},
                          {"JobTypeID", e.jobtypeid},
                          {"Date", Day(2025, 4, 2)},
                          {"Quantity1", 1000},
                          {"SellingPrice1", Dec(e.price)},
                          {"Status", "Pending"}}))
      return false;
  // Quote holds the estimate's id, not its number, so 13001 and not 9001.
  struct TabText {
    int id, tab, quote;
    const char* text;
  };
  // The first estimate has texts for tabs 1 and 3 and none for 2, the second only for tab 2. That
  // leaves tabs without text for the report to deal with.
  const TabText texts[] = {{13001, 1, 13001, "A5 folded to A6"},
                           {13002, 3, 13001, "Four colour both sides"},
                           {13003, 2, 13002, "400gsm silk"},
                           {13004, 1, 13003, "RIVERSIDE ONLY size"}};
  for (const auto& t : texts)
    if (!w.Row("TABTEXT",
               {{"TabTextID", t.id}, {"TabID", t.tab}, {"QuoteID", t.quote}, {"TextValue", t.text}}))
      return false;
  return true;
}

// What the supplier report sorts and groups on: areas, credit limits (500
// and 1,000, which a text sort would swap), creation months of January and
// February 2026, one supplier without a rep, and a contact for each (the
// first named by the supplier, the others found by supplier).
bool SupplierDetails(Writer& w) {
  // The id must be that of a supplier already written, since the row is changed and not added.
  // Contact is the id stored on the supplier, 0 where the contact is to be found through its
  // SupplierID.
  struct Detail {
    int id;
    const char* rep;
    const char* area;
    const char* county;
    const char* credit;
    int created_month, contact;
    const char* contact_name;
  };
  // As text, "1000.00" sorts before "500.00", while as numbers 500 comes first; the 750.00 of
  // company 2 lies between them. The months alternate as 1, 2, 1, so grouping by month must bring
  // the first and third together.
  const Detail details[] = {
      {13001, "JSR", "NORTH", "Northshire", "1000.00", 1, 13001, "Pat Seller"},
      {13002, "", "SOUTH", "Southshire", "500.00", 2, 0, "Ink Desk"},
      {13003, "RPR", "RIVERSIDE ONLY", "Riverside", "750.00", 1, 0, "RIVERSIDE ONLY desk"}};
  // The supplier is changed before its contact is added, and a failure in either ends the work.
  for (const auto& d : details) {
    // The day is 5 plus the supplier's offset from 13001, giving 5 January, 6 February and 7
    // January 2026. The rep written here replaces the JSR set by Suppliers.
    if (!w.Change("SUPPLIER", "SupplierIDKey", "SupplierID", Value(d.id),
                  {{"Rep", Value(d.rep)},
                   {"Area", Value(d.area)},
                   {"County", Value(d.county)},
                   {"Credit", Dec(d.credit)},
                   {"CreatedOn", Day(2026, d.created_month, 5 + d.id - 13001)},
                   {"ContactID", Value(d.contact)}}))
      return false;
    // The contact's id works out the same as the supplier's, so 13001 matches the ContactID that
    // the first supplier names. The other two contacts exist too, though their suppliers hold 0.
    // The mail domain ends in .invalid, a name reserved so that it never resolves.
    if (!w.Row("CONTACT", {{"ContactID", 13001 + (d.id - 13001)},
                           {"SupplierID", d.id},
                           {"Firstname", d.contact_name},
                           {"Email", "sales" + std::to_string(d.id) + "@supplier.invalid"}}))
      return false;
  }
  return true;
}

}  // namespace

// Has the same parameters as FillInvoices but writes rows only and creates no files in the folder.
bool FillListings(Writer& w, const std::filesystem::path& folder) {
  (void)folder;
  // The chain stops at the first part that fails, and later parts are then not run.
  // SupplierDetails has to stay after Suppliers, because it changes the rows that Suppliers adds.
  return Jobs(w) && MasterFiles(w) && Suppliers(w) && Invoices(w) && Deliveries(w) && Entries(w) &&
         PurchaseOrders(w) && LibraryEstimates(w) && SupplierDetails(w);
}

}  // namespace tv::dictionary::demo
