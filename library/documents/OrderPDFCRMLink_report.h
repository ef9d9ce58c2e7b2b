#pragma once
// Customer-relations links: after a job's or an estimate's PDF was written,
// the document is attached to the record's activity (its document path is
// set and a link row is added). An activity that already names a document is
// left alone, so the first document made for it stays its document.
//
// Only a path that names an existing file, and that fits the link and the
// activity, is linked; any other is not, and the error manager says why.
#include <cstdint>
#include <string>
#include <string_view>

namespace tv::lib {

// The PDF paths the document procedures write: the documents folder, then
// "orders" or "quotes", then the number as plain digits (the estimate's
// revision after it) and ".pdf".
std::string OrderDocumentPath(std::string_view documents_folder, std::int32_t number);
std::string QuoteDocumentPath(std::string_view documents_folder, std::int32_t number,
                              std::string_view revision);

// Links `path` to an activity; answers true when a link row was added.
bool LinkActivityDocument(std::int32_t activity, const std::string& path, std::string_view procedure);

// The job in the ORDERS buffer, the estimate in the QUOTES buffer (once for
// each of its two activities). Answer the links added; called from the host,
// a run that added one completes (response 1), one that added none does not (2).
int OrderPDFCRMLink();
int QuotePDFCRMLink();

}  // namespace tv::lib
