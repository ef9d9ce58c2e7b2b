/*
 * Keeps a queue of output targets and writes a report's preview pages through the one chosen.
 * FillTargetList builds the queue from the target selector's generators, and each row's
 * RPMTARGET_QREC links it back to its generator by number. A choice arrives either by name or as
 * TARGETID. Both paths fetch the row into the queue's buffer and then call SetReportTarget, which
 * reads the name from that buffer.
 */
#include "library/framework/output_selector.h"

#include <cstring>

#include "platform/classlib/error_class.h"
#include "platform/classlib/report_manager.h"
#include "platform/core/strfun.h"
#include "platform/ui/codes.h"
#include "platform/ui/window.h"

namespace tv::lib {

OutputSelector::OutputSelector() = default;

OutputSelector::~OutputSelector() {
  if (handle_ != 0) previewer::ReleaseSaveAsTarget(handle_);
}

// Registers on the first call and returns the same handle afterwards. Zero means not registered,
// which is also what the destructor tests before releasing.
std::uint32_t OutputSelector::Handle() {
  if (handle_ == 0) handle_ = previewer::RegisterSaveAsTarget(*this);
  return handle_;
}

void OutputSelector::FillTargetList() {
  if (!TARGETQUE) return;
  TARGETQUE->Free();
  TARGETCOUNT = 0;
  // The queue is already emptied here, so with no target selector it stays empty and the count
  // stays 0.
  if (!TARGETREF) return;
  for (std::int32_t n = 1, count = TARGETREF->Items(); n <= count; ++n) {
    gen::ReportGenerator* g = TARGETREF->Item(n);
    // A gap keeps its number: if item 2 of 3 is null, the rows carry 1 and 3.
    if (!g) continue;
    AddTargetEntry(n, g->DisplayIcon(), g->DisplayName(), 0, 1, 1);
  }
}

void OutputSelector::AddTargetEntry(std::int32_t n, std::string_view icon, std::string_view name,
                                    std::uint8_t special, std::uint8_t selector_row,
                                    std::uint8_t page_range) {
  if (!TARGETQUE) return;
  // Resets the buffer so that fields not set below don't carry over from the row last fetched.
  TARGETQUE->Clear();
  // Only an ordinary selector row must name an existing generator; special rows skip the check.
  if (selector_row == 1 && special == 0 && TARGETREF) {
    if (n == 0 || TARGETREF->Item(n) == nullptr) return;
  }
  auto& row = TARGETQUE->buffer;
  row.RPMTARGET_QREC = n;
  row.RPMTARGET_ICON = Clip(icon);
  // Forty characters plus the terminator fill the CString<41>. The lookup is made from the cut
  // text, so the two agree.
  row.RPMTARGET_TEXT = Clip(name).substr(0, 40);
  row.RPMTARGET_LOOKUP = Upper(row.RPMTARGET_TEXT.view());
  row.RPMTARGET_PGRANGE = page_range;
  row.RPMTARGET_ACQUIRE = 0;
  row.RPMTARGET_SVCOMP = selector_row;
  row.RPMTARGET_SPECIAL = special;
  TARGETQUE->Add(By(&TargetRow::RPMTARGET_QREC));
  TARGETCOUNT = static_cast<std::int32_t>(TARGETQUE->Records());
}

// Call with the row for n in the queue's buffer. The generator is attached to the report only
// while PrintReport runs, and a nonzero result counts as a failure.
void OutputSelector::SetReportTarget(std::int32_t n) {
  last_level_ = 0;
  if (!TARGETREF) return;
  gen::ReportGenerator* g = TARGETREF->Item(n);
  if (!g) return;
  if (TARGETQUE) TARGETREF->SetSelectedOutputGenerator(TARGETQUE->buffer.RPMTARGET_TEXT.view());
  TARGETREF->PRINTSELECTED = 0;
  if (!PAGESQUE) return;
  PAGESQUE->SetReportTarget(g);
  last_level_ = PAGESQUE->PrintReport();
  PAGESQUE->SetReportTarget(nullptr);
  if (last_level_ != 0) {
    ++failures_;
    // A generator that has told the user why in its own words is not
    // repeated in ours.
    if (Errors && !g->FailureShown())
      Errors->Throw(level::Program, g->DisplayName() + ": " + PAGESQUE->LastError());
  }
}

void OutputSelector::SelectTargetByName(std::string_view name) {
  if (!TARGETQUE) return;
  std::string lookup = Upper(Clip(Left(name)));
  if (lookup.empty()) return;
  if (TARGETQUE->GetIf([&](const TargetRow& r) { return r.RPMTARGET_LOOKUP.view() == lookup; }))
    SetReportTarget(TARGETQUE->buffer.RPMTARGET_QREC);
}

void OutputSelector::OutputPreviewPages(const std::vector<std::string>* marked, bool close) {
  if (TARGETID <= 0 || !TARGETQUE || !PAGESQUE) return;
  if (!TARGETQUE->GetIf([&](const TargetRow& r) { return r.RPMTARGET_QREC == TARGETID; })) return;
  auto& pages = PAGESQUE->PreviewQueue;
  wmf::PageList saved;  // the whole page list while a part is written
  bool part = false;
  if (ALLOWMARKEDPGS && TARGETQUE->buffer.RPMTARGET_PGRANGE && marked != nullptr) {
    // Returns before the page list is touched, and before close is considered.
    if (marked->empty()) return;
    saved = pages;
    pages.clear();
    for (const auto& m : *marked) {
      // With a number before each name, the name starts four bytes in.
      std::string_view name = m;
      if (LONGINMARKEDQ == 1) name = name.size() > 4 ? name.substr(4) : std::string_view{};
      pages.push_back(Clip(name));
    }
    part = true;
  } else if (ALLOWMARKEDPGS && INCPRNONEPG && PRNONEPGNUMBER > 0) {
    saved = pages;
    pages.clear();
    // PRNONEPGNUMBER counts from 1: page 3 of 5 takes index 2, while page 9 of 5 leaves the list
    // empty.
    auto n = static_cast<std::size_t>(PRNONEPGNUMBER);
    if (n <= saved.size()) pages.push_back(saved.Name(n - 1));
    part = true;
  }
  // An empty part writes nothing, but the saved list is still put back below.
  if (!part || !pages.empty()) SetReportTarget(TARGETID);
  if (part) pages = std::move(saved);
  // Posted only after the full list is restored.
  if (close) {
    if (ui::Window* w = ui::CurrentWindow()) w->Post(ui::event::CloseWindow);
  }
}

void OutputSelector::OutputPreviewPages(wmf::PageList& /*pages*/, const std::vector<std::string>* marked,
                                        bool close) {
  // The previewer's list is a copy of the report's preview queue; the
  // report's own queue is the one written.
  OutputPreviewPages(marked, close);
}

std::vector<std::pair<std::int32_t, std::string>> OutputSelector::PreviewTargets() const {
  std::vector<std::pair<std::int32_t, std::string>> out;
  if (!TARGETQUE) return out;
  for (const auto& r : *TARGETQUE) out.emplace_back(r.RPMTARGET_QREC, std::string(r.RPMTARGET_TEXT.view()));
  return out;
}

// Clears whatever the group held, then registers the selector if it has no handle yet.
void FillSaveAsGroup(previewer::PreviewerSaveAs& group, OutputSelector& selector) {
  group = previewer::PreviewerSaveAs{};
  group.SAVEASREF = static_cast<std::int32_t>(selector.Handle());
  group.TRAPKEYCODE = 123;
  group.HTMLEXTENSION = "HTML";
  group.RPMADDITIONAL = 0;
}

}  // namespace tv::lib
