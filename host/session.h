#pragma once
// One run of the host: the runtime it prepares before the library is loaded
// and the lifecycle it drives around the procedure it calls.
#include <string>
#include <vector>

#include "host/library_loader.h"
#include "host/options.h"

namespace tv::host {

class Session {
 public:
  explicit Session(Options options);
  ~Session();

  // Creates the data folder and the database on first use, points the
  // runtime at the INI files and loads the user's script.
  bool Prepare(std::string& error);

  int Run(const ReportLibrary& lib);
  int Demo(const ReportLibrary& lib);
  int RebuildDemoData();
  int Design(const std::vector<std::string>& args);

 private:
  // Calls one export between REPORT:INIT and REPORT:KILL; returns the exit code.
  int Call(const ReportLibrary& lib, const tv::lib::Export& e, std::vector<std::string> args,
           std::string* result);

  Options options_;
  std::string data_dir_;
};

}  // namespace tv::host
