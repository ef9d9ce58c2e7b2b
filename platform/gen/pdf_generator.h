#pragma once
// The PDF output of a report, written by the streaming PDF writer.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/gen/pdf_writer.h"
#include "platform/gen/report_generator.h"
#include "platform/wmf/page_list.h"

namespace tv::gen {

// A PDF begun while its report still makes its pages
// (PDFReportGenerator::Begin): each page handed on is written into the file
// on a thread of its own as the report goes on, so that the output asked for
// after the report only finishes the file. Dropped unfinished, it leaves no
// file behind.
class PdfAhead {
 public:
  ~PdfAhead();
  PdfAhead(const PdfAhead&) = delete;
  PdfAhead& operator=(const PdfAhead&) = delete;

  // The next page of the report, finished (it is never written again).
  void Add(std::string page);
  std::size_t Added() const { return names_.size(); }

 private:
  friend class PDFReportGenerator;
  PdfAhead(std::filesystem::path file, PdfOptions options);
  void Loop();
  // Waits until the pages added are in the writer; false where one of them
  // (or the file) failed. The writer is then the caller's.
  bool Settle();

  const std::filesystem::path file_;
  const PdfOptions options_;
  std::vector<std::string> names_;  // the caller's: the pages added, in order
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::string> todo_;
  bool stop_ = false;
  // The thread's until Settle has joined it.
  std::unique_ptr<PdfStreamWriter> writer_;
  std::exception_ptr failure_;
  std::thread thread_;
};

class PDFReportGenerator : public ReportGenerator {
 public:
  // Paper for pages whose page file gives no size, in points.
  std::int32_t PAGEHEIGHT = 792;
  std::int32_t PAGEWIDTH = 612;
  std::int32_t PAGETYPE = 1;
  std::uint8_t PAGELANDSCAPE = 0;
  // Page files carry no links; the settings are kept for callers that ask.
  std::uint8_t HYPERLINKBOXED = 0;
  std::uint32_t HYPERLINKBOXCOLOR = 255;

  std::string DisplayName() const override { return "PDF"; }
  std::string DisplayIcon() const override { return "pdf.ico"; }
  std::string_view Extension() const override { return ".pdf"; }
  void Setup() override;

  void SetDocumentInfo(std::string_view title, std::string_view author, std::string_view subject,
                       std::string_view keywords, std::string_view creator, std::string_view producer);
  const PdfInfo& DocumentInfo() const { return info_; }
  // Each page gets an outline entry "Page n" holding the bookmarks on it.
  void SetPagesAsParentBookmark(bool on) { pages_as_parent_ = on; }
  // A bookmark to a page (1-based) of the next output.
  void AddBookmark(std::string_view title, int page);
  // Scan-copy output (pages as pictures) needs a page rasteriser; the flag is
  // kept and the pages are written as vector pages.
  void SetScanCopyMode(bool on) { scan_copy_ = on; }
  bool ScanCopyMode() const { return scan_copy_; }
  void SetTextCompression(bool on) { compress_text_ = on; }
  void SetImageCompression(bool on) { compress_images_ = on; }

  // Begins the output Output would write now into `file` (the name it
  // would ask for), its pages to come by PdfAhead::Add.
  std::unique_ptr<PdfAhead> Begin(const std::filesystem::path& file) const;
  // The output of `pages` finished from `ahead`, where that is this output
  // as Output would write it now: the same file and settings, the pages
  // added the first of `pages`. Answers the files written, or none where
  // `ahead` is not this output (nothing is then written). Bad pages or an
  // unwritable file throw GenError, as Output's do.
  std::vector<std::filesystem::path> Finish(PdfAhead& ahead, const wmf::PageList& pages);

 protected:
  std::vector<std::filesystem::path> Write(const PageSource& pages,
                                           const std::filesystem::path& file) override;

 private:
  PdfOptions Options() const;
  // The document's information and outline, for `count` pages.
  void Mark(PdfStreamWriter& writer, int count) const;

  PdfInfo info_;
  bool pages_as_parent_ = false, scan_copy_ = false, compress_text_ = true, compress_images_ = true;
  std::vector<std::pair<std::string, int>> bookmarks_;
};

}  // namespace tv::gen
