// The host as a user meets it: its commands, and its one-line errors.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/demo_data.h"
#include "tests/support/read_back.h"
#include "tests/support/run_host.h"

using tv::testing::CountLines;

namespace {

namespace fs = std::filesystem;
using tv::testing::RunHost;
using tv::testing::TempDir;

TEST(Host, HelpAndVersion) {
  auto help = RunHost({"--help"});
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("usage: tolvan"), std::string::npos);
  auto version = RunHost({"--version"});
  EXPECT_EQ(version.exit_code, 0);
  EXPECT_EQ(version.out.rfind("tolvan ", 0), 0u);
}

// Only the demo commands make a demo: any other command on a folder without
// a database (a mistyped --data, a new machine) says so and makes nothing.
// No command at all is the usage, refused.
TEST(Host, AFolderWithoutADatabaseIsRefusedNotFilledWithADemo) {
  TempDir home;
  const fs::path typo = home.path() / "typo";
  const std::vector<std::vector<std::string>> commands = {
      {"--data", typo.string(), "run", "PrintLabour", "--to", "text", "--out",
       (home.path() / "t.txt").string()},
      {"--data", typo.string(), "list"},
  };
  for (const auto& args : commands) {
    SCOPED_TRACE(args[2]);
    auto r = RunHost(args);
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_EQ(CountLines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find("no database in the data folder " + typo.string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("tolvan --data " + typo.string() + " demo-data"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(typo));
    EXPECT_FALSE(fs::exists(home.path() / "t.txt"));
  }
  // The default folder under a new home: the same, without --data.
  auto r = RunHost({"list"}, {"HOME=" + home.path().string(), "XDG_DATA_HOME="});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_NE(r.err.find("(tolvan demo-data makes the demo there)"), std::string::npos) << r.err;
  EXPECT_TRUE(fs::is_empty(home.path())) << "nothing is made under the home folder";
  r = RunHost({});
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("usage: tolvan"), std::string::npos) << r.err;
}

TEST(Host, ListShowsTheLifecycleEntries) {
  TempDir data;
  ASSERT_TRUE(tv::testing::CopyDemoData(data.path()));
  auto r = RunHost({"--data", data.path().string(), "list"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.out.find("REPORT:INIT"), std::string::npos);
  EXPECT_NE(r.out.find("REPORT:KILL"), std::string::npos);
  // The list is the library's: nothing of the database is read for it, a
  // database that cannot be read or a server that cannot be reached aside
  // (a procedure run on either is refused as before).
  { std::ofstream(data.path() / "tolvan.db", std::ios::trunc) << "not a database"; }
  const std::vector<std::vector<std::string>> unread = {
      {"--data", data.path().string(), "list"},
      {"--data", data.path().string(), "--database", "postgresql://tolvan@/none?host=/nonexistent", "list"},
  };
  for (const auto& args : unread) {
    SCOPED_TRACE(args[args.size() - 2]);
    auto listed = RunHost(args);
    EXPECT_EQ(listed.exit_code, 0) << listed.err;
    EXPECT_EQ(listed.out, r.out);
  }
  auto refused = RunHost({"--data", data.path().string(), "run", "PrintLabour", "--to", "text", "--out",
                          (data.path() / "l.txt").string()});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(CountLines(refused.err), 1) << refused.err;
  EXPECT_FALSE(fs::exists(data.path() / "l.txt"));
}

TEST(Host, ListShowsEachProcedureWithItsPrototype) {
  TempDir data;
  ASSERT_TRUE(tv::testing::CopyDemoData(data.path()));
  auto r = RunHost({"--data", data.path().string(), "list"});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  // What the main program declares for each procedure: a change here breaks its calls.
  struct Case {
    std::string_view name, prototype;
  };
  const Case cases[] = {
      {"EMAILREPORT", "(STRING file)"},
      {"ORDERPDFCRMLINK", "()"},
      {"OUTPUTACKNOWLEDGEMENTS", "(STRING group)"},
      {"OUTPUTCHANGEORDERS", "(STRING group)"},
      {"OUTPUTDELIVERYNOTES", "(STRING group)"},
      {"OUTPUTINVOICES", "(STRING group, BYTE email_body)"},
      {"OUTPUTPORDERS", "(STRING group)"},
      {"OUTPUTPROOFNOTES", "(STRING group, BYTE email_body)"},
      {"OUTPUTPROPOSALS",
       "(STRING group, BYTE first_quantity_only, STRING orig_caption, BYTE separate_origination, STRING "
       "unused)"},
      {"OUTPUTQUOTES",
       "(STRING group, BYTE first_quantity, STRING origination_caption, BYTE separate_origination, BYTE "
       "supplier_request, STRING unused)"},
      {"PDF$PAGES",
       "(STRING out, STRING page_list, STRING title, LONG split, STRING encrypt, STRING marker, STRING "
       "watermark),STRING"},
      {"PDFACKNOWLEDGEMENTS", "(STRING request),STRING"},
      {"PDFDELIVERYNOTES", "(STRING request),STRING"},
      {"PDFDETAILEDQUOTES",
       "(STRING request, BYTE first_quantity_only, STRING orig_caption, BYTE separate_origination, BYTE "
       "request_for_quote, STRING unused),STRING"},
      {"PDFQUOTES", "(STRING group, BYTE supplier_request)"},
      {"PRINTACKNOWLEDGEMENTS", "(STRING request)"},
      {"PRINTCOSTCENTRES", "()"},
      {"PRINTDELIVERYENQUIRY", "(STRING request),STRING"},
      {"PRINTDELIVERYNOTES", "(STRING request)"},
      {"PRINTDEPARTMENTENQUIRY", "()"},
      {"PRINTDETAILEDQUOTES",
       "(STRING request, BYTE first_quantity_only, STRING orig_caption, BYTE separate_origination, BYTE "
       "request_for_quote, STRING unused)"},
      {"PRINTINVOICEENQUIRY", "(STRING request),STRING"},
      {"PRINTJOBTYPEENQUIRY", "()"},
      {"PRINTLABOUR", "()"},
      {"PRINTLABOURENQUIRY", "()"},
      {"PRINTLIBRARY", "()"},
      {"PRINTMACHINES", "()"},
      {"PRINTMATERIALENQUIRY", "()"},
      {"PRINTMATERIALS", "(STRING stock_type, STRING category, STRING material_type, BYTE stock_only)"},
      {"PRINTOPERATORENQUIRY", "()"},
      {"PRINTORDERENQUIRY", "(STRING request),STRING"},
      {"PRINTORDERITEMWIZARD", "()"},
      {"PRINTORDERPOINTWIZARD", "(STRING mode)"},
      {"PRINTORDERWIZARD", "()"},
      {"PRINTOUTWORK", "()"},
      {"PRINTPROOFNOTES", "(STRING request, BYTE unused)"},
      {"PRINTOUTWORKENQUIRY", "()"},
      {"PRINTPOENQUIRY", "()"},
      {"PRINTQUOTEENQUIRY", "()"},
      {"PRINTSUPPLIERREPORT", "()"},
      {"QUOTELINEITEMS",
       "(*STRING quantities, LONG quantities_control, *STRING descriptions, LONG descriptions_control, "
       "*STRING prices, LONG prices_control, BYTE first_quantity_only, BYTE extras)"},
      {"QUOTEPDFCRMLINK", "()"},
      {"SWITCHLAYOUT", "(STRING request, LONG wanted),BYTE"},
      {"PRINTWORKSHEETS",
       "(STRING request, STRING section_order, BYTE unused1, BYTE unused2, BYTE pdfs, BYTE email, BYTE "
       "points)"},
  };
  for (const auto& c : cases) {
    // One line a procedure: its name, blanks, its prototype with each
    // argument's name beside its type.
    const auto at = r.out.find("\n" + std::string(c.name) + " ");
    ASSERT_NE(at, std::string::npos) << c.name;
    const auto end = r.out.find('\n', at + 1);
    const std::string line = r.out.substr(at + 1, end - at - 1);
    EXPECT_EQ(line.substr(line.find('(')), c.prototype) << line;
  }
  // Every argument of every procedure is named: a type alone tells the
  // caller nothing of what to give.
  std::istringstream lines(r.out);
  for (std::string line; std::getline(lines, line);) {
    const auto open = line.find('('), close = line.find(')');
    if (open == std::string::npos || close == std::string::npos || line.starts_with("REPORT:")) continue;
    std::istringstream arguments(line.substr(open + 1, close - open - 1));
    for (std::string argument; std::getline(arguments, argument, ',');)
      EXPECT_NE(argument.find_first_of(' ', argument.find_first_not_of(' ')), std::string::npos)
          << "an argument without a name: " << line;
  }
}

// A call with too few or too many arguments is refused with the arguments
// as `tolvan list` shows them, named, and without the result; so is a
// procedure the library lacks. Both before the database is logged into: on
// a server that cannot be reached the refusal is the same, and a call the
// host takes is the one that tries the server.
TEST(Host, AWrongCountOfArgumentsIsRefusedWithTheirNames) {
  TempDir data;
  ASSERT_TRUE(tv::testing::CopyDemoData(data.path()));
  struct Case {
    std::vector<std::string> call;
    const char* said;
  };
  const Case cases[] = {
      {{"PrintProofNotes"},
       "tolvan: PRINTPROOFNOTES takes 2 arguments (STRING request, BYTE unused), not 0\n"},
      {{"PDFProofNotes", "x"},
       "tolvan: PDFPROOFNOTES takes 2 arguments (STRING request, BYTE alternative_template), not 1\n"},
      {{"EmailReport", "a", "b"}, "tolvan: EMAILREPORT takes 1 argument (STRING file), not 2\n"},
      {{"NoSuchProcedure"}, "tolvan: no procedure named NoSuchProcedure (see tolvan list)\n"},
  };
  // A Unix socket's folder where no server listens, as the URL's host.
  std::string socket;
  for (char ch : (data.path() / "no-server").string())
    socket += ch == '/' ? std::string("%2F") : std::string(1, ch);
  const std::string unreachable = "postgresql://tolvan@" + socket + "/shop";
  for (const std::vector<std::string>& database : {std::vector<std::string>{}, {"--database", unreachable}}) {
    SCOPED_TRACE(database.empty() ? "the demo file" : unreachable);
    for (const auto& c : cases) {
      std::vector<std::string> args{"--data", data.path().string()};
      args.insert(args.end(), database.begin(), database.end());
      args.emplace_back("run");
      args.insert(args.end(), c.call.begin(), c.call.end());
      const auto r = RunHost(args);
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(r.err, c.said);
    }
    if (database.empty()) continue;
    std::vector<std::string> args{"--data", data.path().string()};
    args.insert(args.end(), database.begin(), database.end());
    for (const char* a : {"run", "PrintProofNotes", "@request", "0"}) args.emplace_back(a);
    const auto r = RunHost(args);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(CountLines(r.err), 1) << r.err;
    EXPECT_EQ(r.err.find("takes 2 arguments"), std::string::npos) << r.err;
  }
}

TEST(Host, ARefusedArgumentIsOneLineAndTheProcedureDoesNotRun) {
  TempDir data;
  ASSERT_TRUE(tv::testing::CopyDemoData(data.path()));
  const std::string d = data.path().string();
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string says;
  } cases[] = {
      {{"--data", d, "run", "PrintMaterials", "", "", "", "300"},
       2,
       "PRINTMATERIALS: Argument 4 (BYTE) needs a whole number from 0 to 255, not \"300\""},
      {{"--data", d, "run", "PrintMaterials", "", "", "", "7x"},
       2,
       "PRINTMATERIALS: Argument 4 (BYTE) needs a whole number from 0 to 255, not \"7x\""},
      {{"--data", d, "run", "SwitchLayout", "@request", "14x"},
       2,
       "SWITCHLAYOUT: Argument 2 (LONG) needs a whole number"},
      {{"--data", d, "pdf", (data.path() / "out.pdf").string(), "/etc/hostname", "--split", "2x"},
       1,
       "pdf: --split needs a whole number, not 2x"},
  };
  for (const auto& c : cases) {
    auto r = RunHost(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(CountLines(r.err), 1) << r.err;
    EXPECT_EQ(r.out, "") << c.says;
  }
  EXPECT_FALSE(std::filesystem::exists(data.path() / "out.pdf"));
}

TEST(Host, ErrorsAreOneLineAndNonZero) {
  TempDir data;
  ASSERT_TRUE(tv::testing::CopyDemoData(data.path()));
  const std::string d = data.path().string();
  struct Case {
    std::vector<std::string> args;
    std::vector<std::string> env;
    std::string says;
  } cases[] = {
      {{"--data", d, "run", "NoSuchProcedure"}, {}, "no procedure named NoSuchProcedure"},
      {{"--data", d, "run"}, {}, "run needs a procedure name"},
      {{"--data", d, "frobnicate"}, {}, "unknown command frobnicate"},
      {{"--bogus"}, {}, "unknown option --bogus"},
      {{"--data", d, "list"}, {"TOLVAN_LIBRARY=/nonexistent/libtolvan.so"}, "cannot load the report library"},
      {{"--data", d, "list"}, {"TOLVAN_LIBRARY=/etc/hostname"}, "cannot load the report library"},
      {{"--data", d, "--script", d, "run", "PrintLabour"}, {}, d + " is a folder, not a script"},
  };
  for (const auto& c : cases) {
    auto r = RunHost(c.args, c.env);
    EXPECT_EQ(r.exit_code, 1) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(CountLines(r.err), 1) << r.err;
  }
}

// The data folder's database.url naming a database file: a missing one (a
// share not mounted) is an error that makes nothing; a relative path is the
// data folder's, wherever the run starts; demo-data makes the demo there,
// its files in the data folder.
TEST(Host, AConfiguredDatabaseThatIsMissingIsAnErrorNotANewDemo) {
  namespace fs = std::filesystem;
  struct Case {
    const char* what;
    bool relative;
  };
  for (const Case c : {Case{"absolute", false}, Case{"relative", true}}) {
    SCOPED_TRACE(c.what);
    TempDir data;
    const fs::path db = data.path() / "share_not_mounted" / "shop.db";
    std::ofstream(data.path() / "database.url")
        << (c.relative ? "share_not_mounted/shop.db" : db.string()) << "\n";
    auto r = RunHost({"--data", data.path().string(), "--unattended", "run", "PrintLabour", "--to", "text",
                      "--out", (data.path() / "labour.txt").string()});
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_EQ(CountLines(r.err), 1) << r.err;
    EXPECT_NE(r.err.find(db.string()), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("does not exist"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(db.parent_path()));
    EXPECT_FALSE(fs::exists(data.path() / "tolvan.db"));
    EXPECT_FALSE(fs::exists(data.path() / "labour.txt"));

    r = RunHost({"--data", data.path().string(), "demo-data"});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(fs::exists(db));
    EXPECT_FALSE(fs::exists(data.path() / "tolvan.db"));
    EXPECT_TRUE(fs::is_directory(data.path() / "templates")) << "the demo's files belong to the data folder";
    EXPECT_FALSE(fs::exists(db.parent_path() / "templates"));
    r = RunHost({"--data", data.path().string(), "--unattended", "run", "PrintLabour", "--to", "text",
                 "--out", (data.path() / "labour.txt").string()});
    EXPECT_EQ(r.exit_code, 0) << r.err;
  }
}

// What the host prints must reach standard output: a full disk there is a
// failure said in one line, not a listing that seemed to complete.
TEST(Host, AStandardOutputThatTakesNothingFailsTheCommand) {
  TempDir data;
  ASSERT_TRUE(tv::testing::CopyDemoData(data.path() / "d"));
  const fs::path err = data.path() / "err.txt";
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"list"}, std::vector<std::string>{"--help"}}) {
    std::vector<std::string> args{(tv::testing::BuildBin() / "tolvan").string(), "--data",
                                  (data.path() / "d").string()};
    args.insert(args.end(), command.begin(), command.end());
    SCOPED_TRACE(args.back());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const int out = ::open("/dev/full", O_WRONLY);
      const int log = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (out < 0 || log < 0) ::_exit(99);
      ::dup2(out, 1);
      ::dup2(log, 2);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(98);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string said = tv::testing::Slurp(err);
    EXPECT_NE(said.find("cannot write to standard output"), std::string::npos) << said;
    EXPECT_EQ(CountLines(said), 1) << said;
  }
}

}  // namespace

namespace {

// Every run that ends without writing says why, in one line on standard
// error; a run that only previewed says so too.
class HostSaysWhatHappened : public tv::testing::DemoDataTest {};

TEST_F(HostSaysWhatHappened, ARunThatWritesNothingSaysWhy) {
  const std::string d = data().string();
  struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string says;
  } cases[] = {
      {{"--data", d, "run", "PrintLabour"},
       0,
       "tolvan: PrintLabour: previewed 1 page; nothing written: add --to and --out\n"},
      {{"--data", d, "--request", "OUTPUTTO=PDF", "run", "PDFInvoices", "@request", "0"},
       2,
       "tolvan: PDFInvoices: no current HEADER record: give --current HEADER=ID\n"},
      {{"--data", d, "--request", "OUTPUTTO=PDF", "run", "PrintInvoices", "@request"},
       2,
       "tolvan: PrintInvoices: no tagged records in set 8: give --tag 8=ID,...\n"},
      {{"--data", d, "--handover-query", "UPPER(LBR:Code) = 'PLATE'", "run", "PrintLabour", "--to", "text",
        "--out", d + "/l.txt"},
       2,
       "tolvan: PrintLabour: This report takes no query handed over to it.\n"},
      {{"--data", d, "run", "PrintVIZReport", "XYZ", ""},
       2,
       "tolvan: PrintVIZReport: There is no operator \"XYZ\"; nothing was printed.\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.says);
    auto r = RunHost(c.args);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
    EXPECT_EQ(r.err, c.says);
  }
  EXPECT_FALSE(fs::exists(data() / "l.txt"));
}

// The previewer answered by the host's --to shows what it did: no picker
// the user left unanswered.
TEST_F(HostSaysWhatHappened, TheTranscriptShowsTheSaveNotACancelledChoice) {
  const fs::path t = data() / "t.txt";
  auto r = RunHost({"--data", data().string(), "--transcript", t.string(), "run", "PrintLabour", "--to",
                    "pdf", "--out", (data() / "l.pdf").string()});
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string transcript = tv::testing::Slurp(t);
  EXPECT_NE(transcript.find("saved through"), std::string::npos) << transcript;
  EXPECT_EQ(transcript.find("choose RPM_REPORTPREVIEW"), std::string::npos) << transcript;
}

// A save whose target fails is not noted as made.
TEST_F(HostSaysWhatHappened, TheTranscriptNeverCallsAFailedSaveMade) {
  const fs::path t = data() / "t.txt", script = data() / "s.txt";
  std::ofstream(script) << "choose RPM_REPORTPREVIEW \"save PDF\"\nchoose RPM_REPORTPREVIEW close\n";
  auto r = RunHost({"--data", data().string(), "--script", script.string(), "--transcript", t.string(), "run",
                    "PrintLabour"});
  EXPECT_EQ(r.exit_code, 3) << r.err;
  EXPECT_EQ(r.err, "tolvan: PrintLabour: PDF: PDF: no output file name\n");
  const std::string transcript = tv::testing::Slurp(t);
  EXPECT_EQ(transcript.find("note previewer: saved through"), std::string::npos) << transcript;
  EXPECT_NE(transcript.find("note previewer: not saved through PDF"), std::string::npos) << transcript;
}

}  // namespace
