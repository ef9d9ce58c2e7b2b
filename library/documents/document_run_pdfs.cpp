// The document frame's PDFs: each document's pages of the run cut into its
// PDF, written while the run goes on or, with a progress window, at its end.
#include "library/documents/document_run_pdfs.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <filesystem>
#include <limits>
#include <system_error>
#include <unordered_map>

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
#include "platform/previewer/previewer.h"
#include "platform/ui/codes.h"
#include "platform/ui/session.h"

namespace tv::lib {

namespace dict = tv::dictionary;
namespace lvl = tv::level;
namespace fs = std::filesystem;

bool DocumentFrame::PdfProgress() const { return doc_.pdf_progress && request_.DISPLAYPROGRESS != 0; }

// Failures are thrown even when the user cancelled: rows that failed before the stop are still
// reported, each under the procedure's name.
void DocumentFrame::MakeDocumentPdfs(std::optional<os::DeferredSignals>& hold) {
  const DocumentPdfRun::Outcome outcome =
      pdfs_.Finish(rows_, Window().PreviewQueue, std::string(Clip(dict::INI.DocumentsFolder.view())), hold);
  // The user stopped the PDFs: the run ends cancelled, the documents not
  // yet written stay unwritten, and nothing of it is a failure.
  if (outcome.cancelled) {
    dict::GlobalResponse = classlib::response::Cancelled;
    Window().Response = classlib::response::Cancelled;
  }
  for (const std::string& failure : outcome.failures)
    Errors().Throw(lvl::Program, Spec().procedure + ": " + failure);
}

// Does nothing unless WriteAlong has set up the writers. `queued_` is kept between calls, so this
// can be called again as more pages become final and each row is still added only once.
void DocumentPdfRun::QueueFinal(const std::vector<DocumentRow>& rows, const wmf::PageList& pages,
                                int final_pages) {
  if (!pdfs_) return;
  for (; queued_ < rows.size(); ++queued_) {
    const DocumentRow& row = rows[queued_];
    // A row with first_page 5 and 3 pages ends at page 7: with final_pages 6 it waits, with 7 it
    // is queued. The loop stops at the first row that must wait instead of passing over it,
    // because `queued_` is a single boundary with every row below it queued.
    if (row.first_page + row.pages - 1 > final_pages) break;
    pdfs_->Add(queued_, PdfOf(row, pages));
  }
}

DocumentPdf DocumentPdfRun::PdfOf(const DocumentRow& row, const wmf::PageList& pages) const {
  DocumentPdf pdf;
  // Rows number their pages from 1 and the list counts from 0, so first_page 4 with 2 pages takes
  // entries 3 and 4. Numbers outside the list are passed over, so the result may hold no pages at
  // all.
  for (int n = row.first_page; n < row.first_page + row.pages; ++n)
    if (n >= 1 && static_cast<std::size_t>(n) <= pages.size())
      pdf.pages.push_back(pages.Name(static_cast<std::size_t>(n - 1)));
  pdf.path = row.path;
  pdf.title = row.pdf_title;
  pdf.subject = std::string(subject_);
  pdf.landscape = row.landscape;
  pdf.paper = row.paper;
  return pdf;
}

void DocumentPdfRun::Discard() {
  if (pdfs_) pdfs_->Discard();
  pdfs_.reset();
  // Goes back to the first row together with the writers; otherwise a later WriteAlong would leave
  // out the rows queued before.
  queued_ = 0;
}

// Either way of writing fills `outcomes` by the row's index, and the last loop alone carries them
// back into the rows.
DocumentPdfRun::Outcome DocumentPdfRun::Finish(std::vector<DocumentRow>& rows, const wmf::PageList& pages,
                                               const std::string& documents,
                                               std::optional<os::DeferredSignals>& hold) {
  Outcome result;
  std::vector<DocumentPdfs::Outcome> outcomes(rows.size());
  std::vector<bool> declined(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) declined[r] = rows[r].declined;
  if (pdfs_) {
    // The run is over, so no page count holds a row back: whatever is still unqueued goes in
    // before the commit.
    QueueFinal(rows, pages, std::numeric_limits<int>::max());
    outcomes = pdfs_->Commit(rows.size(), declined, &hold);
    pdfs_.reset();
    queued_ = 0;
  } else {
    // With a progress window, one after the other, the window showing each.
    std::unordered_map<std::string, std::string> names;  // as the writers' commit keeps them apart
    bool& cancelled = result.cancelled;
    for (std::size_t r = 0; r < rows.size() && !cancelled; ++r) {
      const DocumentPdf pdf = PdfOf(rows[r], pages);
      // Such a row keeps its empty outcome: not written and with no failure, so its path is
      // cleared below without a message.
      if (pdf.pages.empty() || declined[r]) continue;
      const std::string key = SameFileKey(pdf.path);
      // The first row to claim a file keeps it. The name is claimed before the writing, so a
      // second row with the same key is refused even when the first one then fails.
      if (const auto [taken, fresh] = names.try_emplace(key, pdf.path); !fresh) {
        outcomes[r].failure = SharedFileFailure(pdf.path, taken->second);
        continue;
      }
      // Names recorded by BatchFileNames are refused as well; a row's own name is recorded there
      // only after its PDF was written.
      if (const std::string* earlier = BatchFileNames::Taken(key)) {
        outcomes[r].failure = SharedFileFailure(pdf.path, *earlier, true);
        continue;
      }
      std::error_code ec;
      // A relative name is the writer's to place (in the documents folder).
      const fs::path folder = fs::path(pdf.path).parent_path();
      if (folder.is_absolute()) fs::create_directories(folder, ec);
      // An error counts only if the folder is not there afterwards. For a relative name `ec` was
      // never set, so the test passes it by.
      if (ec && !fs::is_directory(folder)) {
        outcomes[r].failure =
            "cannot write " + pdf.path + ": cannot make the folder " + folder.string() + ": " + ec.message();
        continue;
      }
      try {
        // The writer sets `cancelled` through the pointer, and the loop's condition then ends the
        // run before the next row.
        outcomes[r].written =
            WriteDocumentPdf(writer_, documents, pdf, true, outcomes[r].failure, &cancelled);
        if (outcomes[r].written) BatchFileNames::Written(key, pdf.path);
      } catch (const std::exception& e) {
        outcomes[r].written = false;
        outcomes[r].failure = e.what();
        // An exception costs only this row its PDF. The one writer serves all rows, so it is reset
        // before the next row uses it.
        writer_.Reset();
      }
    }
  }
  for (std::size_t r = 0; r < rows.size(); ++r) {
    DocumentRow& row = rows[r];
    row.written = outcomes[r].written;
    // Rows never reached after a cancel also end here, with an empty failure: they lose their path
    // but add no line. DocumentSending::Send later passes over a row that is not written.
    if (!row.written) {
      if (!outcomes[r].failure.empty()) result.failures.push_back(outcomes[r].failure);
      row.path.clear();
    }
  }
  return result;
}

}  // namespace tv::lib
