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

// The same with a job's estimate by its key alone, for a kind whose code reads
// no field of the estimate (its designs may print some): job tickets, and
// purchase orders for their lines' estimates.
std::span<const std::string_view> DocumentMemberReadsWithEstimateKey();

}  // namespace tv::lib
