// Demo rows for the wizard reports: jobs of both companies and a shared one,
// each with its specification text, delivery points and items on layers
// and materials.
#include "modules/dictionary/demo/demo_writer.h"

namespace tv::dictionary::demo {

namespace {

// Writes the report wizard's choice file and three materials, then walks a table of nine jobs and
// gives each an order, a specification text, up to two delivery points, two layers and its items.
// Running ids, started once before the loop over the jobs, number the points, layers and items
// across all jobs. Items refer to points and layers numbered earlier in the same pass, so those
// rows come first. The first failed write stops all later ones and becomes the result.
struct Job {
  // The day of DateIn is taken from it as id - 100, so 101 gives 1 March and 109 gives 9 March; an
  // id outside 101 to 131 would give no day of that month.
  int id;
  int number;
  int company;
  int client;
  const char* currency;
  int dept;
  const char* status;
  const char* title;
  const char* total;
  int points;  // delivery points, 0 to 2
  int items;   // 3 to 5
};

// Company 1: six jobs in four statuses (one dead); a shared job (company 0);
// company 2: two jobs that no company-1 report may show.
const Job kJobs[] = {
    {101, 6101, 1, 1, "GBP", 3, "Active", "Annual report, 48 pages", "1250.00", 2, 5},
    {102, 6102, 1, 3, "EUR", 4, "Active", "Menu cards", "310.50", 1, 3},
    {103, 6103, 1, 4, "EUR", 3, "Held", "Surf school posters", "845.25", 0, 4},
    {104, 6104, 1, 1, "GBP", 5, "Complete", "Product brochure, 12 pages", "2100.00", 1, 3},
    {105, 6105, 1, 3, "GBP", 4, "Invoiced", "Loyalty cards", "99.99", 2, 4},
    {106, 6106, 1, 1, "GBP", 3, "Dead", "Cancelled catalogue", "5000.00", 1, 3},
    {107, 6107, 0, 1, "GBP", 4, "Active", "Shared letterheads", "150.00", 1, 3},
    {108, 6201, 2, 2, "GBP", 3, "Active", "Florist price list", "420.00", 1, 3},
    {109, 6202, 2, 2, "GBP", 5, "Complete", "Wedding stationery", "780.00", 2, 4},
};

// Three pairs of code and description. The material loop and the i % 3 of the items both count on
// exactly three, and the ids 101 to 103 follow this order.
const char* kMaterials[][2] = {{"SILK130", "130gsm silk coated"},
                               {"UNC100", "100gsm uncoated bond"},
                               {"BOARD350", "350gsm folding board"}};

}  // namespace

bool FillWizards(Writer& w, const std::filesystem::path& folder) {
  // The report wizard offers this choice to a user who has made none yet.
  bool ok = DemoFile(folder / "Rwizard.ini",
                     "[Choice PrintOrderWizard]\r\n"
                     "default=title Jobs; columns ORD:NUMBER,ORD:TITLE,CLI:NAME,ORD:STATUS,ORD:TOTAL; "
                     "sort Job Number key; total ORD:TOTAL; grand count\r\n");
  // Once ok is false the writer is no longer called, though the loops run on and still count up
  // their ids.
  auto row = [&](std::string_view file, Fields fields) { ok = ok && w.Row(file, fields); };
  for (int m = 0; m < 3; ++m)
    row("MATERIAL", {{"MaterialID", 101 + m},
                     {"CompanyNo", 0},
                     {"Code", kMaterials[m][0]},
                     {"Description", kMaterials[m][1]}});
  int point_id = 101, item_id = 101, layer_id = 101;
  for (const auto& j : kJobs) {
    row("ORDERS", {{"OrderID", j.id},
                   {"Number", j.number},
                   {"CompanyNo", j.company},
                   {"ClientID", j.client},
                   {"ContactID", j.client},
                   {"Currency", j.currency},
                   {"DeptID", j.dept},
                   {"Status", j.status},
                   {"Title", j.title},
                   {"Total", Dec(j.total)},
                   {"DateIn", Day(2025, 3, j.id - 100)},
                   {"Quantity", "1000"},
                   {"Rep", "JSR"}});
    row("SPECTEXT", {{"SpecTextID", j.id},
                     {"OrderID", j.id},
                     {"Size", "A4"},
                     {"Brief", fmt::format("Specification of job {}", j.number)}});
    // Remembers where this job's points start, because point_id moves on as they are written; the
    // items need the start.
    const int first_point = point_id;
    for (int p = 0; p < j.points; ++p)
      row("ORDERPOINTS", {{"OrderPointID", point_id++},
                          {"OrderID", j.id},
                          {"ContactID", j.client},
                          {"Name", fmt::format("Delivery {} of job {}", p + 1, j.number)},
                          {"Town", p == 0 ? "Northgate" : "Riverside"},
                          {"Quantity", p == 0 ? 600 : 400}});
    // Copied before the loop below raises layer_id: job 102 gets 103 and 104 here, and its items
    // still find them afterwards.
    const int layers[] = {layer_id, layer_id + 1};
    for (int l = 0; l < 2; ++l)
      row("LAYERS", {{"LayerID", layer_id++},
                     {"OrderID", j.id},
                     {"Sequence", l + 1},
                     {"Label", l == 0 ? "Cover" : "Text"}});
    // Items take turns over layers and points: the five items of job 101 go to points 101, 102,
    // 101, 102, 101. Job 103 has no points, so the test on j.points gives 0 and avoids a remainder
    // by zero.
    for (int i = 0; i < j.items; ++i)
      row("ORDERITEMS", {{"OrderItemID", item_id++},
                         {"OrderID", j.id},
                         {"ItemNo", i + 1},
                         {"Type", i % 2 ? "Labour" : "Material"},
                         {"Code", kMaterials[i % 3][0]},
                         {"MaterialID", 101 + i % 3},
                         {"LayerID", layers[i % 2]},
                         {"OrderPointID", j.points ? first_point + i % j.points : 0},
                         {"Quantity", Dec(i % 2 ? "2.50" : "1200")}});
  }
  return ok;
}

}  // namespace tv::dictionary::demo
