// Demo rows for the costing analyses: April 2025, ids from 15101. The
// listings' jobs (13001-13007) gain their estimated and actual costs,
// variance, profit, approval and invoice dates; their posted and unposted,
// direct and indirect and extra entries carry cost, wages and hours, so that
// each rule of the work-in-progress valuation leaves one of them out. The
// entries are booked in March (one in May), outside the April the entry
// enquiries list.
#include <string>

#include "modules/dictionary/demo/demo_writer.h"

namespace tv::dictionary::demo {

namespace {

bool JobCosts(Writer& w) {
  struct Job {
    int id;
    const char* estimated;
    const char* actual;
    const char* variance;
    const char* rate;
    const char* profit;
    const char* profit_rate;
    const char* quoted;
    const char* extras;
    int approved_day;  // April; 0: not approved
    int approved_month;
    int invoiced_day;  // April; 0: not invoiced
    int costed;
  };
  // Variance is estimated less actual cost, its rate over the actual cost;
  // profit is the job value less the actual cost, its rate over the value.
  const Job jobs[] = {
      {13001, "300.00", "330.00", "-30.00", "-9.09", "90.00", "21.43", "420.00", "20.00", 5, 4, 0, 1},
      {13002, "1500.00", "1400.00", "100.00", "7.14", "490.00", "25.93", "1850.00", "0.00", 12, 4, 0, 1},
      {13003, "100.00", "120.00", "-20.00", "-16.67", "25.00", "17.24", "145.00", "0.00", 30, 4, 0, 0},
      {13004, "200.00", "180.00", "20.00", "11.11", "70.00", "28.00", "250.00", "0.00", 20, 4, 25, 1},
      {13005, "400.00", "450.00", "-50.00", "-11.11", "50.00", "10.00", "500.00", "0.00", 22, 4, 0, 1},
      {13006, "900.00", "950.00", "-50.00", "-5.26", "49.99", "5.00", "999.99", "0.00", 10, 4, 0, 1},
      {13007, "60.00", "0.00", "0.00", "0.00", "0.00", "0.00", "75.50", "0.00", 1, 5, 0, 0},
  };
  for (const auto& j : jobs) {
    if (!w.Change("ORDERS", "OrderIDKey", "OrderID", j.id,
                  {{"EstimatedCost", Dec(j.estimated)},
                   {"ActualCost", Dec(j.actual)},
                   {"Variance", Dec(j.variance)},
                   {"VarianceRate", Dec(j.rate)},
                   {"Profit", Dec(j.profit)},
                   {"ProfitRate", Dec(j.profit_rate)},
                   {"QuotePrice", Dec(j.quoted)},
                   {"ExtrasCost", Dec(j.extras)},
                   {"Costed", j.costed},
                   {"Approved", 1},
                   {"ApprovedOn", Day(2025, j.approved_month, j.approved_day)},
                   {"QuoteID", 1},
                   {"Quote", 1001},
                   {"QuoteRevision", "A"},
                   {"InvoicedFlag", j.invoiced_day ? 1 : 0},
                   {"InvoiceDate", j.invoiced_day ? Day(2025, 4, j.invoiced_day) : Value(std::int64_t{0})}}))
      return false;
  }
  // The value-added split of jobs invoiced in May (after the April cut-offs
  // of the other analyses): value added is the selling price less materials
  // and outwork, its rate over the selling price. 13005 is invoiced on
  // 1 June, the day after a May range ends.
  const struct {
    int id;
    const char *labour, *material, *outwork, *vadded, *vadded_rate;
    int month, day;
  } split[] = {
      {13001, "200.00", "90.00", "40.00", "290.00", "69.05", 5, 2},
      {13002, "900.00", "400.00", "100.00", "1390.00", "73.54", 5, 15},
      {13003, "60.00", "50.00", "10.00", "85.00", "58.62", 5, 31},
      {13005, "250.00", "150.00", "50.00", "300.00", "60.00", 6, 1},
  };
  for (const auto& j : split) {
    if (!w.Change("ORDERS", "OrderIDKey", "OrderID", j.id,
                  {{"LabourCost", Dec(j.labour)},
                   {"MaterialCost", Dec(j.material)},
                   {"OutworkCost", Dec(j.outwork)},
                   {"VaddedTotal", Dec(j.vadded)},
                   {"VaddedRate", Dec(j.vadded_rate)},
                   {"InvoiceDate", Day(2025, j.month, j.day)}}))
      return false;
  }
  return true;
}

bool Entries(Writer& w) {
  struct Entry {
    int id, order, company;
    const char* type;
    const char* costing;
    int posted, extra;
    int month, day;
    const char* cost;
    const char* wages;
    const char* hours;
    const char* sell;
    const char* description;
  };
  const Entry entries[] = {
      // Job 998: two labour entries whose hours add to 2.666666 (2.67, not
      // the 2.66 of rounding each), a material and an outwork entry, and one
      // of each kind the valuation leaves out.
      {15101, 13001, 1, "L", "D", 1, 0, 3, 3, "95.00", "40.00", "1.333333", "0", "Make-ready and run"},
      {15102, 13001, 1, "L", "D", 1, 0, 3, 4, "47.50", "20.00", "1.333333", "0", "Second run"},
      {15103, 13001, 1, "M", "D", 1, 0, 3, 2, "60.00", "0", "500", "0", "Silk 170gsm SRA2"},
      {15104, 13001, 1, "O", "D", 1, 0, 3, 28, "40.00", "0", "1", "0", "Lamination"},
      {15105, 13001, 1, "L", "D", 1, 0, 5, 2, "30.00", "12.00", "0.5", "0", "Booked after the cut-off"},
      {15106, 13001, 1, "L", "D", 0, 0, 3, 10, "25.00", "10.00", "0.5", "0", "Not posted"},
      {15107, 13001, 1, "L", "I", 1, 0, 3, 10, "15.00", "6.00", "0.25", "0", "Indirect wash-up"},
      {15108, 13001, 1, "L", "D", 1, 1, 3, 11, "12.00", "5.00", "0.25", "20.00",
       "Extra: author's corrections"},
      {15109, 13001, 1, "L", "D", 1, 0, 3, 12, "0.00", "10.00", "1", "0", "No cost booked"},
      // Job 999: the entry of the 31st counts at a cut-off of 31 March.
      {15110, 13002, 1, "M", "D", 1, 0, 3, 5, "210.00", "0", "1000", "0", "Board"},
      {15111, 13002, 1, "O", "D", 1, 0, 3, 31, "85.50", "0", "1", "0", "Foil blocking"},
      // Job 1000's artwork, company 2's material and a type none of the columns takes.
      {15112, 13003, 1, "L", "D", 1, 0, 3, 9, "33.75", "15.00", "0.75", "0", "Artwork"},
      {15113, 13006, 2, "M", "D", 1, 0, 3, 10, "30.00", "0", "100", "0", "RIVERSIDE ONLY silk"},
      {15114, 13007, 1, "X", "D", 1, 0, 3, 30, "9.99", "0", "1", "0", "Not a cost class"},
  };
  // The labour categories the job cost analysis groups by.
  const std::pair<int, const char*> categories[] = {
      {15101, "Print"},  {15102, "Print"},     {15105, "Print"},  {15106, "Print"}, {15107, "Print"},
      {15108, "Studio"}, {15109, "Finishing"}, {15112, "Studio"}, {15114, "Print"}};
  for (const auto& e : entries) {
    const char* category = "";
    for (const auto& [id, c] : categories)
      if (id == e.id) category = c;
    if (!w.Row("ENTRIES", {{"Category", category},
                           {"EntryID", e.id},
                           {"OrderID", e.order},
                           {"CompanyNo", e.company},
                           {"Type", e.type},
                           {"CostingType", e.costing},
                           {"Posted", e.posted},
                           {"Extra", e.extra},
                           {"Date", Day(2025, e.month, e.day)},
                           {"Cost", Dec(e.cost)},
                           {"Wages", Dec(e.wages)},
                           {"Quantity", Dec(e.hours)},
                           {"ExtraSell", Dec(e.sell)},
                           {"Description", e.description},
                           {"Valid", 1},
                           {"Operator", "OPR"},
                           {"User", "OPR"},
                           {"ExtraDescription", e.extra ? "Author's corrections (charged)" : ""}}))
      return false;
  }
  return true;
}

// A centre linked to a machine, a department, a labour item, a material,
// an outwork item and an operator: the listings' April entry 13002 is
// reached by three of its links (its department, its labour item and, as
// OPR's, not at all: the operator link is EST's). Company 2's centre and a
// centre without links print nothing for company 1.
bool Centres(Writer& w) {
  struct Centre {
    int id, company;
    const char* code;
    const char* description;
    const char* budget;
  };
  const Centre centres[] = {{15101, 1, "COSTLAB", "Costing laboratory", "10.00"},
                            {15102, 2, "RSCOST", "RIVERSIDE ONLY centre", "5.00"},
                            {15103, 1, "NOLINKS", "Centre without links", "8.00"}};
  for (const auto& c : centres)
    if (!w.Row("CENTRE", {{"CentreID", c.id},
                          {"CompanyNo", c.company},
                          {"Code", c.code},
                          {"Description", c.description},
                          {"Budget", Dec(c.budget)},
                          {"Type", "P"}}))
      return false;
  struct Link {
    int id, centre;
    const char* type;
    int machine, dept, labour, material, outwork;
    const char* op;
  };
  const Link links[] = {
      {15101, 15101, "C", 13001, 0, 0, 0, 0, ""}, {15102, 15101, "D", 0, 5, 0, 0, 0, ""},
      {15103, 15101, "L", 0, 0, 8, 0, 0, ""},     {15104, 15101, "M", 0, 0, 0, 13001, 0, ""},
      {15105, 15101, "O", 0, 0, 0, 0, 13001, ""}, {15106, 15101, "U", 0, 0, 0, 0, 0, "EST"},
      {15107, 15101, "u", 0, 0, 0, 0, 0, "OPR"},  {15108, 15102, "U", 0, 0, 0, 0, 0, "ROP"},
  };
  for (const auto& l : links)
    if (!w.Row("CENTRELINKS", {{"CentreLinkID", l.id},
                               {"CentreID", l.centre},
                               {"Type", l.type},
                               {"MachineID", l.machine},
                               {"DeptID", l.dept},
                               {"LabourID", l.labour},
                               {"MaterialID", l.material},
                               {"OutworkID", l.outwork},
                               {"Operator", l.op}}))
      return false;
  return true;
}

}  // namespace

bool FillCosting(Writer& w, const std::filesystem::path& /*folder*/) {
  return JobCosts(w) && Entries(w) && Centres(w);
}

}  // namespace tv::dictionary::demo
