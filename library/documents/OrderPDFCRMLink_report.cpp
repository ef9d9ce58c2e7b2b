/*
 * Builds the path where a job's or an estimate's PDF lies and ties that file to the activity named
 * in the record. Each entry procedure opens the files it needs, takes the number and activity from
 * the ORDERS or QUOTES buffer, hands them to one shared routine and closes the files in reverse
 * order. That routine writes the activity first and the link row second, both with the same path.
 * The wrappers at the end turn the count of links into the global response.
 */
#include "library/documents/OrderPDFCRMLink_report.h"

#include <filesystem>

#include "library/framework/exports.h"
#include "library/framework/lifecycle.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/globals.h"
#include "platform/classlib/error_class.h"
#include "platform/core/strfun.h"
#include "platform/os/os.h"

namespace tv::lib {

namespace dict = tv::dictionary;

namespace order_pdf_crm_link {

constexpr std::size_t kLinkPathMax = 512;

std::string Digits(std::int32_t number) { return std::to_string(number); }

void Say(std::string_view procedure, const std::string& text) {
  // Without an error manager the text is dropped; the caller still learns of the refusal from the
  // routine's answer.
  if (ErrorClass* errors = LibraryErrors())
    errors->Throw(level::Notify, std::string(procedure) + ": " + text);
}

}  // namespace order_pdf_crm_link

std::string OrderDocumentPath(std::string_view folder, std::int32_t number) {
  return os::JoinPath(os::JoinPath(os::NormalizePath(folder), "orders"),
                      order_pdf_crm_link::Digits(number) + ".pdf");
}

// Number 1042 with the revision "B  " gives 1042B.pdf: the revision's trailing blanks are clipped
// so that they stay out of the file name.
std::string QuoteDocumentPath(std::string_view folder, std::int32_t number, std::string_view revision) {
  return os::JoinPath(os::JoinPath(os::NormalizePath(folder), "quotes"),
                      order_pdf_crm_link::Digits(number) + std::string(Clip(revision)) + ".pdf");
}

bool LinkActivityDocument(std::int32_t activity, const std::string& path, std::string_view procedure) {
  if (activity == 0) return false;
  dict::Access::ACTIVITY.Clear();
  dict::ACT.ActivityID = activity;
  if (dict::Access::ACTIVITY.TryFetch(dict::ACT_ActivityIDKey) != 0) return false;
  if (!Trim(dict::ACT.Document.view()).empty()) return false;
  std::error_code ec;
  // With the error code passed, a path that cannot be examined counts as no file instead of
  // throwing.
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
    order_pdf_crm_link::Say(procedure, "no document to link: " + path);
    return false;
  }
  // A path of 512 characters passes the first test and one of 513 does not; the second test keeps
  // a byte free in the activity's field.
  if (path.size() > order_pdf_crm_link::kLinkPathMax || path.size() >= sizeof(dict::ACT.Document.bytes)) {
    order_pdf_crm_link::Say(procedure, "the document's path is too long to link: " + path);
    return false;
  }
  dict::ACT.Document = path;
  if (dict::Access::ACTIVITY.TryUpdate() != 0) return false;
  dict::Access::CRMLINKS.Clear();
  if (dict::Access::CRMLINKS.PrimeAutoInc() != 0) return false;
  dict::CRML.ActivityID = activity;
  dict::CRML.Document = path;
  if (dict::Access::CRMLINKS.TryInsert() != 0) {
    // Gives up the number primed for the row that was not inserted.
    dict::Access::CRMLINKS.CancelAutoInc();
    return false;
  }
  return true;
}

int OrderPDFCRMLink() {
  dict::Relate::ACTIVITY.Open();
  dict::Relate::CRMLINKS.Open();
  dict::Relate::SYCONF.Open();
  dict::Relate::ORDERS.Open();
  const int linked = LinkActivityDocument(
      dict::ORD.ActivityID, OrderDocumentPath(dict::INI.DocumentsFolder.view(), dict::ORD.Number),
      "OrderPDFCRMLink");
  dict::Relate::ORDERS.Close();
  dict::Relate::SYCONF.Close();
  dict::Relate::CRMLINKS.Close();
  dict::Relate::ACTIVITY.Close();
  return linked;
}

int QuotePDFCRMLink() {
  dict::Relate::QUOTES.Open();
  dict::Relate::ACTIVITY.Open();
  dict::Relate::CRMLINKS.Open();
  dict::Relate::SYCONF.Open();
  const std::string path =
      QuoteDocumentPath(dict::INI.DocumentsFolder.view(), dict::QTE.Number, dict::QTE.Revision.view());
  int linked = LinkActivityDocument(dict::QTE.ActivityID, path, "QuotePDFCRMLink");
  // Both fields may name the same activity: once the first call has linked it, the second finds
  // its document set and adds nothing, so the count stays 1.
  linked += LinkActivityDocument(dict::QTE.ActivityID2, path, "QuotePDFCRMLink");
  dict::Relate::SYCONF.Close();
  dict::Relate::CRMLINKS.Close();
  dict::Relate::ACTIVITY.Close();
  dict::Relate::QUOTES.Close();
  return linked;
}

namespace order_pdf_crm_link {
// The caller reads the outcome from the global response: 1 when a link was made.
void OrderLink() { dict::GlobalResponse = OrderPDFCRMLink() > 0 ? 1 : 2; }
void QuoteLink() { dict::GlobalResponse = QuotePDFCRMLink() > 0 ? 1 : 2; }

const Registration kOrderLink = Exported<&OrderLink>("OrderPDFCRMLink");
const Registration kQuoteLink = Exported<&QuoteLink>("QuotePDFCRMLink");
}  // namespace order_pdf_crm_link

}  // namespace tv::lib
