// The design rules of the document families.
#include "library/documents/design_rules.h"

#include <array>
#include <string>

#include "platform/core/strfun.h"

namespace tv::lib {

namespace {

using dispatch::DesignFrom;

// Within a family, the first rule that applies and names a design wins. A
// document whose rules name nothing goes back to the run's saved design
// (SAVEDLAYOUT), never to the one an earlier document of the run left
// loaded: that one was its own owner's choice.
constexpr std::array kRules = {
    // A summary quotation to the client: an estimate asked of the client as
    // a request for quotation takes the set's design for those; a client
    // quoting by job type takes a summary job type's own design; a client
    // quoting in summary takes the set's summary design.
    DesignRule{.rules = "summary quotes", .quote_type = "RFQ", .from = DesignFrom::LayoutRfq},
    DesignRule{.rules = "summary quotes",
               .client_style = "JOBTYPE",
               .job_type_style = "SUMMARY",
               .from = DesignFrom::JobType},
    DesignRule{.rules = "summary quotes", .client_style = "SUMMARY", .from = DesignFrom::LayoutSummary},
    DesignRule{.rules = "summary quotes", .from = DesignFrom::SavedLayout},
    // A summary quotation sent to a supplier as a request for quotation:
    // the supplier's set's design for those.
    DesignRule{.rules = "supplier requests", .from = DesignFrom::LayoutSupplier},
    DesignRule{.rules = "supplier requests", .from = DesignFrom::SavedLayout},
    // A proposal whose client has a layout set: the set's proposal design,
    // else the default layout (the kind makes that the saved design first,
    // for a set's design that is gone). Without a set: the saved design.
    DesignRule{.rules = "proposals", .layout_set = LayoutSetIs::Present, .from = DesignFrom::LayoutProposal},
    DesignRule{.rules = "proposals", .layout_set = LayoutSetIs::Present, .from = DesignFrom::DefaultLayout},
    DesignRule{.rules = "proposals", .from = DesignFrom::SavedLayout},
};

bool Matches(std::string_view wanted, std::string_view fact) {
  return wanted.empty() || wanted == Upper(Trim(fact));
}

}  // namespace

std::span<const DesignRule> DesignRules() { return kRules; }

const DesignRule* DecidingRule(std::string_view rules, const DesignFacts& facts, const OutputRequest& group) {
  for (const DesignRule& r : kRules) {
    if (r.rules != rules) continue;
    if (!Matches(r.quote_type, facts.quote_type) || !Matches(r.client_style, facts.client_style) ||
        !Matches(r.job_type_style, facts.job_type_style))
      continue;
    if (r.layout_set == LayoutSetIs::Present && !facts.layout_set) continue;
    if (r.layout_set == LayoutSetIs::Absent && facts.layout_set) continue;
    if (dispatch::DesignOf(r.from, group) != 0) return &r;
  }
  return nullptr;
}

std::int32_t RuleDesign(std::string_view rules, const DesignFacts& facts, const OutputRequest& group) {
  const DesignRule* r = DecidingRule(rules, facts, group);
  return r ? dispatch::DesignOf(r->from, group) : 0;
}

}  // namespace tv::lib
