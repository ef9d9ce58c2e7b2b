#pragma once
// The output selector a report puts over its target selector: it keeps the
// target queue the previewer offers, takes the previewer's choice of a
// target, and writes the pages (all, the marked ones, or one page) through
// the chosen generator. The previewer reaches it through the handle in the
// save-as group.
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/classlib/report_target_selector.h"
#include "platform/core/fstring.h"
#include "platform/core/queue.h"
#include "platform/previewer/groups.h"
#include "platform/previewer/previewer.h"

namespace tv {
class ErrorClass;
}
namespace tv::classlib {
class ReportManager;
}

namespace tv::lib {

// One row per output target.
struct TargetRow {
  std::int32_t RPMTARGET_QREC = 0;  // the generator's number in the target selector
  CString<41> RPMTARGET_LOOKUP;     // the display name, upper-cased
  CString<41> RPMTARGET_TEXT;       // the display name
  CString<81> RPMTARGET_TEXTEX;
  CString<256> RPMTARGET_TIP;
  CString<256> RPMTARGET_ICON;
  std::uint8_t RPMTARGET_PGRANGE = 0;  // 1: takes a range of marked pages
  std::uint8_t RPMTARGET_ACQUIRE = 0;
  std::uint8_t RPMTARGET_SVCOMP = 0;  // 1: stands for a generator of the target selector
  std::uint8_t RPMTARGET_SPECIAL = 0;
  std::uint8_t RPMTARGET_HIDDEN = 0;
  std::int32_t RPMTARGET_FEQ = 0;
  std::int32_t DEVLONG = 0;
  FString<255> DEVSTRING;
  std::uint32_t DEVGROUP = 0;  // a handle, never a pointer
};
using TargetQueue = Queue<TargetRow>;

class OutputSelector : public ReportTargetSelectorClass, public previewer::PreviewSaveAsTarget {
 public:
  OutputSelector();
  ~OutputSelector() override;
  OutputSelector(const OutputSelector&) = delete;
  OutputSelector& operator=(const OutputSelector&) = delete;

  // --- fields, in their order (those of the target selector come first) ---
  std::uint32_t OUTPUTSELECTED = 0;
  std::uint32_t QOUTPUTGEN = 0;
  ReportTargetSelectorClass* TARGETREF = nullptr;
  classlib::ReportManager* PAGESQUE = nullptr;  // the report window whose preview queue is written
  TargetQueue* TARGETQUE = nullptr;
  CString<41> DEFAULTTEXT;
  CString<81> DEFAULTTEXTEX;
  CString<256> DEFAULTTIP;
  CString<256> DEFAULTICON;
  std::int32_t PARENTIMGINSTANCE = 0;
  std::uint8_t ALLOWMARKEDPGS = 0;
  std::uint8_t SHOWONPREDEST = 0;
  std::uint8_t HIDEBUTTONTEXT = 0;
  std::int32_t ADDITIONALOPS = 0;
  std::uint8_t LONGINMARKEDQ = 0;
  std::uint8_t INCPRNONEPG = 0;
  std::int32_t PRNONEPGNUMBER = 0;
  std::int32_t AFEFLAGS = 0;
  std::int32_t ADDLONG = 0;
  FString<255> ADDSTRING;
  std::uint32_t ADDGROUP = 0;
  std::int32_t DEVLONG = 0;
  FString<255> DEVSTRING;
  std::uint32_t DEVGROUP = 0;
  std::int32_t TARGETID = 0;
  std::int32_t TARGETCOUNT = 0;

  // --- the kind's own virtual operations (after the target selector's) ---
  // Writes the pages through the chosen target: all of them, or only the
  // marked ones (page file names; with LONGINMARKEDQ a 4-byte number
  // precedes each name), or the one page PRNONEPGNUMBER. Afterwards the
  // page queue lists every page again, in its order.
  virtual void OutputPreviewPages(const std::vector<std::string>* marked, bool close);
  virtual void SelectTargetByName(std::string_view name);
  virtual void TargetHook() {}

  // --- plain operations ---
  void SetReportTarget(std::int32_t n);
  void AddTargetEntry(std::int32_t n, std::string_view icon, std::string_view name, std::uint8_t special,
                      std::uint8_t selector_row, std::uint8_t page_range);
  void FillTargetList();

  // The handle the save-as group carries (registered on first use).
  std::uint32_t Handle();

  // The outcome of the last output (0, or 3 when the generator failed), and
  // how many outputs failed since the count was reset. A failure is shown
  // through Errors (when set) with what went wrong.
  int LastLevel() const { return last_level_; }
  int Failures() const { return failures_; }
  void ResetFailures() { failures_ = 0; }
  ErrorClass* Errors = nullptr;

  // --- what the previewer calls through the save-as handle ---
  std::vector<std::pair<std::int32_t, std::string>> PreviewTargets() const override;
  void SetTargetId(std::int32_t id) override { TARGETID = id; }
  void SetOnePage(std::int32_t page) override { PRNONEPGNUMBER = page; }
  void OutputPreviewPages(wmf::PageList& pages, const std::vector<std::string>* marked, bool close) override;

 private:
  std::uint32_t handle_ = 0;
  int last_level_ = 0;
  int failures_ = 0;
};

// Fills the save-as group for the selector (F12 saves, HTML files end ".HTML").
void FillSaveAsGroup(previewer::PreviewerSaveAs& group, OutputSelector& selector);

}  // namespace tv::lib
