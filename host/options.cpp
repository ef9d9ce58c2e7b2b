#include "host/options.h"

#include <string_view>
#include <utility>

namespace tv::host {

const char* const kUsage =
    "usage: tolvan [options] COMMAND [arguments]\n"
    "\n"
    "commands:\n"
    "  list                      every exported procedure with its argument list\n"
    "  run NAME [ARG...]         run one procedure (names are not case-sensitive)\n"
    "  demo                      write the demo's reports and say where they are\n"
    "  demo-data                 rebuild the demo database in the data folder\n"
    "  design export TYPE DESIGN FILE | design import FILE\n"
    "                            move a stored design between the database and a JSON file\n"
    "  pdf OUT PAGE... [--title T] [--split N] [--encrypt OWNER:USER]\n"
    "      [--bookmark-marker TEXT] [--watermark TEXT]\n"
    "                            page files into a PDF with the documents' settings\n"
    "\n"
    "options:\n"
    "  --data DIR                data folder (default: $XDG_DATA_HOME/tolvan)\n"
    "  --local-ini FILE          the user's local INI file (default: DIR/local.ini)\n"
    "  --window-ini FILE         the window INI file (default: DIR/window.ini)\n"
    "  --library FILE            the report library (default: libtolvan.so beside tolvan)\n"
    "  --script FILE             what the user does in windows and message boxes\n"
    "  --transcript FILE         write what was shown and answered\n"
    "  --to pdf|html|text|xlsx|printer|png --out PATH\n"
    "                            answer the previewer: save the pages through that target\n"
    "                            (xlsx and png: PATH is a folder; printer: the spool folder)\n"
    "  --user CODE               the logged-in user (default ADM)\n"
    "  --company N               the current company, 0 for all (default 1)\n"
    "  --keep-pages DIR          keep the run's page files in DIR (page00001.wmf ...)\n"
    "  --help, --version\n"
    "\n"
    "exit codes of run: 0 completed, 2 cancelled, 1 error\n";

std::optional<Options> ParseOptions(int argc, char** argv, std::string& error) {
  Options o;
  std::vector<std::string> positional;
  const std::pair<std::string_view, std::optional<std::string> Options::*> valued[] = {
      {"--data", &Options::data_dir},     {"--local-ini", &Options::local_ini},
      {"--window-ini", &Options::window_ini}, {"--library", &Options::library},
      {"--script", &Options::script},     {"--transcript", &Options::transcript},
      {"--to", &Options::to},             {"--out", &Options::out},
      {"--user", &Options::user},         {"--company", &Options::company},
      {"--keep-pages", &Options::keep_pages},
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view a = argv[i];
    // The pdf command reads its own options.
    if (!positional.empty() && positional.front() == "pdf") {
      positional.emplace_back(a);
      continue;
    }
    if (a == "--help" || a == "-h") {
      o.command = "help";
      return o;
    }
    if (a == "--version") {
      o.command = "version";
      return o;
    }
    bool matched = false;
    for (const auto& [name, member] : valued) {
      if (a == name) {
        if (i + 1 >= argc) {
          error = std::string(name) + " needs a value";
          return std::nullopt;
        }
        o.*member = argv[++i];
        matched = true;
        break;
      }
      if (a.size() > name.size() && a.substr(0, name.size()) == name && a[name.size()] == '=') {
        o.*member = std::string(a.substr(name.size() + 1));
        matched = true;
        break;
      }
    }
    if (matched) continue;
    if (a.size() > 2 && a.substr(0, 2) == "--") {
      error = "unknown option " + std::string(a);
      return std::nullopt;
    }
    positional.emplace_back(a);
  }
  if (positional.empty()) {
    o.command = "help";
    return o;
  }
  o.command = positional.front();
  o.args.assign(positional.begin() + 1, positional.end());
  return o;
}

}  // namespace tv::host
