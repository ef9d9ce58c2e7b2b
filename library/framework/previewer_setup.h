#pragma once
// What a report procedure hands the previewer: the parameter group filled in
// Init, the option bytes set before each preview, and the save-as group that
// lets the previewer reach the procedure's output selector. The groups are
// the previewer's fixed records; a procedure states only what differs
// (PreviewerTexts), so the common values are written here once.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "platform/previewer/groups.h"

namespace tv::lib {

struct PreviewerTexts {
  std::string procedure;         // LSIPROCEDURENAME, and LSIREPORTTITLE unless report_title names it
  std::string report_title;      // LSIREPORTTITLE when it is not the procedure's name ("PrintDetailedQuote")
  std::int32_t new_palette = 0;  // LSINEWPALETTE
  std::string page_text = "Page ###";       // LSISTRINGTEXT ("PageNumber##" for some)
  std::string connector_text = "of";        // LSICONNECTORTEXT (empty with "PageNumber##")
  std::int16_t col_correction = 0;          // LSICOLCORRECTION (some: 500)
  std::uint8_t row_correction = 0;          // LSIROWCORRECTION (some: 10)
  std::string restore_help = "Tolvan.hlp";  // LSIRESTOREHELP ("TOLVAN.HLP" for some)
  std::array<std::uint8_t, 6> options{18, 0, 25, 132, 128, 123};  // LSIOPTIONS1..6
  // The two-up and four-up pages (LSIUPWIDTH2 ... LSIUPPAPER4) as A4;
  // false: left zero, as some wizards leave them.
  bool up_pages = true;
};

// The previewer as the plain lists, the enquiries and the job wizards set it
// up: "PageNumber##" with no connector, the upper-case help file and their
// own options (corrected by CorrectedPreviewer where they are).
inline PreviewerTexts NumberedPreviewer(std::string procedure, std::array<std::uint8_t, 6> options) {
  PreviewerTexts t;
  t.procedure = std::move(procedure);
  t.page_text = "PageNumber##";
  t.connector_text = "";
  t.restore_help = "TOLVAN.HLP";
  t.options = options;
  return t;
}

// A previewer's texts with the column and row corrections 500 and 10 (an
// enquiry's or a wizard's numbered pages corrected as the documents' are).
inline PreviewerTexts CorrectedPreviewer(PreviewerTexts t) {
  t.col_correction = 500;
  t.row_correction = 10;
  return t;
}

// The previewer as the documents set it up, which the label sheets, the
// estimate library and the corrected listings take too: the usual texts and
// options, with the corrections above.
inline PreviewerTexts CorrectedPreviewer(std::string procedure) {
  PreviewerTexts t;
  t.procedure = std::move(procedure);
  return CorrectedPreviewer(std::move(t));
}

// The previewer's translation file.
inline constexpr std::string_view kPreviewerTranslationFile = ".\\Rpm_trn.ini";

// Clears the group and fills it: every field not named stays zero or blank
// (STRING fields blank-padded, CSTRING fields zero-terminated).
inline void FillPreviewerGroup(previewer::PreviewerParams& g, const PreviewerTexts& t,
                               std::string_view local_ini) {
  g.Clear();
  g.LSIOPTIONS7 = 0;
  g.LSIADJUST2UP = 0;
  g.LSIADJUST4UP = 0;
  g.LSIARCFILENAME = "RPM";
  g.LSIARCPATH = "";
  g.LSITIMERCOUNT = 1;
  g.LSIPRINTCOUNT = 1;
  g.LSIPROCEDURENAME = t.procedure;
  g.LSIREPORTTITLE = t.report_title.empty() ? t.procedure : t.report_title;
  g.LSINEWPALETTE = t.new_palette;
  g.LSIINIFILENAME = local_ini;
  g.LSISTARTPAGE = std::int16_t{1};
  g.LSIPOPFILL = "0";
  g.LSISTRINGTEXT = t.page_text;
  g.LSICONNECTORTEXT = t.connector_text;
  g.LSICOLCORRECTION = t.col_correction;
  g.LSIROWCORRECTION = t.row_correction;
  g.LSIRESTOREHELP = t.restore_help;
  g.LSICOPIES = std::int16_t{1};
  g.LSIUPCOUNT = 1;
  g.LSIBORDERTYPE = 1;
  g.LSIDIALOGTITLE = "Select Printer";
  // Two-up and four-up pages: A4.
  if (t.up_pages) {
    g.LSIUPWIDTH2 = std::int32_t{8240};
    g.LSIUPHEIGHT2 = std::int32_t{11680};
    g.LSIUPPAPER2 = std::int16_t{9};
    g.LSIUPWIDTH4 = std::int32_t{8240};
    g.LSIUPHEIGHT4 = std::int32_t{11680};
    g.LSIUPPAPER4 = std::int16_t{9};
  }
  g.LSIHELPFILE = "rpmhelp.chm";
}

// Stores the procedure's six option bytes; always answers false.
inline bool SetPreviewerFlags(previewer::PreviewerParams& g, const PreviewerTexts& t) {
  g.LSIOPTIONS1 = t.options[0];
  g.LSIOPTIONS2 = t.options[1];
  g.LSIOPTIONS3 = t.options[2];
  g.LSIOPTIONS4 = t.options[3];
  g.LSIOPTIONS5 = t.options[4];
  g.LSIOPTIONS6 = t.options[5];
  return false;
}

// The printer-memory section of a procedure: its report title, clipped, and "15".
std::string PrinterMemorySection(const previewer::PreviewerParams& g);

// Printer memory, read in Init by the procedures that keep it: device, port,
// copies and paper bin from the procedure's section of the local INI file. A
// section without a device, or a device without a port, leaves the printer
// as it is; zero copies or bin leave those as they are.
void ApplyPrinterMemory(const previewer::PreviewerParams& g, std::string_view local_ini);

// The print-destination byte of a printed run (GLO:THREADED's print mode):
// the previewer's destination, whether the printer dialog comes first, and
// the mode kept (an unknown byte is 0).
struct PrintDestination {
  std::int32_t dest = 1;
  bool dialog = false;
  std::uint8_t mode = 0;
};
PrintDestination PrintDestinationOf(std::uint8_t mode);

// The printer dialog: answers true when the user confirmed, having set the
// default printer's device, port, copies and paper bin as chosen.
using PrinterDialog = bool (*)(std::string_view title);
// The headless dialog: the script's choice for the picker "Select Printer"
// names the device ("Office laser" or "Office laser|LPT1:|2|1" for device,
// port, copies and paper bin); no choice is a cancelled dialog.
bool ScriptedPrinterDialog(std::string_view title);

// Printer memory, written by a criteria window's printer button: the printer
// dialog titled "Select Printer"; when confirmed, the chosen device, port,
// copies and paper bin go into the procedure's section of the local INI file
// and the printer gets its former settings back. Answers whether it wrote.
bool RememberPrinter(const previewer::PreviewerParams& g, std::string_view local_ini,
                     PrinterDialog dialog = &ScriptedPrinterDialog);

}  // namespace tv::lib
