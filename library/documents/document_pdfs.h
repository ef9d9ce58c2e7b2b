#pragma once
// The PDFs of a document run, one a document, written while the run goes on.
//
// A document's PDF can be written as soon as its pages are final, so writer
// threads of their own take them while the next documents print. Each is
// written under a name of its own beside its file, and takes the document's
// name only when the run completes: Commit puts them in place in the run's
// order. Of two documents of one file (however its name is cased) the
// earlier keeps it and the later fails, so that no record is stamped with a
// PDF that another record's replaced. A run that does not complete keeps
// nothing of them (Discard): a PDF already on disk under a document's name
// is replaced only by a run that completes.
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "library/output/pdf_writer.h"
#include "platform/os/run_files.h"

namespace tv::lib {

// What one document's PDF is made of.
struct DocumentPdf {
  std::vector<std::string> pages;  // its page files, in order
  std::string path;                // its full path
  std::string title, subject;      // the PDF's title and subject
  bool landscape = false;          // its design's orientation and paper
  std::int16_t paper = 0;
};

// A file's name the same however it is cased: two documents of one key
// would share one file.
std::string SameFileKey(const std::string& path);
// Why a document's PDF is not written when an earlier document of the run
// (of the batch, when `batch`) has its file.
std::string SharedFileFailure(const std::string& path, const std::string& earlier, bool batch = false);

// The files written by the documents of one batch that calls a document
// procedure once a document: each call is a run of its own, so a run's own
// check alone would let a later document of the batch replace an earlier
// one's file, its record stamped with the other's PDF. While one of these
// lives, on its thread, every run consults and fills it; nested, the inner
// one holds until it ends.
class BatchFileNames {
 public:
  BatchFileNames();
  ~BatchFileNames();
  BatchFileNames(const BatchFileNames&) = delete;
  BatchFileNames& operator=(const BatchFileNames&) = delete;

  // The file of an earlier document of the batch under `key` (SameFileKey),
  // or nullptr (also when no batch is active).
  static const std::string* Taken(const std::string& key);
  // A document of the batch wrote `path` (under `key`).
  static void Written(const std::string& key, const std::string& path);

 private:
  std::unordered_map<std::string, std::string> names_;
  BatchFileNames* outer_;
};

// Writes one document's PDF under `path` (else the document's own path)
// through `writer`, as the document preset says; the failure, when it fails,
// in `failure`. A run the user cancelled in the progress window is no
// failure: `failure` stays empty and `cancelled` (when given) says so.
bool WriteDocumentPdf(output::ReportPdfWriter& writer, const std::string& documents, const DocumentPdf& pdf,
                      bool progress, std::string& failure, bool* cancelled = nullptr);

// The cores this thread may run on (its affinity: a run pinned to two
// cores has two, however many the machine has); at least one.
unsigned UsableCores();
// How many writer threads a batch on `cores` usable cores starts: the
// thread that prints the documents keeps a core, the writers take the ones
// to spare (none on one core: Commit writes them), up to three.
unsigned WriterThreads(unsigned cores);

// Tests: called with each PDF's path as Commit puts it under its name.
void SetPdfPlacedHook(std::function<void(const std::string& path)> hook);

class DocumentPdfs {
 public:
  // `documents`: the documents folder (a relative path is taken from it).
  explicit DocumentPdfs(std::string documents);
  ~DocumentPdfs();  // discards what was not committed
  DocumentPdfs(const DocumentPdfs&) = delete;
  DocumentPdfs& operator=(const DocumentPdfs&) = delete;

  // Queues the PDF of document `index` (the run's row). The first call
  // starts the writers.
  void Add(std::size_t index, DocumentPdf pdf);

  struct Outcome {
    bool written = false;  // the PDF is in place under its name
    std::string failure;   // why it is not (empty when nothing was queued)
  };
  // Waits for every queued PDF (the calling thread writes too) and puts each
  // under its name in index order. One outcome per index below `count`.
  // The documents `withdrawn` marks (by index) are removed instead: the file
  // of their name stays as it was.
  // From the first PDF put under its name on, `hold` (when given) holds
  // SIGINT and SIGTERM back; its owner lets go of it once those documents
  // are stamped, so that no signal leaves a PDF in place without its stamp.
  std::vector<Outcome> Commit(std::size_t count, const std::vector<bool>& withdrawn = {},
                              std::optional<os::DeferredSignals>* hold = nullptr);
  // Stops the writers and removes every PDF not committed.
  void Discard();

 private:
  struct Job {
    std::size_t index = 0;
    DocumentPdf pdf;
    std::string final_path;  // the document's file as it is named on disk
    std::string staged;      // where it was written
    std::string failure;
    bool written = false;
  };
  void Work();
  bool RunOne(output::ReportPdfWriter& writer);
  void Write(output::ReportPdfWriter& writer, Job& job);
  void Stop();

  std::string documents_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Job*> queue_;
  std::vector<std::unique_ptr<Job>> jobs_;
  std::size_t busy_ = 0;  // jobs taken, not yet written
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tv::lib
