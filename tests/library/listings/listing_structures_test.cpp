// The listings' window and report structures as the user sees them: the
// prompts and captions of the criteria windows, the check boxes, wrapped
// texts, colours and hidden values of the reports. Each case names a control
// of a procedure's resource and the properties it must have (null: the
// control is not there).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

namespace tv::lib::testing {
namespace {

using nlohmann::json;

json Resource(const std::string& procedure) {
  const char* src = std::getenv("TOLVAN_SOURCE_DIR");
  const std::filesystem::path file = std::filesystem::path(src ? src : ".") / "library" / "resources" /
                                     ("report$" + procedure + "_report.json");
  std::ifstream in(file);
  return json::parse(in, nullptr, false);
}

const json* Find(const json& controls, const char* key, int number) {
  for (const auto& c : controls) {
    if (c.value(key, -1) == number) return &c;
    if (c.contains("controls"))
      if (const json* found = Find(c["controls"], key, number)) return found;
  }
  return nullptr;
}

// "window" 0: the window's caption; "window" n: its control n; "report" n:
// the report's control n.
struct Case {
  const char* procedure;
  const char* structure;
  int number;
  const char* wanted;  // the properties, as JSON; "null": no such control
};

void Check(const Case& c) {
  SCOPED_TRACE(std::string(c.procedure) + " " + c.structure + " " + std::to_string(c.number));
  const json r = Resource(c.procedure);
  ASSERT_FALSE(r.is_discarded());
  const json* s = nullptr;
  for (const auto& st : r["structures"])
    if (st.value("kind", "") == c.structure) s = &st;
  ASSERT_NE(s, nullptr);
  const json wanted = json::parse(c.wanted);
  if (c.number == 0) {
    EXPECT_EQ((*s)["caption"], wanted);
    return;
  }
  const json* control = Find((*s)["controls"], std::string(c.structure) == "window" ? "feq" : "no", c.number);
  if (wanted.is_null()) {
    EXPECT_EQ(control, nullptr) << control->dump();
    return;
  }
  ASSERT_NE(control, nullptr);
  for (const auto& [key, value] : wanted.items()) EXPECT_EQ(control->value(key, json()), value) << key;
}

TEST(ListingStructures, SalesAndCostingReports) {
  const Case cases[] = {
      // Estimate outcomes: the title and the notes wrap.
      {"PrintOutcomes", "report", 171, R"j({"type": "text", "use": "QTE:Title", "resize": true})j"},
      {"PrintOutcomes", "report", 175, R"j({"type": "text", "use": "QTE:ResultNote", "resize": true})j"},
      // Win rate: a check mark, not a digit.
      {"PrintWinRate", "report", 115,
       R"j({"type": "check", "use": "LOC:WonOnly", "text": "Converted estimates only"})j"},
      {"PrintWinRate", "report", 114, "null"},
      // Estimate analysis: an extra's check box.
      {"PrintAnalyses", "report", 372, R"j({"type": "check", "use": "QTW:Extra"})j"},
      // Job cost analysis: two check boxes.
      {"PrintCostAnalyses", "report", 263,
       R"j({"type": "check", "use": "ORD:IgnoreExtras", "text": "Ignore extra costs"})j"},
      {"PrintCostAnalyses", "report", 276,
       R"j({"type": "check", "use": "ORD:CustomCommission", "text": "Custom commission"})j"},
      {"PrintCostAnalyses", "report", 275, "null"},
      // Profit summary: its caption, the job types and the query.
      {"PrintProfitSummary", "window", 0, R"j("Profit summary report")j"},
      {"PrintProfitSummary", "window", 22, R"j({"text": "Job-type(s)", "tip": "Select job-types"})j"},
      {"PrintProfitSummary", "window", 23, R"j({"text": "&Query"})j"},
      {"PrintProfitSummary", "window", 24, R"j({"text": "&Reset"})j"},
      {"PrintProfitSummary", "report", 174, R"j({"text": "Job-type:"})j"},
      {"PrintProfitSummary", "report", 175, R"j({"use": "LOC:JobtypeTags"})j"},
      // Value added: the job type's list.
      {"PrintValueAdded", "window", 22, R"j({"text": "...", "tip": "Display a list of product types"})j"},
      // Variance report: the group footer.
      {"PrintVarianceReport", "report", 151, R"j({"text": "Subtotal:"})j"},
      // Work in progress: the prompts.
      {"PrintWorkInProgress", "window", 61, R"j({"type": 13, "text": "WIP Target date:"})j"},
      {"PrintWorkInProgress", "window", 62, R"j({"text": "&Include orders up to:"})j"},
      {"PrintWorkInProgress", "window", 63, R"j({"text": "In&clude only orders for client:"})j"},
      {"PrintWorkInProgress", "window", 64, R"j({"text": "Include only orders for this &rep: "})j"},
      {"PrintWorkInProgress", "window", 16,
       R"j({"text": "&Only list orders that are costed", "use": "LOC:CostedOnly"})j"},
  };
  for (const auto& c : cases) Check(c);
}

TEST(ListingStructures, StatusAndTimeReports) {
  const Case cases[] = {
      {"PrintPOStatusReport", "window", 0, R"j("Purchase-order status report")j"},
      // Pending proofs: a red title, a navy group line.
      {"PrintPendingProofs", "report", 100, R"j({"font": {"size": 14, "weight": 700, "colour": 255}})j"},
      {"PrintPendingProofs", "report", 300,
       R"j({"font": {"size": 10, "weight": 700, "italic": true, "colour": 8388608}})j"},
      // Attendance: the printer's set-up.
      {"PrintAttendanceReport", "window", 18,
       R"j({"type": 9, "text": "&Setup", "icon": "Printsetup.ico", "tip": "Select default printer"})j"},
      // Time-sheet batches: the direct and indirect hours placed hidden,
      // no labels of their own before the sums.
      {"PrintSheetBatches", "report", 169, R"j({"use": "LOC:Direct", "hidden": true})j"},
      {"PrintSheetBatches", "report", 171, R"j({"use": "LOC:Indirect", "hidden": true})j"},
      {"PrintSheetBatches", "report", 189, R"j({"use": "LOC:Direct", "hidden": true})j"},
      {"PrintSheetBatches", "report", 191, R"j({"use": "LOC:Indirect", "hidden": true})j"},
      {"PrintSheetBatches", "report", 161, "null"},
      {"PrintSheetBatches", "report", 181, "null"},
  };
  for (const auto& c : cases) Check(c);
}

// Every control of a band lies inside the band, and the page header ends
// above the body: nothing prints over the page's edge or the first line of
// a page. Bands without a size of their own (breaks) are walked through.
void CheckInsideBands(const json& controls, const std::string& where) {
  for (const auto& band : controls) {
    if (!band.contains("controls")) continue;
    if (!band.contains("at")) {
      CheckInsideBands(band["controls"], where);
      continue;
    }
    const int width = band["at"][2], height = band["at"][3];
    for (const auto& c : band["controls"]) {
      if (!c.contains("at")) continue;
      const int x = c["at"][0], y = c["at"][1], w = c["at"][2], h = c["at"][3];
      EXPECT_TRUE(x >= 0 && y >= 0 && x + w <= width && y + h <= height)
          << where << ": control " << c.value("no", 0) << " at " << c["at"].dump() << " in band "
          << band.value("no", 0) << " of " << width << " x " << height;
    }
  }
}

// The structures a design replaces: the design loader clears the resource's
// controls before the design's own are read, so what these place is never
// printed as it stands.
struct Replaced {
  const char* procedure;
  const char* why;
};
constexpr Replaced kReplacedByDesigns[] = {
    {"PrintChangeOrders", "a document: its page header of no height only names the tab text"},
    {"PrintDeliveryNotes", "a document: its page header of no height only names the tab text"},
    {"PrintInvoices", "a document: its page header of no height only names the tab text"},
    {"PrintJobSheets", "a document: its page header of no height only names the tab text"},
    {"PrintProofNotes", "a document: its page header of no height only names the tab text"},
    {"PrintSummaryQuotes", "a document: its page header of no height only names the tab text"},
    {"PrintWorkSheets", "a document: its page header of no height only names the tab text"},
    {"PrintProposals", "a document: its page header only names the tab text, over the letter's body"},
    {"PrintClientReport", "a designed listing: its group bands of no height only name the group's values"},
    {"PrintSupplierReport", "a designed listing: its group bands of no height only name the group's values"},
};

// Every report structure of the resources, each under its procedure's name.
std::vector<std::pair<std::string, std::filesystem::path>> ReportResources() {
  const char* src = std::getenv("TOLVAN_SOURCE_DIR");
  const std::filesystem::path dir = std::filesystem::path(src ? src : ".") / "library" / "resources";
  std::vector<std::pair<std::string, std::filesystem::path>> out;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    std::string name = entry.path().filename().string();
    if (name.rfind("report$", 0) != 0 || entry.path().extension() != ".json") continue;
    name = name.substr(7, name.size() - 7 - 5);
    if (const auto at = name.rfind("_report"); at != std::string::npos && at + 7 == name.size())
      name.resize(at);
    out.emplace_back(name, entry.path());
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(ListingStructures, ControlsStayInsideTheirBands) {
  const auto resources = ReportResources();
  ASSERT_GT(resources.size(), 50u);
  for (const auto& r : kReplacedByDesigns)
    EXPECT_TRUE(std::any_of(resources.begin(), resources.end(),
                            [&](const auto& p) { return p.first == r.procedure; }))
        << r.procedure << " has no structure left to set aside";
  for (const auto& [procedure, file] : resources) {
    if (std::any_of(std::begin(kReplacedByDesigns), std::end(kReplacedByDesigns),
                    [&](const Replaced& r) { return procedure == r.procedure; }))
      continue;
    SCOPED_TRACE(procedure);
    std::ifstream in(file);
    const json r = json::parse(in, nullptr, false);
    ASSERT_FALSE(r.is_discarded());
    for (const auto& s : r["structures"]) {
      if (s.value("kind", "") != "report") continue;
      CheckInsideBands(s["controls"], procedure);
      for (const auto& band : s["controls"]) {
        if (band.value("type", "") != "header" || !band.contains("at")) continue;
        EXPECT_LE(int(band["at"][1]) + int(band["at"][3]), int(s["at"][1]))
            << "the page header reaches the body";
      }
    }
  }
}

TEST(ListingStructures, WorkInProgressApprovalAndTotal) {
  const Case cases[] = {
      // The approval is a box to tick, not a digit.
      {"PrintWorkInProgress", "report", 149, R"j({"type": "check", "use": "ORD:Approved"})j"},
      {"PrintWorkInProgress", "report", 162, R"j({"text": "Records: "})j"},
      // The stock activity's page header: 0.823 inch.
      {"PrintStockActivity", "report", 1, R"j({"type": "header", "at": [260, 250, 10990, 823]})j"},
  };
  for (const auto& c : cases) Check(c);
}

}  // namespace
}  // namespace tv::lib::testing
