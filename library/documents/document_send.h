#pragma once
// One part of the document frame: the run's sending.
#include <cstdint>
#include <functional>
#include <vector>

#include "library/documents/document_mail.h"
#include "library/framework/output_request.h"

namespace tv::lib {

struct DocumentSpec;
struct DocumentRow;

// The run's sending (document_send.cpp): whether its pages are shown, the
// confirmation after a preview that did not complete, and each document's
// printed attachments and mail.
class DocumentSending {
 public:
  // What the sending asks of the kind.
  struct Steps {
    // The document by id into its buffer again, with its related records:
    // whole for its mail, as for its pages for its printed attachments.
    std::function<bool(std::int32_t)> fetch;
    std::function<bool(std::int32_t)> fetch_to_print;
    // The files a document's mail carries besides its PDF.
    std::function<void(DocumentMail&)> attachments;
    // Whether a printed run prints each document's attachments with it,
    // and those files.
    bool prints_attachments = true;
    std::function<void(DocumentMail&)> printed_attachments;
  };
  // The sending of a run of `doc` by `request`.
  DocumentSending(const DocumentSpec& doc, const OutputRequest& request) : doc_(doc), request_(request) {}
  // Whether the run's pages are shown: the PDF twin offers a hardcopy when
  // the request asks for one; the printed twin previews "PRINT" always,
  // "PDF" on a hardcopy and nothing else, unless its kind previews whatever
  // the method.
  bool ShowsPages(const std::vector<DocumentRow>& rows) const;
  // After a preview that did not complete: whether the documents are still
  // to be sent; declined ones are marked and keep the file they had.
  void Confirm(std::vector<DocumentRow>& rows) const;
  // Each document's printed attachments (after a completed preview), then
  // its mail or fax, from the run's `mail`.
  void Send(std::vector<DocumentRow>& rows, const DocumentMail& mail, const Steps& steps);

 private:
  const DocumentSpec& doc_;
  const OutputRequest& request_;
  // The run's mail, on which each document's attachments are gathered.
  DocumentMail mail_;
};

}  // namespace tv::lib
