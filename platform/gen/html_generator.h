#pragma once
// The HTML output of a report: each page a table rebuilt from the positions of
// its texts, either one file per page with navigation between them or all
// pages in one file. Images go beside it as PNG files.
#include <array>
#include <string>
#include <vector>

#include "platform/gen/report_generator.h"

namespace tv::gen {

class HTMLReportGenerator : public ReportGenerator {
 public:
  std::string DisplayName() const override { return "HTML"; }
  std::string DisplayIcon() const override { return "html.ico"; }
  std::string_view Extension() const override { return ".html"; }

  void SetDocumentName(std::string_view name) { document_name_ = name; }
  // In order: first, last, next, prior, the page list's label, the stem of
  // page file names and anchors, and the load button.
  void SetNavigationTexts(std::string_view first, std::string_view last, std::string_view next,
                          std::string_view prior, std::string_view select_page, std::string_view page_prefix,
                          std::string_view load_page);
  // With sub-folders, pages after the first go to "<name><files suffix>/" and
  // images to "<name><images suffix>/"; without, both sit beside the file.
  void SetSubDirectories(bool on, std::string_view files_suffix, std::string_view images_suffix);
  void SetSingleFile(bool on) { single_file_ = on; }

 protected:
  std::vector<std::filesystem::path> Write(const PageSource& pages,
                                           const std::filesystem::path& file) override;

 private:
  std::string document_name_ = "Report";
  // first, last, next, prior, select page, page prefix, load page (Windows-1252)
  std::array<std::string, 7> nav_ = {"First", "Last", "Next", "Prior", "Select Page", "Page_", "Load Page"};
  bool sub_dirs_ = false, single_file_ = false;
  std::string files_suffix_ = "_Files", images_suffix_ = "_Images";
};

}  // namespace tv::gen
