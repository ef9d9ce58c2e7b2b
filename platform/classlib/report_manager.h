#pragma once
// ReportManager: the report window. It drives the record process from the
// window's timer, owns the print engine of the run, keeps the preview queue
// (the page files rendered so far) and hands the pages on in AskPreview.
//
// Call order (on top of WindowManager's):
//
//   first timer event (timer above 0)
//              OpenReport (the engine opens the report), then the process
//              starts (ApplyFilter, the view opens); a non-zero level of
//              either ends the run cancelled.
//   each timer event
//              the process reads RecordsPerCycle records: ValidateRecord,
//              and TakeRecord for each record it admits (the procedure's
//              TakeRecord prints bands through Print).
//   end of the view
//              Response := 1; TakeNoRecords when no record was taken (the
//              base makes the run cancelled, silently); the window closes.
//   Cancel     Response := 2, the window closes.
//   window closed
//              AskPreview, once, whatever the response: a completed run ends
//              the report and sends its pages to the target, the printer or
//              the previewer; any other run frees its pages.
//   Kill       ends the report when still open and removes the page files a
//              run left behind.
//
// A failure of the engine (a page file that cannot be written, a full disk,
// a band that cannot be laid out), whenever it shows, is reported once
// through Errors at the program level and makes the run not completed: its
// pages are removed and nothing is sent on (Failed, LastError).
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/classlib/window_manager.h"
#include "platform/report/engine.h"
#include "platform/report/structure.h"

namespace tv {
class PrintPreviewClass;
}
namespace tv::gen {
class ReportGenerator;
class PDFReportGenerator;
class PdfAhead;
}  // namespace tv::gen

namespace tv::classlib {

class ProcessClass;

class ReportManager : public WindowManager {
 public:
  ReportManager();
  ~ReportManager() override;

  // --- fields the procedures read and set ---
  wmf::PageList PreviewQueue;  // page files, in page order (a number a page)
  tv::report::Report* Report = nullptr;
  int SkipPreview = 0;         // 1: completed pages go straight to the printer
  int ShowOutputProgress = 1;  // kept for the procedures; the headless run shows nothing
  int RecordsPerCycle = 50;    // records read per timer event

  // Init with a process, a report and a previewer (each may be null: the
  // batch dispatchers run with neither report nor previewer).
  void Init(ProcessClass* process, tv::report::Report* report, PrintPreviewClass* previewer);
  using WindowManager::Init;

  // --- overrides and virtual operations, in slot order ---
  int Ask() override;
  int Kill() override;
  int TakeWindowEvent() override;
  virtual int AskPreview();
  virtual int OpenReport();
  virtual void TakeNoRecords();

  // --- plain operations ---
  // PRINT(band) and ENDPAGE(report) for the procedure's process.
  void Print(int band);
  void EndPage();
  // The next page is numbered 1 again (a document of a run of several).
  void RestartPageNumbers() {
    if (engine_) engine_->RestartPageNumbers();
  }
  // Closes the report: open groups end, the last page is written, page counts
  // filled in. Answers 0, or 3 when the pages cannot be finished.
  int EndReport();
  bool ReportOpen() const { return engine_ && engine_->IsOpen(); }
  tv::report::PrintEngine* Engine() { return engine_.get(); }
  // How many of the run's first pages are saved and final (no page count
  // still to be written into them): the queue's pages 1..n may be read while
  // the run goes on.
  int FinalPages();
  // The generator PrintReport writes through (null: none).
  void SetReportTarget(gen::ReportGenerator* generator) { target_ = generator; }
  gen::ReportGenerator* ReportTarget() const { return target_; }
  // Writes the pages of the preview queue through the report target (or, with
  // none, to the default printer). Answers 0, or 3 on failure; the files
  // written are in OutputFiles.
  int PrintReport();
  const std::vector<std::filesystem::path>& OutputFiles() const { return output_files_; }
  // Removes the page files of the preview queue and empties it.
  void FreePages();
  // Begins the output `generator` will write of the run's pages into `file`
  // while the report still makes them: each page goes into the file once
  // final, and PrintReport through the same generator finishes the file.
  // An output asked for that is not the one begun (another target, file or
  // setting, a part of the pages) drops it and is written whole, as it
  // would have been. Asked once the report is open.
  void BeginOutputAhead(gen::PDFReportGenerator& generator, const std::filesystem::path& file);
  // Drops an output begun ahead that PrintReport did not finish.
  void DropOutputAhead() noexcept;
  // A run of `documents` short documents (a batch of documents, their pages
  // kept to the run's end) keeps its page folder on a memory file system
  // when one has room for a megabyte a document beyond a reserve: a page
  // written, read back for its PDF and removed then costs no journal of a
  // disk's file system. Asked before the report opens. Any other run keeps
  // its first pages there too, up to a budget, where there is room for the
  // budget beyond the reserve, and the rest of a long report in the
  // temporary folder; without such room every page goes to the temporary
  // folder.
  void KeepPagesInMemory(std::size_t documents);
  ProcessClass* Process() const { return process_; }
  PrintPreviewClass* Previewer() const { return previewer_; }
  // The text of the last failure (OpenReport, EndReport, PrintReport).
  const std::string& LastError() const { return last_error_; }
  // The engine failed during the run (reported already): the run is not complete.
  bool Failed() const { return failed_; }

 private:
  void SyncQueue();
  // How many of the queue's first pages are final (FinalPages, without
  // taking in the pages saved since).
  std::size_t FinalInQueue() const;
  // Hands the output begun ahead the queue's pages that are final.
  void FeedAhead();
  // Ends the engine, its pages in the queue.
  void DropEngine() noexcept;
  void Finish(int response);
  // Records and reports an engine failure (once a run) and makes the run cancelled.
  void EngineFailed(const std::exception& e);

  ProcessClass* process_ = nullptr;
  PrintPreviewClass* previewer_ = nullptr;
  gen::ReportGenerator* target_ = nullptr;
  std::unique_ptr<tv::report::PrintEngine> engine_;
  std::unique_ptr<gen::PdfAhead> ahead_;
  gen::PDFReportGenerator* ahead_for_ = nullptr;
  // The page folder and, for a report longer than its budget, the folder
  // its later pages go to, each with its slot for removal on SIGINT and
  // SIGTERM.
  std::filesystem::path folder_, overflow_;
  int folder_slot_ = -1, overflow_slot_ = -1;
  std::uint64_t memory_room_ = 0;  // KeepPagesInMemory's room; 0: a budget's
  bool memory_pages_ = false;      // folder_ holds the budget's pages, overflow_ the rest
  bool started_ = false;
  bool finished_ = false;
  bool previewed_ = false;
  bool failed_ = false;
  std::vector<std::filesystem::path> output_files_;
  std::string last_error_;
};

}  // namespace tv::classlib
