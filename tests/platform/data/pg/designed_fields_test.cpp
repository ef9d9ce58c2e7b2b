// Every kind of document printed in designs that print fields no standard
// design prints, a field of its band's record added to every band of every
// design of the kind: a run that reads only the fields it uses (each
// document's design met as the run goes, the first and the later ones)
// prints what the same run reading whole records prints, every added field
// among it, on the database file and on the server.
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <vector>

#include "tests/platform/data/pg/cluster.h"
#include "tests/platform/data/pg/demo_store.h"
#include "tests/support/read_back.h"
#include "tests/support/run_host.h"

namespace tv::data::pg {
namespace designed_fields {

namespace fs = std::filesystem;
using testing::Cluster;
using testing::Store;

// A field of each record a band may print that no standard design prints
// and no kind reads, with the table it lies in: each row's own mark.
struct Added {
  const char* prefix;
  const char* table;
  const char* column;
};
const Added kAdded[] = {
    {"ITM", "items", "batchref"},
    {"HDR", "header", "externalref"},
    {"ORD", "orders", "externalref"},
    {"QTE", "quotes", "titleshort"},
    {"ORDP", "orderpoints", "externalref"},
    {"QTS", "sections", "tool"},
    {"CLI", "client", "webid"},
    {"CON", "contact", "voip"},
    {"LYR", "layers", "tool"},
    {"OW", "outwork", "supplierref"},
    {"NTE", "notes", "subject"},
};

struct Kind {
  const char* type;               // the kind's report type
  std::vector<std::string> args;  // its run, a document a design or more
  bool pages = true;              // its pages reach the previewer too
};
const Kind kKinds[] = {
    {"Invoices", {"--tag", "8=101,102,103", "run", "PrintInvoices", "@request"}, false},
    {"Delivery notes", {"--tag", "22=7001,7002,7006", "run", "PrintDeliveryNotes", "@request"}},
    {"Purchase orders", {"--tag", "33=201,202,203", "run", "PrintPOrders", "@request"}},
    {"Proof notes", {"--tag", "62=301,302,303", "run", "PrintProofNotes", "@request", "0"}},
    {"Change orders", {"--tag", "49=401,402", "run", "PrintChangeOrders", "@request"}},
    {"Proposals", {"--tag", "50=501,502,503", "run", "PrintProposals", "@request", "0", "", "0", ""}},
    {"Acknowledgements",
     {"--tag", "4=5001,5009", "--company", "0", "run", "PrintAcknowledgements", "@request"}},
    {"Detailed quotes",
     {"--company", "0", "--tag", "3=1,2", "run", "PrintDetailedQuotes", "@request", "0", "", "0", "0", ""},
     false},
    {"Job sheets",
     {"--tag", "4=5001,9102,9103", "run", "PrintJobSheets", "@request", "0", "0", "1", "0", "1", "1"}},
    {"Work sheets",
     {"--tag", "4=13001,13002,13003", "run", "PrintWorkSheets", "@request", "", "0", "0", "1", "0", "1"}},
};

// The designs of the type given, as the demo has them: the standard one or
// the others, each exported into the folder `into`.
std::vector<fs::path> Designs(Store& store, const std::string& type, bool standard, const fs::path& into) {
  fs::create_directories(into);
  std::vector<fs::path> files;
  for (const auto& [id, row] : store.Dump("R_DESIGN"))
    for (const auto& [tid, t] : store.Dump("R_TYPES"))
      if (t.at("typenumber") == row.at("typenumber") && t.at("typename") == type &&
          (row.at("designname") == "Standard") == standard) {
        files.push_back(into / (row.at("designname") + ".json"));
        const auto r = store.Run({"design", "export", type, row.at("designname"), files.back().string()});
        EXPECT_EQ(r.exit_code, 0) << r.err;
      }
  return files;
}

// In every band of each design a control printing the added field of the
// record its controls print most, imported in the design's place; how many
// were added.
int AddFields(Store& store, const std::vector<fs::path>& designs) {
  int added = 0;
  for (const fs::path& file : designs) {
    nlohmann::json design = nlohmann::json::parse(std::ifstream(file));
    for (auto& band : design["controls"]) {
      if (!band.contains("controls") || !band.contains("at")) continue;
      std::map<std::string, int> prefixes;
      for (const auto& c : band["controls"])
        if (c.contains("use")) {
          const std::string use = c["use"];
          prefixes[use.substr(0, use.find(':'))]++;
        }
      const Added* to_add = nullptr;
      int most = 0;
      for (const Added& a : kAdded)
        if (prefixes[a.prefix] > most) {
          most = prefixes[a.prefix];
          to_add = &a;
        }
      if (!to_add) continue;
      const int height = band["at"][3];
      band["at"][3] = height + 220;
      const std::string field = std::string(to_add->prefix) + ":" + to_add->column;
      band["controls"].push_back(
          {{"at", {0, height + 10, 2000, 200}}, {"picture", "@s20"}, {"type", "string"}, {"use", field}});
      ++added;
    }
    const fs::path changed = file.parent_path() / ("added " + file.filename().string());
    std::ofstream(changed) << design.dump();
    const auto r = store.Run({"design", "import", changed.string(), "replace"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
  return added;
}

void PutBack(Store& store, const std::vector<fs::path>& designs) {
  for (const fs::path& file : designs) {
    const auto r = store.Run({"design", "import", file.string(), "replace"});
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
}

// The text of every PDF a run wrote, by its path under the data folder.
std::map<std::string, std::string> Texts(const fs::path& data) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(data))
    if (e.is_regular_file() && e.path().extension() == ".pdf")
      out[fs::relative(e.path(), data).string()] =
          tv::testing::RunTool({"pdftotext", e.path().string(), "-"}).out;
  return out;
}

void EveryKindPrintsItsAddedFields(Store& store) {
  for (const Added& a : kAdded)
    store.Exec(fmt::format("UPDATE {} SET {} = 'MK{}' || rowid", a.table, a.column, a.prefix));
  const fs::path faketime = "/usr/bin/faketime";
  const std::string host = (tv::testing::BuildBin() / "tolvan").string();
  // The added fields in the standard design alone, then in the others
  // alone: in one of the two the run's first document's design prints none
  // of them and a later document's does, where the kind's documents switch
  // designs.
  for (const Kind& k : kKinds)
    for (const bool standard : {true, false}) {
      SCOPED_TRACE(std::string(k.type) + (standard ? ", the standard design" : ", the other designs"));
      const auto designs = Designs(store, k.type, standard,
                                   store.data().parent_path() / "designs" / k.type / (standard ? "s" : "o"));
      if (designs.empty()) continue;
      EXPECT_GT(AddFields(store, designs), 0);
      std::map<std::string, std::string> printed[2];
      for (const bool whole : {false, true}) {
        std::vector<std::string> args{"-f", "2026-12-01 12:00:00 x0", host, "--data", store.data().string()};
        if (store.server()) args.insert(args.end(), {"--database", store.url()});
        args.insert(args.end(), {"--request", "OUTPUTTO=PDF;OVERWRITE=1"});
        args.insert(args.end(), k.args.begin(), k.args.end());
        if (k.pages)
          args.insert(args.end(),
                      {"--to", "pdf", "--out", (store.data() / "documents" / "run pages.pdf").string()});
        std::vector<std::string> env{"HOME=" + (store.data() / "home").string()};
        if (whole) env.push_back("TOLVAN_WHOLE_RECORDS=1");
        const auto r = tv::testing::RunProgram(faketime, args, env);
        EXPECT_EQ(r.exit_code, 0) << (whole ? "whole: " : "narrowed: ") << r.err;
        printed[whole] = Texts(store.data() / "documents");
      }
      EXPECT_FALSE(printed[0].empty());
      EXPECT_EQ(printed[0], printed[1]);
      PutBack(store, designs);
    }
}

TEST(DesignedFields, EveryKindPrintsWhatItsDesignsAddOnTheDatabaseFile) {
  if (!fs::exists("/usr/bin/faketime")) GTEST_SKIP() << "faketime is not installed";
  Store store("");
  store.Build();
  EveryKindPrintsItsAddedFields(store);
}

TEST(DesignedFields, EveryKindPrintsWhatItsDesignsAddOnTheServer) {
  TV_NEED_CLUSTER();
  if (!fs::exists("/usr/bin/faketime")) GTEST_SKIP() << "faketime is not installed";
  Store store(Cluster::FreshDatabase("designed_fields"));
  store.Build();
  EveryKindPrintsItsAddedFields(store);
}

}  // namespace designed_fields
}  // namespace tv::data::pg
