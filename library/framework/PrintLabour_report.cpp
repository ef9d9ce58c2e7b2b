// The labour list: every labour item of the current company (or only the
// tagged ones) through a user design of the report type "Labour list". It
// runs the report frame unchanged and states only its own choices.
#include "library/framework/PrintLabour_report.h"

#include "library/framework/exports.h"
#include "library/framework/report_frame.h"
#include "library/framework/tag_sets.h"
#include "modules/dictionary/gen/records.h"
#include "platform/data/view.h"

namespace tv::lib {
namespace print_labour {

namespace dict = tv::dictionary;

FrameSpec LabourSpec() {
  FrameSpec s;
  s.procedure = "PrintLabour";
  s.type_name = "Labour list";
  s.way = DesignWay::Pick;
  s.bands = ShellBands{4, 1, 3, {2}};
  s.detail_band = 2;
  s.primary_file = "LABOUR";
  s.company_prefix = "LBR";
  s.tag_set = tagset::kLabour;
  s.record_id_field = "LBR:LabourID";
  s.estimate = 500;
  s.sort_key = "SequenceKey";
  s.order_text = "LBR:Code";
  s.record_reads = std::vector<std::string>{};  // its steps read nothing beyond the design
  s.previewer = NumberedPreviewer("PrintLabour", {16, 0, 1, 128, 128, 114});
  s.output.pdf_title = "Labour report";
  s.output.pdf_author = "Tolvan";
  s.output.pdf_subject = "PrintLabour";
  s.output.pdf_keywords = "Labour report";
  s.output.spreadsheet_stem = "Labour_report";
  s.catalogue = LabourCatalogue();
  return s;
}

class LabourList final : public ReportFrame {
 public:
  LabourList() : ReportFrame(LabourSpec()) {}

 protected:
  // The view reads the department of each item through its join.
  void OpenFiles() override { dict::Relate::DEPT.Open(); }
  void CloseFiles() override { dict::Relate::DEPT.Close(); }

  data::View& View() override {
    if (!view_) {
      view_ = std::make_unique<data::View>(dict::Access::LABOUR.File());
      view_->Join(dict::Access::DEPT.File(), "DeptIDKey");
    }
    return *view_;
  }

 private:
  std::unique_ptr<data::View> view_;
};

}  // namespace print_labour

const CatalogueSpec& LabourCatalogue() {
  static const CatalogueSpec spec{
      {"GLO:Date", "GLO:Time", "GLO:LoginUser", "SUser_:Signature"},
      {{"LABOUR", {}}, {"SYCONF", {}}, {"SSEC::USER", {}}, {"DEPT", {}}, {"CURRENCY", {}}}};
  return spec;
}

void PrintLabour() {
  print_labour::LabourList frame;
  frame.Run();
}

namespace print_labour {
const Registration kRegistration = Exported<&PrintLabour>("PrintLabour");
}  // namespace print_labour

}  // namespace tv::lib
