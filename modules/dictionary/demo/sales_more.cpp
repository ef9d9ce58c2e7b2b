// Demo rows for the sales commission and invoice-line reports: April 2025,
// ids from 14201. Reps with commission plans, jobs costed and invoiced in
// April whose commission differs from its cost (one on invoice "1", one
// paid, one unpaid, one whose invoice is not on file, one of the other
// company), a job without costs and one invoiced in May, which the April
// report leaves out; the invoices' headers and lines.
#include <string>
#include <tuple>

#include "modules/dictionary/demo/demo_writer.h"

namespace tv::dictionary::demo {

namespace {

// Writes the plans first and then gives them to users by their code text: JSR and RPR are changed
// in place, the others are written as whole rows. The link is the CommissionCode text and not the
// CommissionID, so a code renamed here must be renamed for the users and in the jobs of
// CommissionJobs too. The first write that fails ends the function with false; nothing here takes
// back the rows before it.
bool CommissionReps(Writer& w) {
  // The element type of the list is deduced from the first entry, which therefore spells out
  // std::tuple; the braced entries after it are converted to that type. A new plan put first must
  // spell it out as well.
  for (const auto& [id, code, description] : {std::tuple{14201, "STD", "Standard: 5% of profit"},
                                              {14202, "PREMIUM", "Premium: 10% of sell"},
                                              {14203, "WEB", "Web orders: 2% of sell"}})
    if (!w.Row("COMMISSIONS", {{"CommissionID", id}, {"CommissionCode", code}, {"Description", description}}))
      return false;
  // Jane earns the standard plan, Rita web commission only; Kim joins on
  // the premium plan. A group with a plan and a user without one are no reps.
  if (!w.Change("SSEC::USER", "UserKey", "User", Value("JSR"), {{"CommissionCode", Value("STD")}}) ||
      !w.Change("SSEC::USER", "UserKey", "User", Value("RPR"), {{"WebCommissionCode", Value("WEB")}}))
    return false;
  struct User {
    int no;
    // The code is both the User value and the front of the e-mail address, whose .invalid domain
    // is reserved and does not resolve. An empty plan means the user has none.
    const char *code, *first, *last, *plan;
    // 1 marks a group and 0 a person; a group also gets an empty Title below.
    int group;
  };
  // Of these three only Kim Lark has a plan and no group flag. SLS has both, DSN has neither.
  const User users[] = {{14201, "KLR", "Kim", "Lark", "PREMIUM", 0},
                        {14202, "SLS", "Sales", "Team", "STD", 1},
                        {14203, "DSN", "Dee", "Signer", "", 0}};
  for (const auto& u : users)
    if (!w.Row("SSEC::USER", {{"No", u.no},
                              {"User", u.code},
                              {"FirstName", u.first},
                              {"LastName", u.last},
                              {"Fullname", std::string(u.first) + " " + u.last},
                              {"CompanyNo", 1},
                              {"Level", 3},
                              {"Title", u.group ? "" : "Account manager"},
                              {"Email", std::string(u.code) + "@demo.invalid"},
                              {"GroupFlag", u.group},
                              {"CommissionCode", u.plan}}))
      return false;
  return true;
}

// Writes one ORDERS row per job, with profit, rate and commission entered and not worked out, so a
// change to one figure must be carried through the others by hand. Job 14201 shows how they hang
// together: 400.00 less 300.00 leaves a profit of 100.00, which is 25.00 % of the price, and the 5
// % of profit under plan STD makes the commission 5.00.
bool CommissionJobs(Writer& w) {
  struct Job {
    int id, client, company, month, day;
    // The invoice number is text, as is the Reference of the headers SalesLines writes. Of those
    // headers only 14202 and 14203 carry the number of a job listed here.
    const char *code, *name, *rep, *owner, *type, *plan, *invoice;
    // Only 14205 has invoice_reqd 0 and only 14203 has custom 1. The commission of 14203, 30.00,
    // is also what its plan's 10 % of 300.00 would give, so the flag tells it apart and the amount
    // does not.
    int invoice_reqd, custom;
    // Amounts stay text until Dec takes them, so a figure such as 33.33 is not held as a binary
    // float here. A price of 0 is allowed: the profit of 14202 is its approved 500.00 less the
    // cost of 380.00. A commission may be negative, as in 14205, and equals its cost in 14204 and
    // 14206.
    const char *actual, *price, *approved, *quoted, *profit, *rate, *comm_sell, *comm_cost, *vadded;
  };
  // Accented letters in the names are single bytes written as hex escapes. Such an escape swallows
  // all hex digits that follow it, so the next character must not be one; here a space and an r
  // end them.
  const Job jobs[] = {
      // Invoice "1": paid without a look-up.
      {14201,     1,       1,      4,       10,      "ACME",   "Acme Widgets Ltd", "JSR",    "JSR",
       "LEAFLET", "STD",   "1",    1,       0,       "300.00", "400.00",           "400.00", "420.00",
       "100.00",  "25.00", "5.00", "40.00", "200.00"},
      // Paid (its header says so in lower case); no selling price yet: shown at its approved price.
      {14202,  1,       1,       4, 12,       "ACME", "Acme Widgets Ltd", "JSR",    "EST",    "BROCHURE",
       "STD",  "14202", 1,       0, "380.00", "0",    "500.00",           "480.00", "120.00", "0",
       "6.00", "10.00", "250.00"},
      // Unpaid, with a commission set by hand.
      {14203,    3,        1,         4,         15,       "CAFE",  "Caf\xE9 Lumi\xE8re",
       "KLR",    "JSR",    "LEAFLET", "PREMIUM", "14203",  1,       1,
       "200.00", "300.00", "300.00",  "300.00",  "100.00", "33.33", "30.00",
       "5.00",   "150.00"},
      // Its invoice is not on file: unpaid; no commission.
      {14204,   3,        1,          4,         20,      "CAFE",  "Caf\xE9 Lumi\xE8re",
       "KLR",   "EST",    "BROCHURE", "PREMIUM", "14204", 1,       0,
       "90.00", "100.00", "100.00",   "110.00",  "10.00", "10.00", "0",
       "0",     "40.00"},
      // Needs no invoice: its price is not shown.
      {14205,   4,         1,       4,       22,      "DUNE", "Dune Surf Co", "JSR",
       "JSR",   "LEAFLET", "STD",   "14205", 0,       0,      "50.00",        "80.00",
       "80.00", "80.00",   "30.00", "37.50", "-2.00", "1.00", "60.00"},
      // The other company's.
      {14206,   2,        2,         4,        18,      "BLUE",  "Bluebell Florists",
       "RPR",   "RPR",    "LEAFLET", "WEB",    "14206", 1,       0,
       "70.00", "120.00", "120.00",  "120.00", "50.00", "41.67", "2.40",
       "2.40",  "80.00"},
      // No costs yet; invoiced in May: neither is listed in April.
      {14207,  1,       1,         4,       24,      "ACME",   "Acme Widgets Ltd",
       "JSR",  "JSR",   "LEAFLET", "STD",   "14207", 1,        0,
       "0",    "90.00", "90.00",   "90.00", "90.00", "100.00", "4.50",
       "3.00", "45.00"},
      {14208,     1,         1,       5,      1,      "ACME",  "Acme Widgets Ltd", "KLR",    "JSR",
       "LEAFLET", "PREMIUM", "14208", 1,      0,      "60.00", "100.00",           "100.00", "100.00",
       "40.00",   "40.00",   "10.00", "8.00", "50.00"},
  };
  // The id serves as both OrderID and job number. JobTypeID is looked up from the same text that
  // is written as JobType, which keeps the two in step.
  for (const auto& j : jobs)
    if (!w.Row("ORDERS", {{"OrderID", j.id},
                          {"Number", j.id},
                          {"ClientID", j.client},
                          {"CompanyNo", j.company},
                          {"Code", j.code},
                          {"Name", j.name},
                          {"Status", "Invoiced"},
                          {"Title", std::string("Commissioned job ") + std::to_string(j.id)},
                          {"Rep", j.rep},
                          {"Owner", j.owner},
                          {"JobType", j.type},
                          {"JobTypeID", JobTypeId(j.type)},
                          {"CommissionCode", j.plan},
                          {"CustomCommission", j.custom},
                          {"InvoiceReqd", j.invoice_reqd},
                          {"InvoicedFlag", 1},
                          {"InvoiceNo", j.invoice},
                          {"InvoiceDate", Day(2025, j.month, j.day)},
                          {"ActualCost", Dec(j.actual)},
                          {"SellingPrice", Dec(j.price)},
                          {"ApprovedPrice", Dec(j.approved)},
                          {"QuotePrice", Dec(j.quoted)},
                          {"Profit", Dec(j.profit)},
                          {"ProfitRate", Dec(j.rate)},
                          {"CommissionSell", Dec(j.comm_sell)},
                          {"CommissionCost", Dec(j.comm_cost)},
                          {"VaddedTotal", Dec(j.vadded)},
                          {"VaddedRate", Dec("50.00")}}))
      return false;
  return true;
}

// The invoices on file, paid and outstanding, with their lines under
// nominal accounts of two groups and two tax codes; a line not for export,
// a credit note's line and a May invoice's line, which an April sales
// report leaves out.
bool SalesLines(Writer& w) {
  // The invoice lines below name an account by its Code and not by its id, so these codes must
  // match their nominal column.
  for (const auto& [id, code, group, description] : {std::tuple{14201, "4000", "Sales", "Print sales"},
                                                     {14202, "4100", "Sales", "Design sales"},
                                                     {14203, "4900", "Other income", "Carriage recharged"}})
    if (!w.Row("NOMINAL", {{"NominalID", id},
                           {"Code", code},
                           {"Group", group},
                           {"Class", "Income"},
                           {"Description", description}}))
      return false;
  struct Invoice {
    // The number is written three times: as Reference text, as ReferenceNo and as Order. The id is
    // what the lines point to, and its distance from 14200 also picks the client of a line further
    // down.
    int id, number, client, month, day;
    const char *type, *code, *name, *office, *rep, *contact, *net, *status;
    // A day in the month of the invoice itself: invoice 14202 is dated 12 April and its status 28
    // April. A status date in another month would need a field of its own.
    int status_day;
  };
  // Each net is the sum of the header's lines that are marked for export. Header 14201 has 400.00
  // + 100.00 = 500.00, without the 25.00 of carriage marked 0; header 14202 has 300.00 + 15.00 =
  // 315.00.
  const Invoice invoices[] = {
      {14201, 14202, 1, 4, 12, "SI", "ACME", "Acme Widgets Ltd", "HQ", "JSR", "Ann Buyer", "500.00", "paid",
       28},
      {14202, 14203, 3, 4, 15, "SI", "CAFE", "Caf\xE9 Lumi\xE8re", "", "KLR", "Chef Pierre", "315.00",
       "Outstanding", 15},
      {14203, 14209, 4, 5, 2, "SI", "DUNE", "Dune Surf Co", "", "JSR", "", "40.00", "Outstanding", 2},
      {14204, 14210, 1, 4, 26, "SC", "ACME", "Acme Widgets Ltd", "HQ", "JSR", "Ann Buyer", "-20.00", "Posted",
       26}};
  for (const auto& i : invoices)
    if (!w.Row("HEADER", {{"HeaderID", i.id},
                          {"Type", i.type},
                          {"Reference", std::to_string(i.number)},
                          {"ReferenceNo", i.number},
                          {"CompanyNo", 1},
                          {"ClientID", i.client},
                          {"Code", i.code},
                          {"Name", i.name},
                          {"Office", i.office},
                          {"Rep", i.rep},
                          {"Contact", i.contact},
                          {"Date", Day(2025, i.month, i.day)},
                          {"Order", i.number},
                          {"Net", Dec(i.net)},
                          {"Status", i.status},
                          {"StatusDate", Day(2025, i.month, i.status_day)}}))
      return false;
  struct Line {
    // An order of 0 means the line belongs to no job. Month, day and reference repeat the header's
    // date and number, so a change to an invoice must be made here as well.
    int id, header, order, month, day, reference, exported;
    const char *type, *office, *nominal, *tax, *district, *description, *quantity, *net, *vat, *total;
  };
  // Each total is net plus tax, entered by hand. Code S comes to 20 % in district UK (400.00 gives
  // 80.00) and to 23 % in IE (40.00 gives 9.20), code Z to nothing. The credit note has negative
  // amounts but a quantity of 1.
  const Line lines[] = {
      {14201, 14201, 14202, 4, 12, 14202, 1, "SI", "HQ", "4000", "S", "UK", "Brochures, 16 pages", "1000",
       "400.00", "80.00", "480.00"},
      {14202, 14201, 14202, 4, 12, 14202, 1, "SI", "HQ", "4100", "S", "UK", "Brochure design", "1", "100.00",
       "20.00", "120.00"},
      {14203, 14201, 14202, 4, 12, 14202, 0, "SI", "HQ", "4900", "Z", "UK", "Carriage (not for export)", "1",
       "25.00", "0", "25.00"},
      {14204, 14202, 14203, 4, 15, 14203, 1, "SI", "", "4000", "S", "UK", "Menu leaflets", "500", "300.00",
       "60.00", "360.00"},
      {14205, 14202, 14203, 4, 15, 14203, 1, "SI", "", "4900", "Z", "UK", "Carriage", "1", "15.00", "0",
       "15.00"},
      {14206, 14203, 0, 5, 2, 14209, 1, "SI", "", "4000", "S", "IE", "Surf flyers", "2000", "40.00", "9.20",
       "49.20"},
      {14207, 14204, 14201, 4, 26, 14210, 1, "SC", "HQ", "4000", "S", "UK", "Credit: short delivery", "1",
       "-20.00", "-4.00", "-24.00"},
  };
  // Client of each header, found at HeaderID less 14200: header 14203 reads entry 3, client 4.
  // Entry 0 only fills the gap. The order must follow the invoices table, and a new header needs a
  // new entry, or the loop reads past the end of the array.
  const int clients[] = {0, 1, 3, 4, 1};
  // A line without a job gets an empty OrderNo, one with job 14202 gets PO-14202. Only the three
  // lines of header 14201 carry a Subref.
  for (const auto& l : lines)
    if (!w.Row("ITEMS", {{"ItemID", l.id},
                         {"HeaderID", l.header},
                         {"OrderID", l.order},
                         {"Order", l.order},
                         {"ClientID", clients[l.header - 14200]},
                         {"CompanyNo", 1},
                         {"Type", l.type},
                         {"Date", Day(2025, l.month, l.day)},
                         {"Reference", std::to_string(l.reference)},
                         {"Export", l.exported},
                         {"Office", l.office},
                         {"Nominal", l.nominal},
                         {"TaxCode", l.tax},
                         {"TaxDistrict", l.district},
                         {"Description", l.description},
                         {"Quantity", Dec(l.quantity)},
                         {"Net", Dec(l.net)},
                         {"Tax", Dec(l.vat)},
                         {"Total", Dec(l.total)},
                         {"OrderNo", l.order ? "PO-" + std::to_string(l.order) : ""},
                         {"Subref", l.header == 14201 ? "Marketing" : ""}}))
      return false;
  return true;
}

}  // namespace

// Runs the three steps in turn and stops at the first that fails, so true means that all rows were
// written. The folder is not used, since the rows come from the tables above.
bool FillSalesMore(Writer& w, const std::filesystem::path& /*folder*/) {
  return CommissionReps(w) && CommissionJobs(w) && SalesLines(w);
}

}  // namespace tv::dictionary::demo
