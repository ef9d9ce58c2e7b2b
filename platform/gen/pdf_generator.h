#pragma once
// The PDF output of a report, written by the streaming PDF writer.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gen/pdf_writer.h"
#include "platform/gen/report_generator.h"

namespace tv::gen {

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

 protected:
  std::vector<std::filesystem::path> Write(const PageSource& pages,
                                           const std::filesystem::path& file) override;

 private:
  PdfInfo info_;
  bool pages_as_parent_ = false, scan_copy_ = false, compress_text_ = true, compress_images_ = true;
  std::vector<std::pair<std::string, int>> bookmarks_;
};

}  // namespace tv::gen
