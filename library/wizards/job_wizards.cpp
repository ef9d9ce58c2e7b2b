#include "library/wizards/job_wizards.h"

namespace tv::lib {

WizardSpec JobWizardDefaults(std::string procedure, std::string tables, std::string primary_file,
                             std::string stem) {
  WizardSpec w = WizardDefaults(std::move(procedure), std::move(tables), std::move(primary_file));
  // Leaving the query wizard asks for no narrowing, not for no report: the
  // report runs with the query as the wizard left it.
  w.cancelled_query_ends_run = false;
  w.frame.previewer = CorrectedPreviewer(NumberedPreviewer(w.frame.procedure, {16, 0, 1, 132, 128, 115}));
  // The three keep the job report's printer memory under its title.
  w.frame.previewer.report_title = "PrintOrderWizard";
  PlainReportOutputs(w, "PrintOrderWizard", stem);
  w.frame.output.spreadsheet_icon = ui::icon::Asterisk;
  return w;
}

}  // namespace tv::lib
