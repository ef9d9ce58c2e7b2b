// The stock batch report: one line per tagged stock line in the order of
// their ids, with quantities, the balance after each, rate and value, the
// batch's totals and two signature lines. The window shows the batch header
// its caller made current and waits for "&Print".
#include "library/listings/stock/PrintStockBatchReport_report.h"

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "library/framework/exports.h"
#include "library/framework/lifecycle.h"
#include "library/framework/tag_sets.h"
#include "library/listings/enquiry_defaults.h"
#include "library/listings/listing_frame.h"
#include "library/listings/listing_rows.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/globals.h"
#include "platform/classlib/file_manager.h"
#include "platform/core/datetime.h"
#include "platform/core/picture.h"
#include "platform/core/strfun.h"
#include "platform/ini/translator.h"
#include "platform/ui/window.h"

namespace tv::lib {

std::string StockBatchTitle(std::string_view kind) {
  const std::string_view k = Clip(kind);
  if (k == "SI") return "Stock-issue batch report";
  if (k == "SR") return "Stock-receipt batch report";
  if (k == "SJ") return "Stock-journal batch report";
  return {};
}

namespace print_stock_batch_report {

namespace dict = tv::dictionary;

enum Feq : int { kStart = 30 };

// The record step's batch header and its reference, the line's item, its
// sub-reference, type and balance.
const DeclaredReads kReads{"PrintStockBatchReport",
                           {"STH:StockHeaderID", "STH:Reference", "STA:MaterialID", "STA:Subref", "STA:Type",
                            "STA:SubType", "STA:BalanceQty"}};

ListingSpec BatchSpec() {
  ListingSpec l;
  FrameSpec& s = l.frame =
      EnquiryDefaults("PrintStockBatchReport", "TAGFILE_", "", "Stock_batch", {18, 0, 0, 128, 128, 114});
  s.sort_key = "PtrKey";
  // The stock activity report's document information.
  s.output.pdf_subject = "PrintStockActivity";
  s.output.pdf_keywords = "PrintStockActivity";
  // Only tag rows whose stock line exists, with its batch header and item.
  s.view.joins = {InnerJoin("STOCKACTIVITY", "StockActivityIDKey", {"TF_:Ptr"}),
                  ViewJoin{"STOCKHEADER", "StockHeaderIDKey", {"STA:StockHeaderID"}}.On(1),
                  ViewJoin{"MATERIAL", "MaterialIDKey", {"STA:MaterialID"}}.On(1)};
  CriteriaSpec c;
  c.start_button = kStart;
  c.total_band = 50;
  l.criteria = std::move(c);
  l.relate_files = {"LISTOPTIONS", "TAGFILE_", "USERALIAS"};
  l.use_files = {"DEFAULTS", "STOCKACTIVITY", "STOCKHEADER", "MATERIAL", "SUPPLIER", "ORDERS"};
  using V = ListingVariable;
  l.variables = {V::Text("LOC:ReportTitle", 101, "Stock Batch Report"), V::Text("LOC:TypeText", 11),
                 V::Text("LOC:BalanceText", 21)};
  // The caller's selection becomes the user's disk rows of set 72, which the
  // view walks; the caller keeps its in-memory set.
  l.tagged_selection = TaggedSelection{.release = false};
  l.frame.record_reads = kReads.Labels();
  return l;
}

class BatchReport final : public ListingFrame {
 public:
  explicit BatchReport(std::string_view kind) : ListingFrame(BatchSpec(), {}), kind_(kind) {}

 protected:
  void CriteriaReady() override {
    ListingFrame::CriteriaReady();
    const std::string title = StockBatchTitle(kind_);
    if (title.empty()) return;
    const std::string translated = ModuleTranslator().TranslateString(title);
    Local("LOC:ReportTitle").Set(Value(translated));
    if (ProgressWindow()) ProgressWindow()->SetCaption(translated);
  }

  void RecordStep() override {
    headers_.emplace(static_cast<std::int32_t>(dict::STH.StockHeaderID),
                     std::to_string(+dict::STH.Reference));
    items_.insert(static_cast<std::int32_t>(dict::STA.MaterialID));
    // Without the item-reference switch the column shows the sub-reference.
    if (dict::DEF.ItemRefSwitch == 0)
      dict::STA.ItemRef = std::string(Clip(dict::STA.Subref.view())).substr(0, 25);
    Local("LOC:TypeText")
        .Set(Value(std::string(Clip(dict::STA.Type.view())) + "/" +
                   std::string(Clip(dict::STA.SubType.view()))));
    // A balance belongs to one item: the batch shows the last line's only
    // while every line is of that item.
    Local("LOC:BalanceText")
        .Set(Value(items_.size() == 1
                       ? std::string(Trim(Format(Value(Decimal(dict::STA.BalanceQty)), "@n-13.2")))
                       : std::string()));
  }

  void OutputCompleted() override {
    headers_.erase(0);
    if (headers_.empty()) return;
    // Each header once, read afresh: only its four stamp fields change,
    // whatever another user wrote to it meanwhile.
    WriteTogether({"STOCKHEADER"}, [this]() -> std::string {
      auto& fm = dict::Access::STOCKHEADER;
      const std::string by = std::string(Clip(dict::GLO::NONTHREADED.LoginUser.view())).substr(0, 3);
      static constexpr std::string_view kStamp[] = {"STH:Printed", "STH:PrintedDate", "STH:PrintedTime",
                                                    "STH:PrintedBy"};
      for (const auto& [id, reference] : headers_) {
        dict::STH.StockHeaderID = id;
        if (fm.TryFetch(dict::STH_StockHeaderIDKey) != 0) {
          if (fm.LastFailed())
            return "batch header " + reference + " could not be read to be stamped: " + fm.LastErrorText();
          continue;  // gone meanwhile: nothing to stamp
        }
        dict::STH.Printed = 1;
        dict::STH.PrintedDate = Today();
        dict::STH.PrintedTime = Clock();
        dict::STH.PrintedBy = by;
        if (fm.TryUpdateFields(kStamp) != 0)
          return "batch header " + std::to_string(+dict::STH.Reference) +
                 " could not be stamped: " + classlib::ErrorMessage();
      }
      return {};
    });
  }

 private:
  std::string kind_;
  std::map<std::int32_t, std::string> headers_;  // id: the reference printed
  std::set<std::int32_t> items_;
};

}  // namespace print_stock_batch_report

void PrintStockBatchReport(std::string_view kind) {
  print_stock_batch_report::BatchReport frame(kind);
  frame.Run();
}

namespace print_stock_batch_report {
const ListingRows kRows{&BatchSpec};
const Registration kRegistration = Exported<&PrintStockBatchReport>("PrintStockBatchReport");
}  // namespace print_stock_batch_report

}  // namespace tv::lib
