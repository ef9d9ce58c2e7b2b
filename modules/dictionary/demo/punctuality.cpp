// Demo rows for the delivery punctuality and purchase-order status reports:
// April 2025, ids from 15401. The listings' jobs (13001-13007), due in May,
// gain their delivery dates: delivered early, on the day, late, and not yet.
// Purchase orders of each status, and company 2's.
#include <string>

#include "modules/dictionary/demo/demo_writer.h"

namespace tv::dictionary::demo {

namespace {

bool DeliveredJobs(Writer& w) {
  struct Job {
    int id;
    int month, day;  // delivered; 0: not yet
  };
  // Due on 1, 3, 8, 15, 22, 10 and 28 May: 998 two days early, 999 on the
  // day, 1000 four days late, 1001 three weeks early, 1002 not delivered,
  // company 2's 1003 three days late and 1004 two days late.
  const Job jobs[] = {{13001, 4, 29}, {13002, 5, 3},  {13003, 5, 12}, {13004, 4, 24},
                      {13005, 0, 0},  {13006, 5, 13}, {13007, 5, 30}};
  for (const auto& j : jobs)
    if (!w.Change("ORDERS", "OrderIDKey", "OrderID", Value(std::int64_t{j.id}),
                  {{"Delivered", j.month ? Day(2025, j.month, j.day) : Value(std::int64_t{0})}}))
      return false;
  return true;
}

// Purchase orders of April 2025, one of each status. Lines only where the
// enquiry of purchase-order lines keeps its groups: on the 3rd and 14th,
// to Paper Company and Ink Works.
bool StatusPurchaseOrders(Writer& w) {
  struct Order {
    int id, company, supplier, client, job, day;
    const char* code;
    const char* name;
    const char* user;
    const char* status;
    const char* description;
    const char* net;
    const char* tax;
    int received;  // April day; 0: not received
    const char* invoice;
    int invoiced;  // April day
  };
  const Order orders[] = {
      {15401, 1, 13001, 1, 998, 3, "PAPERCO", "Paper Company Ltd", "EST", "Pending",
       "Silk for the spring catalogue", "120.00", "24.00", 0, "", 0},
      {15402, 1, 13002, 3, 1000, 14, "INKWORKS", "Ink Works", "OPR", "Held", "Black ink for the menu cards",
       "45.00", "9.00", 0, "", 0},
      {15403, 1, 13001, 1, 999, 14, "PAPERCO", "Paper Company Ltd", "OPR", "Part",
       "Board for the brochure covers", "300.00", "60.00", 17, "", 0},
      {15404, 1, 13002, 3, 1001, 16, "INKWORKS", "Ink Works", "OPR", "Delivered",
       "Inks for the loyalty cards", "90.00", "18.00", 18, "", 0},
      {15405, 1, 13001, 4, 1004, 22, "PAPERCO", "Paper Company Ltd", "EST", "Invoiced", "Poster paper",
       "200.00", "40.00", 24, "PC-7788", 25},
      {15406, 2, 13003, 2, 1003, 9, "RSPAPER", "RIVERSIDE ONLY paper", "ROP", "Pending",
       "RIVERSIDE ONLY stock", "30.00", "6.00", 0, "", 0},
  };
  for (const auto& o : orders) {
    const Decimal net = Decimal::Parse(o.net), tax = Decimal::Parse(o.tax);
    if (!w.Row("HEADER", {{"HeaderID", o.id},
                          {"Type", "PO"},
                          {"Reference", std::to_string(o.id)},
                          {"CompanyNo", o.company},
                          {"SupplierID", o.supplier},
                          {"ClientID", o.client},
                          {"Code", o.code},
                          {"Name", o.name},
                          {"User", o.user},
                          {"Order", o.job},
                          {"Description", o.description},
                          {"Subref", std::string("SR-") + std::to_string(o.id)},
                          {"Status", o.status},
                          {"Date", Day(2025, 4, o.day)},
                          {"Required", Day(2025, 4, o.day + 7)},
                          {"RequiredAt", Value(std::int64_t{10 * 360000 + 1})},
                          {"ReceivedOn", o.received ? Day(2025, 4, o.received) : Value(std::int64_t{0})},
                          {"InvoiceNo", o.invoice},
                          {"InvoiceDate", o.invoiced ? Day(2025, 4, o.invoiced) : Value(std::int64_t{0})},
                          {"Net", Value(net)},
                          {"Tax", Value(tax)},
                          {"Total", Value(net + tax)},
                          {"Printed", o.received ? 1 : 0}}))
      return false;
  }
  struct Line {
    int id, order, material;
    const char* code;
    const char* description;
    const char* net;
  };
  const Line lines[] = {{15421, 15401, 13001, "SILK170", "Silk 170gsm SRA2", "120.00"},
                        {15422, 15402, 13005, "INKK", "Process black ink", "45.00"},
                        {15423, 15403, 13002, "FSC300", "FSC board 300gsm", "300.00"}};
  for (const auto& l : lines) {
    const auto& o = orders[l.order - 15401];
    if (!w.Row("ITEMS", {{"ItemID", l.id},
                         {"HeaderID", l.order},
                         {"ItemNo", 1},
                         {"Type", "PO"},
                         {"CompanyNo", o.company},
                         {"SupplierID", o.supplier},
                         {"Subtype", "M"},
                         {"Code", l.code},
                         {"Description", l.description},
                         {"Status", o.status},
                         {"Order", o.job},
                         {"Reference", std::to_string(o.id)},
                         {"Date", Day(2025, 4, o.day)},
                         {"Quantity", Dec("1")},
                         {"Net", Dec(l.net)},
                         {"Nominal", "5000"},
                         {"MaterialID", l.material}}))
      return false;
  }
  return true;
}

}  // namespace

bool FillPunctuality(Writer& w, const std::filesystem::path& /*folder*/) {
  return DeliveredJobs(w) && StatusPurchaseOrders(w);
}

}  // namespace tv::dictionary::demo
