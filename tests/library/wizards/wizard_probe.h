#pragma once
// A wizard run in the process that keeps what it printed: the values of the
// fields it is asked to watch, per record, as the view left them in the
// buffers; the header and footer as the build numbered them; and the
// progress window's width once the pages went to their target.
#include <array>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "library/wizards/wizard_frame.h"
#include "modules/dictionary/registry.h"
#include "tests/library/listings/labour_fixture.h"

namespace tv::lib::testing {

class WizardProbe : public WizardFrame {
 public:
  WizardProbe(WizardSpec spec, std::vector<std::string> watched)
      : WizardFrame(std::move(spec)), watched_(std::move(watched)) {}
  std::vector<std::vector<std::string>> printed;       // per record, the watched fields' values
  std::map<int, report::Control> header;               // the header's controls by number
  std::vector<int> footers;                            // the footer bands' numbers
  std::vector<int> footer_items;                       // the numbers of the footer bands' controls
  std::int64_t progress_width = 0;                     // after the pages went to their target
  std::int64_t progress_width_before = 0;              // as Init left it
  bool child_query = false;                            // the query went to the child view
  previewer::PreviewerParams previewer_group{};        // as Init filled it
  std::array<std::int32_t, 4> body{};                  // x, y, width, height before the layout
  std::int32_t header_width = 0;                       // the header band's, before the layout
  std::map<std::string, std::string> column_pictures;  // the detail band's, by use
  int paper_size_value = -1;                           // what the layout was told of the paper
  std::vector<std::pair<int, int>> adjustments;        // control and mode, as a changed width realigns them

  // The watched field's values in print order.
  std::vector<std::string> Column(std::size_t i) const {
    std::vector<std::string> out;
    for (const auto& r : printed) out.push_back(r.at(i));
    return out;
  }

 protected:
  void PrintRecord() override {
    std::vector<std::string> row;
    for (const auto& label : watched_) row.push_back(dictionary::FindFieldRef(label).Get().ToString());
    printed.push_back(std::move(row));
    child_query = Query() && Query()->IsChildQuery();
    WizardFrame::PrintRecord();
  }
  void BuildReport() override {
    previewer_group = PreviewParams();
    body = {Structure()->x, Structure()->y, Structure()->w, Structure()->h};
    if (const auto* band = Structure()->Find(kHeaderBand)) header_width = band->w;
    paper_size_value = PaperSizeValue();
    WizardFrame::BuildReport();
    for (const WizardAdjust& a : Adjustments()) adjustments.emplace_back(a.control, a.mode);
    for (const auto& c : Structure()->controls) {
      if (c.type == report::ControlType::Footer) {
        footers.push_back(c.no);
        for (const auto& item : c.controls) footer_items.push_back(item.no);
      }
      if (c.no == kHeaderBand)
        for (const auto& item : c.controls) header[item.no] = item;
      if (c.no == kWizardDetail)
        for (const auto& item : c.controls) column_pictures[item.use] = item.picture;
    }
  }
  int AskPreview() override {
    progress_width_before = OpenedProgressWidth().ToLong();
    const int level = WizardFrame::AskPreview();
    if (ProgressWindow()) progress_width = ProgressWindow()->Prop(0, ui::prop::Width).ToLong();
    return level;
  }

 private:
  std::vector<std::string> watched_;
};

// The demo database and a scripted user, as the wizard frame's own tests have them.
class WizardProbeTest : public LabourTest {
 protected:
  std::unique_ptr<WizardProbe> RunProbe(WizardSpec spec, std::vector<std::string> watched,
                                        const std::string& columns, const std::string& query,
                                        bool preview = true) {
    ui::Script s;
    s.Choose("URBROWSE", columns);
    s.Choose("TC_QWIZARD", query);
    if (preview) s.Choose("RPM_REPORTPREVIEW", "close");
    return RunScripted(std::move(spec), std::move(watched), std::move(s));
  }
  // The same with a script of the test's own.
  std::unique_ptr<WizardProbe> RunScripted(WizardSpec spec, std::vector<std::string> watched, ui::Script s) {
    session_ = std::make_unique<ui::Session>(std::move(s));
    ui::Session::Scope scope(*session_);
    dict::GlobalRequest = 0;
    auto probe = std::make_unique<WizardProbe>(std::move(spec), std::move(watched));
    probe->Run();
    return probe;
  }
};

}  // namespace tv::lib::testing
