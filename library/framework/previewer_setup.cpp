/*
 * Moves printer choices between the default printer object, the local ini file and the user's
 * dialog. RememberPrinter runs a dialog, stores the result per report and puts the printer back as
 * it was; ApplyPrinterMemory later reads those entries into the default printer. Both take the
 * section name from PrinterMemorySection, so they have to agree on the report title.
 */
#include "library/framework/previewer_setup.h"

#include "platform/core/fstring.h"
#include "platform/ini/ini.h"
#include "platform/report/printer.h"
#include "platform/ui/session.h"

namespace tv::lib {

// A title of "Stock" gives the section "Stock15".
std::string PrinterMemorySection(const previewer::PreviewerParams& g) {
  return std::string(g.LSIREPORTTITLE.clipped()) + "15";
}

void ApplyPrinterMemory(const previewer::PreviewerParams& g, std::string_view local_ini) {
  const std::string section = PrinterMemorySection(g);
  std::string device = GetIni(section, "PRN_Device", "", local_ini);
  if (Clip(device).empty()) return;
  std::string port = GetIni(section, "PRN_Port", "", local_ini);
  std::int64_t copies = IniTextToLong(GetIni(section, "PRN_Copy", "", local_ini));
  std::int64_t bin = IniTextToLong(GetIni(section, "PRN_PaperBin", "", local_ini));
  // Device and port must both be stored before anything on the printer changes.
  if (Clip(port).empty()) return;
  auto& printer = report::Printer::Default();
  printer.device = std::string(Clip(device)).substr(0, 120);
  // Zero leaves the printer's current value, here and for the paper source.
  if (copies != 0) printer.copies = static_cast<int>(copies);
  if (bin != 0) printer.paper_source = static_cast<int>(bin);
  printer.Set(31520, Value(0));
}

// Mode 3 gives destination 3 with the dialog, mode 4 the same without it. A mode not in the table,
// such as 0, gives a default PrintDestination.
PrintDestination PrintDestinationOf(std::uint8_t mode) {
  struct Row {
    std::uint8_t mode;
    std::int32_t dest;
    bool dialog;
  };
  static constexpr Row kRows[] = {{1, 2, true}, {2, 2, false}, {3, 3, true}, {4, 3, false},
                                  {5, 1, true}, {6, 1, false}, {7, 2, false}};
  for (const auto& r : kRows)
    if (r.mode == mode) return {r.dest, r.dialog, mode};
  return {};
}

bool ScriptedPrinterDialog(std::string_view title) {
  auto choice = ui::Session::Current().Choose(title);
  if (!choice) return false;
  auto& printer = report::Printer::Default();
  std::string_view rest = *choice;
  // Takes the next part up to a bar: "Laser||2" yields "Laser", "", "2", then "" from there on.
  // The calls below must therefore keep the order device, port, copies, bin.
  auto next = [&rest]() {
    auto bar = rest.find('|');
    std::string_view part = rest.substr(0, bar);
    rest = bar == std::string_view::npos ? std::string_view{} : rest.substr(bar + 1);
    return std::string(Clip(part));
  };
  printer.device = next().substr(0, 120);
  if (std::string port = next(); !port.empty()) printer.port = port.substr(0, 80);
  if (auto copies = IniTextToLong(next()); copies > 0) printer.copies = static_cast<int>(copies);
  if (auto bin = IniTextToLong(next()); bin > 0) printer.paper_source = static_cast<int>(bin);
  return true;
}

bool RememberPrinter(const previewer::PreviewerParams& g, std::string_view local_ini, PrinterDialog dialog) {
  auto& printer = report::Printer::Default();
  // Copied by value, because the dialog may change this same printer object.
  const std::string device = printer.device, port = printer.port;
  const int source = printer.paper_source, copies = printer.copies;
  bool written = false;
  if (dialog && dialog("Select Printer")) {
    const std::string section = PrinterMemorySection(g);
    // Stops at the first failed write; entries already written stay in the file.
    written = PutIni(section, "PRN_Device", Value(printer.device), local_ini) &&
              PutIni(section, "PRN_Port", Value(printer.port), local_ini) &&
              PutIni(section, "PRN_Copy", Value(std::int64_t{printer.copies}), local_ini) &&
              PutIni(section, "PRN_PaperBin", Value(std::int64_t{printer.paper_source}), local_ini);
  }
  // Restored on every outcome, including a cancelled dialog, so the choice reaches only the ini
  // file.
  printer.device = device;
  printer.port = port;
  printer.paper_source = source;
  printer.copies = copies;
  return written;
}

}  // namespace tv::lib
