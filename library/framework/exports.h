#pragma once
// The library's export table. The host finds procedures by their upper-case
// exported names ("PRINTLABOUR") and calls them through a uniform adapter that
// converts the host's texts into the procedure's own argument kinds.
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tv {
class ErrorClass;
class INIClass;
}  // namespace tv

namespace tv::lib {

// One call through the export table: arguments as texts (a group passed by
// value is its bytes), and the procedure's returned text, if it has one.
struct ProcedureCall {
  std::vector<std::string> args;
  std::string result;
};

using ProcedureAdapter = void (*)(ProcedureCall&);

// Whether a procedure writes its documents to files it names itself, so that
// an answer to the previewer (a file to save the run's pages to) may never
// be used.
enum class OwnFiles : unsigned char {
  None,         // its pages go to the previewer
  Only,         // each document to its own file, never to the previewer
  OrHardcopy,   // as Only, and to the previewer too when the request asks for a hardcopy
  OrPrinted,    // as Only, and to the previewer when printed (OUTPUTTO=PRINT) or a PDF's hardcopy is asked
};

struct Export {
  std::string_view name;       // upper case: "PRINTLABOUR"
  std::string_view prototype;  // the argument list and result: "(STRING,BYTE),STRING"
  std::size_t argc = 0;        // how many arguments the adapter takes
  ProcedureAdapter call = nullptr;
  OwnFiles own_files = OwnFiles::None;
};

using InitEntry = void (*)(ErrorClass* errors, INIClass* settings);
using KillEntry = void (*)();

// What dlsym("tolvan_exports") yields.
struct ExportTable {
  static constexpr int kVersion = 2;
  int version = kVersion;
  InitEntry report_init = nullptr;  // REPORT:INIT
  KillEntry report_kill = nullptr;  // REPORT:KILL
  std::span<const Export> procedures;
};

// Procedures register themselves at load, one static Registration per
// procedure source file.
struct Registration {
  Registration(std::string_view name, std::string_view prototype, std::size_t argc, ProcedureAdapter call,
               OwnFiles own_files = OwnFiles::None);
};

std::span<const Export> RegisteredProcedures();

}  // namespace tv::lib

extern "C" {
using TolvanExportsFn = const tv::lib::ExportTable* (*)();
}
