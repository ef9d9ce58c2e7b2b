#pragma once
// The works' paperwork of a job (tickets, work sheets): printed for each
// tagged job, a PDF each only when asked, the run's PDFs in one message to
// recipients chosen once, each job's own files with its PDF. A kind of it
// brings its bands and the words of its message.
#include <cstdint>
#include <string>
#include <vector>

#include "library/documents/document_frame.h"
#include "modules/dictionary/mail.h"

namespace tv::lib {

// The imposition picture of a job's section, "<folder>/orders/<number>_imposition_<section>.jpg".
std::string ImpositionPath(std::string_view attachments_folder, std::int64_t number, std::int64_t section);

class JobPaperwork : public DocumentFrame {
 protected:
  // The run's switches: a PDF per job, and those PDFs mailed.
  struct Switches {
    std::uint8_t pdfs = 0;
    std::uint8_t email = 0;
  };
  JobPaperwork(DocumentSpec spec, const OutputRequest& request, Switches switches);

  // The job's companion records, and nothing of the job before: client,
  // contact, estimate, project, offices, specification text, company and
  // the primary delivery point.
  void FetchJobRecords();
  // The job's primary delivery point, or none.
  void LoadPrimaryPoint();
  // The job's tab columns and its pictures under the images folder.
  void AssignJobTabs();
  // The imposition picture of the job's section, only when it is there: a
  // picture that is not is no picture to show.
  void SetImposition(std::int64_t section);

  // The subject and text of the run's message, written at its first job.
  virtual void JobMailTexts(dictionary::EMAILPARAMTYPE& send) = 0;

  // A job is read again after its pages (for its printed attachments, the
  // run's message) as its pages read it: those steps read no other field.
  bool FetchDocument(std::int32_t id) override { return FetchToPrint(id); }
  void FillRow(DocumentRow& row) override;
  bool PdfsRequested() override;
  std::string DocumentMethod(std::string method) override;
  bool PrepareDocumentMail() override;
  void DocumentAttachments(DocumentMail& mail) override;
  std::vector<CatalogueLocal> CatalogueLocals() override;

  // The ids of the rows `fm` reads from the key's position while `same` holds.
  template <typename Same, typename Id>
  static std::vector<std::int32_t> Rows(classlib::FileManager& fm, classlib::KeyRef key, Same same, Id id) {
    std::vector<std::int32_t> ids;
    if (fm.SetKeyFrom(key) == tv::level::Benign)
      while (fm.Next() == tv::level::Benign && same()) ids.push_back(id());
    return ids;
  }

  FString<20> barcode_;
  CString<513> imposition_;

 private:
  Switches switches_;
  bool first_mail_ = true;
};

}  // namespace tv::lib
