/*
 * Writes each document's PDF twice over in name: first to a staged file in its final folder, then
 * by rename under its own name. Add queues jobs for up to three worker threads; Commit works
 * through the rest on the calling thread, waits for jobs in hand, joins the workers and renames in
 * index order, while Discard drops the queue and unlinks the staged files. The mutex guards the
 * queue, the busy count and the stop flag. A job's own fields belong to the thread that took it,
 * and are read elsewhere only once the workers are joined.
 */
#include "library/documents/document_pdfs.h"

#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "platform/core/cp1252.h"
#include "platform/core/processor.h"
#include "platform/os/kept_files.h"
#include "platform/os/os.h"
#include "platform/os/run_files.h"

namespace tv::lib {
namespace {

namespace fs = std::filesystem;

// The search goes on behind the text just put in, so a replacement that contains the searched text
// cannot loop: "a" to "aa" turns "aa" into "aaaa". An empty search text would match everywhere,
// hence the early return.
void Replace(std::string& text, const std::string& what, const std::string& with) {
  if (what.empty()) return;
  for (std::size_t at = 0; (at = text.find(what, at)) != std::string::npos; at += with.size())
    text.replace(at, what.size(), with);
}

}  // namespace

std::string SameFileKey(const std::string& path) {
  // Works on the text alone, without asking the disk: "docs/./a.pdf" and "DOCS/A.PDF" both give
  // "DOCS/A.PDF", but a symbolic link is not followed.
  std::string key = fs::path(path).lexically_normal().string();
  for (char& c : key) c = static_cast<char>(UpperCp1252(static_cast<unsigned char>(c)));
  return key;
}

std::string SharedFileFailure(const std::string& path, const std::string& earlier, bool batch) {
  return "cannot write " + path + ": it is the file of an earlier document of this " +
         (batch ? "batch" : "run") + " (" + earlier + "), which it would replace";
}

namespace {
thread_local BatchFileNames* t_batch_files = nullptr;
}  // namespace

BatchFileNames::BatchFileNames() : outer_(t_batch_files) { t_batch_files = this; }

// Restores the holder that was active before, so nested ones must end in reverse order, on the
// thread that made them.
BatchFileNames::~BatchFileNames() { t_batch_files = outer_; }

const std::string* BatchFileNames::Taken(const std::string& key) {
  if (!t_batch_files) return nullptr;
  const auto it = t_batch_files->names_.find(key);
  return it == t_batch_files->names_.end() ? nullptr : &it->second;
}

void BatchFileNames::Written(const std::string& key, const std::string& path) {
  // An entry already there is kept, so the path reported for a key is that of the first document
  // that wrote it.
  if (t_batch_files) t_batch_files->names_.try_emplace(key, path);
}

bool WriteDocumentPdf(output::ReportPdfWriter& writer, const std::string& documents, const DocumentPdf& pdf,
                      bool progress, std::string& failure, bool* cancelled) {
  const output::PagesPdfResult result = output::WritePagesPdf(
      writer, pdf.pages,
      {.landscape = pdf.landscape,
       .folder = documents,
       .path = pdf.path,
       .preset = {pdf.title, pdf.subject, output::PaperSetting{pdf.paper, 0, 0, 0, pdf.landscape}},
       .progress = progress});
  if (cancelled) *cancelled = result.cancelled;
  // A cancel is the user's answer, not a failure to report.
  if (!result.written && !result.cancelled) failure = result.failure;
  return result.written;
}

unsigned UsableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
  // Reached when the affinity cannot be read, as on a machine with more processors than cpu_set_t
  // has room for. hardware_concurrency may answer 0, which max turns into 1.
  return std::max(1u, std::thread::hardware_concurrency());
}

// 1 core gives 0 writers, 2 give 1, 3 give 2, and 4 or more give 3. Testing for one core or fewer
// first also keeps 0 - 1 from wrapping round to a huge unsigned number.
unsigned WriterThreads(unsigned cores) { return cores <= 1 ? 0u : std::min(cores - 1, 3u); }

DocumentPdfs::DocumentPdfs(std::string documents) : documents_(std::move(documents)) {}

DocumentPdfs::~DocumentPdfs() { Discard(); }

void DocumentPdfs::Add(std::size_t index, DocumentPdf pdf) {
  auto job = std::make_unique<Job>();
  job->index = index;
  job->pdf = std::move(pdf);
  {
    std::lock_guard lock(mutex_);
    // The queue holds plain pointers and jobs_ owns the jobs. Each job has its own allocation, so
    // its address holds when jobs_ grows.
    queue_.push_back(job.get());
    jobs_.push_back(std::move(job));
    if (threads_.empty()) {
      // Counted from the cores this run may use, not the machine's: more
      // writers than cores to spare only take turns with the printing
      // thread, and a loaded or pinned run slows down instead.
      const unsigned writers = WriterThreads(UsableCores());
      // Room first: a thread made and then not held would end the program.
      threads_.reserve(writers);
      try {
        // A new thread waits at mutex_ in Work until Add leaves this block, and then finds the job
        // already queued.
        for (unsigned t = 0; t < writers; ++t) threads_.push_back(ThreadApart([this] { Work(); }));
      } catch (const std::system_error&) {
        // No thread to be had: Commit writes them all.
      }
    }
  }
  wake_.notify_one();
}

void DocumentPdfs::Work() {
  output::ReportPdfWriter writer;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
      // Stopping wins over queued jobs. Commit has emptied the queue by then and Discard has
      // cleared it, so no job is lost here.
      if (stopping_) return;
    }
    RunOne(writer);
  }
}

bool DocumentPdfs::RunOne(output::ReportPdfWriter& writer) {
  Job* job = nullptr;
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return false;
    job = queue_.front();
    queue_.pop_front();
    // Counted under the same lock that takes the job off the queue. Otherwise Commit could see an
    // empty queue and nobody busy while a job was still in hand.
    ++busy_;
  }
  Write(writer, *job);
  {
    std::lock_guard lock(mutex_);
    --busy_;
  }
  idle_.notify_all();
  return true;
}

void DocumentPdfs::Write(output::ReportPdfWriter& writer, Job& job) {
  // An exception becomes the job's failure: let out of a worker thread it would end the program,
  // and RunOne would not lower busy_.
  try {
    // The document's file as the writer finds it on disk (a name in another
    // case is the same file), and a name of its own beside it to write to.
    writer.MakeDocumentPDF(job.pdf.landscape, documents_, job.pdf.path);
    job.final_path = writer.FILENAME;
    writer.Reset();
    const fs::path final_path(job.final_path);
    if (std::string kept = os::KeptFileRefusal(job.final_path); !kept.empty()) {
      job.failure = std::move(kept);
      return;
    }
    std::error_code ec;
    fs::create_directories(final_path.parent_path(), ec);
    // An error counts only if the folder is still not there, since another writer may have made it
    // meanwhile.
    if (ec && !fs::is_directory(final_path.parent_path())) {
      job.failure = "cannot write " + job.final_path + ": cannot make the folder " +
                    final_path.parent_path().string() + ": " + ec.message();
      return;
    }
    const int fd = os::CreateStagedFile(final_path, ".part", job.staged);
    if (fd < 0) {
      job.failure = "cannot write " + job.final_path + ": " + std::strerror(errno);
      return;
    }
    ::close(fd);
    DocumentPdf staged = job.pdf;
    staged.path = job.staged;
    job.written = WriteDocumentPdf(writer, documents_, staged, false, job.failure);
    // The failure names the staged file, which means nothing to the user, so the document's own
    // name is put in its place.
    if (!job.written) Replace(job.failure, job.staged, job.final_path);
  } catch (const std::exception& e) {
    job.written = false;
    job.failure = e.what();
    Replace(job.failure, job.staged, job.final_path);
    writer.Reset();
  }
  if (!job.written && !job.staged.empty()) {
    ::unlink(job.staged.c_str());
    // From here on a staged name that is not empty means a file on disk still to be renamed or
    // removed; Commit and Discard go by that.
    job.staged.clear();
  }
}

void DocumentPdfs::Stop() {
  {
    std::lock_guard lock(mutex_);
    // Set under the lock, so that a worker between testing the flag and falling asleep cannot miss
    // the wake-up. It is not set back.
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) t.join();
  threads_.clear();
}

namespace {
std::function<void(const std::string&)> g_placed_hook;
}  // namespace

void SetPdfPlacedHook(std::function<void(const std::string& path)> hook) { g_placed_hook = std::move(hook); }

std::vector<DocumentPdfs::Outcome> DocumentPdfs::Commit(std::size_t count, const std::vector<bool>& withdrawn,
                                                        std::optional<os::DeferredSignals>* hold) {
  {
    output::ReportPdfWriter writer;
    while (RunOne(writer)) {
    }
  }
  {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return busy_ == 0; });
  }
  Stop();
  std::sort(jobs_.begin(), jobs_.end(), [](const auto& a, const auto& b) { return a->index < b->index; });
  std::vector<Outcome> outcomes(count);
  // Two documents of one file (names cleaned alike, or cased apart) would
  // leave one PDF for two records: the earlier keeps the file, the later
  // fails and is not stamped.
  std::unordered_map<std::string, std::string> names;
  for (auto& job : jobs_) {
    if (job->index >= count) continue;
    Outcome& out = outcomes[job->index];
    // The list may be shorter than `count`; indexes beyond its end are not withdrawn. A withdrawn
    // or failed document never enters `names`, so a later one may still take its file.
    if (job->index < withdrawn.size() && withdrawn[job->index]) {
      if (!job->staged.empty()) ::unlink(job->staged.c_str());
      job->staged.clear();
      continue;
    }
    if (!job->written) {
      out.failure = job->failure;
      continue;
    }
    const std::string key = SameFileKey(job->final_path);
    const auto [taken, fresh] = names.try_emplace(key, job->final_path);
    if (!fresh) {
      out.failure = SharedFileFailure(job->final_path, taken->second);
      ::unlink(job->staged.c_str());
    } else if (const std::string* earlier = BatchFileNames::Taken(key)) {
      out.failure = SharedFileFailure(job->final_path, *earlier, true);
      ::unlink(job->staged.c_str());
    } else if (std::string kept = os::KeptFileRefusal(job->final_path); !kept.empty()) {
      out.failure = std::move(kept);
      ::unlink(job->staged.c_str());
    } else {
      // A signal from here on waits for the documents' stamps.
      if (hold && !*hold) hold->emplace();
      if (::rename(job->staged.c_str(), job->final_path.c_str()) != 0) {
        // The reason is read from errno before unlink, which could overwrite it.
        out.failure = "cannot write " + job->final_path + ": " + std::strerror(errno);
        ::unlink(job->staged.c_str());
      } else {
        out.written = true;
        BatchFileNames::Written(key, job->final_path);
        if (g_placed_hook) g_placed_hook(job->final_path);
      }
    }
    job->staged.clear();
  }
  jobs_.clear();
  return outcomes;
}

void DocumentPdfs::Discard() {
  {
    std::lock_guard lock(mutex_);
    // Jobs not yet started are dropped; those in hand are finished and then removed below.
    queue_.clear();
  }
  {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [&] { return busy_ == 0; });
  }
  Stop();
  for (auto& job : jobs_)
    if (!job->staged.empty()) ::unlink(job->staged.c_str());
  jobs_.clear();
}

}  // namespace tv::lib
