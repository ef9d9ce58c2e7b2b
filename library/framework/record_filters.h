#pragma once
// Filter texts the frame builds from values at run time. Values go in as
// literals (texts quoted with their quotes doubled, numbers as plain digits),
// never pasted, so no value can change the structure of a filter. The prefix
// and field names come from the procedures' own code and are checked to be
// labels before they are used.
#include <cstdint>
#include <string>
#include <string_view>

namespace tv::lib {

// The company filter of a record process over company data: empty (no
// restriction) unless the system is multi-site (`multi_site` is 1) and a
// company is current; then "NOT P:CompanyNo OR P:CompanyNo = 'n'" with the
// walked file's prefix P. A record of company 0 so belongs to every company.
// Throws std::invalid_argument for a prefix that is not a label prefix.
std::string CompanyFilter(std::string_view prefix, std::int64_t multi_site, std::int64_t company_no);

// "2 TagRange": a user's rows of one disk tag set ("TF_:Usr=17 AND TF_:Tbl=4").
std::string TagRangeFilter(std::int32_t tag_user, std::int32_t tag_set);
// "5 TagOrphan": the tagged file's id field against the row's pointer
// ("ORD:OrderID=TF_:Ptr"); a row whose record is gone is dropped. Throws
// std::invalid_argument when the field is not a label.
std::string TagOrphanFilter(std::string_view id_field);

// True for a label such as "LBR:CompanyNo" or "SSEC::USER"-style prefixes'
// fields: letters, digits and underscores, with colons only between parts.
bool IsLabel(std::string_view label);

}  // namespace tv::lib
