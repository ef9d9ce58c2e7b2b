#pragma once
// One run of the host: the runtime it prepares before the library is loaded
// (data folder and database, INI files, the logged-in user, the interaction
// session, the previewer's answers) and the lifecycle it drives around the
// procedure it calls.
#include <memory>
#include <string>
#include <vector>

#include "host/library_loader.h"
#include "host/options.h"
#include "platform/classlib/error_class.h"
#include "platform/ini/iniclass.h"
#include "platform/ui/session.h"

namespace tv::host {

class Session {
 public:
  explicit Session(Options options);
  ~Session();

  // Creates the data folder and the database on first use, points the
  // runtime at the INI files, logs the user in and loads the user's script.
  bool Prepare(std::string& error);

  int Run(const ReportLibrary& lib);
  int Demo(const ReportLibrary& lib);
  int RebuildDemoData();
  int Design(const std::vector<std::string>& args);
  // tolvan pdf (host/pdf_command.cpp).
  int Pdf(const ReportLibrary& lib);

 private:
  // Calls one export between REPORT:INIT and REPORT:KILL; returns the exit code.
  int Call(const ReportLibrary& lib, const tv::lib::Export& e, std::vector<std::string> args,
           std::string* result);
  bool LogIn(std::string& error);
  void AnswerPreviewer(const std::string& to, const std::string& out);

  Options options_;
  std::string data_dir_;
  ErrorClass errors_;   // the host's own error manager
  INIClass settings_;   // and settings manager, handed to REPORT:INIT
  std::unique_ptr<ui::Session> ui_;
  std::unique_ptr<ui::Session::Scope> ui_scope_;
};

}  // namespace tv::host
