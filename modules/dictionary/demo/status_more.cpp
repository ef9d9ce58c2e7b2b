// Demo rows for the job status reports: April 2025, ids from 15301. Dune
// Surf Co's jobs wait for invoicing or for their costing to be approved:
// two complete ones (one part-delivered), one still active, one held and
// one approved already; all taken in, due and delivered in March, so that
// the April job enquiries and delivery responses do not list them. Proofs:
// one pending with two lines, one approved, and a pending one of the second
// company.
#include <string>
#include <vector>

#include "modules/dictionary/demo/demo_writer.h"

namespace tv::dictionary::demo {

namespace {

// Writes five jobs of one client that differ in status, flags, figures and quote; the dates,
// quantity and contact are the same for all and stand in the row itself. Moving those March dates
// into April would bring all five jobs into the April lists at once.
bool WaitingJobs(Writer& w) {
  struct Job {
    // Only the job with status Active has active 1; the held one has 0 like the complete ones.
    // approved is 1 on 15305 alone, and to_follow is the quantity still to be delivered, 200 of
    // 1000 on 15301.
    int id, number, active, approved, to_follow;
    const char* status;
    const char* title;
    const char* estimated;
    const char* actual;
    // Profit is the approved price less the actual cost, entered by hand, and the rate is its
    // share of that price: for 15303, 80.00 - 100.00 = -20.00, which is -25.00 %.
    const char* profit;
    const char* profit_rate;
    const char* approved_price;
    // Both the QuoteID and a switch: 1 also writes quote number 1001 with revision A, while 0
    // writes number 0 and an empty revision. Another id would still get number 1001.
    int quote;
  };
  // Profits 10 and 30 on approved prices of 100 each: the complete jobs'
  // profit rate is 20 %, not an average of their own rates.
  const Job jobs[] = {
      {15301, 15301, 0, 0, 200, "Complete", "Surf school banners", "80.00", "90.00", "10.00", "10.00",
       "100.00", 1},
      {15302, 15302, 0, 0, 0, "Complete", "Board wax labels", "60.00", "70.00", "30.00", "30.00", "100.00",
       0},
      {15303, 15303, 1, 0, 0, "Active", "Lifeguard rota cards", "90.00", "100.00", "-20.00", "-25.00",
       "80.00", 0},
      {15304, 15304, 0, 0, 0, "Held", "Wetsuit hire forms", "40.00", "45.00", "5.00", "10.00", "50.00", 0},
      {15305, 15305, 0, 1, 0, "Complete", "Beach clean posters", "20.00", "25.00", "15.00", "37.50", "40.00",
       0},
  };
  // QuotePrice and ApprovedPrice are filled from the same figure, so these jobs show no difference
  // between the two. JobTypeID is the literal 1 and is not looked up from the JobType text;
  // whoever changes one must change the other.
  for (const auto& j : jobs)
    if (!w.Row("ORDERS", {{"OrderID", j.id},
                          {"Number", j.number},
                          {"ClientID", 4},
                          {"CompanyNo", 1},
                          {"Code", "DUNE"},
                          {"Name", "Dune Surf Co"},
                          {"Title", j.title},
                          {"Status", j.status},
                          {"Active", j.active},
                          {"DateIn", Day(2025, 3, 17)},
                          {"Required", Day(2025, 3, 28)},
                          {"Delivered", Day(2025, 3, 26)},
                          {"Rep", "JSR"},
                          {"Owner", "OPR"},
                          {"JobType", "LEAFLET"},
                          {"JobTypeID", 1},
                          {"OrderNo", "PO-" + std::to_string(j.number)},
                          {"Quantity", "1,000"},
                          {"QuantityValue", 1000},
                          {"ToFollow", j.to_follow},
                          {"InvoiceReqd", 1},
                          {"Approved", j.approved},
                          {"QuoteID", j.quote},
                          {"Quote", j.quote ? 1001 : 0},
                          {"QuoteRevision", j.quote ? "A" : ""},
                          {"EstimatedCost", Dec(j.estimated)},
                          {"ActualCost", Dec(j.actual)},
                          {"Profit", Dec(j.profit)},
                          {"ProfitRate", Dec(j.profit_rate)},
                          {"QuotePrice", Dec(j.approved_price)},
                          {"ApprovedPrice", Dec(j.approved_price)},
                          {"Priority", "Normal"},
                          {"Contact", "Sam Buyer"}}))
      return false;
  return true;
}

// Writes each proof as a HEADER row of type PF, followed by one ITEMS row for each of its lines.
// The jobs they name are not written here, only referred to.
bool PendingProofs(Writer& w) {
  struct Proof {
    // A job is named twice, by its id and by its number, such as 13003 and 1000. The header row
    // takes only the number, the item rows take both, so the pair must belong together.
    int id, company, job, number;
    const char* reference;
    const char* status;
    const char* code;
    const char* name;
    int day;
    std::vector<const char*> lines;
  };
  // The reference repeats the id as text and must be kept equal by hand. The third proof is the
  // one of company 2, and its line text says so, which makes it easy to spot in a list of company
  // 1.
  const Proof proofs[] = {{15301,
                           1,
                           13003,
                           1000,
                           "15301",
                           "Pending",
                           "CAFE",
                           "Caf\xE9 Lumi\xE8re",
                           7,
                           {"Menu cards, front", "Menu cards, back"}},
                          {15302,
                           1,
                           13001,
                           998,
                           "15302",
                           "Approved",
                           "ACME",
                           "Acme Widgets Ltd",
                           8,
                           {"Catalogue cover, approved"}},
                          {15303,
                           2,
                           13006,
                           1003,
                           "15303",
                           "Pending",
                           "BLUE",
                           "Bluebell Florists",
                           9,
                           {"RIVERSIDE ONLY order forms"}}};
  // Runs on across all proofs and is raised before use, so the four lines get ItemIDs 15301 to
  // 15304. It must not restart for each proof, or ids would repeat.
  int item = 15300;
  for (const auto& p : proofs) {
    // Required is three days after the proof's date, 7 April giving 10 April. The sum is not
    // carried into the next month, so a day after the 27th would give a date that April does not
    // have.
    if (!w.Row("HEADER", {{"HeaderID", p.id},
                          {"Type", "PF"},
                          {"Reference", p.reference},
                          {"CompanyNo", p.company},
                          {"Code", p.code},
                          {"Name", p.name},
                          {"Order", p.number},
                          {"Status", p.status},
                          {"Date", Day(2025, 4, p.day)},
                          {"Required", Day(2025, 4, p.day + 3)},
                          {"User", "EST"},
                          {"Version", Dec("1.00")},
                          {"Contact", "Sam Buyer"},
                          {"Fileref", "F-" + std::to_string(p.id)}}))
      return false;
    // Numbers the lines within one proof and so starts again for each: the two menu card lines are
    // 1 and 2, the catalogue cover is 1 again.
    int no = 0;
    for (const char* line : p.lines) {
      ++no;
      if (!w.Row("ITEMS", {{"ItemID", ++item},
                           {"HeaderID", p.id},
                           {"ItemNo", no},
                           {"Type", "PF"},
                           {"CompanyNo", p.company},
                           {"OrderID", p.job},
                           {"Order", p.number},
                           {"Description", line}}))
        return false;
    }
  }
  return true;
}

}  // namespace

// The proofs are written only once all waiting jobs are in; a failure in either step is returned
// as false.
bool FillStatusMore(Writer& w, const std::filesystem::path& /*folder*/) {
  return WaitingJobs(w) && PendingProofs(w);
}

}  // namespace tv::dictionary::demo
