#pragma once
// The report previewer, headless. It does what a user does in a previewer,
// as the interaction script (picker "RPM_REPORTPREVIEW") or the host's
// options say, one action at a time:
//
//   print                  print all pages       print marked 1,3   print page 2
//   save <target>          save through a target by its display name, with
//                          "marked 1,3" or "page 2" after it for part of the pages
//   png <folder>           write a PNG picture of every page into the folder
//                          ("<title>-<n>.png"), all of them or none
//   close                  end the preview (answers 1, completed; 2 when an
//                          output or a print failed, as a failed run is not
//                          a completed one)
//   abort                  end it cancelled (answers 2); "cancel" is the
//                          script's own word for a picker left unanswered
//
// With no action left the preview ends as "close". Settings of the parameter
// group that only shape a window (zoom, pop-up texts, colours) are recorded
// in the transcript, not acted on.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/previewer/groups.h"
#include "platform/wmf/page_list.h"

namespace tv::previewer {

// What the previewer reaches through SAVEASREF: the report's output selector.
class PreviewSaveAsTarget {
 public:
  virtual ~PreviewSaveAsTarget() = default;
  // The targets offered: number and display name, as the target queue holds them.
  virtual std::vector<std::pair<std::int32_t, std::string>> PreviewTargets() const = 0;
  virtual void SetTargetId(std::int32_t id) = 0;
  virtual void SetOnePage(std::int32_t page) = 0;
  // Writes the pages through the chosen target; `marked` (page file names),
  // when given, limits the output to those pages.
  virtual void OutputPreviewPages(wmf::PageList& pages, const std::vector<std::string>* marked,
                                  bool close) = 0;
};

std::uint32_t RegisterSaveAsTarget(PreviewSaveAsTarget& target);
void ReleaseSaveAsTarget(std::uint32_t handle);
PreviewSaveAsTarget* ResolveSaveAsTarget(std::uint32_t handle);

// Actions used when the script has none for the previewer (the host's options).
void SetPreviewActions(std::vector<std::string> actions);
// The target the next preview saves the whole report through first, known
// before the report runs ("save PDF" the first of those actions, and no
// script to answer the previewer instead); none otherwise.
std::optional<std::string> PlannedSave();

// Printing: the pages (in order), the copies and the report title. The
// default writes a PDF of the pages to the spool folder ($TOLVAN_SPOOL, else
// "tolvan-spool" in the temporary folder) and notes it in the transcript. A
// handler that cannot print throws; the previewer shows why.
using PrintHandler = std::function<void(const wmf::PageList& pages, int copies, std::string_view title)>;
void SetPrintHandler(PrintHandler handler);

// Answers 1 completed, 2 cancelled. `report` is the report the pages came
// from; the headless previewer needs nothing of it.
std::uint8_t RPM_REPORTPREVIEW(wmf::PageList& preview_queue, PreviewerParams& params, const void* report,
                               std::uint8_t option_a, std::uint8_t option_b, std::uint8_t option_c,
                               std::string_view translation_file, PreviewerSaveAs& save_as);

// What the previews since the last reset showed and made: their pages,
// whether any of them printed or saved, and whether the run wrote files of
// its own from the pages it previewed (a document run's PDFs), so that a
// caller can say a run only previewed, or printed nothing of what it showed.
struct PreviewSummary {
  int previews = 0;
  std::size_t pages = 0;
  bool output = false;
  bool own_output = false;
};
PreviewSummary LastPreviews();
void ResetLastPreviews();
void NoteOwnOutput();

// Removes the page files the queue lists (regular files only).
void RPM_CLEANUPFILES(const wmf::PageList& preview_queue);
// With a folder, RPM_CLEANUPFILES first copies the pages there as
// page00001.wmf, page00002.wmf ... (the host's --keep-pages); empty: off.
void KeepPagesIn(std::string folder);

}  // namespace tv::previewer
