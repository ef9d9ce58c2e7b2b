#include "platform/gen/pdf_generator.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "platform/core/processor.h"
#include "platform/gen/page_files.h"
#include "platform/wmf/reader.h"

namespace tv::gen {

PdfAhead::PdfAhead(std::filesystem::path file, PdfOptions options)
    : file_(std::move(file)), options_(options), thread_(ThreadApart([this] { Loop(); })) {}

PdfAhead::~PdfAhead() {
  // The pages not yet taken are not written: the file goes unfinished.
  {
    std::lock_guard lock(mutex_);
    todo_.clear();
  }
  Settle();
}

void PdfAhead::Add(std::string page) {
  names_.push_back(page);
  {
    std::lock_guard lock(mutex_);
    todo_.push_back(std::move(page));
  }
  wake_.notify_one();
}

void PdfAhead::Loop() {
  // Below the report's own thread, which makes the pages: where the two
  // want the same processor, the report goes first and the file catches up.
  ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10);
  try {
    writer_ = std::make_unique<PdfStreamWriter>(file_, options_);
  } catch (...) {
    failure_ = std::current_exception();
  }
  while (true) {
    std::string page;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stop_ || !todo_.empty(); });
      if (todo_.empty()) return;
      page = std::move(todo_.front());
      todo_.pop_front();
    }
    // After a failure the pages are only taken off: the output is then
    // written whole, as it would have been, and says what failed.
    if (failure_) continue;
    try {
      wmf::PageFile::Load(page).Play(*writer_);
    } catch (...) {
      failure_ = std::current_exception();
    }
  }
}

bool PdfAhead::Settle() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
  return !failure_ && writer_;
}

void PDFReportGenerator::Setup() {
  // Bookmarks belong to one output; a second target run starts afresh.
  bookmarks_.clear();
}

void PDFReportGenerator::SetDocumentInfo(std::string_view title, std::string_view author,
                                         std::string_view subject, std::string_view keywords,
                                         std::string_view creator, std::string_view producer) {
  info_ = {std::string(title),    std::string(author),  std::string(subject),
           std::string(keywords), std::string(creator), std::string(producer)};
}

void PDFReportGenerator::AddBookmark(std::string_view title, int page) {
  bookmarks_.emplace_back(title, page);
}

PdfOptions PDFReportGenerator::Options() const {
  PdfOptions options;
  options.compress_text = compress_text_;
  options.compress_images = compress_images_;
  options.default_width = PAGELANDSCAPE ? PAGEHEIGHT : PAGEWIDTH;
  options.default_height = PAGELANDSCAPE ? PAGEWIDTH : PAGEHEIGHT;
  return options;
}

void PDFReportGenerator::Mark(PdfStreamWriter& writer, int count) const {
  // The writer keeps both for the file's end: given before or after the
  // pages, the file is the same.
  writer.SetInfo(info_);
  std::vector<int> page_parent;
  if (pages_as_parent_) {
    for (int i = 0; i < count; ++i)
      page_parent.push_back(writer.AddBookmark("Page " + std::to_string(i + 1), i));
  }
  for (const auto& [title, page] : bookmarks_) {
    if (page < 1 || page > count) continue;  // a bookmark to a page not written points nowhere
    writer.AddBookmark(title, page - 1, pages_as_parent_ ? page_parent[page - 1] : -1);
  }
}

std::vector<std::filesystem::path> PDFReportGenerator::Write(const PageSource& pages,
                                                             const std::filesystem::path& file) {
  PdfStreamWriter writer(file, Options());
  Mark(writer, static_cast<int>(pages.PageCount()));
  for (std::size_t i = 0; i < pages.PageCount(); ++i) pages.PlayPage(i, writer);
  writer.Finish();
  return {file};
}

std::unique_ptr<PdfAhead> PDFReportGenerator::Begin(const std::filesystem::path& file) const {
  return std::unique_ptr<PdfAhead>(new PdfAhead(file, Options()));
}

std::vector<std::filesystem::path> PDFReportGenerator::Finish(PdfAhead& ahead, const wmf::PageList& pages) {
  if (!ahead.Settle() || ahead.file_.empty() || ahead.file_ != FileAnsweredAhead() ||
      !(ahead.options_ == Options()) || ahead.names_.size() > pages.size())
    return {};
  for (std::size_t i = 0; i < ahead.names_.size(); ++i)
    if (ahead.names_[i] != pages.Name(i)) return {};
  PdfStreamWriter& writer = *ahead.writer_;
  const PageFileSource source(pages);
  for (std::size_t i = ahead.names_.size(); i < pages.size(); ++i) source.PlayPage(i, writer);
  Mark(writer, static_cast<int>(pages.size()));
  writer.Finish();
  return {ahead.file_};
}

}  // namespace tv::gen
