#pragma once
// One part of the document frame: the run's PDFs.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "library/documents/document_pdfs.h"
#include "library/output/pdf_writer.h"
#include "platform/os/run_files.h"
#include "platform/wmf/page_list.h"

namespace tv::lib {

struct DocumentRow;

// The run's PDFs (document_run_pdfs.cpp): each document's pages of the run
// cut into its PDF, written while the run goes on (without a progress
// window) or, with one, at its end.
class DocumentPdfRun {
 public:
  explicit DocumentPdfRun(std::string_view subject) : subject_(subject) {}
  // From now on the rows' PDFs are written while the run goes on, into
  // `documents` for a relative name.
  void WriteAlong(const std::string& documents) {
    if (!pdfs_) pdfs_ = std::make_unique<DocumentPdfs>(documents);
  }
  // Queues the rows not queued yet whose pages are final (`final_pages` of `pages`).
  void QueueFinal(const std::vector<DocumentRow>& rows, const wmf::PageList& pages, int final_pages);
  // Nothing written along is kept.
  void Discard();
  struct Outcome {
    std::vector<std::string> failures;  // one line each, in the rows' order
    bool cancelled = false;             // the user stopped the PDFs
  };
  // The rows' PDFs written (a declined row's not): each row marked written,
  // or its path cleared.
  // The first PDF put under its name engages `hold` (see DocumentPdfs::Commit).
  Outcome Finish(std::vector<DocumentRow>& rows, const wmf::PageList& pages, const std::string& documents,
                 std::optional<os::DeferredSignals>& hold);

 private:
  DocumentPdf PdfOf(const DocumentRow& row, const wmf::PageList& pages) const;
  std::string_view subject_;
  // The PDFs written while the run goes on: the rows below `queued_` are queued.
  std::unique_ptr<DocumentPdfs> pdfs_;
  std::size_t queued_ = 0;
  output::ReportPdfWriter writer_;  // the PDFs written at the end, one after the other
};

}  // namespace tv::lib
