#include "platform/classlib/report_manager.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/classlib/process.h"
#include "platform/gen/page_files.h"
#include "platform/gen/pdf_generator.h"
#include "platform/gen/report_generator.h"
#include "platform/os/run_files.h"
#include "platform/report/printer.h"
#include "platform/ui/codes.h"
#include "platform/ui/window.h"

namespace tv::classlib {

namespace {
// A run's page folder: "tolvan-pages-<pid>-XXXXXX" in the temporary folder.
constexpr std::string_view kPageFolderPrefix = "tolvan-pages";
// Room a memory file system keeps free beyond what a run puts there.
constexpr std::uint64_t kMemoryReserve = std::uint64_t{256} << 20;
// The bytes of pages any run keeps on a memory file system before the rest
// go to the temporary folder: the longest listings of ten years' data.
constexpr std::uint64_t kMemoryBudget = std::uint64_t{64} << 20;

// A new page folder in `temp`, after what runs killed outright left there
// (a look through the folder, once a run); SIGINT and SIGTERM remove it too.
std::filesystem::path MakePageFolder(const std::filesystem::path& temp, int& slot) {
  os::RemoveLeftRunFolders(temp, kPageFolderPrefix);
  std::filesystem::path folder = os::MakeRunFolder(temp, kPageFolderPrefix);
  if (!folder.empty()) slot = os::RememberRunPath(folder);
  return folder;
}
}  // namespace

ReportManager::ReportManager() = default;

ReportManager::~ReportManager() {
  // A manager destroyed without Kill still leaves no page files behind.
  DropEngine();
  FreePages();
  std::error_code ec;
  if (!folder_.empty()) std::filesystem::remove_all(folder_, ec);
  if (!overflow_.empty()) std::filesystem::remove_all(overflow_, ec);
  os::ForgetRunPath(folder_slot_);
  os::ForgetRunPath(overflow_slot_);
}

void ReportManager::KeepPagesInMemory(std::size_t documents) {
  constexpr std::uint64_t kPerDocument = std::uint64_t{1} << 20;
  memory_room_ = documents == 0 ? 0 : kMemoryReserve + documents * kPerDocument;
}

void ReportManager::Init(ProcessClass* process, tv::report::Report* report, PrintPreviewClass* previewer) {
  process_ = process;
  Report = report;
  previewer_ = previewer;
}

int ReportManager::Ask() {
  int lvl = WindowManager::Ask();
  if (!previewed_) {
    previewed_ = true;
    // Pages still being saved in the background belong to the run: whoever
    // decides between an empty, a cancelled and a complete run must see them.
    if (engine_) {
      try {
        engine_->Pages();
      } catch (const std::exception& e) {
        EngineFailed(e);
      }
      SyncQueue();
    }
    AskPreview();
  }
  return lvl;
}

void ReportManager::Finish(int response) {
  if (finished_) return;
  finished_ = true;
  Response = response;
  if (GetWindow()) GetWindow()->Post(ui::event::CloseWindow);
}

int ReportManager::TakeWindowEvent() {
  int lvl = WindowManager::TakeWindowEvent();
  ui::Window* w = GetWindow();
  if (!w || lvl != level::Benign || finished_) return lvl;
  if (w->Current().code != ui::event::Timer || w->Timer() <= 0) return lvl;
  if (!started_) {
    started_ = true;
    if (OpenReport() != level::Benign || (process_ && process_->Start() != level::Benign)) {
      Finish(response::Cancelled);
      return lvl;
    }
  }
  if (!process_) {
    Finish(response::Completed);
    return lvl;
  }
  switch (process_->Run(RecordsPerCycle)) {
    case ProcessClass::State::More:
      break;
    case ProcessClass::State::Done:
      Response = response::Completed;
      if (process_->RecordsTaken() == 0) TakeNoRecords();
      Finish(Response);
      break;
    case ProcessClass::State::Failed:
      Finish(response::Cancelled);
      break;
  }
  return lvl;
}

int ReportManager::OpenReport() {
  if (!Report) return level::Fatal;
  if (ReportOpen()) return level::Benign;
  try {
    // A batch of documents keeps all its pages in memory; any other run its
    // first pages, up to the budget.
    const bool budgeted = memory_room_ == 0;
    if (folder_.empty()) {
      std::filesystem::path temp = os::MemoryFolder(budgeted ? kMemoryReserve + kMemoryBudget : memory_room_);
      const bool in_memory = !temp.empty();
      if (!in_memory) temp = std::filesystem::temp_directory_path();
      folder_ = MakePageFolder(temp, folder_slot_);
      if (folder_.empty())
        throw std::runtime_error("cannot make a folder for the pages in " + temp.string() + ": " +
                                 std::strerror(errno));
      memory_pages_ = in_memory && budgeted;
    }
    engine_ = std::make_unique<tv::report::PrintEngine>(*Report, folder_);
    if (memory_pages_)
      engine_->SpillAfter(kMemoryBudget, [this] {
        if (!overflow_.empty()) return overflow_;
        const std::filesystem::path temp = std::filesystem::temp_directory_path();
        overflow_ = MakePageFolder(temp, overflow_slot_);
        if (overflow_.empty())
          throw std::runtime_error("cannot make a folder for the pages in " + temp.string() + ": " +
                                   std::strerror(errno));
        return overflow_;
      });
    engine_->Open();
  } catch (const std::exception& e) {
    last_error_ = e.what();
    engine_.reset();
    return level::Fatal;
  }
  return level::Benign;
}

int ReportManager::FinalPages() {
  if (!engine_) return 0;
  SyncQueue();
  return static_cast<int>(FinalInQueue());
}

std::size_t ReportManager::FinalInQueue() const {
  std::size_t pages = PreviewQueue.size();
  if (const int counted = engine_ ? engine_->FirstCountedPage() : 0; counted > 0)
    pages = std::min(pages, static_cast<std::size_t>(counted - 1));
  return pages;
}

void ReportManager::TakeNoRecords() { Response = response::Cancelled; }

void ReportManager::EngineFailed(const std::exception& e) {
  Response = response::Cancelled;
  if (failed_) return;
  failed_ = true;
  last_error_ = e.what();
  // The message box is captioned with the procedure's name.
  if (Errors) Errors->Throw(level::Program, last_error_);
}

void ReportManager::SyncQueue() {
  // The queue takes the names over rather than copying them: only one list
  // of a long report's pages is kept.
  engine_->HandOverPages(PreviewQueue);
  if (ahead_) FeedAhead();
}

void ReportManager::BeginOutputAhead(gen::PDFReportGenerator& generator, const std::filesystem::path& file) {
  DropOutputAhead();
  // A folder the output is to make is made when it is written: a run that
  // ends in no output leaves none behind.
  std::error_code ec;
  if (!engine_ || file.empty() ||
      (file.has_parent_path() && !std::filesystem::is_directory(file.parent_path(), ec)))
    return;
  ahead_ = generator.Begin(file);
  ahead_for_ = &generator;
  FeedAhead();
}

void ReportManager::DropOutputAhead() noexcept {
  ahead_.reset();
  ahead_for_ = nullptr;
}

void ReportManager::FeedAhead() {
  // In order, and only a page no page count is still to be written into.
  const std::size_t final_pages = FinalInQueue();
  while (ahead_->Added() < final_pages) ahead_->Add(PreviewQueue.Name(ahead_->Added()));
}

void ReportManager::Print(int band) {
  if (!ReportOpen()) throw std::logic_error("PRINT before the report is open");
  try {
    engine_->Print(band);
  } catch (const std::exception& e) {
    // The caller learns that PRINT failed; the run is already judged.
    EngineFailed(e);
    SyncQueue();
    throw;
  }
  SyncQueue();
}

void ReportManager::EndPage() {
  if (!ReportOpen()) return;
  try {
    engine_->EndPage();
  } catch (const std::exception& e) {
    EngineFailed(e);
    SyncQueue();
    throw;
  }
  SyncQueue();
}

int ReportManager::EndReport() {
  if (!ReportOpen()) return level::Benign;
  try {
    engine_->Close();
  } catch (const std::exception& e) {
    EngineFailed(e);
    SyncQueue();
    return level::Fatal;
  }
  SyncQueue();
  return level::Benign;
}

int ReportManager::PrintReport() {
  output_files_.clear();
  if (PreviewQueue.empty()) return level::Benign;
  try {
    if (target_) {
      target_->Setup();
      // The output begun ahead, where it is this one, is only finished.
      std::unique_ptr<gen::PdfAhead> ahead = std::move(ahead_);
      gen::PDFReportGenerator* begun = std::exchange(ahead_for_, nullptr);
      if (ahead && static_cast<gen::ReportGenerator*>(begun) == target_) {
        output_files_ = begun->Finish(*ahead, PreviewQueue);
        if (!output_files_.empty()) return level::Benign;
      }
      ahead.reset();
      output_files_ = gen::OutputPageFiles(*target_, PreviewQueue);
      return level::Benign;
    }
    auto outcome =
        tv::report::Printer::Default().Print(PreviewQueue, Report ? Report->jobname : std::string());
    if (!outcome.ok) {
      last_error_ = outcome.message;
      return level::Fatal;
    }
    output_files_.push_back(outcome.pdf);
  } catch (const std::exception& e) {
    last_error_ = e.what();
    return level::Fatal;
  }
  return level::Benign;
}

int ReportManager::AskPreview() {
  if (Response == response::Completed && !failed_ && ReportOpen()) EndReport();
  if (Response == response::Completed && !failed_) {
    if (PreviewQueue.empty()) {
      Response = response::Cancelled;
    } else if (target_ || SkipPreview) {
      if (PrintReport() != level::Benign) Response = response::Cancelled;
    }
    // Without a target the pages stay in the queue for the previewer the
    // procedure calls; the procedure frees them after it.
    if (target_ || SkipPreview) FreePages();
    return level::Benign;
  }
  // Not completed (or failed): what was rendered is dropped.
  if (failed_) Response = response::Cancelled;
  DropEngine();
  FreePages();
  return level::Benign;
}

void ReportManager::DropEngine() noexcept {
  if (!engine_) return;
  // Pages still being written join the queue, so that FreePages removes
  // them too; a page that could not be written is no loss here.
  try {
    engine_->Pages();
  } catch (const std::exception&) {
  }
  engine_->HandOverPages(PreviewQueue);
  engine_.reset();
}

void ReportManager::FreePages() {
  // Its thread reads the pages: it ends before they go.
  DropOutputAhead();
  std::error_code ec;
  for (const auto& p : PreviewQueue) std::filesystem::remove(p, ec);
  PreviewQueue.clear();
}

int ReportManager::Kill() {
  if (Dead) return level::Benign;
  if (ReportOpen()) {
    // A run that never reached AskPreview: nothing of it is kept.
    DropEngine();
    FreePages();
  }
  return WindowManager::Kill();
}

}  // namespace tv::classlib
