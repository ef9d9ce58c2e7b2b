#include "platform/gen/pdf_generator.h"

namespace tv::gen {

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

std::vector<std::filesystem::path> PDFReportGenerator::Write(const PageSource& pages,
                                                             const std::filesystem::path& file) {
  PdfOptions options;
  options.compress_text = compress_text_;
  options.compress_images = compress_images_;
  options.default_width = PAGELANDSCAPE ? PAGEHEIGHT : PAGEWIDTH;
  options.default_height = PAGELANDSCAPE ? PAGEWIDTH : PAGEHEIGHT;
  PdfStreamWriter writer(file, options);
  writer.SetInfo(info_);
  const int count = static_cast<int>(pages.PageCount());
  std::vector<int> page_parent;
  if (pages_as_parent_) {
    for (int i = 0; i < count; ++i)
      page_parent.push_back(writer.AddBookmark("Page " + std::to_string(i + 1), i));
  }
  for (const auto& [title, page] : bookmarks_) {
    if (page < 1 || page > count) continue;  // a bookmark to a page not written points nowhere
    writer.AddBookmark(title, page - 1, pages_as_parent_ ? page_parent[page - 1] : -1);
  }
  for (std::size_t i = 0; i < pages.PageCount(); ++i) pages.PlayPage(i, writer);
  writer.Finish();
  return {file};
}

}  // namespace tv::gen
