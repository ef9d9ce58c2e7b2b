// tolvan demo: the rows it runs, in order, and the run of each row.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include "host/output_paths.h"
#include "host/server_database.h"
#include "host/session.h"
#include "library/framework/exports.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/SSEC__USER.h"
#include "modules/dictionary/mail.h"
#include "modules/dictionary/tags.h"
#include "platform/core/cp1252.h"
#include "platform/core/regional.h"
#include "platform/core/strfun.h"
#include "platform/data/pg/connection.h"
#include "platform/designer/runtime.h"
#include "platform/designer/store.h"
#include "platform/gen/report_generator.h"
#include "platform/gen/shell_verbs.h"
#include "platform/os/kept_files.h"
#include "platform/os/os.h"
#include "platform/previewer/previewer.h"
#include "platform/report/printer.h"

namespace fs = std::filesystem;

namespace tv::host {
namespace {

namespace dict = tv::dictionary;

// The regular files of some folders, each as the file it is and when it was
// last written, so that a run shows the files it wrote or rewrote. Compared
// by file, not against the clock: a file's time comes from a coarser clock
// than the one a run would read before it starts, and a file written at once
// could seem older. Every output is written under a name of its own and
// renamed into place: a file written again is another file (its number and
// its birth), whatever time it shows, under a clock held still as well.
class FolderSnapshot {
 public:
  FolderSnapshot(std::vector<fs::path> folders, bool recursive)
      : folders_(std::move(folders)), recursive_(recursive) {
    Walk([&](const fs::path& p, const Stamp& s) { seen_.emplace(p, s); });
  }
  std::vector<fs::path> Changed() const {
    std::vector<fs::path> out;
    Walk([&](const fs::path& p, const Stamp& s) {
      const auto it = seen_.find(p);
      if ((it == seen_.end() || it->second != s) && std::find(out.begin(), out.end(), p) == out.end())
        out.push_back(p);
    });
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  struct Stamp {
    std::uint64_t device = 0, file = 0;
    std::int64_t born = 0, written = 0;  // nanoseconds
    bool operator==(const Stamp&) const = default;
  };
  static std::optional<Stamp> StampOf(const fs::path& path) {
    struct statx st {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_INO | STATX_MTIME | STATX_BTIME, &st) != 0)
      return std::nullopt;
    const auto ns = [](const statx_timestamp& t) { return t.tv_sec * 1'000'000'000 + t.tv_nsec; };
    return Stamp{::makedev(st.stx_dev_major, st.stx_dev_minor), st.stx_ino,
                 (st.stx_mask & STATX_BTIME) ? ns(st.stx_btime) : 0, ns(st.stx_mtime)};
  }
  template <typename F>
  void Walk(F&& f) const {
    std::error_code ec;
    for (const auto& folder : folders_) {
      if (folder.empty() || !fs::is_directory(folder, ec)) continue;
      const auto visit = [&](const fs::directory_entry& e) {
        if (!e.is_regular_file(ec)) return;
        if (const auto stamp = StampOf(e.path())) f(e.path(), *stamp);
      };
      if (recursive_)
        for (const auto& e : fs::recursive_directory_iterator(folder, ec)) visit(e);
      else
        for (const auto& e : fs::directory_iterator(folder, ec)) visit(e);
    }
  }
  std::vector<fs::path> folders_;
  bool recursive_;
  std::map<fs::path, Stamp> seen_;
};

}  // namespace

// What tolvan demo runs, in order (Session::DemoReport says what a row holds).
// A procedure that names its own files (the documents) has no stem: it is
// run once, and shown by the files it wrote.
const Session::DemoReport kDemoReports[] = {
    {"PrintLabour", "labour"},
    // Company 1's estimates of March 2025, by client, picked with the calendar buttons.
    {"PrintQuoteEnquiry",
     "enquiry",
     {},
     {},
     {},
     {},
     "window *\npress 11\nchoose SELECTDATE 2025-03-01\npress 13\nchoose SELECTDATE 2025-03-31\npress "
     "\"&Print\"\n"},
    {"PDFDetailedQuotes",
     "",
     {"@request", "0", "", "0", "0", ""},
     {"QUOTES=1"},
     {},
     {"OUTPUTTO=PDF;OVERWRITE=1"}},
    {"PrintOrderEnquiry",
     "",
     {"@request"},
     {},
     {},
     {"AUTOMATED=1;STARTING=2025-04-01;ENDING=2025-04-30;DESCRIPTION=Order enquiry"}},
    {"PrintOrderWizard", "order_wizard"},
    // The current company's job costing lines by category, estimated against actual.
    {"PrintCostingWizard",
     "costing_wizard",
     {},
     {},
     {},
     {},
     "choose URBROWSE \"title Job costing; columns "
     "CST:ORDER,CST:CODE,DPT:NAME,CST:ESTIMATEDCOST,CST:ACTUALCOST,"
     "CST:COSTVARIANCE; group CST:CATEGORY footer; total CST:ACTUALCOST; grand; sort #16\"\n"
     "choose TC_QWIZARD cancel\n"},
    // The stock materials with the keyword "recycled", asked of each material's keywords.
    {"PrintStockWizard",
     "stock_wizard",
     {},
     {},
     {},
     {},
     "choose URBROWSE \"title Recycled stock; columns MTL:CODE,MTL:DESCRIPTION,SUP:NAME,MTL:ONHAND,"
     "MTL:AVERAGECOST; total MTL:ONHAND; grand\"\n"
     "choose TC_QWIZARD \"WOR:Keyword = 'recycled'\"\n"},
    {"PDFQuotes", "", {"@request", "0"}, {}, {"3=2,5"}, {"OVERWRITE=1"}},
    {"PDFDeliveryNotes", "", {"@request"}, {"HEADER=7001"}, {}, {"OUTPUTTO=PDF;SETPRINTED=1"}},
    {"PDFAcknowledgements", "", {"@request"}, {"ORDERS=5001"}, {}, {"OUTPUTTO=PDF;OVERWRITE=1"}},
    // The day's quote letters merged into the letter template picked in the file dialog.
    {"OutputQuotes",
     "",
     {"@request", "0", "", "0", "0", ""},
     {},
     {"3=1,2"},
     {"OUTPUTTO=WORD"},
     "choose FILEDIALOG \"Quote letter.docx\"\n"},
    {"PrintDeliveryNotes", "", {"@request"}, {}, {"22=7002,7006"}, {"OUTPUTTO=PDF"}},
    // Three proposals of several estimates, Acme's in its own design.
    {"PrintProposals", "", {"@request", "0", "", "0", ""}, {}, {"50=501,502,503"}, {}},
    // April 2025's material and outwork entries, by supplier.
    {"PrintMaterialEnquiry",
     "material_enquiry",
     {},
     {},
     {},
     {},
     "type LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\npick LOC:SortBy 2\npress \"&Print\"\n"},
    {"PrintOutworkEnquiry",
     "outwork_enquiry",
     {},
     {},
     {},
     {},
     "type LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\npick LOC:SortBy 2\npress \"&Print\"\n"},
    // April 2025's purchase-order lines, by supplier.
    {"PrintPOEnquiry",
     "po_enquiry",
     {},
     {},
     {},
     {},
     "type LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\npick LOC:SortBy 2\npress \"&Print\"\n"},
    // Two companies' jobs, one of them a product job; paused once and restarted.
    {"PrintAcknowledgements",
     "",
     {"@request"},
     {},
     {"4=5010,5011"},
     {"OUTPUTTO=PDF"},
     "window P1$PROGRESSWINDOW\npress Pause\npress Restart\n"},
    // Two library estimates tagged in the host, each with its tab texts.
    {"PrintLibrary", "library", {}, {}, {"25=13001,13002"}, {}},
    // The suppliers by sales rep, a group each.
    {"PrintSupplierReport", "supplier_report", {}, {}, {}, {}, "pick LOC:SortBy 3\npress \"&Print\"\n"},
    // April 2025's jobs of the job type LEAFLET, tagged in the window's list, by client.
    {"PrintJobTypeEnquiry",
     "jobtype_enquiry",
     {},
     {},
     {},
     {},
     "type LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\npick 19 2\npick LOC:SortBy 2\npress "
     "\"&Print\"\n"},
    // April 2025's entries by department, with running productivity.
    {"PrintDepartmentEnquiry",
     "department_enquiry",
     {},
     {},
     {},
     {},
     "type LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\npress \"&Print\"\n"},
    // April 2025's labour entries by operator.
    {"PrintOperatorEnquiry",
     "operator_enquiry",
     {},
     {},
     {},
     {},
     "type LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\npick LOC:EntryType 1\npress \"&Print\"\n"},
    // April 2025's attendance of the shop-floor operators, one without data included.
    {"PrintAttendanceReport",
     "attendance",
     {},
     {},
     {},
     {},
     "window *\npress 11\nchoose SELECTDATE 2025-04-01\npress 13\nchoose SELECTDATE 2025-04-30\ncheck 14 1\n"
     "press 30\n"},
    // The active jobs' sections by press, with each press's lines and hours.
    {"PrintWorkToList", "work_to_list"},
    // Three jobs' work sheets, a PDF each, with their delivery points.
    {"PrintWorkSheets",
     "work_sheets",
     {"@request", "", "0", "0", "1", "0", "1"},
     {},
     {"4=13001,13002,13003"},
     {}},
    // An invoice, one in euros and a credit note in their client's designs, a PDF each.
    {"PrintInvoices", "", {"@request"}, {}, {"8=101,102,103"}, {"OUTPUTTO=PDF;OVERWRITE=1"}},
    // Three purchase orders tagged in the host, one in euros for a client's job.
    {"PrintPOrders", "", {"@request"}, {}, {"33=201,202,203"}, {"OUTPUTTO=PDF"}},
    // March 2025's material lines of active jobs, by job.
    {"PrintRequisition",
     "requisition",
     {},
     {},
     {},
     {},
     "window *\npress 11\nchoose SELECTDATE 2025-03-01\npress 13\nchoose SELECTDATE 2025-03-31\npick 22 3\n"
     "press \"&Print\"\n"},
    // Three labels of each of two tagged jobs, the sheet starting at its fourth position.
    {"PrintJobLabels", "job_labels", {"3", "FRAGILE", "4", "0"}, {}, {"4=13001,13002"}, {}},
    // Three delivery items: each one's pallet labels, then its box labels, in its client's designs.
    {"PrintParcelLabels",
     "parcel_labels",
     {"", "Handle with care", "1", "1", "1"},
     {},
     {"26=24001,24002,24003"},
     {}},
    // Three jobs' tickets, a PDF each, with their item lines and delivery points.
    {"PrintJobSheets",
     "job_tickets",
     {"@request", "0", "0", "1", "0", "1", "1"},
     {},
     {"4=5001,9102,9103"},
     {}},
    // Three clients' proof notes, Acme's in its own design.
    {"PrintProofNotes", "proof_notes", {"@request", "0"}, {}, {"62=301,302,303"}, {}},
    // Two clients' change orders, each its own PDF in the client's currency.
    {"PrintChangeOrders", "", {"@request"}, {}, {"49=401,402"}, {"SETPRINTED=1"}},
    // Cafe's summary letter in euros, with its run-on and its terms.
    {"PDFSummaryQuotes",
     "",
     {"@request", "0", "", "0", "0", ""},
     {"QUOTES=20001"},
     {},
     {"OUTPUTTO=PDF;OVERWRITE=1"}},
    // April's stock-issue batch of three lines over two items, tagged in the
    // host; its header is stamped once the output completed.
    {"PrintStockBatchReport", "stock_batch", {"SI"}, {}, {"72=14001,14002,14003"}, {}, "press \"&Print\"\n"},
    // April 2025's movements of Acme's own stock, unattended into one PDF
    // under the documents folder's reports/stock.
    {"PrintStockActivityByClient",
     "",
     {"@request"},
     {},
     {},
     {"AUTOMATED=1;STARTING=2025-04-01;ENDING=2025-04-30;DESCRIPTION=Acme stock;CLIENT_FILTER=ACME"}},
    // Work in progress at the end of April 2025, and the costing of two
    // tagged jobs, which marks them analysed once written.
    {"PrintWorkInProgress",
     "wip",
     {},
     {},
     {},
     {},
     "window *\npress 11\nchoose SELECTDATE 2025-04-30\npress \"&Print\"\n"},
    {"PrintCostAnalyses", "cost_analysis", {"1"}, {}, {"4=13001,13003"}, {}},
    // The full costing of estimate 1520A: sections, calculation lines and the
    // profit of each break; the estimate is marked analysed once written.
    {"PrintAnalyses", "estimate_analysis", {"0"}, {}, {"3=15201"}, {}},
    // The costed jobs taken in during April 2025, class by class.
    {"PrintVarianceDetail",
     "variance_detail",
     {"0"},
     {},
     {},
     {},
     "window *\npress 11\nchoose SELECTDATE 2025-04-01\npress 13\nchoose SELECTDATE 2025-04-30\npress "
     "\"&Print\"\n"},
    // April's two time-sheet batches, the first on two sheets, with their
    // productivity and the run's.
    {"PrintSheetBatches", "sheet_batches", {}, {}, {"42=15601,15602,15603"}, {}, "press \"&Print\"\n", false},
    // A time-sheet form for three users in full-name order, each with its own signature.
    {"PrintTimeSheets", "timesheets", {}, {}, {"10=4,1,3"}, {}},
    // The live jobs due from April to June 2025, with client subtotals.
    {"PrintStatusReport",
     "status",
     {},
     {},
     {},
     {},
     "window *\ntype LOC:Starting 01/04/2025\ntype LOC:Ending 30/06/2025\ncheck LOC:Subtotal\npress "
     "\"&Print\"\n"},
    // April 2025's commission by rep, each job with its invoice's status.
    {"PrintCommissionReport",
     "commission",
     {},
     {},
     {},
     {},
     "window *\ntype LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\npress \"&Print\"\n"},
    // April 2025's invoice lines by nominal group, one summary line per group.
    {"PrintSalesReport",
     "sales",
     {},
     {},
     {},
     {},
     "window *\ntype LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\npick LOC:SortBy 12\n"
     "check LOC:Summary\npress \"&Print\"\n"},
    // The same jobs a line per section, grouped by press.
    {"PrintProductionReport",
     "production",
     {},
     {},
     {},
     {},
     "window *\ntype LOC:Starting 01/04/2025\ntype LOC:Ending 30/06/2025\npick LOC:SortBy 2\npress "
     "\"&Print\"\n"},
    // The jobs delivered in April and May 2025, rated against their due dates, by client.
    {"PrintDeliveryResponse",
     "delivery_response",
     {},
     {},
     {},
     {},
     "window *\ntype LOC:Starting 01/04/2025\ntype LOC:Ending 31/05/2025\npick LOC:SortBy 3\npress "
     "\"&Print\"\n"},
    // April 2025's purchase orders of every status, by supplier with subtotals.
    {"PrintPOStatusReport",
     "po_status",
     {},
     {},
     {},
     {},
     "window *\ntype LOC:Starting 01/04/2025\ntype LOC:Ending 30/04/2025\npress \"&Print\"\n"},
};

// A row of tolvan demo as a library names one: tab-separated, the procedure
// first, then "--stem NAME", "--current FILE=ID", "--tag SET=ID,...",
// "--request FIELD=VALUE;..." and "--script STEPS" (the steps' lines written
// \n) in any order; every other item is an argument.
static bool ReadDemoRow(std::string_view line, Session::DemoReport& row, std::string& error) {
  std::vector<std::string> items;
  for (std::size_t from = 0; from <= line.size();) {
    const auto tab = std::min(line.find('\t', from), line.size());
    items.emplace_back(line.substr(from, tab - from));
    from = tab + 1;
  }
  row = {items.front(), ""};
  if (row.procedure.empty()) {
    error = "a demo row names no procedure";
    return false;
  }
  const std::pair<std::string_view, std::vector<std::string>*> lists[] = {
      {"--current", &row.currents}, {"--tag", &row.tags}, {"--request", &row.requests}};
  for (std::size_t i = 1; i < items.size(); ++i) {
    const std::string& item = items[i];
    const bool named =
        item == "--stem" || item == "--script" ||
        std::any_of(std::begin(lists), std::end(lists), [&](const auto& l) { return l.first == item; });
    if (!named) {
      row.args.push_back(item);
      continue;
    }
    if (i + 1 >= items.size()) {
      error = "the demo row of " + row.procedure + ": " + item + " needs a value";
      return false;
    }
    const std::string& value = items[++i];
    if (item == "--stem") row.stem = value;
    if (item == "--script") row.script = value;
    for (const auto& [name, list] : lists)
      if (name == item) list->push_back(value);
  }
  return true;
}

int Session::DemoRow(const ReportLibrary& lib, const DemoReport& row, const fs::path& out) {
  const auto* e = lib.Find(row.procedure);
  if (e == nullptr) return kCompleted;  // a library without it shows the rest
  const auto say = [&](const std::string& what) {
    std::fprintf(stderr, "tolvan: demo %s: %s\n", row.procedure.c_str(), what.c_str());
    return kFailed;
  };
  if (row.args.size() != e->argc)
    return say("takes " + std::to_string(e->argc) + " arguments, the demo gives " +
               std::to_string(row.args.size()));
  // What the main program leaves for this row, over what the command line left for every row.
  std::string error;
  tv::lib::OutputRequest request = request_;
  for (const auto& text : row.requests)
    if (!ReadRequest(text, request, error)) return say(error);
  std::vector<std::pair<std::int32_t, std::vector<std::int32_t>>> tags;
  for (const auto& text : row.tags)
    if (!ReadTag(text, tags.emplace_back(), error)) return say(error);
  std::vector<Current> currents;
  for (const auto& text : row.currents)
    if (!ReadCurrent(text, currents.emplace_back(), error)) return say(error);
  std::vector<std::string> args = row.args;
  for (auto& a : args)
    if (a == "@request") a = tv::lib::RequestBytes(request);
  const auto tag_row = [&tags] {
    for (const auto& [set, ids] : tags) {
      dict::NEWTAG_PTRM(set);
      for (auto id : ids) dict::SetTag_PtrM(set, id);
    }
  };
  tag_row();
  // The row's tag sets and records are the row's own: the next row finds the command line's again.
  struct Restore {
    Session& s;
    const decltype(tags)& sets;
    const std::vector<Current>& records;
    ~Restore() {
      for (const auto& [set, ids] : sets) {
        dict::NEWTAG_PTRM(set);
        for (const auto& [given, given_ids] : s.tags_)
          if (given == set)
            for (auto id : given_ids) dict::SetTag_PtrM(set, id);
      }
      for (const auto& c : records) dict::Files()[c.file].access().Clear();
      std::string ignored;
      FetchCurrent(s.currents_, ignored);
    }
  } restore{*this, tags, currents};
  // A design an earlier row's report left in the design buffer is not this
  // row's: the main program hands each report its own (a row may give one,
  // --current R_DESIGN=ID), and a report uses the design it is handed
  // whatever its type.
  if (const int designs = dict::FindFile("R_DESIGN"); designs >= 0) dict::Files()[designs].access().Clear();
  if (!FetchCurrent(currents, error)) return say(error);

  const std::string name = row.procedure;
  std::error_code ec;
  std::optional<ui::Script> script;
  if (!row.script.empty()) {
    std::string steps = row.script, why;
    for (auto at = steps.find("\\n"); at != std::string::npos; at = steps.find("\\n", at))
      steps.replace(at, 2, "\n");
    script = ui::Script::Parse(steps, &why);
    if (!script) return say("its script: " + why);
  }
  struct EndScript {
    ui::Session* session;
    bool active;
    ~EndScript() {
      if (active && session) session->SetScript({});
    }
  } end_script{ui_.get(), script.has_value()};
  bool said_why = false;
  const auto call = [&](int& rc) {
    if (script && ui_) ui_->SetScript(*script);
    // A procedure that printed its tags is done with them: each target gets the row's again.
    tag_row();
    const Watermark mark = Mark();
    dict::GlobalResponse = 0;
    tv::lib::ProcedureCall c{args, {}};
    e->call(c);
    rc = Outcome(mark, dict::GlobalResponse, row.procedure);
    // A completed run that said why it wrote nothing has said it.
    said_why = ui_ && ui_->GetTranscript().Reasons().size() > mark.reasons;
    return std::move(c.result);
  };
  // A run that completed and wrote nothing, and said nothing of why: the
  // row's "(no file written)" is said on standard error too, as every row
  // that does not complete is.
  const auto nothing_written = [&](std::string_view to, int rc) {
    if (rc == kCompleted && !said_why)
      std::fprintf(stderr, "tolvan: demo %s %.*s: completed, but wrote no file where the demo looks\n",
                   row.procedure.c_str(), static_cast<int>(to.size()), to.data());
  };
  const auto show = [&](std::string_view to, const fs::path& path, int rc) {
    std::printf("%-12s %-5.*s %s%s\n", name.c_str(), static_cast<int>(to.size()), to.data(),
                path.string().c_str(), rc == kCompleted ? "" : "  (not completed)");
  };
  int worst = kCompleted;
  const auto count = [&](int rc) {
    if (rc == kFailed || (rc == kCancelled && worst == kCompleted)) worst = rc;
  };

  // Where documents are written: a report that writes documents of its own
  // besides its pages (job tickets, work sheets) shows them too.
  // Each as it is spelt on disk, as the writers find it in any case (the
  // user's "Documents" is the demo's "documents").
  std::vector<fs::path> documents{os::Resolve(Clip(dict::GLO::MyDocuments.view()))};
  if (const auto f = dict::FindFieldRef("INI:DocumentsFolder"); f.valid())
    if (fs::path folder = os::Resolve(Clip(f.Get().ToString())); folder != documents.front())
      documents.push_back(std::move(folder));

  if (row.stem.empty()) {
    // A document: the procedure names its own file and answers where it wrote it;
    // one that answers nothing is shown by what appeared in the documents folders.
    previewer::SetPreviewActions({"close"});
    const FolderSnapshot before(documents, true);
    // A merge writes its table into the data folder for the word processor.
    std::vector<fs::path> data_folder;
    if (const auto f = dict::FindFieldRef("INI:DataFolder"); f.valid())
      data_folder.emplace_back(std::string(Clip(f.Get().ToString())));
    const FolderSnapshot tables_before(data_folder, false);
    int rc = kCompleted;
    // The paths a document answers are the report's text; the system names them in UTF-8.
    const std::string result = os::SystemPath(call(rc));
    count(rc);
    std::vector<fs::path> shown;
    for (std::size_t from = 0; from < result.size();) {
      const auto nl = std::min(result.find('\n', from), result.size());
      const fs::path p = result.substr(from, nl - from);
      if (!p.empty() && fs::is_regular_file(p, ec) && std::find(shown.begin(), shown.end(), p) == shown.end())
        shown.push_back(p);
      from = nl + 1;
    }
    // The answer names the last document; the others of a batch are found
    // where they were written.
    for (const auto& p : before.Changed())
      if (std::find(shown.begin(), shown.end(), p) == shown.end()) shown.push_back(p);
    for (const auto& p : tables_before.Changed())
      if (Lower(p.extension().string()) == ".dbf" && std::find(shown.begin(), shown.end(), p) == shown.end())
        shown.push_back(p);
    if (shown.empty()) {
      nothing_written("file", rc);
      show("file", "(no file written)", rc == kCompleted ? kCancelled : rc);
      count(kCancelled);
    }
    for (const auto& p : shown) show("file", p, rc);
    return worst;
  }

  // Its documents are written again by each target's run: shown once.
  const FolderSnapshot documents_before(documents, true);
  const std::pair<std::string, fs::path> runs[] = {
      {"pdf", out / (row.stem + ".pdf")},
      {"html", out / (row.stem + ".html")},
      {"text", out / (row.stem + ".txt")},
      {"xlsx", out},
  };
  for (const auto& [to, path] : runs) {
    if (to == "xlsx" && !row.spreadsheet) continue;
    MakePrivate(path);
    // The spreadsheet's folder is this run's only: the rows after it find
    // the documents folder as it was.
    const std::string my_documents(dict::GLO::MyDocuments.view());
    AnswerPreviewer(to, path.string());
    const FolderSnapshot before({out}, false);
    int rc = kCompleted;
    call(rc);
    dict::GLO::MyDocuments = my_documents;
    count(rc);
    // Only what this run wrote is shown: a file left by an earlier demo, or
    // a name the target never wrote, is not. The spreadsheet names its own
    // file in the folder; the other targets' pages beside the main file
    // belong to it.
    const auto written = before.Changed();
    std::vector<fs::path> shown;
    for (const auto& p : written)
      if (to == "xlsx" ? p.extension() == ".xlsx" : p == path) shown.push_back(p);
    if (shown.empty()) {
      nothing_written(to, rc);
      show(to, "(no file written)", rc == kCompleted ? kCancelled : rc);
      count(kCancelled);
    }
    for (const auto& p : shown) show(to, p, rc);
  }
  for (const auto& p : documents_before.Changed()) {
    const fs::path in_reports = p.lexically_relative(out);
    if (in_reports.empty() || *in_reports.begin() == "..") show("file", p, worst);
  }
  return worst;
}

int Session::Demo(const ReportLibrary& lib) {
  const fs::path out = fs::path(data_dir_) / "reports";
  std::error_code ec;
  fs::create_directories(out, ec);
  std::printf("Demo database: %s\n", DatabaseFile(data_dir_).string().c_str());
  MakePrivate(out);
  const auto& table = lib.exports();
  table.report_init(&errors_, &settings_);
  int failures = 0;
  bool failed = false;
  std::vector<DemoReport> rows(std::begin(kDemoReports), std::end(kDemoReports));
  // A library may name rows of its own: one a line, as ReadDemoRow reads them.
  if (const auto* e = lib.Find("DEMO$ROWS"); e != nullptr && e->argc == 0) {
    tv::lib::ProcedureCall call{};
    e->call(call);
    for (std::size_t from = 0; from < call.result.size();) {
      const auto nl = std::min(call.result.find('\n', from), call.result.size());
      const std::string_view line = std::string_view(call.result).substr(from, nl - from);
      from = nl + 1;
      if (line.empty()) continue;
      std::string error;
      if (!ReadDemoRow(line, rows.emplace_back(), error)) {
        rows.pop_back();
        std::fprintf(stderr, "tolvan: %s\n", error.c_str());
        failed = true;
      }
    }
  }
  for (const auto& r : rows) {
    const int rc = DemoRow(lib, r, out);
    failed |= rc == kFailed;
    failures += rc != kCompleted;
  }
  table.report_kill();
  std::printf("Transcripts of what was asked: tolvan --transcript FILE run NAME\n");
  return failed ? kFailed : failures == 0 ? kCompleted : kCancelled;
}

}  // namespace tv::host
