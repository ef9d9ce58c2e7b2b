// A procedure for the host's tests, built into a library of its own beside
// the report library: it says what the main program left for it, so a test
// sees that each host option reaches a procedure.
#include <string>
#include <thread>

#include "library/framework/exports.h"
#include "library/output/output_request.h"
#include "modules/dictionary/dictionary.h"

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
         " print-mode=" + std::to_string(dict::GLO::THREADED.PrintMode) + " query=" +
         std::string(dict::GLO::THREADED.Query.view()) + "\n";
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
      for (auto id = dict::FstTag_PtrM(set); id != 0; id = dict::NXTTAG_PTRM(set)) out += std::to_string(id) + ",";
      out.back() = '\n';
    }
  }).join();
  return out;
}

const tv::lib::Registration kProbe{"HostProbe", "(STRING)", 1, [](tv::lib::ProcedureCall& call) {
                                     call.result = Describe(call.args[0]);
                                     dict::GlobalResponse = 1;
                                   }};

}  // namespace
