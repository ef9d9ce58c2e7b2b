// Demo rows for the estimate, workings and costing wizard reports: June
// estimates with five quantities on two mark-ups (and one on a code without
// a row), their sections and workings, and costing lines on the wizard
// jobs of demo/wizards.cpp. Company 2 has one of each, never shown to
// company 1.
#include "modules/dictionary/demo/demo_writer.h"

namespace tv::dictionary::demo {

namespace estimate_rows {

// One demo estimate with its five quantity breaks. The three arrays run in parallel: index i of
// qty, cost and sell fills Quantity, OverallCost and SellingPrice number i + 1, so a change to one
// array's order has to be made in all three.
struct Estimate {
  // The id does more than identify the row: the estimate's date and both of its section ids are
  // computed from it. The client number also serves as the ContactID.
  int id, number, company, client;
  const char* title;
  const char* status;
  // Matched by code against the MARKUP rows written at the start of FillEstimateWizards.
  const char* markup;
  int qty[5];
  // Amounts stay as text until they become decimals, so no binary floating-point rounding gets
  // into them.
  const char* cost[5];
  const char* sell[5];
};

// Ids have to stay within 17001 to 17030, because id - 17000 is used as a day of June: 17003 is
// dated 3 June. Adding an estimate also claims two section ids, which its entries in kWorkings
// must name.
const Estimate kEstimates[] = {
    {17001,
     7001,
     1,
     1,
     "Conference programmes, 24 pages",
     "Pending",
     "STD",
     {500, 1000, 2000, 3000, 5000},
     {"410.00", "560.00", "830.00", "1090.00", "1600.00"},
     {"560.00", "760.00", "1120.00", "1470.00", "2150.00"}},
    {17002,
     7002,
     1,
     3,
     "Shop window posters",
     "Won",
     "TRADE",
     {50, 100, 250, 500, 1000},
     {"95.00", "140.00", "260.00", "430.00", "780.00"},
     {"120.00", "175.00", "320.00", "530.00", "950.00"}},
    // A mark-up code the mark-up file has no row for.
    {17003,
     7003,
     1,
     4,
     "Gift vouchers, numbered",
     "Pending",
     "SEASON",
     {1000, 2000, 3000, 4000, 5000},
     {"180.00", "290.00", "395.00", "500.00", "600.00"},
     {"240.00", "380.00", "520.00", "650.00", "780.00"}},
    {17004,
     7004,
     2,
     2,
     "RIVERSIDE ONLY garden centre leaflets",
     "Won",
     "STD",
     {1000, 2500, 5000, 7500, 10000},
     {"150.00", "260.00", "420.00", "575.00", "720.00"},
     {"200.00", "345.00", "560.00", "760.00", "950.00"}},
};

// One working of an estimate. The section is written out here but computed for the SECTIONS rows,
// so the two must agree: a working of estimate 17002 can only name 17003 or 17004. The base
// quantities repeat those of the estimate.
struct Working {
  int id, quote, section, seq;
  const char* description;
  int base[5];
  // Cost for the first quantity only; the other four quantities get no cost or total in the
  // WORKINGS row.
  const char* cost1;
};

// Two sections per estimate, two or three workings in each.
const Working kWorkings[] = {
    {17001, 17001, 17001, 1, "Cover: four colour both sides", {500, 1000, 2000, 3000, 5000}, "120.00"},
    {17002, 17001, 17001, 2, "Cover: gloss lamination", {500, 1000, 2000, 3000, 5000}, "40.00"},
    {17003, 17001, 17002, 3, "Text: 20 pages four colour", {500, 1000, 2000, 3000, 5000}, "210.00"},
    {17004, 17001, 17002, 4, "Text: saddle stitching", {500, 1000, 2000, 3000, 5000}, "40.00"},
    {17005, 17002, 17003, 1, "Poster: wide-format print", {50, 100, 250, 500, 1000}, "70.00"},
    {17006, 17002, 17004, 2, "Poster: mounting on foam board", {50, 100, 250, 500, 1000}, "25.00"},
    {17007, 17003, 17005, 1, "Vouchers: print and number", {1000, 2000, 3000, 4000, 5000}, "130.00"},
    {17008, 17003, 17005, 2, "Vouchers: foil blocking", {1000, 2000, 3000, 4000, 5000}, "30.00"},
    {17009, 17003, 17006, 3, "Vouchers: wallets", {1000, 2000, 3000, 4000, 5000}, "20.00"},
    {17010, 17004, 17007, 1, "RIVERSIDE ONLY leaflet printing", {1000, 2500, 5000, 7500, 10000}, "110.00"},
    {17011, 17004, 17008, 2, "RIVERSIDE ONLY leaflet folding", {1000, 2500, 5000, 7500, 10000}, "40.00"},
};

// One costing line of a job. Exactly one of labour, material and outwork is non-zero in each
// entry, and it is the one that type names; the zeros mean no link.
struct Costing {
  int id, job, dept, labour, material, outwork, seq;
  int job_no;        // the job's number (its ORD:Number), which the line shows as its job
  int day, minutes;  // the entry's day of June 2025 and its time of day
  const char* code;
  const char* description;
  const char* category;
  const char* type;
  const char* est_qty;
  const char* est_cost;
  const char* act_qty;
  const char* act_cost;
};

// Job 6101's lines are entered in another order than their ids and their
// sequence numbers run against their entry times, so each sort is seen.
const Costing kCosting[] = {
    {17001, 101, 3, 4, 0, 0, 1, 6101, 4, 600, "SM52", "Two-colour litho make-ready", "Print", "Labour",
     "2.00", "130.00", "2.50", "162.50"},
    {17002, 101, 0, 0, 102, 0, 2, 6101, 2, 540, "UNC100", "100gsm uncoated bond", "Material", "Material",
     "1200", "96.00", "1250", "100.00"},
    {17003, 101, 5, 0, 0, 13001, 3, 6101, 6, 900, "LAMIN", "Gloss lamination", "Sundry", "Outwork", "1000",
     "40.00", "1000", "44.00"},
    {17004, 102, 5, 8, 0, 0, 1, 6102, 3, 720, "GUIL", "Guillotine", "Finishing", "Labour", "1.00", "38.00",
     "0.75", "28.50"},
    {17005, 108, 4, 6, 0, 0, 1, 6201, 5, 600, "DIGI", "RIVERSIDE ONLY digital running", "Print", "Labour",
     "3.00", "165.00", "3.50", "192.50"},
    // Entered the same day as the make-ready, an hour before it.
    {17006, 101, 3, 5, 0, 0, 4, 6101, 4, 540, "SM74", "Four-colour litho running", "Print", "Labour", "1.50",
     "142.50", "1.75", "166.25"},
    // The earliest entry, on the second job.
    {17007, 102, 2, 3, 0, 0, 2, 6102, 1, 480, "PLATE", "CTP plate output", "Print", "Labour", "4", "50.00",
     "5", "62.50"},
};

}  // namespace estimate_rows

// Writes parents before their details: mark-ups, then each estimate with its specification and
// sections, then workings and costing lines. The folder goes unused because only rows are written,
// no files.
bool FillEstimateWizards(Writer& w, const std::filesystem::path& /*folder*/) {
  using namespace estimate_rows;
  bool ok = true;
  // After the first failed write ok stays false and the short circuit skips all later writes,
  // though the loops still run and build their fields.
  auto row = [&](std::string_view file, Fields fields) { ok = ok && w.Row(file, fields); };
  // The two codes differ in Method, so both ways of marking up appear. SEASON must stay out of
  // this file, or estimate 17003 no longer shows the case of a code without a row.
  row("MARKUP",
      {{"MarkupID", 17001}, {"Markup", "STD"}, {"Description", "Standard mark-up"}, {"Method", "Markup"}});
  row("MARKUP",
      {{"MarkupID", 17002}, {"Markup", "TRADE"}, {"Description", "Trade terms"}, {"Method", "Profit"}});
  for (const auto& e : kEstimates) {
    // A whole percentage, which has to match the TaxRate of 20 written in the QUOTES row below, or
    // the totals would contradict the rate shown beside them.
    const Decimal tax_rate = Decimal::FromInt(20);
    // Adds tax to the selling price at a zero-based index: for estimate 17001, total(0) is 560.00
    // + 560.00 * 20 / 100 = 672.00, stored as Total1.
    auto total = [&](int i) {
      const Decimal net = Decimal::Parse(e.sell[i]);
      return Value(net + net * tax_rate / Decimal::FromInt(100));
    };
    row("QUOTES", {{"QuoteID", e.id},
                   {"Number", e.number},
                   {"CompanyNo", e.company},
                   {"ClientID", e.client},
                   {"ContactID", e.client},
                   {"Contact", "Sam Buyer"},
                   {"Currency", "GBP"},
                   {"CurrencyRate", Dec("1")},
                   {"QuoteType", "Quote"},
                   {"Title", e.title},
                   {"Status", e.status},
                   {"Markup", e.markup},
                   {"Estimator", "EST"},
                   {"Date", Day(2025, 6, e.id - 17000)},
                   {"CreatedOn", Day(2025, 6, e.id - 17000)},
                   {"TaxCode", "S"},
                   {"TaxRate", Dec("20")},
                   {"Quantity1", e.qty[0]},
                   {"Quantity2", e.qty[1]},
                   {"Quantity3", e.qty[2]},
                   {"Quantity4", e.qty[3]},
                   {"Quantity5", e.qty[4]},
                   {"OverallCost1", Dec(e.cost[0])},
                   {"OverallCost2", Dec(e.cost[1])},
                   {"OverallCost3", Dec(e.cost[2])},
                   {"OverallCost4", Dec(e.cost[3])},
                   {"OverallCost5", Dec(e.cost[4])},
                   {"SellingPrice1", Dec(e.sell[0])},
                   {"SellingPrice2", Dec(e.sell[1])},
                   {"SellingPrice3", Dec(e.sell[2])},
                   {"SellingPrice4", Dec(e.sell[3])},
                   {"SellingPrice5", Dec(e.sell[4])},
                   {"Total1", total(0)},
                   {"Total2", total(1)},
                   {"Total3", total(2)},
                   {"Total4", total(3)},
                   {"Total5", total(4)}});
    // Reuses the estimate's id as its own key, which gives each estimate exactly one
    // specification.
    row("SPECTEXT", {{"SpecTextID", e.id},
                     {"QuoteID", e.id},
                     {"Size", "A4"},
                     {"Brief", fmt::format("Specification of estimate {}", e.number)}});
    for (int s = 0; s < 2; ++s) {
      // Gives every estimate a pair of consecutive ids without overlap: 17001 gets 17001 and
      // 17002, while 17003 gets 17001 + 2 * 2 + s, that is 17005 and 17006. Changing this formula
      // means renumbering the sections in kWorkings and the SectionNo worked out there.
      const int section = 17001 + 2 * (e.id - 17001) + s;
      row("SECTIONS", {{"SectionID", section},
                       {"QuoteID", e.id},
                       {"Sequence", s + 1},
                       {"SectionNo", s + 1},
                       {"Label", s == 0 ? "Printing" : "Finishing"}});
    }
  }
  for (const auto& k : kWorkings) {
    const Decimal cost = Decimal::Parse(k.cost1);
    // SectionNo reverses the section id formula: 17006 gives 5 % 2 + 1 = 2, the second section of
    // its estimate. Total1 is the cost plus 30 per cent, so 120.00 becomes 156.00.
    row("WORKINGS", {{"WorkingID", k.id},
                     {"QuoteID", k.quote},
                     {"SectionID", k.section},
                     {"SectionNo", (k.section - 17001) % 2 + 1},
                     {"Sequence", k.seq},
                     {"Valid", 1},
                     {"PrintLine", 1},
                     {"Description", k.description},
                     {"BaseQuantity1", k.base[0]},
                     {"BaseQuantity2", k.base[1]},
                     {"BaseQuantity3", k.base[2]},
                     {"BaseQuantity4", k.base[3]},
                     {"BaseQuantity5", k.base[4]},
                     {"Cost1", Value(cost)},
                     {"Total1", Value(cost * Decimal::FromInt(13) / Decimal::FromInt(10))}});
  }
  // Entries are written in table order, which is deliberately neither time nor sequence order.
  for (const auto& c : kCosting) {
    // Parsed once, so the stored figures and the variances come from the same values.
    const Decimal est = Decimal::Parse(c.est_cost), act = Decimal::Parse(c.act_cost);
    const Decimal est_qty = Decimal::Parse(c.est_qty), act_qty = Decimal::Parse(c.act_qty);
    row("COSTING", {{"CostingID", c.id},
                    {"OrderID", c.job},
                    {"DeptID", c.dept},
                    {"LabourID", c.labour},
                    {"MaterialID", c.material},
                    {"OutworkID", c.outwork},
                    {"Sequence", c.seq},
                    {"Order", c.job_no},
                    {"EntryDate", Day(2025, 6, c.day)},
                    {"EntryTime", c.minutes * 6000 + 1},
                    {"Code", c.code},
                    {"Description", c.description},
                    {"Category", c.category},
                    {"Type", c.type},
                    {"EstimatedQty", Value(est_qty)},
                    {"EstimatedCost", Value(est)},
                    {"ActualQty", Value(act_qty)},
                    {"ActualCost", Value(act)},
                    {"QtyVariance", Value(act_qty - est_qty)},
                    {"CostVariance", Value(act - est)}});
  }
  // True only if every row was written; rows stored before a failure are not removed here.
  return ok;
}

}  // namespace tv::dictionary::demo
