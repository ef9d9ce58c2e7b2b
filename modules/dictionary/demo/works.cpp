// Demo rows for the works: the listings' jobs (demo/listings.cpp) made
// active and given sections on the presses, rows from 24001. Job 1003 is
// company 2's; job 1001 is no longer active; job 1004 is active without a
// section; job 999 waits for approval.
#include "modules/dictionary/demo/demo_writer.h"
#include "platform/ini/ini.h"

namespace tv::dictionary::demo {

namespace {

// Gives orders of the listings their works settings, then adds sections, delivery points, notes,
// parcels, stock and work-sheet items that refer to those orders by id. FillWorks runs six helpers
// in turn, and a helper returns false at its first failed write, which ends the run. The helpers
// share only the writer, so what ties their rows together is ids repeated in their tables: section
// 24001, made by one helper, is named by a note and an order item in two others. The same number
// in two tables means two unrelated records.
bool WorksJobs(Writer& w) {
  struct Job {
    // The id is the OrderID, not the job number of the comments: 13001 is job 998, 13002 is 999,
    // 13003 is 1000, 13004 is 1001, 13006 is 1003 and 13007 is 1004.
    int id, active, checked;
    const char* priority;
    const char* movable;
  };
  // Three rows carry the special cases: 13002 is active but unchecked, 13004 is checked but
  // inactive, and 13007 is active while WorksSections gives it no section. Changing a flag here
  // changes which case the sections and parcels of that job stand for.
  const Job jobs[] = {{13001, 1, 1, "Urgent", "No"},  {13002, 1, 0, "Normal", "Yes"},
                      {13003, 1, 1, "Normal", "Yes"}, {13004, 0, 1, "Normal", "Yes"},
                      {13006, 1, 1, "Normal", "No"},  {13007, 1, 1, "Low", "Yes"}};
  for (const auto& j : jobs)
    if (!w.Change("ORDERS", "OrderIDKey", "OrderID", Value(std::int64_t{j.id}),
                  {{"Active", j.active},
                   {"CheckedFlag", j.checked},
                   {"Priority", j.priority},
                   {"Movable", j.movable},
                   {"RequiredAt", Value(std::int64_t{10 * 360000 + 1})}}))
      return false;
  // Job 998 is boxed and has a picture; job 999 has neither.
  return w.Change("ORDERS", "OrderIDKey", "OrderID", Value(std::int64_t{13001}),
                  {{"PackType", "BOX250"}, {"ImageFile", "spring.png"}});
}

// Job 998's primary delivery point and notes on two of its sections.
bool WorksRelated(Writer& w) {
  // Both points belong to order 13001 and differ in the Primary flag, 1 here and 0 on the next; a
  // third point for this order should keep a single 1 among them.
  if (!w.Row("ORDERPOINTS", {{"OrderPointID", 24001},
                             {"OrderID", 13001},
                             {"Primary", 1},
                             {"ContactID", 1},
                             {"Name", "Acme goods entrance"},
                             {"Town", "Northgate"},
                             {"Quantity", 1000}}))
    return false;
  if (!w.Row("ORDERPOINTS", {{"OrderPointID", 24002},
                             {"OrderID", 13001},
                             {"Primary", 0},
                             {"ContactID", 1},
                             {"Name", "Acme showroom"},
                             {"Town", "Riverside"},
                             {"Quantity", 50}}))
    return false;
  // One section id fills both LayerID and SectionID of the note, as WorksSections also writes one
  // id to both fields of a section.
  struct Note {
    int id, section;
    const char* text;
  };
  // The sections named here are the Cover and Text rows of WorksSections. They belong to order
  // 13001, the fixed ParentID below, so a note on another job's section would need its own parent.
  const Note notes[] = {{24001, 24001, "Cover: check the varnish"},
                        {24002, 24002, "Text: collate before binding"}};
  for (const auto& n : notes)
    if (!w.Row("NOTES", {{"NoteID", n.id},
                         {"ParentType", "ORD"},
                         {"ParentID", 13001},
                         {"LayerID", n.section},
                         {"SectionID", n.section},
                         {"Notes", n.text}}))
      return false;
  return true;
}

// Sections on the machines of demo/listings.cpp: one press no machine has,
// one section without a press, two sections of a job on one press.
bool WorksSections(Writer& w) {
  // The hours are text for Dec, and an empty press means that none is set. The sequence starts
  // again at 1 for each job and also serves as SectionNo.
  struct Section {
    int id, job, sequence;
    const char* label;
    const char* press;
    const char* hours;
    int pages, face, reverse;
    const char* method;
    const char* inks;
  };
  // Sections 24001 and 24002 are the pair of one job on one press, 3.50 and 6.25 hours, 9.75
  // together. 24004 has no press and 24006 names the press that no machine has. 24008 hangs on
  // order 13004, which WorksJobs makes inactive; its ink text makes the row easy to recognise
  // wherever it is printed.
  const Section sections[] = {
      {24001, 13001, 1, "Cover", "SM52", "3.50", 4, 4, 4, "S", "CMYK"},
      {24002, 13001, 2, "Text", "SM52", "6.25", 32, 2, 2, "W", "Black, PMS 286"},
      {24003, 13001, 3, "Insert", "DIGI", "0.00", 2, 4, 0, "S", "CMYK"},
      {24004, 13001, 4, "Proof", "", "0.50", 2, 1, 0, "S", "Black"},
      {24005, 13002, 1, "Brochure", "SM52", "2.00", 8, 4, 4, "T", "CMYK"},
      {24006, 13002, 2, "Sleeve", "XL106", "1.75", 2, 1, 0, "S", "PMS 032"},
      {24007, 13003, 1, "Menu", "DIGI", "1.20", 2, 4, 4, "S", "CMYK"},
      {24008, 13004, 1, "Cards", "SM52", "9.99", 2, 2, 0, "S", "INACTIVE JOB"},
      {24009, 13006, 1, "Orders", "RSWIDE", "4.00", 1, 4, 0, "S", "CMYK"},
  };
  // The ink names go to the face only; for the reverse the row holds just the number of colours.
  for (const auto& s : sections)
    if (!w.Row("LAYERS", {{"SectionID", s.id},
                          {"LayerID", s.id},
                          {"OrderID", s.job},
                          {"Sequence", s.sequence},
                          {"SectionNo", s.sequence},
                          {"Label", s.label},
                          {"Press", s.press},
                          {"PressTime", Dec(s.hours)},
                          {"Pages", s.pages},
                          {"Face", s.face},
                          {"Reverse", s.reverse},
                          {"Method", s.method},
                          {"InkColoursFace", s.inks}}))
      return false;
  return true;
}

// Parcels: note 24001 of Acme, whose layout set names a pallet and a box
// design of its own, with 1,050 units of job 998 (numbered 0001 to 2000) in
// boxes of 100 and 1,040 units of job 999 on pallets of four boxes; note
// 24002 of the Cafe, whose set names no label design, packed as the header
// says.
bool WorksParcels(Writer& w) {
  // The designs are made first because the layout set below stores the ids they return. An id of 0
  // means that the design could not be made, and neither id is stored unless both are there.
  const int pallet =
      w.DesignVariant("Parcel labels", "Standard", "Acme pallet label", {{"Parcel label", "ACME PALLET"}});
  const int box =
      w.DesignVariant("Parcel labels", "Standard", "Acme box label", {{"Parcel label", "ACME BOX"}});
  if (pallet == 0 || box == 0) return false;
  if (!w.Change("LAYOUTSET", "LayoutSetIDKey", "LayoutSetID", Value(std::int64_t{21}),
                {{"PalletLabelLayout", pallet}, {"BoxLabelLayout", box}}))
    return false;
  // The numbers are text, which keeps the leading zeros of 0001; as an integer it would print as
  // 1.
  if (!w.Change("ORDERS", "OrderIDKey", "OrderID", Value(std::int64_t{13001}),
                {{"NumberFrom", "0001"}, {"NumberTo", "2000"}}))
    return false;
  // For a note with custom set to 1, boxes and quantity describe the packing on the header itself;
  // the other note leaves them at 0 and relies on its item rows.
  struct Note {
    int id, client;
    const char* code;
    const char* name;
    int custom, boxes;
    const char* quantity;
  };
  // The name holds single-byte accented letters. A hex escape takes in every hex digit that
  // follows it, and here the space and the r end the two escapes; a letter from a to f in that
  // place would be swallowed.
  const Note notes[] = {{24001, 1, "ACME", "Acme Widgets Ltd", 0, 0, "0"},
                        {24002, 3, "CAFE", "Caf\xE9 Lumi\xE8re", 1, 3, "250"}};
  for (const auto& n : notes)
    if (!w.Row("HEADER", {{"HeaderID", n.id},
                          {"Reference", std::to_string(n.id)},
                          {"Type", "DN"},
                          {"ClientID", n.client},
                          {"Code", n.code},
                          {"CompanyNo", 1},
                          {"Date", Day(2025, 4, 20)},
                          {"Description", "Delivery"},
                          {"DType", "Client"},
                          {"DCode", n.code},
                          {"DName", n.name},
                          {"DTown", "Northgate"},
                          {"Status", "Pending"},
                          {"PalletQty", Dec("4")},
                          {"BoxWeight", Dec("20.0000")},
                          {"PackValue", Dec("12.00")},
                          {"CustomPacking", n.custom},
                          {"IsPallet", 0},
                          {"NoBoxes", n.boxes},
                          {"Quantity", Dec(n.quantity)}}))
      return false;
  // The header is the HeaderID of a note above, and the job is an OrderID that goes to both
  // OrderID and Order.
  struct Item {
    int id, header, job;
    const char* description;
    const char* quantity;
    int is_pallet;
    const char* boxes;
  };
  // The box counts are stored as given; nothing here works them out. For the first item 1050 units
  // at 100 a box make ten full boxes and one of 50, so 11. On the second, four boxes to a pallet
  // hold 400 units, so 1040 units fill two pallets and leave 240.
  const Item items[] = {{24001, 24001, 13001, "Spring catalogues", "1050", 0, "11"},
                        {24002, 24001, 13002, "Trade show brochures", "1040", 1, "10"},
                        {24003, 24002, 13003, "Menu cards", "250", 0, "2"}};
  // The weights agree with each other: 100 units of 0.05 are 5.00, and the box adds 0.25, which
  // gives the PackWeight of 5.25. Change one and the others have to follow.
  for (const auto& i : items)
    if (!w.Row("ITEMS", {{"ItemID", i.id},
                         {"HeaderID", i.header},
                         {"ItemNo", 1},
                         {"Type", "DN"},
                         {"PrintLine", 1},
                         {"OrderID", i.job},
                         {"Order", i.job},
                         {"Description", i.description},
                         {"Quantity", Dec(i.quantity)},
                         {"PackQty", Dec("100")},
                         {"PackWeight", Dec("5.25")},
                         {"PackValue", Dec("30.00")},
                         {"ItemWeight", Dec("0.05")},
                         {"BoxWeight", Dec("0.25")},
                         {"IsPallet", i.is_pallet},
                         {"NoBoxes", Dec(i.boxes)},
                         {"TaxCode", "S"}}))
      return false;
  return true;
}

// Stock: silk 170 (sold in boxes of 250) with batches in two warehouses
// and one in a third, board 300 with a batch in no warehouse.
bool WorksStock(Writer& w) {
  // This 13001 is a MaterialID, the silk, and has nothing to do with order 13001, though both
  // numbers occur side by side in the stock rows below.
  if (!w.Change("MATERIAL", "MaterialIDKey", "MaterialID", Value(std::int64_t{13001}),
                {{"SellPackType", "BOX250"}}))
    return false;
  struct House {
    int id;
    const char* code;
    const char* name;
  };
  const House houses[] = {
      {24001, "MAIN", "Main store"}, {24002, "DOCK", "Dock store"}, {24003, "ANNEX", "Annex"}};
  for (const auto& h : houses)
    if (!w.Row("WAREHOUSE",
               {{"WarehouseID", h.id}, {"Warehouse", h.code}, {"Name", h.name}, {"Town", "Northgate"}}))
      return false;
  // A balance names its warehouse by code and not by WarehouseID, so the text has to match a code
  // in the houses table; empty means no warehouse.
  struct Balance {
    int id, material;
    const char* warehouse;
    const char* batch;
    const char* on_hand;
  };
  // The silk batches add up to 1550.00 over three warehouses. The amounts are written as they
  // stand, and the transactions below do not change them.
  const Balance balances[] = {{24001, 13001, "MAIN", "B-1001", "1200.00"},
                              {24002, 13001, "DOCK", "B-1002", "300.00"},
                              {24003, 13001, "ANNEX", "B-1003", "50.00"},
                              {24004, 13002, "", "B-2001", "75.00"}};
  for (const auto& b : balances)
    if (!w.Row("STOCKBALANCE", {{"StockBalanceID", b.id},
                                {"MaterialID", b.material},
                                {"Warehouse", b.warehouse},
                                {"BatchRef", b.batch},
                                {"OnHand", Dec(b.on_hand)},
                                {"Description", "Demo batch"}}))
      return false;
  // Stock transactions: two issues of silk batches to job 998, a receipt of
  // board from the paper company.
  struct Activity {
    // A transaction has either a job or a supplier, and the other is 0: the issues name the job,
    // the receipt names the supplier.
    int id, balance, material, job, supplier;
    const char* batch;
    const char* quantity;
  };
  // Balance, material and batch must agree with one row of the balances above. The ids do not run
  // in step: transaction 24003 belongs to balance 24004, the board batch B-2001. Quantities are
  // positive for issues and receipt alike, so the sign does not tell them apart.
  const Activity activities[] = {{24001, 24001, 13001, 13001, 0, "B-1001", "500.00"},
                                 {24002, 24002, 13001, 13001, 0, "B-1002", "250.00"},
                                 {24003, 24004, 13002, 0, 13001, "B-2001", "75.00"}};
  for (const auto& a : activities)
    if (!w.Row("STOCKACTIVITY", {{"StockActivityID", a.id},
                                 {"StockBalanceID", a.balance},
                                 {"MaterialID", a.material},
                                 {"OrderID", a.job},
                                 {"SupplierID", a.supplier},
                                 {"BatchRef", a.batch},
                                 {"Quantity", Dec(a.quantity)},
                                 {"Description", "Demo stock movement"}}))
      return false;
  return true;
}

// Work sheets: job 998 is a service job whose items lie in its Cover and
// Text sections and outside them, in three departments, with a file of its
// own; job 1000 goes to two delivery points, each named by an "OP" row for
// its own items. Every run prints the works' checklist with the files.
bool WorksSheets(Writer& w, const std::filesystem::path& folder) {
  const auto attachments = folder / "attachments";
  // The files are written before the ini entry and the row that name them, so a failure here
  // leaves neither pointing at a missing file.
  if (!DemoFile(attachments / "orders" / "spring-artwork.pdf", "Artwork notes for job 998") ||
      !DemoFile(attachments / "shared" / "works-checklist.pdf", "Works checklist for work sheets"))
    return false;
  // The ini entry holds the full path of the checklist and not just its name. It goes to the
  // local.ini that FillTickets also writes to, under a section of its own, so the two entries do
  // not collide.
  if (!PutIni("SelectWorkSheets", "Attachment1",
              Value((attachments / "shared" / "works-checklist.pdf").string()),
              (folder / "local.ini").string()))
    return false;
  if (!w.Change("ORDERS", "OrderIDKey", "OrderID", Value(std::int64_t{13001}), {{"OrderType", "Service"}}) ||
      !w.Change("ORDERS", "OrderIDKey", "OrderID", Value(std::int64_t{13003}),
                {{"OrderType", "Product"}, {"DeliveryPoints", "Multiple"}}))
    return false;
  // Only the file name is stored here, without a folder; it has to stay equal to the name of the
  // file written to attachments/orders above.
  if (!w.Row(
          "ATTACHMENTS",
          {{"AttachmentID", 24001}, {"OrderID", 13001}, {"FileName", "spring-artwork.pdf"}, {"Output", 1}}))
    return false;
  // The type decides which of the three ids is filled: L the labour, M the material, O the
  // outwork. The other two stay 0, and a layer of 0 puts the item outside the sections.
  struct Item {
    int id, job, sequence;
    const char* type;
    int dept, layer, labour, material, outwork;
    const char* code;
    const char* quantity;
  };
  // Items 24001 and 24002 lie in the Cover and Text sections of order 13001, while 24003 and 24004
  // lie in none. The last two belong to order 13003 and are shared out between its delivery points
  // further down, so their ids must not change alone.
  const Item items[] = {
      {24001, 13001, 1, "L", 3, 24001, 4, 0, 0, "SM52", "2.50"},
      {24002, 13001, 2, "M", 3, 24002, 0, 13001, 0, "SILK170", "1200"},
      {24003, 13001, 3, "O", 5, 0, 0, 0, 13001, "LAMIN", "1000"},
      {24004, 13001, 4, "L", 5, 0, 8, 0, 0, "GUIL", "0.75"},
      {24005, 13003, 1, "M", 4, 0, 0, 13002, 0, "FSC300", "600"},
      {24006, 13003, 2, "L", 5, 0, 11, 0, 0, "PACK", "1.00"},
  };
  // The outwork id is written as SupplierID too. That works while both records go by the same
  // number, as 13001 does here; an outwork whose supplier has another id would need a field of its
  // own in the table.
  for (const auto& i : items)
    if (!w.Row("ORDERITEMS", {{"ItemID", i.id},
                              {"OrderItemID", i.id},
                              {"OrderID", i.job},
                              {"Sequence", i.sequence},
                              {"Type", i.type},
                              {"DeptID", i.dept},
                              {"LayerID", i.layer},
                              {"LabourID", i.labour},
                              {"MaterialID", i.material},
                              {"OutworkID", i.outwork},
                              {"SupplierID", i.outwork},
                              {"Code", i.code},
                              {"Quantity", Dec(i.quantity)}}))
      return false;
  // The ids go on from 24003 because WorksRelated has already used 24001 and 24002 in ORDERPOINTS.
  // The quantities 600 and 400 make 1000 together.
  struct Point {
    int id;
    const char* name;
    const char* town;
    int quantity;
  };
  const Point points[] = {{24003, "Cafe Lumiere kitchen", "Northgate", 600},
                          {24004, "Cafe Lumiere terrace", "Riverside", 400}};
  for (const auto& p : points)
    if (!w.Row("ORDERPOINTS", {{"OrderPointID", p.id},
                               {"OrderID", 13003},
                               {"ContactID", 3},
                               {"Name", p.name},
                               {"Town", p.town},
                               {"Quantity", p.quantity}}))
      return false;
  // Each point's own item: the board to the kitchen, the packing to the terrace.
  struct Op {
    // Links a delivery point to an order item by their ids; the row's own id also becomes its
    // Reference.
    int id, point, item;
  };
  // These rows go to ITEMS, where WorksParcels has already used 24001 to 24003, hence the start at
  // 24011. The Type "OP" tells them from the delivery note lines, and they carry an OrderPointID
  // where those have a HeaderID.
  const Op ops[] = {{24011, 24003, 24005}, {24012, 24004, 24006}};
  for (const auto& o : ops)
    if (!w.Row("ITEMS", {{"ItemID", o.id},
                         {"OrderID", 13003},
                         {"Type", "OP"},
                         {"OrderPointID", o.point},
                         {"OrderItemID", o.item},
                         {"Date", Day(2025, 4, 21)},
                         {"Reference", std::to_string(o.id)},
                         {"Description", "Delivery line"}}))
      return false;
  return true;
}

}  // namespace

bool FillWorks(Writer& w, const std::filesystem::path& folder) {
  // The order follows the references: jobs first, then sections, then the notes that name
  // sections. The && ends the chain at the first false; rows written before that are not taken
  // back here.
  return WorksJobs(w) && WorksSections(w) && WorksRelated(w) && WorksParcels(w) && WorksStock(w) &&
         WorksSheets(w, folder);
}

}  // namespace tv::dictionary::demo
