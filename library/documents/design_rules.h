#pragma once
// Which design a document prints with, as data: per family of documents an
// ordered list of rules, each naming where a design number comes from
// (dispatch::DesignFrom) and what the document must be for the rule to
// apply. A kind's ChooseDocumentDesign reads the facts of the document in
// its buffers and takes the design of the first rule that applies and names
// one; a family adds its rows here rather than a chain of ifs of its own.
#include <cstdint>
#include <span>
#include <string_view>

#include "library/framework/output_request.h"
#include "library/output/quote_dispatch.h"

namespace tv::lib {

// Whether a rule asks for the owner's layout set.
enum class LayoutSetIs { Any, Present, Absent };

struct DesignRule {
  std::string_view rules{};           // the family's list: "summary quotes", "supplier requests" ...
  std::string_view quote_type{};      // the estimate's QTE:QuoteType, upper case; "": any
  std::string_view client_style{};    // CLI:QuoteStyle, upper case; "": any
  std::string_view job_type_style{};  // TYP:QuoteStyle, upper case; "": any
  LayoutSetIs layout_set = LayoutSetIs::Any;
  dispatch::DesignFrom from = dispatch::DesignFrom::SavedLayout;
};

// What a rule tests, as the document's buffers hold it (any case, blanks
// trimmed when compared).
struct DesignFacts {
  std::string_view quote_type;
  std::string_view client_style;
  std::string_view job_type_style;
  bool layout_set = false;  // the owner has a layout set (the LAYOUTSET buffer holds it)
};

std::span<const DesignRule> DesignRules();

// The rule of `rules` that decides the document: the first that applies and
// whose source names a design (DesignOf, from the buffers and the group);
// null when none does.
const DesignRule* DecidingRule(std::string_view rules, const DesignFacts& facts, const OutputRequest& group);

// The design the rules give the document; 0 when none names one.
std::int32_t RuleDesign(std::string_view rules, const DesignFacts& facts, const OutputRequest& group);

}  // namespace tv::lib
