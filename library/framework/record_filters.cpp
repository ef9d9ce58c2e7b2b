/*
 * Builds filter texts as strings: field names handed in must pass IsLabel or the call throws, and
 * numbers are written as literals.
 */
#include "library/framework/record_filters.h"

#include <stdexcept>

#include "platform/core/strfun.h"
#include "platform/expr/quote.h"

namespace tv::lib {
namespace {

bool IsNamePart(std::string_view s) {
  if (s.empty()) return false;
  for (char c : s) {
    bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace

bool IsLabel(std::string_view label) {
  // Parts separated by ":" or "::" (SSEC::USER's SUser_:Signature has one).
  if (label.empty()) return false;
  std::size_t start = 0;
  while (true) {
    // An empty part fails the check, which rejects a leading or trailing colon and three in a row:
    // in "A:::B" two are skipped and the third leaves nothing before it.
    auto colon = label.find(':', start);
    if (!IsNamePart(label.substr(start, colon == std::string_view::npos ? label.npos : colon - start)))
      return false;
    if (colon == std::string_view::npos) return true;
    start = colon + 1;
    if (start < label.size() && label[start] == ':') ++start;
  }
}

std::string CompanyFilter(std::string_view prefix, std::int64_t multi_site, std::int64_t company_no) {
  // Checked before the early return, so a wrong prefix throws on a single-site system too.
  if (!IsLabel(prefix) || prefix.find(':') != std::string_view::npos)
    throw std::invalid_argument("not a file prefix: " + std::string(prefix));
  if (multi_site != 1 || company_no == 0) return {};
  // For prefix CLI and company 7 the result is NOT CLI:CompanyNo OR CLI:CompanyNo = '7'.
  std::string field = std::string(prefix) + ":CompanyNo";
  // The company number goes in as a quoted literal of its digits: the record
  // side compares as a number against a digit text.
  return "NOT " + field + " OR " + field + " = " + expr::QuoteText(std::to_string(company_no));
}

std::string TagRangeFilter(std::int32_t tag_user, std::int32_t tag_set) {
  return "TF_:Usr=" + expr::Literal(Value(std::int64_t{tag_user})) +
         " AND TF_:Tbl=" + expr::Literal(Value(std::int64_t{tag_set}));
}

std::string TagOrphanFilter(std::string_view id_field) {
  // A bare name such as OrderID passes IsLabel, so the colon is required separately.
  if (!IsLabel(id_field) || id_field.find(':') == std::string_view::npos)
    throw std::invalid_argument("not a field label: " + std::string(id_field));
  return std::string(id_field) + "=TF_:Ptr";
}
}  // namespace tv::lib
