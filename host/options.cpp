/*
 * Turns argv into an Options record, then re-encodes the parts of it that the report library will
 * read. ParseOptions sorts the words into options, command and arguments, and keeps every value as
 * plain text: numbers, paths and names are judged later, by the session or the command.
 * ConvertForReports works on that record in place, so it has to follow the parse and come before
 * any text reaches the library. Both stop at the first problem and leave one line in `error`.
 */
#include "host/options.h"

#include <string_view>
#include <utility>

#include "platform/core/cp1252.h"

namespace tv::host {

// Written by hand, not built from the tables in ParseOptions: a new option has to be added both
// here and there, and to ConvertForReports if the library gets its text.
const char* const kUsage =
    "usage: tolvan [options] COMMAND [arguments]\n"
    "\n"
    "commands:\n"
    "  list                      every exported procedure with its argument list\n"
    "  run NAME [ARG...]         run one procedure (names are not case-sensitive)\n"
    "  demo                      write the demo's reports and say where they are\n"
    "  demo-data [--force]       rebuild the demo database in the data folder; a database\n"
    "                            that is not the demo is replaced only with --force\n"
    "  copy-database FILE        copy a database file (every table, stamps and designs) into\n"
    "                            the server --database names, which holds none of its rows\n"
    "  design export TYPE DESIGN FILE | design import FILE\n"
    "                            move a stored design between the database and a JSON file\n"
    "  pdf OUT PAGE... [--title T] [--split N] [--encrypt OWNER:USER]\n"
    "      [--bookmark-marker TEXT] [--watermark TEXT]\n"
    "                            page files into a PDF with the documents' settings\n"
    "\n"
    "options:\n"
    "  --data DIR                data folder (default: $XDG_DATA_HOME/tolvan)\n"
    "  --database FILE|SERVER    the database: a file (default: DIR/tolvan.db) or a server,\n"
    "                            --database postgresql://user@host/tolvan, or libpq's keyword\n"
    "                            form: --database service=shop (password: ~/.pgpass)\n"
    "  --local-ini FILE          the user's local INI file (default: DIR/local.ini)\n"
    "  --window-ini FILE         the window INI file (default: DIR/window.ini)\n"
    "  --library FILE            the report library (default: libtolvan.so beside tolvan)\n"
    "  --script FILE             what the user does in windows and message boxes\n"
    "  --transcript FILE         write what was shown and answered\n"
    "  --to pdf|html|text|xlsx|docx|printer|png --out PATH\n"
    "                            answer the previewer: save the pages through that target\n"
    "                            (xlsx, docx and png: PATH is a folder; printer: the spool folder;\n"
    "                            docx only where the report offers an editable document)\n"
    "                            never the database, a file the run reads, a device or a\n"
    "                            folder where a file is wanted; outputs are private (0600)\n"
    "  --user CODE               the logged-in user (default ADM)\n"
    "  --company N               the current company, 0 for all (default 1)\n"
    "  --request FIELD=VALUE;... fill the output-request group; an argument written @request\n"
    "                            passes it: --request 'OUTPUTTO=PDF;STARTING=2026-01-01'\n"
    "  --tag SET=ID,...          the user has tagged these record ids in tag set SET:\n"
    "                            --tag 7=3,5 run PrintLabour lists labour items 3 and 5\n"
    "  --current FILE=ID         the record of FILE (name or prefix) with that record id is\n"
    "                            the current one: --current LABOUR=3\n"
    "  --unattended              no window waits for a user, as in a batch run:\n"
    "                            --unattended run PrintLabour --to pdf --out l.pdf\n"
    "  --print-mode N            the print destination a batch caller passes (0-255):\n"
    "                            --print-mode 6\n"
    "  --handover-query TEXT     a query handed to the next report (up to 1024 characters):\n"
    "                            --handover-query \"UPPER(SUP:Code) = 'ACME'\"\n"
    "  --keep-pages DIR          keep the run's page files in DIR (page00001.wmf ...)\n"
    "  --help, --version\n"
    "\n"
    "exit codes:\n"
    "  0  completed\n"
    "  1  refused by the host: a bad option or value, an output path that is not safe,\n"
    "     a missing user, company, record or library\n"
    "  2  cancelled by the user (or the report did not complete)\n"
    "  3  a failure the report library reported; its one line is on standard error\n";

// One pass over argv. Each word is tried as a flag, as an option with one value, then as a
// repeatable option; what is left is an unknown option or a positional word. Options may stand
// before or after the command, so `--user BOB run X` and `run X --user BOB` give the same record.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
  Options o;
  std::vector<std::string> positional;
  // Each name is paired with the member it fills, so one loop serves them all. A repeated option
  // overwrites: `--user A --user B` leaves B.
  const std::pair<std::string_view, std::optional<std::string> Options::*> valued[] = {
      {"--data", &Options::data_dir},
      {"--database", &Options::database},
      {"--local-ini", &Options::local_ini},
      {"--window-ini", &Options::window_ini},
      {"--library", &Options::library},
      {"--script", &Options::script},
      {"--transcript", &Options::transcript},
      {"--to", &Options::to},
      {"--out", &Options::out},
      {"--user", &Options::user},
      {"--company", &Options::company},
      {"--print-mode", &Options::print_mode},
      {"--handover-query", &Options::handover_query},
      {"--keep-pages", &Options::keep_pages},
  };
  // Flags match only as the whole word. `--force=1` matches no table and ends as an unknown
  // option.
  const std::pair<std::string_view, bool Options::*> flags[] = {
      {"--unattended", &Options::unattended},
      {"--force", &Options::force},
  };
  // Options that may be given more than once; each use adds one value.
  const std::pair<std::string_view, std::vector<std::string> Options::*> repeated[] = {
      {"--request", &Options::requests},
      {"--tag", &Options::tags},
      {"--current", &Options::currents},
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // The pdf command reads its own options.
    if (!positional.empty() && positional.front() == "pdf") {
      // Host options must therefore stand before the word pdf. In `pdf out.pdf --data D`, both
      // --data and D go to Session::Pdf, which refuses the option; a --help there is passed on as
      // well.
      positional.emplace_back(a);
      continue;
    }
    if (a == "--help" || a == "-h") {
      // Returns at once, so nothing after it is looked at, but a bad option before it has already
      // ended the parse with an error.
      o.command = "help";
      return o;
    }
    if (a == "--version") {
      o.command = "version";
      return o;
    }
    bool matched = false;
    for (const auto& [name, member] : flags)
      if (a == name) {
        o.*member = true;
        matched = true;
      }
    if (matched) continue;
    for (const auto& [name, member] : valued) {
      if (a == name) {
        if (i + 1 >= argc) {
          error = std::string(name) + " needs a value";
          return std::nullopt;
        }
        // The next word is the value whatever it looks like, and stepping i past it keeps it from
        // being read again as an option or a positional word.
        o.*member = argv[++i];
        matched = true;
        break;
      }
      // The character right after the name must be '=', which keeps names that begin alike apart:
      // `--database=x` starts with `--data`, but its character 6 is 'b', so the search goes on to
      // --database. `--out=` sets an empty string, which is not the same as leaving the option
      // out.
      if (a.size() > name.size() && a.substr(0, name.size()) == name && a[name.size()] == '=') {
        o.*member = std::string(a.substr(name.size() + 1));
        matched = true;
        break;
      }
    }
    if (matched) continue;
    for (const auto& [name, member] : repeated) {
      if (a == name) {
        if (i + 1 >= argc) {
          error = std::string(name) + " needs a value";
          return std::nullopt;
        }
        (o.*member).emplace_back(argv[++i]);
        matched = true;
        break;
      }
      // Only the '=' right after the name separates: `--request=OUTPUTTO=PDF` adds "OUTPUTTO=PDF".
      if (a.size() > name.size() && a.substr(0, name.size()) == name && a[name.size()] == '=') {
        (o.*member).emplace_back(a.substr(name.size() + 1));
        matched = true;
        break;
      }
    }
    if (matched) continue;
    // A single dash is no option here, so `run X -5` passes -5 to the procedure. A bare "--" is a
    // positional word too, not an end-of-options mark.
    if (a.size() > 2 && a.substr(0, 2) == "--") {
      error = "unknown option " + std::string(a);
      return std::nullopt;
    }
    positional.emplace_back(a);
  }
  if (positional.empty()) {
    o.command = "usage";  // no command: the usage, as a refusal
    return o;
  }
  o.command = positional.front();
  // The command itself is left out: `run PrintLabour 5` gives args {PrintLabour, 5}, so args[0] is
  // the procedure name.
  o.args.assign(positional.begin() + 1, positional.end());
  return o;
}

namespace {

// One value in Windows-1252, or false with the line that refuses it.
bool Convert(std::string_view option, std::string& value, std::string& error) {
  // Tells the two refusals apart: empty after a failure means the bytes are not UTF-8, otherwise
  // it holds the text that has no Windows-1252 form.
  std::string offending;
  auto converted = Cp1252ExactlyFromUtf8(value, &offending);
  if (converted) {
    value = std::move(*converted);
    return true;
  }
  if (offending.empty())
    error = std::string(option) + ": \"" + value + "\" is not UTF-8 text";
  else
    error = std::string(option) + ": \"" + value + "\" holds \"" + offending +
            "\", which the reports cannot hold (they keep Windows-1252 text)";
  return false;
}

}  // namespace

// Must not run twice on the same record: "é" is C3 A9 in UTF-8 and becomes E9, which a second pass
// would refuse as not UTF-8. After a false answer the values before the refused one are already
// converted, so the record is mixed and cannot be tried again.
bool ConvertForReports(Options& o, std::string& error) {
  const std::pair<std::string_view, std::vector<std::string> Options::*> lists[] = {
      {"--request", &Options::requests}, {"--tag", &Options::tags}, {"--current", &Options::currents}};
  for (const auto& [name, member] : lists)
    for (auto& value : o.*member)
      if (!Convert(name, value, error)) return false;
  // Converted text has one byte a character, so a length check made on it, as for
  // --handover-query, counts "é" as 1 and not 2.
  const std::pair<std::string_view, std::optional<std::string> Options::*> single[] = {
      {"--user", &Options::user},
      {"--company", &Options::company},
      {"--print-mode", &Options::print_mode},
      {"--handover-query", &Options::handover_query}};
  for (const auto& [name, member] : single)
    if (auto& value = o.*member; value && !Convert(name, *value, error)) return false;
  // Other commands keep their arguments as typed, such as the file name of copy-database, which is
  // opened through the system.
  if (o.command == "run") {
    for (std::size_t i = 0; i < o.args.size(); ++i) {
      // Index 0 is the procedure name, so i is already the argument's number counted from 1: in
      // `run PrintLabour 5 x`, x is "argument 2 of PrintLabour".
      const std::string what = i == 0 ? std::string("run: the procedure name")
                                      : "run: argument " + std::to_string(i) + " of " + o.args.front();
      if (!Convert(what, o.args[i], error)) return false;
    }
  } else if (o.command == "pdf") {
    // Its options name themselves; the rest are the output file and the pages.
    bool out_seen = false;
    for (std::size_t i = 0; i < o.args.size(); ++i) {
      std::string what;
      // A word after an option is its value, and this is asked first so that a value beginning
      // with "--" is still converted. In `pdf out.pdf --title T p1.wmf`, T is named "pdf --title"
      // and p1.wmf "pdf: the page file".
      if (i > 0 && o.args[i - 1].size() > 2 && o.args[i - 1].compare(0, 2, "--") == 0)
        what = "pdf " + o.args[i - 1];
      else if (o.args[i].size() > 2 && o.args[i].compare(0, 2, "--") == 0)
        continue;
      else
        what = out_seen ? "pdf: the page file" : "pdf: the output file";
      // The colon marks a positional word. With `pdf --title T out.pdf`, T does not count as the
      // output file, so out.pdf is still named as it.
      if (what.rfind("pdf:", 0) == 0) out_seen = true;
      if (!Convert(what, o.args[i], error)) return false;
    }
  }
  return true;
}

}  // namespace tv::host
