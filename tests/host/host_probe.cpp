// A procedure for the host's tests, built into a library of its own beside
// the report library: it says what the main program left for it, so a test
// sees that each host option reaches a procedure.
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "library/framework/exports.h"
#include "library/framework/lifecycle.h"
#include "library/framework/output_request.h"
#include "modules/dictionary/dictionary.h"
#include "platform/classlib/error_class.h"
#include "platform/ui/session.h"

namespace {

namespace dict = tv::dictionary;

std::string Describe(const std::string& group_bytes) {
  std::string out;
  if (auto g = tv::lib::RequestFromBytes(group_bytes)) {
    out += "request method=" + tv::lib::OutputMethod(*g) + " client=" + g->CLIENT_FILTER.str() +
           " automated=" + std::to_string(g->AUTOMATED) + " starting=" + tv::DateToIso(g->STARTING) +
           " layout=" + std::to_string(g->DEFAULTLAYOUT) + " file=" + g->FILENAME.str() + "\n";
  } else {
    out += "request bytes=" + std::to_string(group_bytes.size()) + "\n";
  }
  out += "unattended=" + std::to_string(dict::GLO::NONTHREADED.Unattended) +
         " print-mode=" + std::to_string(dict::GLO::THREADED.PrintMode) +
         " query=" + std::string(dict::GLO::THREADED.Query.view()) + "\n";
  // Current records: every file whose record id in the buffer is set.
  for (const auto& info : dict::Files()) {
    const auto& schema = info.access().Schema();
    const auto& key = schema.PrimaryKey();
    if (key.components.size() != 1) continue;
    const auto id = info.access().File().Field(key.components[0].field).Get().ToString();
    if (id != "0" && !id.empty()) out += "current " + std::string(info.file) + "=" + id + "\n";
  }
  out += "labour code=" + dict::FindFieldRef("LBR:Code").Get().ToString() + "\n";
  // The tags, read on another thread as a report started from a browse would.
  std::thread([&out] {
    for (std::int32_t set = 1; set <= 120; ++set) {
      if (dict::CNTTAG_PTRM(set) == 0) continue;
      out += "tag " + std::to_string(set) + "=";
      for (auto id = dict::FstTag_PtrM(set); id != 0; id = dict::NXTTAG_PTRM(set))
        out += std::to_string(id) + ",";
      out.back() = '\n';
    }
  }).join();
  return out;
}

const tv::lib::Registration kProbe{"HostProbe", "(STRING)", 1, [](tv::lib::ProcedureCall& call) {
                                     call.result = Describe(call.args[0]);
                                     dict::GlobalResponse = 1;
                                   }};

// Ends the way its argument says: "stop" a message box with the stop icon,
// "fatal" and "file" errors through the error manager, "silent" an error the
// manager shows no box for, "notice" and "warning" boxes that are no failure,
// "user" a user-level error, "cancel" not completed, anything else completed.
const tv::lib::Registration kFail{"HostProbeEnd", "(STRING)", 1, [](tv::lib::ProcedureCall& call) {
                                    namespace ui = tv::ui;
                                    const std::string& how = call.args[0];
                                    auto* errors = tv::lib::LibraryErrors();
                                    dict::GlobalResponse = how == "cancel" ? 2 : 1;
                                    errors->SetProcedureName("HostProbeEnd");
                                    if (how == "stop")
                                      ui::Message("Cannot write|the disk is full", "Save", ui::icon::Hand);
                                    else if (how == "fatal")
                                      errors->Throw(tv::level::Fatal, "Layout not found/selected");
                                    else if (how == "file")
                                      errors->ThrowFile(tv::level::Program, "LABOUR", 5, "Access Denied");
                                    else if (how == "silent") {
                                      errors->SetSilent(true);
                                      errors->Throw(tv::level::Fatal, "quiet failure");
                                      errors->SetSilent(false);
                                    } else if (how == "notice")
                                      errors->Message("Report is ready");
                                    else if (how == "warning")
                                      ui::Message("Report is empty!", "Notice", ui::icon::Exclamation);
                                    else if (how == "user")
                                      errors->Throw(tv::level::User, "A user error");
                                    else if (how == "twice") {
                                      errors->Throw(tv::level::Fatal, "first");
                                      errors->Throw(tv::level::Fatal, "second");
                                    }
                                    errors->SetProcedureName();
                                  }};

// Documents for tolvan demo: each writes what reached it into a file of the
// documents folder; HostProbeDocument answers the file's path,
// HostProbeQuietDocument answers nothing.
std::string WriteDocument(const std::string& name, const std::string& group_bytes) {
  const std::filesystem::path folder =
      std::filesystem::path(dict::FindFieldRef("INI:DocumentsFolder").Get().ToString()) / "probe";
  std::filesystem::create_directories(folder);
  const auto path = folder / name;
  std::ofstream(path) << Describe(group_bytes);
  dict::GlobalResponse = 1;
  return path.string();
}

const tv::lib::Registration kDocument{
    "HostProbeDocument", "(STRING),STRING", 1,
    [](tv::lib::ProcedureCall& call) { call.result = WriteDocument("answered.txt", call.args[0]); }};
const tv::lib::Registration kQuiet{"HostProbeQuietDocument", "(STRING)", 1, [](tv::lib::ProcedureCall& call) {
                                     WriteDocument("quiet.txt", call.args[0]);
                                   }};

// The demo's rows of this library.
const tv::lib::Registration kDemoRows{"DEMO$ROWS", "(),STRING", 0, [](tv::lib::ProcedureCall& call) {
                                        call.result =
                                            "HostProbeDocument\t--current\tLABOUR=2\t--tag\t59=3,1\t--"
                                            "request\tOUTPUTTO=PDF;CLIENT_FILTER=ACME\t@request\n"
                                            "HostProbeQuietDocument\tplain\n"
                                            "HostProbe\n"
                                            "HostProbe\t--current\tNOSUCHFILE=1\tx\n";
                                      }};

}  // namespace
