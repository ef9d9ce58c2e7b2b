#pragma once
// The fields the documents' code reads of the records a document reads
// besides its own (its lines, client, contact, supplier, jobs, materials,
// notes, outwork, layers, items, delivery points and sections): the frame's
// steps, the kinds' and the helpers they call (fetches, mail, stamps, tasks,
// the customer-relations link). A kind that reads its members narrowed
// (DocumentFrame::MemberReads) reads each of those files with these fields,
// its keys' and those its loaded designs print, not whole. Every label is
// held to the dictionary as the library loads.
#include <span>
#include <string_view>

namespace tv::lib {

std::span<const std::string_view> DocumentMemberReads();

}  // namespace tv::lib
