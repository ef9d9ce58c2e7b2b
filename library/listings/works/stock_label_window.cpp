/*
 * Sets up the window from which stock labels start and carries its two values into the run.
 * StockLabelSpec declares the start position and the labels per item as variables; RunBegins reads
 * the first as the run begins, and PerItem gives the second to a derived class as it prints. The
 * layout button works through the shared R_T and R_D buffers and GlobalRequest, and the subtitle
 * is then redrawn from R_D.
 */
#include "library/listings/works/stock_label_window.h"

#include "library/framework/design_choice.h"
#include "library/framework/lifecycle.h"
#include "library/listings/works/label_sheets.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/tags.h"
#include "modules/shell/select_design.h"
#include "platform/core/strfun.h"
#include "platform/ini/translator.h"

namespace tv::lib {

namespace {
namespace dict = tv::dictionary;
namespace lvl = tv::level;

enum Feq : int { kPrint = 6, kLayout = 7, kSubtitle = 24 };
}  // namespace

ListingSpec StockLabelSpec(std::string procedure, std::vector<ViewJoin> joins,
                           const CatalogueSpec& catalogue) {
  ListingSpec l = LabelSheet(procedure, "Stock labels", catalogue, std::move(joins));
  FrameSpec& s = l.frame;
  // The design is remembered for the next run whatever the settings say.
  s.remember_ignores_switch = true;
  s.spreadsheet_target = false;
  // Both keep their printer in the stock labels' memory.
  s.previewer = NumberedPreviewer(procedure, {18, 0, 0, 128, 128, 114});
  s.previewer.report_title = "PrintStockLabels";
  s.previewer.page_text = "Page ###";
  s.previewer.connector_text = "of";
  s.previewer.restore_help = "Tolvan.hlp";
  s.output.pdf_title = "KQ Report";
  s.output.pdf_author = "report";
  s.output.pdf_subject = "PrintStockActivity";
  s.output.pdf_keywords = "PrintStockActivity";
  CriteriaSpec c;
  c.start_button = kPrint;
  c.options = {{"LabelOffset", "LOC:LabelOffset", ""}, {"NoLabels", "LOC:NoLabels", ""}};
  l.criteria = std::move(c);
  // Both start at 1. The names must match the options above and the Local lookups in PerItem and
  // RunBegins, which find the values by these strings.
  l.variables = {ListingVariable::Long("LOC:LabelOffset", "1"), ListingVariable::Long("LOC:NoLabels", "1")};
  l.tagged_selection = TaggedSelection{.keep_tags = true};
  return l;
}

std::int32_t StockLabelWindow::PerItem() const {
  return static_cast<std::int32_t>(Local("LOC:NoLabels").Get().ToLong());
}

void StockLabelWindow::CriteriaReady() {
  ListingFrame::CriteriaReady();
  ShowDesignName();
}

void StockLabelWindow::RunStarts() {
  if (ConsumesSelection()) EmptyCallerTags();
}

void StockLabelWindow::RunBegins() {
  // The start position as the window holds it when the report opens.
  StartLabelsAt(static_cast<std::int32_t>(Local("LOC:LabelOffset").Get().ToLong()));
  // The base class comes second, so the start position is already set when it begins the run.
  ListingFrame::RunBegins();
}

void StockLabelWindow::CriteriaButton(int field) {
  if (field != kLayout) {
    ListingFrame::CriteriaButton(field);
    return;
  }
  Window().Update();
  dict::R_T.TypeName = Spec().type_name;
  bool found = dict::Access::R_TYPES.TryFetch(dict::R_T_TypeNameKey) == lvl::Benign;
  if (!found && InstallShippedType(Spec().type_name)) {
    // The key is put in again so that the second fetch does not depend on what the failed fetch
    // and the install left in the shared buffer.
    dict::R_T.TypeName = Spec().type_name;
    found = dict::Access::R_TYPES.TryFetch(dict::R_T_TypeNameKey) == lvl::Benign;
  }
  if (!found) {
    ui::Message("Report type not found: " + Spec().type_name, "Report error", ui::icon::Exclamation);
    dict::Access::R_TYPES.Clear();
    if (ProgressWindow()) ProgressWindow()->Post(ui::event::CloseWindow);
  }
  dict::R_D.TypeNumber = dict::R_T.TypeNumber;
  // The request is global state: it is set for this one call and put back to 0 so that later calls
  // do not inherit it.
  dict::GlobalRequest = 4;
  shell::SELECTDESIGN();
  dict::GlobalRequest = 0;
  ShowDesignName();
}

void StockLabelWindow::LoadPackaging(std::initializer_list<std::string_view> pack_types) {
  // Clearing first keeps the previous record's packaging off this label when the pack types given
  // are all blank.
  dict::Access::PACKAGING.Clear();
  for (std::string_view pack : pack_types) {
    if (Clip(pack).empty()) continue;
    dict::PKG.PackType = std::string(Clip(pack));
    if (dict::Access::PACKAGING.TryFetch(dict::PKG_PackTypeKey) != lvl::Benign)
      dict::Access::PACKAGING.Clear();
    // The first pack type with text decides, found or not: given a blank, then BOX, then BAG, a
    // BOX that is not on file leaves the buffer cleared and BAG is not tried.
    return;
  }
}

void StockLabelWindow::ShowDesignName() {
  if (!ProgressWindow()) return;
  // Only the fixed phrase is translated; the design's name is added as stored, without its
  // padding.
  ProgressWindow()->SetProp(kSubtitle, ui::prop::Text,
                            Value(ModuleTranslator().TranslateString("Stock tracking labels") + " (" +
                                  std::string(Clip(dict::R_D.DesignName.view())) + ")"));
}

}  // namespace tv::lib
