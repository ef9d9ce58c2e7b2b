#pragma once
// The quotation dispatcher's choices, as data: which letter (detailed or
// summary) and which design a quote gets by its client's and its job type's
// quote style, and which procedure outputs it.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "library/framework/output_request.h"

namespace tv::lib::dispatch {

inline constexpr std::string_view kDetailedType = "Detailed quotes";
inline constexpr std::string_view kSummaryType = "Estimates";

enum class QuoteKind { Detailed, Summary };
// Where a design number comes from: the job type's quote design, the layout
// set's summary or detailed quote design, its design for estimates of type
// "RFQ", its design for requests to a supplier and its proposal design, or
// the group's defaults and the run's saved design.
enum class DesignFrom {
  JobType,
  LayoutSummary,
  LayoutDetailed,
  OtherLayout,
  DefaultLayout,
  LayoutRfq,
  LayoutSupplier,
  SavedLayout,
  LayoutProposal,
};

struct QuoteStyleRow {
  std::string_view client_style;    // upper case; "*": any other
  std::string_view job_type_style;  // upper case; "*": any other; "": not asked
  std::string_view report_type;
  DesignFrom first;
  DesignFrom second;
  QuoteKind kind;
};

extern const std::array<QuoteStyleRow, 4> kQuoteStyles;

// The row for a client's and a job type's style (any case, blanks trimmed).
const QuoteStyleRow& QuoteStyle(std::string_view client_style, std::string_view job_type_style);
// A design number from the buffers (job type, layout set) or the group.
std::int32_t DesignOf(DesignFrom from, const OutputRequest& group);
// "PDFDetailedQuotes", "PrintSummaryQuotes" ...
std::string_view ProcedureFor(QuoteKind kind, bool printed);
// PDFQuotes' defaults: DEFAULTLAYOUT of "Estimates" and OTHERLAYOUT of
// "Detailed quotes", each kept when it names a design, else the local INI
// file's remembered design, else the type's standard design; a missing
// report type leaves the caller's number.
void SettleDefaultDesigns(OutputRequest& group);

class Dispatcher;
struct DispatchKind;
// The quotes' dispatcher: the batch with the quote's own record step.
std::unique_ptr<Dispatcher> MakeQuoteDispatcher(const DispatchKind& kind, std::vector<std::string> args);

}  // namespace tv::lib::dispatch
