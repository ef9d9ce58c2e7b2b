/*
 * Gives job documents what they share on top of the document frame: the records around a job, its
 * tab texts and imposition picture, and the e-mail a run makes. The fetches key on the job in the
 * ORD buffer, so that job has to be loaded before them. Two switches kept from construction decide
 * whether PDFs are requested and which output method is used. A flag cleared at the first mail
 * attempt keeps later jobs from preparing the message again.
 */
#include "library/documents/job_paperwork.h"

#include <filesystem>

#include "library/documents/document_records.h"
#include "library/framework/lifecycle.h"
#include "library/framework/record_fetches.h"
#include "modules/dictionary/dictionary.h"
#include "modules/dictionary/gen/records.h"
#include "modules/dictionary/globals.h"
#include "platform/core/strfun.h"
#include "platform/ini/translator.h"
#include "platform/os/os.h"

namespace tv::lib {

namespace dict = tv::dictionary;

// Number 1204 and section 2 under folder "F" give orders/1204_imposition_2.jpg inside F; the name
// is only built here, not checked on disk.
std::string ImpositionPath(std::string_view attachments_folder, std::int64_t number, std::int64_t section) {
  return os::JoinPath(os::JoinPath(Clip(attachments_folder), "orders"),
                      std::to_string(number) + "_imposition_" + std::to_string(section) + ".jpg");
}

JobPaperwork::JobPaperwork(DocumentSpec spec, const OutputRequest& request, Switches switches)
    : DocumentFrame(std::move(spec), request), switches_(switches) {}

// Each lookup that finds nothing leaves its buffer cleared, so a job without a project, texts or
// company does not print those of the job before.
void JobPaperwork::FetchJobRecords() {
  const auto& o = dict::ORD;
  FetchJobParties();
  FetchOrClear(dict::Access::PROJECTS, "PRJ:ProjectID", o.ProjectID, dict::PRJ_ProjectIDKey);
  dict::Access::SPECTEXT.Clear();
  dict::SPTXT.OrderID = o.OrderID;
  if (dict::Access::SPECTEXT.TryFetch(dict::SPTXT_OrderIDKey) != tv::level::Benign)
    dict::Access::SPECTEXT.Clear();
  dict::Access::COMPANY.Clear();
  dict::CMPY.CompanyNo = o.CompanyNo;
  if (dict::Access::COMPANY.TryFetch(dict::CMPY_CompanyNoKey) != tv::level::Benign)
    dict::Access::COMPANY.Clear();
  LoadPrimaryPoint();
}

void JobPaperwork::LoadPrimaryPoint() {
  dict::Access::ORDERPOINTS.Clear();
  dict::ORDP.OrderID = dict::ORD.OrderID;
  // Both key fields are set after the clear and before the fetch: the key finds the job's row
  // whose Primary is 1, not just any of its rows.
  dict::ORDP.Primary = 1;
  if (dict::Access::ORDERPOINTS.TryFetch(dict::ORDP_OrderIDPrimaryKey) != tv::level::Benign)
    dict::Access::ORDERPOINTS.Clear();
}

void JobPaperwork::AssignJobTabs() {
  AssignOrderTabs({.works = true});
  JobPicturesUnderImages();
}

void JobPaperwork::SetImposition(std::int64_t section) {
  const std::string path =
      ImpositionPath(dict::GLO::NONTHREADED.AttachmentsFolder.view(), dict::ORD.Number, section);
  // With the error code passed in, a path that cannot be examined counts as no picture instead of
  // throwing; the member is then emptied, which also drops the previous section's path.
  std::error_code ec;
  imposition_ = std::filesystem::is_regular_file(path, ec) ? path : std::string();
}

void JobPaperwork::FillRow(DocumentRow& row) { row.web_enabled = dict::CLI.WebEnable; }

bool JobPaperwork::PdfsRequested() { return switches_.pdfs == 1; }

// E-mail needs both switches at 1 and then overrides the method asked for. Otherwise "PDF" stays
// and anything else becomes "PRINT", so "EMAIL" with the email switch at 0 prints.
std::string JobPaperwork::DocumentMethod(std::string method) {
  return switches_.pdfs == 1 && switches_.email == 1 ? std::string("EMAIL")
                                                     : (method == "PDF" ? method : "PRINT");
}

bool JobPaperwork::PrepareDocumentMail() {
  // The recipients are chosen once, at the run's first printed job; the
  // run's one message carries every PDF.
  if (!first_mail_) return false;
  // Cleared before the recipients are read, so a failed read is reported once and not tried again
  // at the next job.
  first_mail_ = false;
  auto& send = ThreadSend();
  send = dict::EMAILPARAMTYPE{};
  // An answer that could not be read chooses nobody: the message is not
  // made, and the run says why rather than that it has no recipient.
  if (const std::string unread = CollectRecipients(send); !unread.empty()) {
    Errors().Throw(tv::level::Program, Spec().procedure + ": the run's message is not sent: " + unread);
    return false;
  }
  const auto& o = dict::ORD;
  // The job's own rep goes first; the client's stands in when the job's is blank.
  send.REPUSER = Clip(o.Rep.view()).empty() ? Clip(dict::CLI.Rep.view()) : Clip(o.Rep.view());
  send.MGRUSER = Clip(dict::CLI.Manager.view());
  send.OWNERUSER = Clip(dict::GLO::NONTHREADED.LoginUser.view());
  JobMailTexts(send);
  send.DIALOG = 1;
  send.OUTPUTTO = "Email";
  send.COUNTRYCODE = Clip(dict::CLI.CountryCode.view());
  send.THREADNO = ThreadNumber();
  send.NOTIFY = 0;
  send.DOMAINID = -1;
  ThreadEmailBuffer() = dict::EMAILBUFFERTYPE{};
  dict::ASSIGNBUFFERS(ThreadEmailBuffer(), 0);
  return true;
}

void JobPaperwork::DocumentAttachments(DocumentMail& mail) {
  // The job's own files go with its PDF; the standing list is printed,
  // never mailed.
  DocumentMail own = mail;
  // Set on the copy, so the caller's request keeps its own ATTACHMENTS value.
  own.request.ATTACHMENTS = 0;
  CollectAttachments(own);
}

std::vector<CatalogueLocal> JobPaperwork::CatalogueLocals() {
  auto locals = TabLocals();
  locals.push_back({"LOC:Barcode", RefOf(barcode_)});
  locals.push_back({"LOC:ImpositionFile", RefOf(imposition_)});
  return locals;
}

}  // namespace tv::lib
