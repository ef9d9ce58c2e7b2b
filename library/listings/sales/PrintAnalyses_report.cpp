// The estimate analysis: the tagged estimates on the listing frame, each
// estimate's sections and calculation lines printed by its record step, the
// summary as the frame's detail band, and the "analysed" stamps after a
// completed output.
#include "library/listings/sales/PrintAnalyses_report.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "library/framework/exports.h"
#include "library/framework/lifecycle.h"
#include "library/framework/record_fetches.h"
#include "library/framework/tab_spec.h"
#include "library/framework/tag_sets.h"
#include "library/listings/costing/costing_analyses.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/tags.h"
#include "platform/classlib/file_manager.h"
#include "platform/core/strfun.h"
#include "platform/ini/translator.h"
#include "platform/os/os.h"

namespace tv::lib {
namespace print_analyses {

namespace dict = tv::dictionary;

enum Band : int { kSummary = 2, kSection = 10, kWorkingHeader, kWorkingDetail };
// The summary band's two tab columns (the report structure's controls).
constexpr std::int32_t kTabPromptsControl = 444, kTabTextControl = 445;

BreakProfit ProfitOf(std::int64_t quantity, const Decimal& selling, const Decimal& cost) {
  if (quantity == 0) return {};
  const Decimal profit = (selling - cost).Round(2);
  return {profit, Rate(profit, selling)};
}

std::string_view LengthLabel(std::string_view print_type, bool metric) {
  if (Clip(print_type) != "Reel") return "Sheets";
  return metric ? "Metres" : "Feet";
}

std::string_view UnitLabel(std::string_view cost_unit, bool metric) {
  const std::string_view unit = Clip(cost_unit);
  if (unit == "Reel") return "Qty-reels";
  if (unit == "Area") return metric ? "Sq.metres" : "Sq.feet";
  if (unit == "Weight") return metric ? "Kilos" : "Pounds";
  if (unit == "Tonne") return "Tonnes";
  if (unit == "Pack") return "Packs";
  return "Qty-sheets";
}

std::optional<std::string> ImpositionPicture(std::string_view documents, std::int32_t number,
                                             std::string_view revision, std::int32_t section) {
  namespace fs = std::filesystem;
  const std::string root(Clip(documents));
  const std::string_view rev = Clip(revision);
  if (root.empty() || number <= 0) return std::nullopt;
  // A revision is a letter or two; anything else would reach another name.
  if (!std::all_of(rev.begin(), rev.end(),
                   [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }))
    return std::nullopt;
  const std::string name =
      std::to_string(number) + std::string(rev) + "_imposition_" + std::to_string(section) + ".jpg";
  std::error_code ec;
  const fs::path base = fs::weakly_canonical(fs::path(os::NormalizePath(root)), ec);
  if (ec) return std::nullopt;
  // The file as it resolves (links followed) must stay inside the folder.
  const fs::path file = fs::weakly_canonical(base / "attachments" / "quotes" / name, ec);
  if (ec) return std::nullopt;
  const fs::path rel = file.lexically_relative(base);
  if (rel.empty() || rel.native().starts_with("..")) return std::nullopt;
  if (!fs::is_regular_file(file, ec)) return std::nullopt;
  return file.string();
}

// The record step's estimate: its number and tabs, its markup, and the
// quantities, prices and costs of its five columns.
std::vector<std::string> AnalysesReads() {
  std::vector<std::string> labels{"QTE:QuoteID", "QTE:Number",    "QTE:Revision",
                                  "QTE:Title",   "QTE:JobTypeID", "QTE:Markup"};
  for (const char* base : {"QTE:Quantity", "QTE:SellingPrice", "QTE:OverallCost"})
    for (int n = 1; n <= 5; ++n) labels.push_back(base + std::to_string(n));
  return labels;
}
const DeclaredReads kReads{"PrintAnalyses", AnalysesReads()};

ListingSpec AnalysesSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame =
      EnquiryDefaults("PrintAnalyses", "TAGFILE_", "", "Estimate_analysis", {18, 0, 25, 132, 128, 115});
  s.sort_key = "PtrKey";
  s.detail_band = kSummary;
  s.page_per_record = true;
  s.previewer.page_text = "Page ###";
  s.previewer.connector_text = "of";
  s.output.pdf_title = "Estimate analysis";
  s.output.pdf_author = kPdfAuthor;  // not the enquiries' "report"
  s.output.pdf_keywords = "Estimate analysis";
  // Tag rows whose estimate exists, with the estimate's client and contact.
  s.view.joins = {InnerJoin("QUOTES", "QuoteIDKey", {"TF_:Ptr"}),
                  ViewJoin{"CLIENT", "ClientIDKey", {"QTE:ClientID"}}.On(1).ToOne(),
                  ViewJoin{"CONTACT", "ContactIDKey", {"QTE:ContactID"}}.On(1).ToOne()};
  l.relate_files = {"TAGFILE_", "CURRENCY"};
  l.use_files = {"QUOTES",   "CLIENT",  "CONTACT",  "SECTIONS", "WORKINGS", "NOTES",  "MARKUP",
                 "MATERIAL", "MACHINE", "DEFAULTS", "TABS",     "TABLINKS", "TABTEXT"};
  using V = ListingVariable;
  l.variables = {V::Text("LOC:InkDesc", 36),        V::Money("LOC:InkPrice", 27, 4),
                 V::Money("LOC:InkUsage", 11, 4),   V::Text("LOC:PlateDesc", 36),
                 V::Money("LOC:PlatePrice", 27, 4), V::Long("LOC:PlatePer"),
                 V::Text("LOC:WorkingTitle", 21),   V::Text("LOC:LengthLabel", 21),
                 V::Text("LOC:UnitLabel", 21),      V::Text("LOC:ImpositionImage", 513)};
  for (int n = 1; n <= 5; ++n) {
    l.variables.push_back(V::Money("LOC:TotalProfit" + std::to_string(n), 15));
    // A margin of a tiny price can run to many digits: it is never cut.
    l.variables.push_back(V::Money("LOC:ProfitMargin" + std::to_string(n), 31));
  }
  // The selection becomes the user's disk rows of the estimate set; the user's tags stay.
  l.tagged_selection = TaggedSelection{};
  l.frame.record_reads = kReads.Labels();
  return l;
}

class Analyses final : public ListingFrame {
 public:
  explicit Analyses(std::uint8_t summary_only)
      : ListingFrame(AnalysesSpec(), {}), summary_only_(summary_only) {
    AddLocal("LOC:TabText", RefOf(tab_text_));
    AddLocal("LOC:TabPrompts", RefOf(tab_prompts_));
  }

 protected:
  // The estimate's tabs, markup and profits, then (unless the summary alone
  // is asked for) its sections and its own calculation lines; the frame
  // prints the summary after them, and a new page for the next estimate.
  void RecordStep() override {
    const std::int32_t quote = dict::QTE.QuoteID;
    estimates_.emplace(quote, std::to_string(+dict::QTE.Number));
    Tabs();
    auto& markup = dict::Access::MARKUP;
    markup.Clear();
    dict::MU.Markup = dict::QTE.Markup.view();
    if (markup.TryFetch(dict::MU_MarkupKey) != 0) markup.Clear();
    const std::int64_t quantities[] = {dict::QTE.Quantity1, dict::QTE.Quantity2, dict::QTE.Quantity3,
                                       dict::QTE.Quantity4, dict::QTE.Quantity5};
    const Decimal selling[] = {dict::QTE.SellingPrice1.get(), dict::QTE.SellingPrice2.get(),
                               dict::QTE.SellingPrice3.get(), dict::QTE.SellingPrice4.get(),
                               dict::QTE.SellingPrice5.get()};
    const Decimal cost[] = {dict::QTE.OverallCost1.get(), dict::QTE.OverallCost2.get(),
                            dict::QTE.OverallCost3.get(), dict::QTE.OverallCost4.get(),
                            dict::QTE.OverallCost5.get()};
    for (int n = 0; n < 5; ++n) {
      const BreakProfit p = ProfitOf(quantities[n], selling[n], cost[n]);
      Local("LOC:TotalProfit" + std::to_string(n + 1)).Set(Value(p.profit));
      Local("LOC:ProfitMargin" + std::to_string(n + 1)).Set(Value(p.margin));
    }
    if (summary_only_ != 0) return;
    auto& sections = dict::Access::SECTIONS;
    sections.Clear();
    dict::QTS.QuoteID = quote;
    if (sections.SetKeyFrom(dict::QTS_QuoteIDSeqKey) == 0)
      while (sections.Next() == 0 && dict::QTS.QuoteID == quote) Section();
    // The estimate's own lines show no section.
    sections.Clear();
    Workings(quote, false);
  }

  // Only a run whose pages reached their target marks its estimates, each
  // read afresh, all in one transaction.
  void OutputCompleted() override {
    if (estimates_.empty()) return;
    WriteTogether({"QUOTES"}, [this] {
      return costing::MarkAnalysed({dict::QTE_QuoteIDKey, "QTE:QuoteID", "QTE:AnalPrinted", "estimate"},
                                   estimates_);
    });
  }

 private:
  void Tabs() {
    // The works' selection of tabs: this is the estimator's paper.
    AssignEstimateTabs({.caller = Spec().procedure,
                        .values = &tab_text_,
                        .values_control = kTabTextControl,
                        .prompts = &tab_prompts_,
                        .prompts_control = kTabPromptsControl,
                        .line_count = [this](std::int32_t control) { return LineCount(control); },
                        .document_mode = false});
  }

  // A material by its code; false (the buffer cleared) when there is none.
  static bool Material(std::string_view code) {
    auto& m = dict::Access::MATERIAL;
    m.Clear();
    dict::MTL.Code = code;
    if (!Clip(code).empty() && m.TryFetch(dict::MTL_CodeKey) == 0) return true;
    m.Clear();
    return false;
  }

  void Section() {
    auto& notes = dict::Access::NOTES;
    notes.Clear();
    dict::NTE.SectionID = dict::QTS.SectionID;
    if (notes.TryFetch(dict::NTE_SectionIDKey) != 0) notes.Clear();
    if (Material(dict::QTS.InkType1.view())) {
      Local("LOC:InkDesc").Set(Value(std::string(Clip(dict::MTL.Description.view()))));
      Local("LOC:InkPrice").Set(Value(Decimal(dict::MTL.CostRate1.get())));
      Local("LOC:InkUsage").Set(Value(Decimal::Parse(Trim(dict::MTL.AssignGroup.view()))));
    } else {
      Local("LOC:InkDesc").Set(Value(std::string()));
      Local("LOC:InkPrice").Set(Value(Decimal{}));
      Local("LOC:InkUsage").Set(Value(Decimal{}));
    }
    if (Material(dict::QTS.PlateCode.view())) {
      Local("LOC:PlateDesc").Set(Value(std::string(Clip(dict::MTL.Description.view()))));
      Local("LOC:PlatePrice").Set(Value(Decimal(dict::MTL.CostRate1.get())));
      Local("LOC:PlatePer").Set(Value(Decimal(dict::MTL.CostPer.get()).Truncate(0)));
    } else {
      Local("LOC:PlateDesc").Set(Value(std::string()));
      Local("LOC:PlatePrice").Set(Value(Decimal{}));
      Local("LOC:PlatePer").Set(Value(std::int64_t{0}));
    }
    // The stock material last: its columns print with the section.
    Material(dict::QTS.Material.view());
    auto& press = dict::Access::MACHINE;
    press.Clear();
    dict::MC.Code = dict::QTS.Press.view();
    if (press.TryFetch(dict::MC_CodeKey) != 0) press.Clear();
    const bool metric = Upper(Clip(dict::DEF.Units.view())) == "METRIC";
    Local("LOC:LengthLabel").Set(Value(Translated(LengthLabel(dict::QTS.PrintType.view(), metric))));
    Local("LOC:UnitLabel").Set(Value(Translated(UnitLabel(dict::MTL.CostUnit.view(), metric))));
    Local("LOC:ImpositionImage")
        .Set(Value(ImpositionPicture(dict::INI.DocumentsFolder.view(), dict::QTE.Number,
                                     dict::QTE.Revision.view(), dict::QTS.SectionNo)
                       .value_or(std::string())));
    BindImages();
    PrintBand(kSection);
    Workings(dict::QTS.SectionID, true);
  }

  // The calculation lines of a section (`of` its id) or of the estimate
  // (`of` its id, lines of no section that are valid or extras), labour,
  // materials and outwork in turn, each type headed once and only when it
  // has lines, in the lines' sequence.
  void Workings(std::int32_t of, bool section) {
    std::vector<dict::WORKINGS_Record> rows;
    auto& w = dict::Access::WORKINGS;
    w.Clear();
    if (section)
      dict::QTW.SectionID = of;
    else
      dict::QTW.QuoteID = of;
    if (w.SetKeyFrom(section ? dict::QTW_SectionIDKey : dict::QTW_QuoteIDSequenceKey) == 0)
      while (w.Next() == 0 && (section ? dict::QTW.SectionID == of : dict::QTW.QuoteID == of)) {
        if (!section && (dict::QTW.SectionID != 0 || (dict::QTW.Valid == 0 && dict::QTW.Extra == 0)))
          continue;
        rows.push_back(dict::QTW);
      }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const dict::WORKINGS_Record& a, const dict::WORKINGS_Record& b) {
                       return static_cast<int>(a.Sequence) < static_cast<int>(b.Sequence);
                     });
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kTypes{
        {{"L", "Labour"}, {"M", "Materials"}, {"O", "Outwork"}}};
    for (const auto& [type, title] : kTypes) {
      Local("LOC:WorkingTitle").Set(Value(Upper(Translated(title))));
      bool headed = false;
      for (const auto& row : rows) {
        dict::QTW = row;
        if (Clip(dict::QTW.Type.view()) != type) continue;
        if (!headed) PrintBand(kWorkingHeader);
        headed = true;
        PrintBand(kWorkingDetail);
      }
    }
    w.Clear();
  }

  static std::string Translated(std::string_view text) { return ModuleTranslator().TranslateString(text); }

  std::uint8_t summary_only_;
  std::map<std::int32_t, std::string> estimates_;  // id: the number printed
  CString<10001> tab_text_;
  CString<2001> tab_prompts_;
};

}  // namespace print_analyses

void PrintAnalyses(std::uint8_t summary_only) {
  print_analyses::Analyses frame(summary_only);
  frame.Run();
}

namespace print_analyses {
const ListingRows kRows{&AnalysesSpec};
const Registration kRegistration = Exported<&PrintAnalyses>("PrintAnalyses");
}  // namespace print_analyses

}  // namespace tv::lib
