// The stock labels: per tagged material its labels, or per tagged balance of
// it its labels with the balance's warehouse, on label sheets whose first
// sheet starts at the position the criteria window names.
#include "library/listings/PrintStockLabels_report.h"

#include "library/framework/exports.h"
#include "library/framework/tag_sets.h"
#include "library/listings/label_catalogues.h"
#include "library/listings/listing_frame.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/tags.h"
#include "modules/shell/select_design.h"
#include "platform/core/strfun.h"
#include "platform/report/printer.h"

namespace tv::lib {
namespace print_stock_labels {

namespace dict = tv::dictionary;
namespace lvl = tv::level;

enum Feq : int { kLabelOffset = 10, kNoLabels = 11, kPrint = 6, kLayout = 7, kSubtitle = 24 };

ListingSpec LabelSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame = DesignedList("PrintStockLabels", "Stock labels", "TAGFILE_", "", StockLabelsCatalogue());
  s.resource = "report$PrintStockLabels_report";
  s.way = DesignWay::Remembered;
  // The design is remembered for the next run whatever the settings say.
  s.remember_ignores_switch = true;
  s.sort_key = "PtrKey";
  s.run_messages = false;
  s.spreadsheet_target = false;
  s.previewer = NumberedPreviewer("PrintStockLabels", {18, 0, 0, 128, 128, 114});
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
  s.criteria = std::move(c);
  // Tag rows of materials that are gone drop out; the material's supplier
  // comes with it.
  s.view.joins = {{"MATERIAL", "MaterialIDKey", {"TF_:Ptr"}, true},
                  ViewJoin{"SUPPLIER", "SupplierIDKey", {"MTL:SupplierID"}}.On(1).ToOne()};
  l.relate_files = {"MATERIAL", "SUPPLIER"};
  l.use_files = {"STOCKBALANCE", "WAREHOUSE", "PACKAGING"};
  l.variables = {ListingVariable::Long("LOC:LabelOffset", "1"), ListingVariable::Long("LOC:NoLabels", "1")};
  return l;
}

class StockLabels final : public ListingFrame {
 public:
  StockLabels() : ListingFrame(LabelSpec(), {}) {}

 protected:
  int InitOwn() override {
    rule_ = *tagset::FindTaggedCopy(spec_.procedure);
    rule_.empty_memory_set = false;
    spec_.estimate = tagset::CopyTaggedDocuments(rule_, process_);
    balances_ = dict::CNTTAG_PTRM(tagset::kStockBalances);
    return ListingFrame::InitOwn();
  }

  void CriteriaReady() override {
    ListingFrame::CriteriaReady();
    ShowDesignName();
  }

  void RunStarts() override { dict::NEWTAG_PTRM(rule_.memory_set); }

  // The start position as the window holds it when the report opens.
  void BuildReport() override {
    StartLabelsAt(static_cast<std::int32_t>(Local("LOC:LabelOffset").Get().ToLong()));
    ListingFrame::BuildReport();
  }

  void CloseFiles() override {
    tagset::ReleaseTaggedDocuments(rule_);
    ListingFrame::CloseFiles();
  }

  void CriteriaButton(int field) override {
    if (field != kLayout) {
      ListingFrame::CriteriaButton(field);
      return;
    }
    window_.Update();
    dict::R_T.TypeName = spec_.type_name;
    if (dict::Access::R_TYPES.TryFetch(dict::R_T_TypeNameKey) != lvl::Benign) {
      ui::Message("Report type not found: " + spec_.type_name, "Report error", ui::icon::Exclamation);
      dict::Access::R_TYPES.Clear();
      if (progress_) progress_->Post(ui::event::CloseWindow);
    }
    dict::R_D.TypeNumber = dict::R_T.TypeNumber;
    dict::GlobalRequest = 4;
    shell::SELECTDESIGN();
    dict::GlobalRequest = 0;
    ShowDesignName();
  }

  void PrintRecordBands() override {
    report::Printer::Default().copies = 1;
    dict::Access::PACKAGING.Clear();
    if (!Clip(dict::MTL.SellPackType.view()).empty()) {
      dict::PKG.PackType = dict::MTL.SellPackType.view();
      if (dict::Access::PACKAGING.TryFetch(dict::PKG_PackTypeKey) != lvl::Benign) dict::Access::PACKAGING.Clear();
    }
    const std::int32_t per_item = static_cast<std::int32_t>(Local("LOC:NoLabels").Get().ToLong());
    if (balances_ <= 0) {
      PrintBandTimes(spec_.detail_band, per_item);
      return;
    }
    // The material's tagged balances in warehouse order, each with its own
    // warehouse: nothing of the previous balance's stays on a label.
    const std::int32_t material = dict::MTL.MaterialID;
    auto& stock = dict::Access::STOCKBALANCE;
    stock.Clear();
    dict::STB.MaterialID = material;
    stock.SetKeyFrom(dict::STB_MaterialIDWarehouseKey);
    while (stock.Next() == lvl::Benign && dict::STB.MaterialID == material) {
      if (dict::GetTag_PtrM(tagset::kStockBalances, dict::STB.StockBalanceID) == 0) continue;
      LoadWarehouse(std::string(Clip(dict::STB.Warehouse.view())));
      PrintBandTimes(spec_.detail_band, per_item);
    }
  }

 private:
  // The balance's warehouse into its buffer (cleared when it names none or
  // one not on file); the one already there is not read again.
  void LoadWarehouse(const std::string& code) {
    if (!code.empty() && code == Clip(dict::WH.Warehouse.view())) return;
    auto& wh = dict::Access::WAREHOUSE;
    wh.Clear();
    if (code.empty()) return;
    // Warehouses are few and have no key by code: the first with it.
    wh.SetKey(dict::WH_WarehouseIDKey);
    while (wh.Next() == lvl::Benign)
      if (Clip(dict::WH.Warehouse.view()) == code) return;
    wh.Clear();
  }

  void ShowDesignName() {
    if (!progress_) return;
    progress_->SetProp(kSubtitle, ui::prop::Text,
                       Value(ModuleTranslator().TranslateString("Stock tracking labels") + " (" +
                             std::string(Clip(dict::R_D.DesignName.view())) + ")"));
  }

  tagset::TaggedCopy rule_{};
  std::int32_t balances_ = 0;
};

}  // namespace print_stock_labels

void PrintStockLabels() {
  print_stock_labels::StockLabels frame;
  frame.Run();
}

namespace print_stock_labels {
const Registration kRegistration = Exported<&PrintStockLabels>("PrintStockLabels");
}  // namespace print_stock_labels

}  // namespace tv::lib
