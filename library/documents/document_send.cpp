// The document frame's sending: the hardcopy or preview, the confirmation
// after a cancelled preview, and each document's mail or printed attachments.
#include "library/documents/document_send.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <limits>
#include <system_error>
#include <unordered_map>
#include <unordered_set>

#include "library/documents/document_fields.h"
#include "library/documents/document_frame.h"
#include "library/framework/SwitchLayout_report.h"
#include "library/framework/batch_transaction.h"
#include "library/framework/filter_ids.h"
#include "library/framework/lifecycle.h"
#include "library/framework/record_filters.h"
#include "library/framework/tab_spec.h"
#include "library/framework/tag_sets.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/globals.h"
#include "modules/dictionary/mail.h"
#include "modules/dictionary/registry.h"
#include "modules/dictionary/tags.h"
#include "platform/core/datetime.h"
#include "platform/core/strfun.h"
#include "platform/data/database.h"
#include "platform/data/row_cache.h"
#include "platform/data/view.h"
#include "platform/designer/runtime.h"
#include "platform/os/kept_files.h"
#include "platform/os/os.h"
#include "platform/previewer/previewer.h"
#include "platform/ui/codes.h"
#include "platform/ui/session.h"

namespace tv::lib {

namespace dict = tv::dictionary;

namespace document_send {

inline constexpr std::string_view kHardcopyQuestion = "Do you want to print a hardcopy of this report?";
inline constexpr std::string_view kHardcopyCaption = "Print hardcopy";
inline constexpr std::string_view kSendQuestion =
    "WARNING: Print preview was cancelled, do you want to continue sending anyway?";
inline constexpr std::string_view kSendCaption = "Confirm send?";

}  // namespace document_send

void DocumentFrame::Preview(bool show) {
  if (!show) {
    dict::GlobalResponse = classlib::response::Completed;
    Window().Response = classlib::response::Completed;
    return;
  }
  wmf::PageList queue = Window().PreviewQueue;  // the previewer's own list of the pages
  ShowPages(queue);
}

void DocumentFrame::Send(DocumentSending& sending) {
  DocumentSending::Steps steps;
  steps.fetch = [this](std::int32_t id) {
    if (!FetchDocument(id)) return false;
    FetchRelated();
    return true;
  };
  steps.fetch_to_print = [this](std::int32_t id) {
    if (!FetchToPrint(id)) return false;
    FetchRelated();
    return true;
  };
  steps.attachments = [this](DocumentMail& mail) { DocumentAttachments(mail); };
  steps.prints_attachments = PrintsAttachments();
  steps.printed_attachments = [this](DocumentMail& mail) { PrintDocumentAttachments(mail); };
  sending.Send(rows_, mail_, steps);
}

bool DocumentSending::ShowsPages(const std::vector<DocumentRow>& rows) const {
  const bool decide_by_method = doc_.twin_row.twin == DocumentTwin::Printed;
  const std::string method = rows.empty() ? std::string() : rows.back().method;
  if (doc_.twin_row.always_previews || (decide_by_method && method == "PRINT")) return true;
  if ((decide_by_method && method != "PDF") || request_.HARDCOPY != 1) return false;
  ui::Session::Current().Beep("Question");
  return ui::Message(document_send::kHardcopyQuestion, document_send::kHardcopyCaption, ui::icon::Question,
                     ui::button::Yes | ui::button::No, ui::button::Yes) == ui::button::Yes;
}

void DocumentSending::Confirm(std::vector<DocumentRow>& rows) const {
  bool any_send = false;
  for (const auto& row : rows)
    any_send |= doc_.twin_row.sends_document && (row.method == "EMAIL" || row.method == "FAX");
  if (!any_send || dict::GlobalResponse == classlib::response::Completed) return;
  ui::Session::Current().Beep("Question");
  const int answer = ui::Message(document_send::kSendQuestion, document_send::kSendCaption,
                                 ui::icon::Question, ui::button::Yes | ui::button::No, ui::button::No);
  if (answer == ui::button::Yes) return;
  for (auto& row : rows)
    if (row.method == "EMAIL" || row.method == "FAX") row.declined = true;
}

void DocumentSending::Send(std::vector<DocumentRow>& rows, const DocumentMail& mail, const Steps& steps) {
  mail_ = mail;
  const bool printed = doc_.twin_row.twin == DocumentTwin::Printed;
  const auto mailed = [](const DocumentRow& row) { return row.method == "EMAIL" || row.method == "FAX"; };
  // The documents' attachments go to the printer with them, never without
  // them: after a completed preview, for the documents the printer got (a
  // kind that always previews prints them whatever the method).
  if (printed && dict::GlobalResponse == classlib::response::Completed && steps.prints_attachments)
    for (auto& row : rows) {
      if (row.declined || !(doc_.twin_row.always_previews || (row.method != "PDF" && !mailed(row)))) continue;
      if (!steps.fetch_to_print(row.record_id)) continue;
      mail_.request = request_;
      steps.printed_attachments(mail_);
    }
  if (!doc_.twin_row.sends_document) return;
  // With one mail for the run (a printed-only kind's), the documents' files gather in the queue and
  // go out with the first document's message once all are in: a later
  // document needs no message of its own.
  DocumentRow* run_mail = nullptr;
  std::vector<DocumentRow*> in_run_mail;  // the documents the run's one mail carries
  const auto went_out = [](const dict::MailOutcome& outcome) {
    return outcome.status == dict::MailStatus::Written || outcome.status == dict::MailStatus::Sent
               ? DocumentRow::Mail::WentOut
               : DocumentRow::Mail::NotSent;
  };
  for (auto& row : rows) {
    if (row.declined || !mailed(row)) continue;
    // Not sent until its message is written or sent.
    row.mail = DocumentRow::Mail::NotSent;
    const bool joins_run_mail = doc_.kind_row.printed_only && run_mail;
    if (!row.written || (!joins_run_mail && (!row.send || !row.buffer)))
      continue;  // a failed row sends nothing
    if (!run_mail) dict::GLO::ATTACHMENTQ.Free();
    const auto queue = [](std::string_view name, std::string_view path) {
      dict::GLO::ATTACHMENTQ.buffer = dict::AttachmentRow{};
      dict::GLO::ATTACHMENTQ.buffer.FileName = name;
      dict::GLO::ATTACHMENTQ.buffer.FullPath = path;
      dict::GLO::ATTACHMENTQ.Add();
    };
    const auto queue_extras = [&] {
      for (const auto& [name, path] : row.extra_attachments) queue(name, path);
    };
    if (doc_.kind_row.extras_before_pdf) queue_extras();
    const bool pdf_queued =
        !doc_.kind_row.pdf_mailed_on_request || row.method == "FAX" || request_.INCLUDEDOC == 1;
    if (pdf_queued) queue(row.file_name, row.path);
    if (!doc_.kind_row.extras_before_pdf) queue_extras();
    if (!steps.fetch(row.record_id)) continue;
    mail_.request = request_;
    mail_.method = row.method;
    const OwnAttachments own = doc_.kind_row.own_attachments;
    if (own == OwnAttachments::Always || (own == OwnAttachments::UnlessNone && request_.ATTACHMENTS != 0) ||
        request_.ATTACHMENTS == 1)
      steps.attachments(mail_);
    if (!os::IsRegularFileAsNamed(row.path)) continue;
    if (joins_run_mail) {
      in_run_mail.push_back(&row);
      continue;
    }
    // A message without the document's PDF (an acknowledgement mailed on
    // request) is still titled by the document, never by another attachment.
    if (Clip(row.send->SUBJECT.view()).empty()) row.send->SUBJECT = dict::GETFILEPART(row.file_name, 4);
    // Without a template or a text of its own the message is still one a
    // reader accepts: the document's kind and number as its subject, and a
    // line saying what it carries.
    if (Clip(row.send->TEMPLATE.view()).empty() && Clip(row.send->MESSAGETEXT.view()).empty() &&
        !doc_.pdf_subject.empty()) {
      const std::string named =
          std::string(doc_.pdf_subject) + " " + std::string(Clip(row.send->SUBJECT.view()));
      row.send->SUBJECT = named;
      row.send->MESSAGETEXT = named + (pdf_queued ? " is attached." : ".") + "\r\n";
    }
    if (doc_.kind_row.printed_only) {
      run_mail = &row;
      in_run_mail.push_back(&row);
      continue;
    }
    row.mail = went_out(dict::EMAILDIALOG(*row.send, *row.buffer));
  }
  if (!run_mail) return;
  // The kind's standing files come with every document: the run's one mail
  // carries each file once.
  std::vector<dict::AttachmentRow> files;
  std::unordered_set<std::string> seen;
  for (const auto& a : dict::GLO::ATTACHMENTQ)
    if (seen.insert(std::string(Clip(a.FullPath.view()))).second) files.push_back(a);
  dict::GLO::ATTACHMENTQ.Free();
  for (const auto& a : files) {
    dict::GLO::ATTACHMENTQ.buffer = a;
    dict::GLO::ATTACHMENTQ.Add();
  }
  const DocumentRow::Mail outcome = went_out(dict::EMAILDIALOG(*run_mail->send, *run_mail->buffer));
  for (DocumentRow* row : in_run_mail) row->mail = outcome;
}

}  // namespace tv::lib
