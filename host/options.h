#pragma once
// The host's command line.
#include <optional>
#include <string>
#include <vector>

namespace tv::host {

struct Options {
  std::string command;            // list, run, demo-data, copy-database, design, pdf, help, version
  std::vector<std::string> args;  // what follows the command
  std::optional<std::string> data_dir, local_ini, window_ini, library;
  std::optional<std::string> database;  // a database file, or a server: postgresql://...
  std::optional<std::string> script, transcript;
  std::optional<std::string> to, out;        // answer the previewer: --to pdf --out labour.pdf
  std::optional<std::string> user, company;  // who is logged in, and where
  // What the main program leaves behind before it calls a procedure.
  std::vector<std::string> requests;  // --request FIELD=VALUE;... : the output-request group
  std::vector<std::string> tags;      // --tag SET=ID,... : the user's in-memory tag sets
  std::vector<std::string> currents;  // --current FILE=ID : records in the thread's buffers
  std::optional<std::string> print_mode, handover_query;
  bool force = false;                     // demo-data: replace a database that is not the demo
  bool unattended = false;                // the process-wide unattended switch, as a batch caller sets it
  std::optional<std::string> keep_pages;  // a folder that keeps the run's page files
};

// Parses argv. On a usage error returns nullopt and sets `error`.
std::optional<Options> ParseOptions(int argc, char** argv, std::string& error);

// The command line is UTF-8; the reports hold Windows-1252. Every text the
// host hands to the library (--request, --tag, --current, --user,
// --handover-query, a procedure's arguments, the pdf command's values and
// files) is converted here, once. False, with one line naming the option in
// `error`, when a character has no Windows-1252 form. The host's own files
// (--data, --out, --script ...) stay as the system names them.
bool ConvertForReports(Options& options, std::string& error);

extern const char* const kUsage;

}  // namespace tv::host
