#include "library/wizards/job_wizards.h"

namespace tv::lib {

WizardSpec JobWizardBase(std::string procedure, std::string stem) {
  WizardSpec w;
  w.procedure = std::move(procedure);
  w.wizard = w.procedure;
  // The three keep the job report's printer memory under its title.
  w.title = "PrintOrderWizard";
  // Leaving the query wizard asks for no narrowing, not for no report: the
  // report runs with the query as the wizard left it.
  w.cancelled_query_ends_run = false;
  w.previewer = NumberedPreviewer(w.procedure, {16, 0, 1, 132, 128, 115}, 500, 10);
  PlainReportOutputs(w, "PrintOrderWizard", stem);
  w.output.spreadsheet_icon = ui::icon::Asterisk;
  return w;
}

}  // namespace tv::lib
